#pragma once
// Hashes and ciphers through nettle, behind a small interface of our own. Byte strings
// are std::string; keys and digests are plain bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle {

using TMD5Digest = std::array<std::uint8_t, 16>;

TMD5Digest MD5(std::string_view Data);
std::string MD5String(std::string_view Data);  // the 16 digest bytes as a byte string

std::string SHA256(std::string_view Data);  // 32 bytes
std::string SHA384(std::string_view Data);  // 48 bytes
std::string SHA512(std::string_view Data);  // 64 bytes

// RC4 is its own inverse. Key of 1 to 256 bytes; an empty key returns Data unchanged.
std::string RC4(std::string_view Key, std::string_view Data);

// AES in CBC mode without padding. Key of 16 or 32 bytes, IV of 16 bytes; Data is cut
// to whole blocks. An unusable key or IV yields an empty result.
std::string AESDecryptCBC(std::string_view Key, std::string_view IV, std::string_view Data);
std::string AESEncryptCBC(std::string_view Key, std::string_view IV, std::string_view Data);

}  // namespace rastelle
