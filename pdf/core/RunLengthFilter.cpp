#include "pdf/core/StreamFilters.h"

#include <algorithm>

namespace rastelle {

std::string RunLengthDecode(std::string_view Data, std::size_t MaxOutput) {
  std::string Out;
  // Runs expand at most 64 times; guess a little above the input and let the string grow.
  Out.reserve(std::min(MaxOutput, Data.size() * 2));
  std::size_t Pos = 0;
  while (Pos < Data.size() && Out.size() < MaxOutput) {
    const unsigned Length = static_cast<unsigned char>(Data[Pos++]);
    if (Length == 128) break;
    const std::size_t Room = MaxOutput - Out.size();
    if (Length < 128) {
      const std::size_t Count = std::min<std::size_t>({Length + 1u, Data.size() - Pos, Room});
      Out.append(Data.substr(Pos, Count));
      Pos += Length + 1u;
    } else if (Pos < Data.size()) {  // a length byte at the very end has no byte to repeat
      Out.append(std::min<std::size_t>(257 - Length, Room), Data[Pos++]);
    }
  }
  return Out;
}

}  // namespace rastelle
