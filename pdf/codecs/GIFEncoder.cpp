/*
 * Compresses palette indices with variable-width LZW into GIF sub-blocks. Encode resets the coder,
 * writes the code-size byte and a clear code, then extends the current string through the hash
 * table. It emits the string's code through Output whenever the next pixel gives a string not yet
 * in the table. Output packs codes least significant bit first and tracks the code width. CharOut
 * gathers bytes into FBlock, and FlushBlock writes each full or final block after its length byte.
 */
#include "pdf/codecs/GIFEncoder.h"

#include <algorithm>

namespace rastelle {

int THashTable::Find(std::uint32_t Key) noexcept {
  int Slot = static_cast<int>((Key ^ (Key >> 4)) % kSize);
  // Secondary probe with a fixed stride; kSize is prime, so the walk meets every cell.
  const int Stride = Slot == 0 ? 1 : kSize - Slot;
  for (;;) {
    const std::uint32_t Cell = FCells[Slot];
    if (Cell == kEmpty) {
      FLastSlot = Slot;
      return -1;
    }
    // Keys stay below 2^20 (a prefix below 4096 times 256 plus a pixel), so a cell's top 20 bits
    // hold the key and its low 12 bits the code. Codes stop at 4094, so no cell equals kEmpty.
    if ((Cell >> 12) == Key) return static_cast<int>(Cell & 0xFFF);
    Slot -= Stride;
    if (Slot < 0) Slot += kSize;
  }
}

void TGIFEncoder::Encode(std::span<const std::uint8_t> Pixels, std::string& Out, int Bits) {
  if (Pixels.empty()) return;
  // Example: Bits 8 gives clear code 256, EOF 257, first free code 258 and 9-bit codes up to 511.
  // Bits 1 is raised to 2, giving clear 4, EOF 5, first free 6 and 3-bit codes.
  BitsPerPixel = std::clamp(Bits, 2, 8);
  InitialBitsPerCode = BitsPerPixel + 1;
  BitsPerCode = InitialBitsPerCode;
  MaxCode = (1 << BitsPerCode) - 1;
  ClearCode = 1 << BitsPerPixel;
  EOFCode = ClearCode + 1;
  FreeEntry = ClearCode + 2;
  OutputBucket = 0;
  OutputBits = 0;
  FClearFlag = false;
  FBlockLength = 0;
  FOut = &Out;
  // Keeps each index below ClearCode, so a pixel is never read as a control code.
  const std::uint8_t PixelMask = static_cast<std::uint8_t>(ClearCode - 1);

  Out.push_back(static_cast<char>(BitsPerPixel));
  ClearBlock();

  int Prefix = Pixels[0] & PixelMask;
  for (std::size_t i = 1; i < Pixels.size(); ++i) {
    const int Pixel = Pixels[i] & PixelMask;
    const std::uint32_t Key = static_cast<std::uint32_t>(Prefix) * 256 + static_cast<std::uint32_t>(Pixel);
    const int Code = FHashTable.Find(Key);
    if (Code >= 0) {
      Prefix = Code;
      continue;
    }
    // The string plus this pixel is new: emit the string's code, restart from the pixel, and enter
    // the new string, or clear once codes run out.
    Output(Prefix);
    Prefix = Pixel;
    if (FreeEntry <= kLastCode)
      FHashTable.Insert(Key, FreeEntry++);
    else
      ClearBlock();
  }
  Output(Prefix);
  Output(EOFCode);
  Out.push_back(0);  // block terminator
  FOut = nullptr;
}

void TGIFEncoder::ClearBlock() {
  FHashTable.Clear();
  FreeEntry = ClearCode + 2;
  FClearFlag = true;
  Output(ClearCode);
}

void TGIFEncoder::Output(int Code) {
  // The bucket holds fewer than 8 bits before a code of at most 12 bits is added, so it stays
  // within 20 bits.
  OutputBucket |= static_cast<std::uint32_t>(Code) << OutputBits;
  OutputBits += BitsPerCode;
  while (OutputBits >= 8) {
    CharOut(static_cast<std::uint8_t>(OutputBucket & 0xFF));
    OutputBucket >>= 8;
    OutputBits -= 8;
  }
  // The decoder widens its codes once the table outgrows them; follow it exactly.
  if (FClearFlag) {
    BitsPerCode = InitialBitsPerCode;
    MaxCode = (1 << BitsPerCode) - 1;
    FClearFlag = false;
  } else if (FreeEntry > MaxCode) {
    ++BitsPerCode;
    // At 12 bits the limit is set past kLastCode, so the width never grows beyond 12; a clear
    // comes first.
    MaxCode = BitsPerCode == 12 ? 4096 : (1 << BitsPerCode) - 1;
  }
  if (Code == EOFCode) {
    // The last partial byte goes out padded with zero bits, and the open block is flushed.
    if (OutputBits > 0) CharOut(static_cast<std::uint8_t>(OutputBucket & 0xFF));
    OutputBucket = 0;
    OutputBits = 0;
    FlushBlock();
  }
}

void TGIFEncoder::CharOut(std::uint8_t Byte) {
  FBlock[FBlockLength++] = static_cast<char>(Byte);
  if (FBlockLength == static_cast<int>(FBlock.size())) FlushBlock();
}

void TGIFEncoder::FlushBlock() {
  if (FBlockLength == 0) return;
  FOut->push_back(static_cast<char>(FBlockLength));
  FOut->append(FBlock.data(), static_cast<std::size_t>(FBlockLength));
  FBlockLength = 0;
}

}  // namespace rastelle
