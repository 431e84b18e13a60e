#pragma once
// Collects codes most significant bit first into bytes, as LZW and CCITT data need.
#include <cstdint>
#include <string>

namespace rastelle {

class TIKBitWriter {
 public:
  explicit TIKBitWriter(std::string& Out) : FOut(Out) {}
  // Appends the low Count bits of Code (Count ≤ 24), highest first.
  void Put(std::uint32_t Code, int Count) {
    FAcc = (FAcc << Count) | (Code & ((1u << Count) - 1));
    FBits += Count;
    while (FBits >= 8) {
      FBits -= 8;
      FOut.push_back(static_cast<char>((FAcc >> FBits) & 0xFF));
    }
    FAcc &= (1u << FBits) - 1;
  }
  // Pads the last byte with zero bits.
  void Flush() {
    if (FBits > 0) FOut.push_back(static_cast<char>((FAcc << (8 - FBits)) & 0xFF));
    FAcc = 0;
    FBits = 0;
  }

 private:
  std::string& FOut;
  std::uint32_t FAcc = 0;
  int FBits = 0;
};

}  // namespace rastelle
