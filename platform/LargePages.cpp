#include "platform/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rastelle {

void AdviseLargePages(void* Data, std::size_t Bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only whole large pages inside the buffer are advised, so no neighbouring
  // allocation is touched; a buffer below a few of them gains too little to bother.
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  if (!Data || Bytes < 2 * kLargePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(Data);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (start + Bytes) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)Data;
  (void)Bytes;
#endif
}

}  // namespace rastelle
