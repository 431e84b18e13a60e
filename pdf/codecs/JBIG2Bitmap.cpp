/*
 * Stores a bilevel image as one byte per pixel, each 0 or 1, in row order. It combines bitmaps
 * over clipped regions, grows them downward and unpacks rows packed most significant bit first.
 * TJBIG2BitmapFactory owns each bitmap it creates and charges its pixels against a budget before
 * allocating. It throws EPDFError when a limit is passed and keeps the largest released pixel
 * buffer for the next large bitmap.
 */
#include "pdf/codecs/JBIG2Bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle::jbig2 {

namespace {

// Pixels are bytes of 0 or 1, so the combination operators work on eight of them at once.
template <class TOp>
void CombineRow(std::uint8_t* D, const std::uint8_t* S, std::size_t N, TOp Op) noexcept {
  // memcpy moves eight bytes at a time without any alignment requirement; the last N % 8 pixels go
  // one byte at a time with Ones = 1.
  std::size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    std::uint64_t A, B;
    std::memcpy(&A, D + I, 8);
    std::memcpy(&B, S + I, 8);
    // For XNOR, Ones holds 0x01 in every byte, so XOR with it flips each pixel and leaves the
    // upper seven bits of every byte zero.
    A = Op(A, B, 0x0101010101010101ull);
    std::memcpy(D + I, &A, 8);
  }
  for (; I < N; ++I) D[I] = static_cast<std::uint8_t>(Op(D[I], S[I], 1));
}

}  // namespace

// A negative size becomes 0, and every pixel starts at 0.
TJBIG2Bitmap::TJBIG2Bitmap(int Width, int Height)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0) {}

TJBIG2Bitmap::TJBIG2Bitmap(int Width, int Height, std::vector<std::uint8_t> Storage, int Fill)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)), FPixels(std::move(Storage)) {
  // assign overwrites any reused storage with Fill and keeps its capacity.
  FPixels.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight),
                 static_cast<std::uint8_t>(Fill & 1));
}

void TJBIG2Bitmap::Clear(int Value) noexcept { std::fill(FPixels.begin(), FPixels.end(), static_cast<std::uint8_t>(Value & 1)); }

void TJBIG2Bitmap::Combine(const TJBIG2Bitmap& Source, std::int64_t X, std::int64_t Y, int Op,
                           const TRect& Clip) noexcept {
  // 64-bit arithmetic keeps X + Width from overflowing. The region is the overlap of the
  // placement, the clip and this bitmap. Example: X = -3, source width 10 and a target 5 wide give
  // X0 = 0, X1 = 5, N = 5, read from source column 3.
  const std::int64_t X0 = std::max({X, Clip.X, std::int64_t{0}}), Y0 = std::max({Y, Clip.Y, std::int64_t{0}});
  const std::int64_t X1 = std::min({X + Source.Width(), Clip.X + Clip.Width, std::int64_t{FWidth}});
  const std::int64_t Y1 = std::min({Y + Source.Height(), Clip.Y + Clip.Height, std::int64_t{FHeight}});
  if (X0 >= X1 || Y0 >= Y1) return;
  const std::size_t N = static_cast<std::size_t>(X1 - X0);
  // Ty - Y and X0 - X are source coordinates and never negative, since X0 >= X and Y0 >= Y.
  auto Rows = [&](auto RowOp) {
    for (std::int64_t Ty = Y0; Ty < Y1; ++Ty)
      RowOp(Row(static_cast<int>(Ty)) + X0, Source.Row(static_cast<int>(Ty - Y)) + (X0 - X));
  };
  switch (Op) {
    case coOr: Rows([N](auto* D, auto* S) { CombineRow(D, S, N, [](auto A, auto B, auto) { return A | B; }); }); break;
    case coAnd: Rows([N](auto* D, auto* S) { CombineRow(D, S, N, [](auto A, auto B, auto) { return A & B; }); }); break;
    case coXor: Rows([N](auto* D, auto* S) { CombineRow(D, S, N, [](auto A, auto B, auto) { return A ^ B; }); }); break;
    case coXnor:
      Rows([N](auto* D, auto* S) { CombineRow(D, S, N, [](auto A, auto B, auto Ones) { return A ^ B ^ Ones; }); });
      break;
    // Any other Op copies the source over the target.
    default: Rows([N](auto* D, auto* S) { std::memcpy(D, S, N); }); break;
  }
}

void TJBIG2Bitmap::Expand(int NewHeight, int DefaultPixel) {
  if (NewHeight <= FHeight) return;
  // The width is unchanged, so the new rows are appended at the end of the vector and filled with
  // DefaultPixel.
  FPixels.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(NewHeight),
                 static_cast<std::uint8_t>(DefaultPixel & 1));
  FHeight = NewHeight;
}

void TJBIG2Bitmap::GetSlice(int X, int Y, TJBIG2Bitmap& Target) const noexcept {
  // Parts of the slice that fall outside this bitmap stay 0.
  Target.Clear(0);
  Target.Combine(*this, -static_cast<std::int64_t>(X), -static_cast<std::int64_t>(Y), coReplace);
}

