#pragma once
// Hashes and ciphers through nettle, behind a small interface of our own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle {

using TMD5Digest = std::array<std::uint8_t, 16>;

TMD5Digest MD5(std::string_view Data);

}  // namespace rastelle
