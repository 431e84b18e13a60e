#include "pdf/codecs/JBIG2GenericRegion.h"

#include <cstring>
#include <vector>

#include "pdf/codecs/CCITTDecoder.h"

namespace rastelle::jbig2 {

namespace {

// The context of typical prediction's "same as the row above" flag, per template.
constexpr std::uint32_t kSLTPContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

// The adaptive pixels every template has by default. With them in place, the pixels a
// template takes from each row form one unbroken run, so the context is three shift
// registers: two rows up (Bits2 pixels ending Reach2 right of x), one row up (Bits1
// pixels ending Reach1 right of x) and this row (the Bits3 pixels left of x), each
// entering the context at its shift.
struct TNominalShape {
  int Reach2, Bits2, Shift2;
  int Reach1, Bits1, Shift1;
  int Bits3;
};
constexpr TNominalShape kNominal[4] = {
    {2, 5, 11, 3, 7, 4, 4},
    {2, 4, 9, 3, 6, 3, 3},
    {1, 3, 7, 2, 5, 2, 2},
    {0, 0, 0, 2, 6, 4, 4},
};
constexpr int kNominalATX[4][4] = {{3, -3, 2, -2}, {3, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}};
constexpr int kNominalATY[4][4] = {{-1, -1, -2, -2}, {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}};

bool HasNominalPixels(const TGenericRegionParams& P) {
  const int T = P.GBTemplate & 3;
  for (int I = 0; I < (T == 0 ? 4 : 1); ++I)
    if (P.ATX[I] != kNominalATX[T][I] || P.ATY[I] != kNominalATY[T][I]) return false;
  return true;
}

// Typical prediction: true when the row is a copy of the one above (already made).
[[gnu::always_inline]] inline bool TypicalRow(TJBIG2Bitmap& Out, int Y, int& LTP, TMQLocal& MQ, std::uint8_t* Stats,
                                              int T) {
  LTP ^= MQ.Decode(Stats[kSLTPContext[T]]);
  if (!LTP) return false;
  if (Y > 0) std::memcpy(Out.Row(Y), Out.Row(Y - 1), static_cast<std::size_t>(Out.Width()));
  return true;
}

// The default adaptive pixels and no skip bitmap: the usual case, and the fast one.
// The decoder's registers are a local of this function (and everything it calls is
// inlined), so that they stay in machine registers.
template <int T>
void DecodeNominal(TJBIG2Bitmap& Out, bool TPGDON, TArithmeticDecoder& Decoder, std::uint8_t* Stats) {
  TMQLocal MQ(Decoder);
  constexpr TNominalShape S = kNominal[T];
  constexpr std::uint32_t Mask2 = (1u << S.Bits2) - 1, Mask1 = (1u << S.Bits1) - 1, Mask3 = (1u << S.Bits3) - 1;
  const int W = Out.Width(), H = Out.Height();
  int LTP = 0;
  for (int Y = 0; Y < H; ++Y) {
    if (TPGDON && TypicalRow(Out, Y, LTP, MQ, Stats, T)) continue;
    const std::uint8_t* Up2 = Y >= 2 && S.Bits2 ? Out.Row(Y - 2) : nullptr;
    const std::uint8_t* Up1 = Y >= 1 ? Out.Row(Y - 1) : nullptr;
    std::uint8_t* Row = Out.Row(Y);
    auto Px = [W](const std::uint8_t* R, int X) __attribute__((always_inline)) -> std::uint32_t {
      return R && X < W ? R[X] : 0u;
    };
    std::uint32_t R2 = 0, R1 = 0, R3 = 0;
    for (int I = 0; I < S.Reach2; ++I) R2 = R2 << 1 | Px(Up2, I);
    for (int I = 0; I < S.Reach1; ++I) R1 = R1 << 1 | Px(Up1, I);
    auto Step = [&](int X, std::uint32_t In2, std::uint32_t In1) __attribute__((always_inline)) {
      R2 = R2 << 1 | In2;
      R1 = R1 << 1 | In1;
      const std::uint32_t Ctx = (R2 & Mask2) << S.Shift2 | (R1 & Mask1) << S.Shift1 | (R3 & Mask3);
      const int Bit = MQ.Decode(Stats[Ctx]);
      Row[X] = static_cast<std::uint8_t>(Bit);
      R3 = R3 << 1 | static_cast<std::uint32_t>(Bit);
    };
    int X = 0;
    // Where both rows exist and the registers' reach stays inside them, no checks.
    if (Up1 && (Up2 || !S.Bits2)) {
      const int Safe = W - S.Reach1;  // Reach1 >= Reach2
      if (S.Bits2) {
        for (; X < Safe; ++X) Step(X, Up2[X + S.Reach2], Up1[X + S.Reach1]);
      } else {
        for (; X < Safe; ++X) Step(X, 0, Up1[X + S.Reach1]);
      }
    }
    for (; X < W; ++X) Step(X, Px(Up2, X + S.Reach2), Px(Up1, X + S.Reach1));
  }
}

// Fixed pixels of each template enter three shift registers as the row advances: Line1
// (two rows up), Line2 (one row up), Line3 (this row). Reach is how far right of x the
// register looks, Mask how many pixels it keeps.
struct TTemplateShape {
  int Reach1, Mask1, Reach2, Mask2, Mask3;
};
constexpr TTemplateShape kShapes[4] = {
    {1, 0x07, 2, 0x1F, 0x0F},
    {2, 0x0F, 2, 0x1F, 0x07},
    {1, 0x07, 1, 0x0F, 0x03},
    {0, 0x00, 1, 0x1F, 0x0F},
};

// Adaptive pixels anywhere, and the skip bitmap of halftone regions.
void DecodeAnyPixels(TJBIG2Bitmap& Out, const TGenericRegionParams& P, TArithmeticDecoder& Decoder,
                     std::uint8_t* Stats) {
  TMQLocal MQ(Decoder);
  const int W = Out.Width(), H = Out.Height();
  const int T = P.GBTemplate & 3;
  const TTemplateShape& S = kShapes[T];
  const int ATCount = T == 0 ? 4 : 1;
  auto RowAt = [&](int Y) -> const std::uint8_t* { return (Y >= 0 && Y < H) ? Out.Row(Y) : nullptr; };
  auto Px = [W](const std::uint8_t* Row, int X) -> std::uint32_t { return (Row && X >= 0 && X < W) ? Row[X] : 0u; };
  int LTP = 0;
  for (int Y = 0; Y < H; ++Y) {
    if (P.TPGDON && TypicalRow(Out, Y, LTP, MQ, Stats, T)) continue;
    const std::uint8_t* Up2 = RowAt(Y - 2);
    const std::uint8_t* Up1 = RowAt(Y - 1);
    const std::uint8_t* ATRow[4] = {};
    for (int I = 0; I < ATCount; ++I) ATRow[I] = RowAt(Y + P.ATY[I]);
    const std::uint8_t* SkipRow = P.Skip && Y < P.Skip->Height() ? P.Skip->Row(Y) : nullptr;
    const int SkipWidth = P.Skip ? P.Skip->Width() : 0;
    // Before x = 0 the registers hold the pixels left of Reach (those left of 0 are 0).
    std::uint32_t Line1 = 0, Line2 = 0, Line3 = 0;
    for (int I = 0; I < S.Reach1; ++I) Line1 = (Line1 << 1 | Px(Up2, I)) & S.Mask1;
    for (int I = 0; I < S.Reach2; ++I) Line2 = (Line2 << 1 | Px(Up1, I)) & S.Mask2;
    std::uint8_t* Row = Out.Row(Y);
    for (int X = 0; X < W; ++X) {
      Line1 = (Line1 << 1 | Px(Up2, X + S.Reach1)) & S.Mask1;
      Line2 = (Line2 << 1 | Px(Up1, X + S.Reach2)) & S.Mask2;
      int Bit = 0;
      if (!(SkipRow && X < SkipWidth && SkipRow[X])) {
        auto AT = [&](int I) { return Px(ATRow[I], X + P.ATX[I]); };
        std::uint32_t Ctx;
        switch (T) {
          case 0:
            Ctx = Line3 | AT(0) << 4 | Line2 << 5 | AT(1) << 10 | AT(2) << 11 | Line1 << 12 | AT(3) << 15;
            break;
          case 1: Ctx = Line3 | AT(0) << 3 | Line2 << 4 | Line1 << 9; break;
          case 2: Ctx = Line3 | AT(0) << 2 | Line2 << 3 | Line1 << 7; break;
          default: Ctx = Line3 | AT(0) << 4 | Line2 << 5; break;
        }
        Bit = MQ.Decode(Stats[Ctx]);
      }
      Row[X] = static_cast<std::uint8_t>(Bit);
      Line3 = (Line3 << 1 | static_cast<std::uint32_t>(Bit)) & S.Mask3;
    }
  }
}

}  // namespace

void DecodeGenericRegion(TJBIG2Bitmap& Out, const TGenericRegionParams& P, TArithmeticDecoder& Decoder,
                         TArithmeticDecoderStats& Stats) {
  const int T = P.GBTemplate & 3;
  std::uint8_t* States = Stats.Data();
  if (Out.Width() <= 0) {
    // Nothing to decode but the typical-prediction flags, which keep the decoder in step.
    for (int Y = 0; Y < Out.Height() && P.TPGDON; ++Y) Decoder.DecodeBit(Stats, kSLTPContext[T]);
    return;
  }
  if (P.Skip || !HasNominalPixels(P)) return DecodeAnyPixels(Out, P, Decoder, States);
  switch (T) {
    case 0: return DecodeNominal<0>(Out, P.TPGDON, Decoder, States);
    case 1: return DecodeNominal<1>(Out, P.TPGDON, Decoder, States);
    case 2: return DecodeNominal<2>(Out, P.TPGDON, Decoder, States);
    default: return DecodeNominal<3>(Out, P.TPGDON, Decoder, States);
  }
}

std::size_t DecodeGenericMMR(TJBIG2Bitmap& Out, std::span<const std::uint8_t> Data) {
  if (Out.Width() <= 0 || Out.Height() <= 0) return 0;
  TFPLCCITTDecoder Decoder(Out.Width(), 1, false, false, 1, Out.Height());
  std::vector<std::uint8_t> Packed(Decoder.RowStride() * static_cast<std::size_t>(Out.Height()), 0);
  const std::size_t Used = Decoder.DecodeMMR(Packed, Data);
  Out.SetFromPacked(Packed, Decoder.RowStride());
  return Used;
}

}  // namespace rastelle::jbig2
