#pragma once
// LZW as the PDF and TIFF LZWDecode filter reads it with its default early change: 9 to 12
// bit codes, most significant bit first, clear code 256 first, end code 257 last. The
// whole image is one code stream: feed rows one after another, then Finish.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "imagepdf/IKBitWriter.h"

namespace rastelle {

class TIKLZWEncoder {
 public:
  explicit TIKLZWEncoder(std::string& Out);
  void Encode(std::span<const std::uint8_t> Bytes);
  // Writes the pending code and the end code and pads the last byte.
  void Finish();

 private:
  static constexpr int kHashSize = 5003;  // a prime above the 4096 codes, for short probes
  void ResetTable();
  void PutCode(int Code);
  void NextFreeCode();

  TIKBitWriter FBits;
  int FWidth = 9;
  int FFreeCode = 258;
  int FPrefix = -1;  // the code of the string matched so far, -1 before the first byte
  std::array<std::int32_t, kHashSize> FKeys{};   // (byte << 12 | prefix) + 1, 0 = empty
  std::array<std::uint16_t, kHashSize> FCodes{};
};

// The LZW data of Bytes in one call.
std::string LZWEncode(std::span<const std::uint8_t> Bytes);

}  // namespace rastelle
