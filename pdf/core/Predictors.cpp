#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pdf/core/StreamFilters.h"

namespace rastelle {

namespace {

using TByte = std::uint8_t;

struct TRowLayout {
  std::size_t RowBytes = 0;       // decoded bytes per row
  std::size_t PixelBytes = 1;     // PNG filter distance: whole bytes per pixel, at least 1
  unsigned BitsPerComponent = 8;
  std::size_t Colors = 1;
  std::size_t Samples = 0;        // components per row
};

bool IsSupportedDepth(int Bits) { return Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8 || Bits == 16; }

// Rows that parameters describe, or false when they describe none that could be undone.
bool RowLayoutOf(const TFilterParams& Params, TRowLayout& Layout) {
  if (Params.Colors < 1 || Params.Columns < 1 || !IsSupportedDepth(Params.BitsPerComponent)) return false;
  const std::uint64_t PixelBits = std::uint64_t(Params.BitsPerComponent) * std::uint64_t(Params.Colors);
  const std::uint64_t MaxRowBits = std::uint64_t(limits::kMaxPredictorRowBytes) * 8;
  if (PixelBits > MaxRowBits) return false;
  const std::uint64_t RowBits = PixelBits * std::uint64_t(Params.Columns);  // < 2^63 after the check above
  if (RowBits > MaxRowBits) return false;
  Layout.RowBytes = static_cast<std::size_t>((RowBits + 7) / 8);
  Layout.PixelBytes = static_cast<std::size_t>((PixelBits + 7) / 8);
  Layout.BitsPerComponent = static_cast<unsigned>(Params.BitsPerComponent);
  Layout.Colors = static_cast<std::size_t>(Params.Colors);
  Layout.Samples = static_cast<std::size_t>(Params.Colors) * static_cast<std::size_t>(Params.Columns);
  return true;
}

std::size_t RowCount(std::size_t Length, std::size_t EncodedRow) { return Length / EncodedRow + (Length % EncodedRow != 0); }

// TIFF horizontal differencing: each component adds the same component of the pixel
// before it, modulo its bit depth.
void UndoTIFFRow(TByte* Row, const TRowLayout& L) {
  const std::size_t C = L.Colors;
  switch (L.BitsPerComponent) {
    case 8:
      for (std::size_t I = C; I < L.RowBytes; ++I) Row[I] = TByte(Row[I] + Row[I - C]);
      return;
    case 16:
      for (std::size_t S = C; S < L.Samples; ++S) {
        TByte* P = Row + 2 * S;
        const TByte* Q = Row + 2 * (S - C);
        const unsigned V = ((P[0] << 8 | P[1]) + (Q[0] << 8 | Q[1])) & 0xFFFF;
        P[0] = TByte(V >> 8);
        P[1] = TByte(V);
      }
      return;
    default: {  // 1, 2 or 4 bits, packed most significant first
      const unsigned Bits = L.BitsPerComponent;
      const unsigned Mask = (1u << Bits) - 1;
      const auto Get = [&](std::size_t S) {
        const std::size_t Bit = S * Bits;
        return (Row[Bit / 8] >> (8 - Bits - Bit % 8)) & Mask;
      };
      for (std::size_t S = C; S < L.Samples; ++S) {
        const std::size_t Bit = S * Bits;
        const unsigned Shift = 8 - Bits - unsigned(Bit % 8);
        const unsigned V = (Get(S) + Get(S - C)) & Mask;
        TByte& B = Row[Bit / 8];
        B = TByte((B & ~(Mask << Shift)) | (V << Shift));
      }
      return;
    }
  }
}

std::string UndoTIFF(std::string Data, const TRowLayout& L) {
  const std::size_t Rows = RowCount(Data.size(), L.RowBytes);
  Data.resize(Rows * L.RowBytes, '\0');
  auto* Bytes = reinterpret_cast<TByte*>(Data.data());
  for (std::size_t R = 0; R < Rows; ++R) UndoTIFFRow(Bytes + R * L.RowBytes, L);
  return Data;
}

// The neighbour nearest to a + b - c, ties going to a, then b. Written without branches:
// image data makes them unpredictable, and this is the slowest of the row filters.
inline TByte Paeth(int A, int B, int C) {
  const int PA = std::abs(B - C);          // |p - a|
  const int PB = std::abs(A - C);          // |p - b|
  const int PC = std::abs(A + B - 2 * C);  // |p - c|
  const int BC = PB <= PC ? B : C;
  return TByte(PA <= PB && PA <= PC ? A : BC);
}

// One PNG-filtered row: In holds the stored bytes, Out receives the decoded ones; Up is
// the decoded row above, null on the first row. Out may lie before In in the same buffer
// (never after), so each byte is read before anything at or after it is written.
void UndoPNGRow(unsigned Tag, TByte* Out, const TByte* In, const TByte* Up, std::size_t N, std::size_t Bpp) {
  const std::size_t Lead = std::min(Bpp, N);  // bytes without a left neighbour
  switch (Tag) {
    case 1:
      for (std::size_t I = 0; I < Lead; ++I) Out[I] = In[I];
      for (std::size_t I = Bpp; I < N; ++I) Out[I] = TByte(In[I] + Out[I - Bpp]);
      return;
    case 2:
      if (!Up) break;
      for (std::size_t I = 0; I < N; ++I) Out[I] = TByte(In[I] + Up[I]);
      return;
    case 3:
      for (std::size_t I = 0; I < Lead; ++I) Out[I] = TByte(In[I] + (Up ? Up[I] >> 1 : 0));
      for (std::size_t I = Bpp; I < N; ++I) Out[I] = TByte(In[I] + ((Out[I - Bpp] + (Up ? Up[I] : 0u)) >> 1));
      return;
    case 4:
      if (!Up) {  // Paeth with no row above is Sub
        for (std::size_t I = 0; I < Lead; ++I) Out[I] = In[I];
        for (std::size_t I = Bpp; I < N; ++I) Out[I] = TByte(In[I] + Out[I - Bpp]);
        return;
      }
      for (std::size_t I = 0; I < Lead; ++I) Out[I] = TByte(In[I] + Up[I]);
      for (std::size_t I = Bpp; I < N; ++I) Out[I] = TByte(In[I] + Paeth(Out[I - Bpp], Up[I], Up[I - Bpp]));
      return;
    default:  // 0 and unknown tags: the row stands as stored
      break;
  }
  std::memmove(Out, In, N);
}

// Rows are stored as a tag byte plus RowBytes; the decoded rows are written over the
// stored ones from the front, which never overtakes the bytes still to be read.
std::string UndoPNG(std::string Data, const TRowLayout& L) {
  const std::size_t Stored = L.RowBytes + 1;
  const std::size_t Rows = RowCount(Data.size(), Stored);
  Data.resize(Rows * Stored, '\0');
  auto* Bytes = reinterpret_cast<TByte*>(Data.data());
  for (std::size_t R = 0; R < Rows; ++R) {
    TByte* Row = Bytes + R * L.RowBytes;
    const TByte* In = Bytes + R * Stored;
    UndoPNGRow(In[0], Row, In + 1, R > 0 ? Row - L.RowBytes : nullptr, L.RowBytes, L.PixelBytes);
  }
  Data.resize(Rows * L.RowBytes);
  return Data;
}

}  // namespace

std::string UndoPredictor(std::string Data, const TFilterParams& Params) {
  const bool TIFF = Params.Predictor == 2;
  const bool PNG = Params.Predictor >= 10;
  TRowLayout Layout;
  if ((!TIFF && !PNG) || Data.empty() || !RowLayoutOf(Params, Layout)) return Data;
  return TIFF ? UndoTIFF(std::move(Data), Layout) : UndoPNG(std::move(Data), Layout);
}

}  // namespace rastelle