void TJBIG2Bitmap::SetFromPacked(std::span<const std::uint8_t> Packed, std::size_t Stride) noexcept {
  if (Stride == 0 || FWidth <= 0) return;
  // Each packed byte becomes eight pixel bytes through one table lookup.
  static const auto Expand = [] {
    std::array<std::array<std::uint8_t, 8>, 256> T{};
    for (int B = 0; B < 256; ++B)
      for (int K = 0; K < 8; ++K) T[static_cast<std::size_t>(B)][static_cast<std::size_t>(K)] = (B >> (7 - K)) & 1;
    return T;
  }();
  const std::size_t W = static_cast<std::size_t>(FWidth);
  // Rows without a full stride of packed data are left as they were.
  const std::size_t Rows = std::min<std::size_t>(static_cast<std::size_t>(FHeight), Packed.size() / Stride);
  const std::size_t Whole = std::min(W / 8, Stride);
  for (std::size_t Y = 0; Y < Rows; ++Y) {
    const std::uint8_t* Src = Packed.data() + Y * Stride;
    std::uint8_t* Dst = Row(static_cast<int>(Y));
    for (std::size_t I = 0; I < Whole; ++I) std::memcpy(Dst + 8 * I, Expand[Src[I]].data(), 8);
    // Example: width 13 with stride 2 gives Whole = 1, and pixels 8..12 come from bits 7..3 of the
    // second byte.
    for (std::size_t X = 8 * Whole; X < W && X / 8 < Stride; ++X) Dst[X] = (Src[X >> 3] >> (7 - (X & 7))) & 1;
  }
}

std::vector<std::uint8_t> TJBIG2Bitmap::TakePixels() noexcept {
  // The bitmap is left 0×0, matching the empty vector.
  FWidth = FHeight = 0;
  return std::move(FPixels);
}

TJBIG2Budget DefaultJBIG2Budget() {
  return {limits::kMaxBilevelPixels, limits::kMaxJBIG2TotalPixels, limits::kMaxJBIG2Work};
}

// TMQLocal calls this when its granted work runs out.
void TJBIG2BitmapFactory::Exhausted() { throw EPDFError(ekLimit, "JBIG2 data needs too much work to decode."); }

void TJBIG2BitmapFactory::Charge(std::uint64_t Pixels) {
  // FPixelsUsed grows only after this check passes, so it never exceeds TotalPixels and the
  // subtraction cannot wrap.
  if (Pixels > FBudget.MaxBitmapPixels || Pixels > FBudget.TotalPixels - FPixelsUsed)
    throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  FPixelsUsed += Pixels;
}

void TJBIG2BitmapFactory::Reserve(std::int64_t Width, std::int64_t Height) {
  if (Width < 0 || Height < 0) throw EPDFError(ekFormat, "JBIG2 bitmap with a negative size.");
  if (Width > 0x7FFFFFFF || Height > 0x7FFFFFFF) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  // Each bitmap costs its bookkeeping too, so millions of empty symbols are refused as well.
  Charge(static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) + 64);
}

TJBIG2Bitmap* TJBIG2BitmapFactory::Create(std::int64_t Width, std::int64_t Height, int Fill) {
  Reserve(Width, Height);
  const auto Pixels = static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height);
  std::vector<std::uint8_t> Storage;
  // Large bitmaps take released storage: fresh memory costs a page fault per page.
  if (Pixels >= 4096 && FSpare.capacity() >= Pixels && FSpare.capacity() / 4 <= Pixels) Storage = std::move(FSpare);
  // The factory owns the bitmap through FBitmaps; the returned pointer does not own it. Release
  // empties a bitmap but leaves it in the list.
  FBitmaps.push_back(
      std::make_unique<TJBIG2Bitmap>(static_cast<int>(Width), static_cast<int>(Height), std::move(Storage), Fill));
  return FBitmaps.back().get();
}

void TJBIG2BitmapFactory::Release(TJBIG2Bitmap& Bitmap) noexcept {
  std::vector<std::uint8_t> Pixels = Bitmap.TakePixels();
  // Only the largest buffer is kept; a smaller one is freed.
  if (Pixels.capacity() > FSpare.capacity()) FSpare = std::move(Pixels);
}

void TJBIG2BitmapFactory::ChargeGrowth(const TJBIG2Bitmap& Bitmap, std::int64_t NewHeight) {
  if (NewHeight <= Bitmap.Height()) return;
  if (NewHeight > 0x7FFFFFFF) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  // The new total is checked against the per-bitmap limit, but only the added rows are charged. A
  // height that does not grow costs nothing.
  const auto Total = static_cast<std::uint64_t>(Bitmap.Width()) * static_cast<std::uint64_t>(NewHeight);
  if (Total > FBudget.MaxBitmapPixels) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  Charge(static_cast<std::uint64_t>(Bitmap.Width()) * static_cast<std::uint64_t>(NewHeight - Bitmap.Height()));
}

}  // namespace rastelle::jbig2
