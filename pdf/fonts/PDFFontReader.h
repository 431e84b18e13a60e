#pragma once
// Bounded big-endian reader over a font program. Reads past the end give zero and set
// Truncated, so a cut table yields what its bytes hold and defaults for the rest.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rastelle {

class TPDFFontReader {
 public:
  TPDFFontReader() = default;
  explicit TPDFFontReader(std::string_view Data, std::size_t Pos = 0) : FData(Data), FPos(Pos) {}

  std::size_t Position() const { return FPos; }
  std::size_t Size() const { return FData.size(); }
  std::size_t Remaining() const { return FPos < FData.size() ? FData.size() - FPos : 0; }
  bool Truncated() const { return FTruncated; }
  void Seek(std::size_t Pos) { FPos = Pos; }
  void Skip(std::size_t N) { FPos = N > Remaining() ? FData.size() + 1 : FPos + N; }

  std::uint8_t U8() {
    if (FPos >= FData.size()) { FTruncated = true; return 0; }
    return static_cast<std::uint8_t>(FData[FPos++]);
  }
  std::int8_t S8() { return static_cast<std::int8_t>(U8()); }
  std::uint16_t U16() { std::uint16_t V = U8(); return static_cast<std::uint16_t>((V << 8) | U8()); }
  std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U24() { std::uint32_t V = U16(); return (V << 8) | U8(); }
  std::uint32_t U32() { std::uint32_t V = U16(); return (V << 16) | U16(); }
  std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
  // Offsets of 1 to 4 bytes as CFF stores them; other sizes read as 0.
  std::uint32_t UN(int Size) {
    switch (Size) {
      case 1: return U8();
      case 2: return U16();
      case 3: return U24();
      case 4: return U32();
      default: FTruncated = true; return 0;
    }
  }
  // A slice of up to N bytes from the current position; shorter when the data ends.
  std::string_view Bytes(std::size_t N) {
    std::size_t Avail = Remaining();
    if (N > Avail) { FTruncated = true; N = Avail; }
    std::string_view R = FData.substr(FPos < FData.size() ? FPos : FData.size(), N);
    FPos += N;
    return R;
  }

 private:
  std::string_view FData;
  std::size_t FPos = 0;
  bool FTruncated = false;
};

}  // namespace rastelle
