#pragma once
// CCITT fax encoders for 1-bit rows (most significant bit first, rows padded to a byte,
// 0 = white run colour, 1 = black): Group 4 (every row two-dimensional against the row
// above, the row before the first all white, two EOL codes at the end) and Group 3
// two-dimensional (EOL and tag bit before each row: the first one-dimensional, the rest
// two-dimensional, one EOL at the end). Written with BlackIs1 true, the decoded bits equal
// the input bits.
#include <cstdint>
#include <span>
#include <string>

namespace rastelle {

// Rows holds Height rows of (Width + 7) / 8 bytes each.
std::string CCITTG4Encode(std::span<const std::uint8_t> Rows, int Width, int Height);
std::string CCITTG3TwoDEncode(std::span<const std::uint8_t> Rows, int Width, int Height);

}  // namespace rastelle
