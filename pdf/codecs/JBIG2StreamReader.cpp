#include "pdf/codecs/JBIG2StreamReader.h"

namespace rastelle::jbig2 {

std::uint8_t TStreamReader::ReadByte() noexcept {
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
  std::uint32_t V = 0;
  for (int I = 0; I < Count; ++I) V = V << 1 | static_cast<std::uint32_t>(ReadBit());
  return V;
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
