#pragma once
// TStreamReader: big-endian bytes and most-significant-first bits of JBIG2 segment data.
// Reads past the end return zeros and set BufferOverrun, so that every loop over coded
// values ends when the data does.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rastelle::jbig2 {

class TStreamReader {
 public:
  TStreamReader() = default;
  explicit TStreamReader(std::span<const std::uint8_t> Data) : FData(Data) {}

  std::uint8_t ReadByte() noexcept;
  std::uint16_t ReadUInt16() noexcept;
  std::uint32_t ReadUInt32() noexcept;
  std::int32_t ReadInt32() noexcept { return static_cast<std::int32_t>(ReadUInt32()); }
  std::int8_t ReadInt8() noexcept { return static_cast<std::int8_t>(ReadByte()); }
  // Count bits (at most 32), most significant first.
  std::uint32_t ReadBits(int Count) noexcept;
  int ReadBit() noexcept;
  void AlignToByte() noexcept;
  // The next Count bits (1 to 24) without reading them; bits past the end are 0.
  std::uint32_t PeekBits(int Count) const noexcept;
  // Bits still to read, and skipping some of them (at most BitsLeft()).
  std::size_t BitsLeft() const noexcept {
    return FPos < FData.size() ? (FData.size() - FPos) * 8 - static_cast<std::size_t>(FBit) : 0;
  }
  void SkipBits(int Count) noexcept {
    const std::size_t Bits = static_cast<std::size_t>(FBit) + static_cast<std::size_t>(Count);
    FPos += Bits >> 3;
    FBit = static_cast<int>(Bits & 7);
  }

  // Byte position (a partly read byte counts as read).
  std::size_t Position() const noexcept { return FPos + (FBit ? 1 : 0); }
  void Seek(std::size_t Pos) noexcept;
  void SkipBytes(std::size_t Count) noexcept { Seek(Position() + Count); }
  std::size_t Size() const noexcept { return FData.size(); }
  std::size_t Remaining() const noexcept { return Position() < FData.size() ? FData.size() - Position() : 0; }
  std::span<const std::uint8_t> Data() const noexcept { return FData; }
  // The bytes from the current position on.
  std::span<const std::uint8_t> Rest() const noexcept { return FData.subspan(Position() < FData.size() ? Position() : FData.size()); }
  bool BufferOverrun() const noexcept { return FBufferOverrun; }

 private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
  int FBit = 0;  // bits already read from FData[FPos]
  bool FBufferOverrun = false;
};

}  // namespace rastelle::jbig2
