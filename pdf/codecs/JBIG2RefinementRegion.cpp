#include "pdf/codecs/JBIG2RefinementRegion.h"

namespace rastelle::jbig2 {

namespace {

// Three pixels of a row around x (bits 0, 1, 2 = x + 1, x, x - 1) as a shift register
// that moves one pixel right per step; pixels outside the row read as 0.
class TWindow {
 public:
  TWindow(const std::uint8_t* Row, int Width, int X) noexcept : FRow(Row), FWidth(Width), FNext(X + 1) {
    FBits = Pixel(X - 1) << 2 | Pixel(X) << 1 | Pixel(X + 1);
  }
  std::uint32_t Bits() const noexcept { return FBits; }
  void Advance() noexcept {
    ++FNext;
    FBits = (FBits << 1 & 7) | Pixel(FNext);
  }

 private:
  std::uint32_t Pixel(int X) const noexcept {
    return FRow && static_cast<unsigned>(X) < static_cast<unsigned>(FWidth) ? FRow[X] : 0u;
  }
  const std::uint8_t* FRow;
  int FWidth;
  int FNext;  // the pixel right of the centre
  std::uint32_t FBits;
};

const std::uint8_t* RowOrNull(const TJBIG2Bitmap& B, int Y) { return Y >= 0 && Y < B.Height() ? B.Row(Y) : nullptr; }

// Template 0 with the default adaptive pixels (-1, -1) in both bitmaps, or template 1:
// every context pixel lies in a window. Otherwise the two adaptive pixels are read
// where they are.
template <int Template, bool Nominal>
void DecodeRows(TJBIG2Bitmap& Out, const TRefinementParams& P, TArithmeticDecoder& Decoder, std::uint8_t* Stats) {
  TMQLocal MQ(Decoder);  // a local, so that the registers stay in machine registers
  const TJBIG2Bitmap& R = *P.Reference;
  const int W = Out.Width(), RW = R.Width();
  const std::uint32_t SLTP = Template == 0 ? 0x0010 : 0x0008;
  int LTP = 0;
  for (int Y = 0; Y < Out.Height(); ++Y) {
    if (P.TPGRON) LTP ^= MQ.Decode(Stats[SLTP]);
    const int Ry = Y - P.DY;
    TWindow RefUp(RowOrNull(R, Ry - 1), RW, -P.DX), RefMid(RowOrNull(R, Ry), RW, -P.DX),
        RefDown(RowOrNull(R, Ry + 1), RW, -P.DX), Up(RowOrNull(Out, Y - 1), W, 0);
    std::uint8_t* Row = Out.Row(Y);
    std::uint32_t Left = 0;  // the pixel decoded last
    for (int X = 0; X < W; ++X) {
      const std::uint32_t A = RefUp.Bits(), B = RefMid.Bits(), C = RefDown.Bits();
      int Bit;
      // Typical prediction: where the 3×3 reference neighbourhood is of one colour, the
      // pixel takes that colour without being coded.
      if (LTP && A == B && B == C && (A == 0 || A == 7)) {
        Bit = A & 1;
      } else {
        std::uint32_t Ctx;
        if constexpr (Template == 0) {
          Ctx = C | B << 3 | Left << 9;
          if constexpr (Nominal) {
            Ctx |= A << 6 | Up.Bits() << 10;
          } else {
            Ctx |= (A & 3) << 6 | (Up.Bits() & 3) << 10 |
                   static_cast<std::uint32_t>(R.GetPixel(X - P.DX + P.ATX[1], Ry + P.ATY[1])) << 8 |
                   static_cast<std::uint32_t>(Out.GetPixel(X + P.ATX[0], Y + P.ATY[0])) << 12;
          }
        } else {
          Ctx = (C & 3) | B << 2 | (A >> 1 & 1) << 5 | Left << 6 | Up.Bits() << 7;
        }
        Bit = MQ.Decode(Stats[Ctx]);
      }
      Row[X] = static_cast<std::uint8_t>(Bit);
      Left = static_cast<std::uint32_t>(Bit);
      RefUp.Advance();
      RefMid.Advance();
      RefDown.Advance();
      Up.Advance();
    }
  }
}

}  // namespace

void DecodeRefinementRegion(TJBIG2Bitmap& Out, const TRefinementParams& P, TArithmeticDecoder& Decoder,
                            TArithmeticDecoderStats& Stats) {
  std::uint8_t* States = Stats.Data();
  if (Out.Width() <= 0) {
    const std::uint32_t SLTP = P.GRTemplate == 0 ? 0x0010 : 0x0008;
    for (int Y = 0; Y < Out.Height() && P.TPGRON; ++Y) Decoder.DecodeBit(Stats, SLTP);
    return;
  }
  if (P.GRTemplate != 0) return DecodeRows<1, true>(Out, P, Decoder, States);
  const bool Nominal = P.ATX[0] == -1 && P.ATY[0] == -1 && P.ATX[1] == -1 && P.ATY[1] == -1;
  if (Nominal) return DecodeRows<0, true>(Out, P, Decoder, States);
  DecodeRows<0, false>(Out, P, Decoder, States);
}

}  // namespace rastelle::jbig2
