#pragma once
// LZW compression of 8-bit palette indices into GIF image data: the minimum code size
// byte, the codes packed least significant bit first into sub-blocks of at most 255
// bytes, and the zero-length block that ends them.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace rastelle {

// The string table of the compressor: open addressing over a fixed prime number of
// 32-bit cells, each holding (key << 12) | code, where key = prefix × 256 + pixel.
class THashTable {
 public:
  static constexpr int kSize = 8009;  // prime, a little over twice the 4096 codes

  void Clear() noexcept { FCells.fill(kEmpty); }
  // The code stored for Key, or -1 after remembering where Key would be entered.
  int Find(std::uint32_t Key) noexcept;
  // Enters Key with Code in the cell the last unsuccessful Find stopped at.
  void Insert(std::uint32_t Key, int Code) noexcept { FCells[FLastSlot] = (Key << 12) | static_cast<std::uint32_t>(Code); }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::array<std::uint32_t, kSize> FCells{};
  int FLastSlot = 0;
};

class TGIFEncoder {
 public:
  // Appends the image data for Pixels (palette indices, row by row) to Out. BitsPerPixel
  // is the palette's depth; below 2 it is raised to 2 as GIF requires. Pixels must not be
  // empty.
  void Encode(std::span<const std::uint8_t> Pixels, std::string& Out, int BitsPerPixel = 8);

  // Codes up to this one are entered; needing the next one writes a clear code instead.
  static constexpr int kLastCode = 4094;

 private:
  void ClearBlock();
  void Output(int Code);
  void CharOut(std::uint8_t Byte);
  void FlushBlock();

  int BitsPerPixel = 8;
  int InitialBitsPerCode = 9;
  int BitsPerCode = 9;
  int MaxCode = 511;
  int ClearCode = 256;
  int EOFCode = 257;
  int FreeEntry = 258;
  std::uint32_t OutputBucket = 0;
  int OutputBits = 0;
  bool FClearFlag = false;
  THashTable FHashTable;
  std::array<char, 255> FBlock{};
  int FBlockLength = 0;
  std::string* FOut = nullptr;
};

}  // namespace rastelle
