#pragma once
// Buffers of whole pictures. Writing a fresh buffer of tens of megabytes faults its
// memory in one small page at a time, and each fault is dear (on virtual machines very
// much so); backed by large pages, the same buffer takes a few hundred times fewer.
#include <cstddef>
#include <utility>
#include <vector>

namespace rastelle {

// Hints that the fresh, not yet written buffer is best backed by large pages. Does
// nothing for small buffers or where the system offers no such hint.
void AdviseLargePages(void* Data, std::size_t Bytes) noexcept;

// Gives V Count copies of Value in a new buffer that was hinted before its first write.
template <class T>
void AssignLarge(std::vector<T>& V, std::size_t Count, const T& Value) {
  std::vector<T> fresh;
  fresh.reserve(Count);
  AdviseLargePages(fresh.data(), Count * sizeof(T));
  fresh.assign(Count, Value);
  V = std::move(fresh);
}

}  // namespace rastelle
