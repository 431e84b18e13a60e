/*
 * Reads big-endian integers and most-significant-first bits from one span, tracking a byte
 * position and the bits already taken from that byte. Byte reads first drop a partly read byte, so
 * bit and byte reads can be mixed in segment order. Reads past the end give zeros and set the
 * overrun flag, and Seek clamps to the end the same way.
 */
#include "pdf/codecs/JBIG2StreamReader.h"

#include <algorithm>

namespace rastelle::jbig2 {

std::uint8_t TStreamReader::ReadByte() noexcept {
  // A partly read byte counts as used, so a byte read after three bits starts at the next byte.
  AlignToByte();
  if (FPos >= FData.size()) {
    FBufferOverrun = true;
    return 0;
  }
  return FData[FPos++];
}

std::uint16_t TStreamReader::ReadUInt16() noexcept {
  const std::uint16_t Hi = ReadByte();
  return static_cast<std::uint16_t>(Hi << 8 | ReadByte());
}

std::uint32_t TStreamReader::ReadUInt32() noexcept {
  std::uint32_t V = 0;
  for (int I = 0; I < 4; ++I) V = V << 8 | ReadByte();
  return V;
}

int TStreamReader::ReadBit() noexcept {
  if (FPos >= FData.size()) {
    FBufferOverrun = true;
    return 0;
  }
  const int B = (FData[FPos] >> (7 - FBit)) & 1;
  if (++FBit == 8) {
    FBit = 0;
    ++FPos;
  }
  return B;
}

std::uint32_t TStreamReader::ReadBits(int Count) noexcept {
  if (Count <= 0) return 0;
  std::uint32_t V = 0;
  if (static_cast<std::size_t>(Count) > BitsLeft()) {
    // Running out: bit by bit, so that the position and the overrun flag end as they should.
    for (int I = 0; I < Count; ++I) V = V << 1 | static_cast<std::uint32_t>(ReadBit());
    return V;
  }
  while (Count > 0) {
    const int Take = std::min(8 - FBit, Count);
    // With FBit 3 and Take 5, the byte is shifted by 0 and masked with 0x1F, which gives its five
    // unread low bits.
    const std::uint32_t Bits = (static_cast<std::uint32_t>(FData[FPos]) >> (8 - FBit - Take)) & ((1u << Take) - 1);
    V = V << Take | Bits;
    Count -= Take;
    FBit += Take;
    if (FBit == 8) {
      FBit = 0;
      ++FPos;
    }
  }
  return V;
}

std::uint32_t TStreamReader::PeekBits(int Count) const noexcept {
  std::uint32_t Window = 0;  // 32 bits from the current byte on
  for (std::size_t I = 0; I < 4; ++I) Window = Window << 8 | (FPos + I < FData.size() ? FData[FPos + I] : 0u);
  // The left shift drops the FBit bits already read, and the right shift keeps the top Count bits
  // of the window.
  return (Window << FBit) >> (32 - Count);
}

void TStreamReader::AlignToByte() noexcept {
  if (FBit) {
    FBit = 0;
    ++FPos;
  }
}

void TStreamReader::Seek(std::size_t Pos) noexcept {
  FBit = 0;
  if (Pos > FData.size()) {
    FBufferOverrun = true;
    Pos = FData.size();
  }
  FPos = Pos;
}

}  // namespace rastelle::jbig2
