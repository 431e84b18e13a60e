#pragma once
// The RunLengthDecode format: runs of 2 to 128 equal bytes as (257 − length, byte), other
// bytes in literal blocks of up to 128 as (length − 1, bytes), and one end byte 128.
#include <cstdint>
#include <span>
#include <string>

namespace rastelle {

std::string RunLengthEncode(std::span<const std::uint8_t> Bytes);

}  // namespace rastelle
