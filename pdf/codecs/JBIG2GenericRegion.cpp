#include "pdf/codecs/JBIG2GenericRegion.h"

#include <cstring>
#include <vector>

#include "pdf/codecs/CCITTDecoder.h"

namespace rastelle::jbig2 {

namespace {

// The context of typical prediction's "same as the row above" flag, per template.
constexpr std::uint32_t kSLTPContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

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

}  // namespace

void DecodeGenericRegion(TJBIG2Bitmap& Out, const TGenericRegionParams& P, TArithmeticDecoder& Decoder,
                         TArithmeticDecoderStats& Stats) {
  const int W = Out.Width(), H = Out.Height();
  const int T = P.GBTemplate & 3;
  const TTemplateShape& S = kShapes[T];
  const int ATCount = T == 0 ? 4 : 1;
  auto RowAt = [&](int Y) -> const std::uint8_t* { return (Y >= 0 && Y < H) ? Out.Row(Y) : nullptr; };
  auto Px = [W](const std::uint8_t* Row, int X) -> std::uint32_t { return (Row && X >= 0 && X < W) ? Row[X] : 0u; };
  int LTP = 0;
  if (W <= 0) {
    // Nothing to decode but the typical-prediction flags, which keep the decoder in step.
    for (int Y = 0; Y < H && P.TPGDON; ++Y) Decoder.DecodeBit(Stats, kSLTPContext[T]);
    return;
  }
  for (int Y = 0; Y < H; ++Y) {
    if (P.TPGDON) {
      LTP ^= Decoder.DecodeBit(Stats, kSLTPContext[T]);
      if (LTP) {
        if (Y > 0) std::memcpy(Out.Row(Y), Out.Row(Y - 1), static_cast<std::size_t>(W));
        continue;
      }
    }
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
        Bit = Decoder.DecodeBit(Stats, Ctx);
      }
      Row[X] = static_cast<std::uint8_t>(Bit);
      Line3 = (Line3 << 1 | static_cast<std::uint32_t>(Bit)) & S.Mask3;
    }
  }
}

std::size_t DecodeGenericMMR(TJBIG2Bitmap& Out, std::span<const std::uint8_t> Data) {
  if (Out.Width() <= 0 || Out.Height() <= 0) return 0;
  TFPLCCITTDecoder Decoder(Out.Width(), 1, false, false, 1, Out.Height());
  std::vector<std::uint8_t> Packed(Decoder.RowStride() * static_cast<std::size_t>(Out.Height()), 0);
  const std::size_t Used = Decoder.DecodeMMR(Packed, Data);
  const std::size_t Stride = Decoder.RowStride();
  for (int Y = 0; Y < Out.Height(); ++Y) {
    const std::uint8_t* Src = Packed.data() + static_cast<std::size_t>(Y) * Stride;
    std::uint8_t* Dst = Out.Row(Y);
    for (int X = 0; X < Out.Width(); ++X) Dst[X] = (Src[X >> 3] >> (7 - (X & 7))) & 1;
  }
  return Used;
}

}  // namespace rastelle::jbig2
