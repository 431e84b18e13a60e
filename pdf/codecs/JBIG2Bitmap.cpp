#include "pdf/codecs/JBIG2Bitmap.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle::jbig2 {

TJBIG2Bitmap::TJBIG2Bitmap(int Width, int Height)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0) {}

void TJBIG2Bitmap::Clear(int Value) noexcept { std::fill(FPixels.begin(), FPixels.end(), static_cast<std::uint8_t>(Value & 1)); }

void TJBIG2Bitmap::Combine(const TJBIG2Bitmap& Source, std::int64_t X, std::int64_t Y, int Op) noexcept {
  const std::int64_t X0 = std::max<std::int64_t>(X, 0), Y0 = std::max<std::int64_t>(Y, 0);
  const std::int64_t X1 = std::min<std::int64_t>(X + Source.Width(), FWidth);
  const std::int64_t Y1 = std::min<std::int64_t>(Y + Source.Height(), FHeight);
  if (X0 >= X1 || Y0 >= Y1) return;
  for (std::int64_t Ty = Y0; Ty < Y1; ++Ty) {
    const std::uint8_t* S = Source.Row(static_cast<int>(Ty - Y)) + (X0 - X);
    std::uint8_t* D = Row(static_cast<int>(Ty)) + X0;
    const std::size_t N = static_cast<std::size_t>(X1 - X0);
    switch (Op) {
      case coOr: for (std::size_t I = 0; I < N; ++I) D[I] |= S[I]; break;
      case coAnd: for (std::size_t I = 0; I < N; ++I) D[I] &= S[I]; break;
      case coXor: for (std::size_t I = 0; I < N; ++I) D[I] ^= S[I]; break;
      case coXnor: for (std::size_t I = 0; I < N; ++I) D[I] = static_cast<std::uint8_t>((D[I] ^ S[I]) ^ 1); break;
      default: std::memcpy(D, S, N); break;
    }
  }
}

void TJBIG2Bitmap::Expand(int NewHeight, int DefaultPixel) {
  if (NewHeight <= FHeight) return;
  FPixels.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(NewHeight),
                 static_cast<std::uint8_t>(DefaultPixel & 1));
  FHeight = NewHeight;
}

void TJBIG2Bitmap::GetSlice(int X, int Y, TJBIG2Bitmap& Target) const noexcept {
  Target.Clear(0);
  Target.Combine(*this, -static_cast<std::int64_t>(X), -static_cast<std::int64_t>(Y), coReplace);
}

TJBIG2Budget DefaultJBIG2Budget() {
  return {limits::kMaxBilevelPixels, limits::kMaxJBIG2TotalPixels, limits::kMaxJBIG2Work};
}

void TJBIG2BitmapFactory::Exhausted() { throw EPDFError(ekLimit, "JBIG2 data needs too much work to decode."); }

void TJBIG2BitmapFactory::Charge(std::uint64_t Pixels) {
  if (Pixels > FBudget.MaxBitmapPixels || Pixels > FBudget.TotalPixels - FPixelsUsed)
    throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  FPixelsUsed += Pixels;
}

TJBIG2Bitmap* TJBIG2BitmapFactory::Create(std::int64_t Width, std::int64_t Height) {
  if (Width < 0 || Height < 0) throw EPDFError(ekFormat, "JBIG2 bitmap with a negative size.");
  if (Width > 0x7FFFFFFF || Height > 0x7FFFFFFF) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  const auto Pixels = static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height);
  // Each bitmap costs its bookkeeping too, so millions of empty symbols are refused as well.
  Charge(Pixels + 64);
  FBitmaps.push_back(std::make_unique<TJBIG2Bitmap>(static_cast<int>(Width), static_cast<int>(Height)));
  return FBitmaps.back().get();
}

void TJBIG2BitmapFactory::ChargeGrowth(const TJBIG2Bitmap& Bitmap, std::int64_t NewHeight) {
  if (NewHeight <= Bitmap.Height()) return;
  if (NewHeight > 0x7FFFFFFF) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  const auto Total = static_cast<std::uint64_t>(Bitmap.Width()) * static_cast<std::uint64_t>(NewHeight);
  if (Total > FBudget.MaxBitmapPixels) throw EPDFError(ekLimit, "JBIG2 bitmap is too large.");
  Charge(static_cast<std::uint64_t>(Bitmap.Width()) * static_cast<std::uint64_t>(NewHeight - Bitmap.Height()));
}

}  // namespace rastelle::jbig2
