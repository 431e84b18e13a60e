// The fallback route of CCITTFaxDecode: the coded bytes become the single strip of a
// TIFF file in memory, and libtiff's own fax decoder reads it.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pdf/codecs/CCITTFax.h"
#include "pdf/codecs/TIFFMemoryFile.h"

namespace rastelle {

namespace {

// The coded data always starts here, and the bytes between the 8-byte header and this offset stay
// zero.
constexpr std::uint32_t kDataOffset = 128;

// Writes little-endian, to match the 'II' byte order set in the header.
void Put16(std::string& S, std::size_t At, std::uint16_t V) {
  S[At] = static_cast<char>(V & 0xFF);
  S[At + 1] = static_cast<char>(V >> 8);
}
void Put32(std::string& S, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) S[At + static_cast<std::size_t>(I)] = static_cast<char>((V >> (8 * I)) & 0xFF);
}

}  // namespace

std::string BuildCCITTTiff(std::span<const std::uint8_t> Data, const TCCITTParams& Params) {
  enum : std::uint16_t { tShort = 3, tLong = 4, tRational = 5 };
  struct TTag {
    std::uint16_t Tag, Type;
    std::uint32_t Value;
  };
  const bool Group4 = Params.K < 0;
  // The directory follows the data, rounded up to a multiple of 32: 100 data bytes give 228, which
  // rounds up to 256.
  const std::uint32_t DirOffset = static_cast<std::uint32_t>(((kDataOffset + Data.size()) + 31) / 32 * 32);
  // The entries are in ascending tag order. K chooses the last option tag: for Group 3, bit 0
  // marks mixed 1-D/2-D coding and bit 2 byte alignment; for Group 4 the value is 0.
  const TTag Tags[] = {
      {256, tLong, static_cast<std::uint32_t>(Params.Columns)},
      {257, tLong, static_cast<std::uint32_t>(Params.Rows)},
      {258, tShort, 1},
      {259, tShort, Group4 ? 4u : 3u},
      {262, tShort, 0},  // WhiteIsZero: the decoded 1 bits are the coded black runs
      {266, tShort, 1},
      {273, tLong, kDataOffset},
      {277, tShort, 1},
      {278, tLong, static_cast<std::uint32_t>(Params.Rows)},
      {279, tLong, static_cast<std::uint32_t>(Data.size())},
      {282, tRational, 0},  // offsets filled below
      {283, tRational, 0},
      {static_cast<std::uint16_t>(Group4 ? 293 : 292), tLong,
       Group4 ? 0u : ((Params.K > 0 ? 1u : 0u) | (Params.EncodedByteAlign ? 4u : 0u))},
      {296, tShort, 2},
  };
  constexpr std::size_t Count = std::size(Tags);
  // The rationals follow the directory, after 2 count bytes, 12 bytes per entry and a 4-byte
  // next-directory offset that stays 0. With 14 entries and the directory at 256, they start at
  // 430.
  const std::size_t RationalAt = DirOffset + 2 + Count * 12 + 4;
  std::string T(RationalAt + 16, '\0');
  T[0] = 'I';
  T[1] = 'I';
  Put16(T, 2, 42);
  Put32(T, 4, DirOffset);
  if (!Data.empty()) std::memcpy(T.data() + kDataOffset, Data.data(), Data.size());
  Put16(T, DirOffset, static_cast<std::uint16_t>(Count));
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t At = DirOffset + 2 + I * 12;
    std::uint32_t Value = Tags[I].Value;
    // Each rational entry points to its own 8-byte pair: tag 282 to RationalAt, tag 283 to eight
    // bytes later.
    if (Tags[I].Type == tRational) Value = static_cast<std::uint32_t>(RationalAt + (Tags[I].Tag == 282 ? 0 : 8));
    Put16(T, At, Tags[I].Tag);
    Put16(T, At + 2, Tags[I].Type);
    Put32(T, At + 4, 1);
    // Short values go in the first two bytes of the 4-byte value field.
    if (Tags[I].Type == tShort)
      Put16(T, At + 8, static_cast<std::uint16_t>(Value));
    else
      Put32(T, At + 8, Value);
  }
  for (std::size_t R = 0; R < 2; ++R) {
    Put32(T, RationalAt + R * 8, 96);
    Put32(T, RationalAt + R * 8 + 4, 1);
  }
  return T;
}

int DecodeCCITTWithLibTiff(std::span<const std::uint8_t> Data, const TCCITTParams& Params,
                           std::span<std::uint8_t> Packed) {
  if (Params.Columns <= 0 || Params.Rows <= 0) return 0;
  const std::string File = BuildCCITTTiff(Data, Params);
  // libtiff's complaints about damaged data are expected here; the caller sees the rows.
  TTIFFMemoryFile Mem;
  Mem.Input = File;
  const TTIFFHandle Handle = OpenMemoryTIFF(Mem, "ccitt", "rm");
  TIFF* Tif = Handle.get();
  if (!Tif) return 0;
  const std::size_t Stride = (static_cast<std::size_t>(Params.Columns) + 7) / 8;
  int Rows = 0;
  // Rows are read only when libtiff's scanline size equals the packed stride, so each memcpy
  // places a whole row; otherwise 0 is returned.
  if (static_cast<std::size_t>(TIFFLibrary().ScanlineSize64(Tif)) == Stride) {
    std::string Line(Stride, '\0');
    // Stops at Params.Rows, when the next row would overrun Packed, or at the first failing
    // ReadScanline.
    for (; Rows < Params.Rows && (static_cast<std::size_t>(Rows) + 1) * Stride <= Packed.size(); ++Rows) {
      if (TIFFLibrary().ReadScanline(Tif, Line.data(), static_cast<std::uint32_t>(Rows), 0) < 0) break;
      std::memcpy(Packed.data() + static_cast<std::size_t>(Rows) * Stride, Line.data(), Stride);
    }
  }
  return Rows;
}

}  // namespace rastelle
