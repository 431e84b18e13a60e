/*
 * Encodes bytes in RunLengthDecode form in one pass: each position starts either a repeat block,
 * when at least two equal bytes follow, or a literal block, and the end byte closes the output.
 */
#include "imagepdf/IKRunLengthEncoder.h"

namespace rastelle {

std::string RunLengthEncode(std::span<const std::uint8_t> Bytes) {
  constexpr std::size_t kMaxBlock = 128;
  const std::size_t n = Bytes.size();
  std::string out;
  out.reserve(n + n / kMaxBlock + 2);
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < kMaxBlock && Bytes[i + run] == Bytes[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<char>(257 - run));
      out.push_back(static_cast<char>(Bytes[i]));
      i += run;
      continue;
    }
    // A literal block stops before a pair of equal bytes, which then starts a run.
    std::size_t end = i + 1;
    while (end < n && end - i < kMaxBlock && Bytes[end] != Bytes[end - 1]) ++end;
    // Backs off one byte when the scan stopped at an equal pair rather than at the block limit:
    // for A B C C it stops at the second C, which leaves literal A B and run C C.
    if (end < n && end - i < kMaxBlock) --end;
    out.push_back(static_cast<char>(end - i - 1));
    out.append(reinterpret_cast<const char*>(Bytes.data() + i), end - i);
    i = end;
  }
  out.push_back(static_cast<char>(128));
  return out;
}

}  // namespace rastelle
