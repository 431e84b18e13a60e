#include "pdf/codecs/JBIG2RefinementRegion.h"

namespace rastelle::jbig2 {

namespace {

std::uint32_t Context(const TJBIG2Bitmap& Out, const TRefinementParams& P, int X, int Y) {
  const TJBIG2Bitmap& R = *P.Reference;
  const int Rx = X - P.DX, Ry = Y - P.DY;
  auto C = [&](int Dx, int Dy) { return static_cast<std::uint32_t>(Out.GetPixel(X + Dx, Y + Dy)); };
  auto Ref = [&](int Dx, int Dy) { return static_cast<std::uint32_t>(R.GetPixel(Rx + Dx, Ry + Dy)); };
  if (P.GRTemplate == 0) {
    return Ref(1, 1) | Ref(0, 1) << 1 | Ref(-1, 1) << 2 | Ref(1, 0) << 3 | Ref(0, 0) << 4 | Ref(-1, 0) << 5 |
           Ref(1, -1) << 6 | Ref(0, -1) << 7 | Ref(P.ATX[1], P.ATY[1]) << 8 | C(-1, 0) << 9 | C(1, -1) << 10 |
           C(0, -1) << 11 | C(P.ATX[0], P.ATY[0]) << 12;
  }
  return Ref(1, 1) | Ref(0, 1) << 1 | Ref(1, 0) << 2 | Ref(0, 0) << 3 | Ref(-1, 0) << 4 | Ref(0, -1) << 5 |
         C(-1, 0) << 6 | C(1, -1) << 7 | C(0, -1) << 8 | C(-1, -1) << 9;
}

// Typical prediction: where the 3×3 reference neighbourhood is of one colour, the pixel
// takes that colour without being coded. Returns -1 otherwise.
int Predicted(const TRefinementParams& P, int X, int Y) {
  const TJBIG2Bitmap& R = *P.Reference;
  const int Rx = X - P.DX, Ry = Y - P.DY;
  const int V = R.GetPixel(Rx, Ry);
  for (int Dy = -1; Dy <= 1; ++Dy)
    for (int Dx = -1; Dx <= 1; ++Dx)
      if (R.GetPixel(Rx + Dx, Ry + Dy) != V) return -1;
  return V;
}

}  // namespace

void DecodeRefinementRegion(TJBIG2Bitmap& Out, const TRefinementParams& P, TArithmeticDecoder& Decoder,
                            TArithmeticDecoderStats& Stats) {
  const std::uint32_t SLTP = P.GRTemplate == 0 ? 0x0010 : 0x0008;
  int LTP = 0;
  if (Out.Width() <= 0) {
    for (int Y = 0; Y < Out.Height() && P.TPGRON; ++Y) Decoder.DecodeBit(Stats, SLTP);
    return;
  }
  for (int Y = 0; Y < Out.Height(); ++Y) {
    if (P.TPGRON) LTP ^= Decoder.DecodeBit(Stats, SLTP);
    std::uint8_t* Row = Out.Row(Y);
    for (int X = 0; X < Out.Width(); ++X) {
      const int Typical = LTP ? Predicted(P, X, Y) : -1;
      Row[X] = static_cast<std::uint8_t>(Typical >= 0 ? Typical : Decoder.DecodeBit(Stats, Context(Out, P, X, Y)));
    }
  }
}

}  // namespace rastelle::jbig2
