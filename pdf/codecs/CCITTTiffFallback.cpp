// The fallback route of CCITTFaxDecode: the coded bytes become the single strip of a
// TIFF file in memory, and libtiff's own fax decoder reads it.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pdf/codecs/CCITTFax.h"

namespace rastelle {

namespace {

constexpr std::uint32_t kDataOffset = 128;

void Put16(std::string& S, std::size_t At, std::uint16_t V) {
  S[At] = static_cast<char>(V & 0xFF);
  S[At + 1] = static_cast<char>(V >> 8);
}
void Put32(std::string& S, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) S[At + static_cast<std::size_t>(I)] = static_cast<char>((V >> (8 * I)) & 0xFF);
}

struct TMemoryFile {
  const std::string* Bytes;
  toff_t Pos = 0;
};

tsize_t MemRead(thandle_t H, tdata_t Buf, tsize_t Size) {
  auto* F = static_cast<TMemoryFile*>(H);
  const toff_t Len = F->Bytes->size();
  if (Size <= 0 || F->Pos >= Len) return 0;
  const auto N = static_cast<tsize_t>(std::min<toff_t>(static_cast<toff_t>(Size), Len - F->Pos));
  std::memcpy(Buf, F->Bytes->data() + F->Pos, static_cast<std::size_t>(N));
  F->Pos += static_cast<toff_t>(N);
  return N;
}
tsize_t MemWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t MemSeek(thandle_t H, toff_t Off, int Whence) {
  auto* F = static_cast<TMemoryFile*>(H);
  const toff_t Len = F->Bytes->size();
  toff_t Base = Whence == SEEK_CUR ? F->Pos : Whence == SEEK_END ? Len : 0;
  F->Pos = Base + Off;
  return F->Pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t H) { return static_cast<TMemoryFile*>(H)->Bytes->size(); }
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}
// libtiff's complaints about damaged data are expected here; the caller sees the rows.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::string BuildCCITTTiff(std::span<const std::uint8_t> Data, const TCCITTParams& Params) {
  enum : std::uint16_t { tShort = 3, tLong = 4, tRational = 5 };
  struct TTag {
    std::uint16_t Tag, Type;
    std::uint32_t Value;
  };
  const bool Group4 = Params.K < 0;
  const std::uint32_t DirOffset = static_cast<std::uint32_t>(((kDataOffset + Data.size()) + 31) / 32 * 32);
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
    if (Tags[I].Type == tRational) Value = static_cast<std::uint32_t>(RationalAt + (Tags[I].Tag == 282 ? 0 : 8));
    Put16(T, At, Tags[I].Tag);
    Put16(T, At + 2, Tags[I].Type);
    Put32(T, At + 4, 1);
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
  TMemoryFile Mem{&File};
  TIFFOpenOptions* Options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(Options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(Options, Quiet, nullptr);
  TIFF* Tif = TIFFClientOpenExt("ccitt", "rm", &Mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                MemUnmap, Options);
  TIFFOpenOptionsFree(Options);
  if (!Tif) return 0;
  const std::size_t Stride = (static_cast<std::size_t>(Params.Columns) + 7) / 8;
  int Rows = 0;
  if (static_cast<std::size_t>(TIFFScanlineSize64(Tif)) == Stride) {
    std::string Line(Stride, '\0');
    for (; Rows < Params.Rows && (static_cast<std::size_t>(Rows) + 1) * Stride <= Packed.size(); ++Rows) {
      if (TIFFReadScanline(Tif, Line.data(), static_cast<std::uint32_t>(Rows), 0) < 0) break;
      std::memcpy(Packed.data() + static_cast<std::size_t>(Rows) * Stride, Line.data(), Stride);
    }
  }
  TIFFClose(Tif);
  return Rows;
}

}  // namespace rastelle
