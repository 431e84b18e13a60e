/*
 * Decodes pattern dictionaries and halftone regions. A dictionary decodes all its patterns side by
 * side as one collective bitmap, cuts it into patterns and releases it. A halftone region takes
 * the dictionary it refers to first and decodes gray-coded bit-planes over its grid. Each cell's
 * value then picks a pattern, which is combined into the region at the cell's position before
 * Deliver hands the region on. Every bitmap comes from the decoder's factory and is charged to the
 * run's budget.
 */
#include "pdf/codecs/JBIG2Halftone.h"

#include <algorithm>
#include <optional>

#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2StreamDecoder.h"
#include "pdf/codecs/JBIG2TextRegion.h"
#include "pdf/core/PDFError.h"

namespace rastelle::jbig2 {

void TPatternDictionarySegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  const std::uint8_t Flags = R.ReadByte();
  const bool HD_MMR = Flags & 1;
  const int HD_TEMPLATE = (Flags >> 1) & 3;
  const int HDPW = R.ReadByte();
  const int HDPH = R.ReadByte();
  const std::uint32_t GrayMax = R.ReadUInt32();
  // A short header or a zero pattern size leaves the dictionary with no patterns, and a region
  // that uses it shows only its default pixel.
  if (R.BufferOverrun() || HDPW == 0 || HDPH == 0) return;
  // 64 bits, so a GrayMax of 0xFFFFFFFF gives 2^32 instead of wrapping to 0, and Create then
  // rejects the width by the budget.
  const std::int64_t Count = static_cast<std::int64_t>(GrayMax) + 1;
  TJBIG2Bitmap& Collective = *Decoder.Factory().Create(Count * HDPW, HDPH);
  if (HD_MMR) {
    DecodeGenericMMR(Collective, R.Rest());
  } else {
    TGenericRegionParams P;
    P.GBTemplate = HD_TEMPLATE;
    // The first adaptive pixel is the same pixel of the previous pattern. With HDPW 8, x takes its
    // context from x − 8.
    P.ATX[0] = -HDPW;
    P.ATY[0] = 0;
    TArithmeticDecoder Arith(R.Rest(), Decoder.Factory());
    TArithmeticDecoderStats Stats(kGenericContexts);
    DecodeGenericRegion(Collective, P, Arith, Stats);
  }
  FPatterns.reserve(static_cast<std::size_t>(Count));
  for (std::int64_t G = 0; G < Count; ++G) {
    TJBIG2Bitmap* Pattern = Decoder.Factory().Create(HDPW, HDPH);
    // Pattern G is columns G·HDPW up to G·HDPW + HDPW − 1; with HDPW 4, pattern 2 is x 8 to 11.
    Collective.GetSlice(static_cast<int>(G * HDPW), 0, *Pattern);
    FPatterns.push_back(Pattern);
  }
  // The patterns are copies, so the collective can go; its pixels stay charged.
  Decoder.Factory().Release(Collective);
}

void THalftoneRegionSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  ReadRegionInfo(R);
  const std::uint8_t Flags = R.ReadByte();
  const bool H_MMR = Flags & 1;
  const int H_TEMPLATE = (Flags >> 1) & 3;
  const bool H_ENABLE_SKIP = (Flags >> 3) & 1;
  const int H_COMB_OP = (Flags >> 4) & 7;
  const int H_DEF_PIXEL = (Flags >> 7) & 1;
  const std::uint32_t HGW = R.ReadUInt32();
  const std::uint32_t HGH = R.ReadUInt32();
  const std::int64_t HGX = R.ReadInt32();
  const std::int64_t HGY = R.ReadInt32();
  const std::int64_t HRX = R.ReadUInt16();
  const std::int64_t HRY = R.ReadUInt16();

  if (FHeader.ReferredToSegments.empty()) throw EPDFError(ekFormat, "JBIG2 halftone region without patterns.");
  auto* Dict = dynamic_cast<TPatternDictionarySegment*>(&Decoder.ReferredSegment(*this, 0));
  if (!Dict) throw EPDFError(ekFormat, "JBIG2 halftone region does not refer to a pattern dictionary.");
  const auto& Patterns = Dict->Patterns();

  TJBIG2BitmapFactory& Factory = Decoder.Factory();
  TJBIG2Bitmap& Region = *Factory.Create(FRegion.Width, FRegion.Height);
  Region.Clear(H_DEF_PIXEL);
  // Without a grid or patterns, the region is only H_DEF_PIXEL.
  if (Patterns.empty() || HGW == 0 || HGH == 0) {
    Deliver(Decoder, Region, false);
    return;
  }
  const std::int64_t HPW = Patterns[0]->Width(), HPH = Patterns[0]->Height();
  // Grid vectors are in 1/256 pixel. With HGX = HGY = 0, HRX 1024 and HRY 0, cell (2, 3) lands at
  // x = 3072 >> 8 = 12 and y = 2048 >> 8 = 8. The shift rounds negative positions down.
  auto CellX = [&](std::int64_t M, std::int64_t N) { return (HGX + M * HRY + N * HRX) >> 8; };
  auto CellY = [&](std::int64_t M, std::int64_t N) { return (HGY + M * HRX - N * HRY) >> 8; };

  // Cells wholly outside the region are skipped when the encoder says so.
  TJBIG2Bitmap* Skip = nullptr;
  if (H_ENABLE_SKIP) {
    Skip = Factory.Create(HGW, HGH);
    for (std::uint32_t M = 0; M < HGH; ++M)
      for (std::uint32_t N = 0; N < HGW; ++N) {
        const std::int64_t X = CellX(M, N), Y = CellY(M, N);
        // A cell is skipped when its pattern box lies wholly outside the region. A skipped cell
        // decodes no bit in any plane and is not drawn.
        if (X + HPW <= 0 || X >= Region.Width() || Y + HPH <= 0 || Y >= Region.Height()) Skip->Row(static_cast<int>(M))[N] = 1;
      }
  }

  // Gray-coded bit-planes, most significant first.
  const int HBPP = CeilLog2(Patterns.size());
  std::vector<TJBIG2Bitmap*> Planes(static_cast<std::size_t>(HBPP));
  for (auto& Plane : Planes) Plane = Factory.Create(HGW, HGH);
  TGenericRegionParams P;
  P.GBTemplate = H_TEMPLATE;
  P.Skip = Skip;
  // ATY[0] stays −1, so these are each template's nominal positions.
  P.ATX[0] = H_TEMPLATE <= 1 ? 3 : 2;
  TArithmeticDecoderStats Stats(kGenericContexts);
  // One arithmetic decoder and one statistics table run through all planes in order, so context
  // state carries from plane to plane.
  std::optional<TArithmeticDecoder> Arith;
  if (!H_MMR) Arith.emplace(R.Rest(), Factory);
  // MMR planes follow one another; each advances MMRPos by the bytes it used, clamped so that data
  // which ends early gives empty input.
  std::size_t MMRPos = R.Position();
  for (int J = HBPP - 1; J >= 0; --J) {
    TJBIG2Bitmap& Plane = *Planes[static_cast<std::size_t>(J)];
    if (H_MMR) {
      MMRPos += DecodeGenericMMR(Plane, FData.subspan(std::min(MMRPos, FData.size())));
    } else {
      DecodeGenericRegion(Plane, P, *Arith, Stats);
    }
    // XOR with the plane above turns gray code into binary: bits 1, 1 in planes 1 and 0 become 1,
    // 0, the value 2.
    if (J < HBPP - 1) Plane.Combine(*Planes[static_cast<std::size_t>(J) + 1], 0, 0, coXor);
  }

  // The grid walk is charged first, then each pattern drawn is charged its pixel count.
  Factory.Work(static_cast<std::uint64_t>(HGW) * HGH);
  for (std::uint32_t M = 0; M < HGH; ++M) {
    for (std::uint32_t N = 0; N < HGW; ++N) {
      if (Skip && Skip->Row(static_cast<int>(M))[N]) continue;
      std::uint64_t Gray = 0;
      for (int J = 0; J < HBPP; ++J)
        Gray |= static_cast<std::uint64_t>(Planes[static_cast<std::size_t>(J)]->Row(static_cast<int>(M))[N]) << J;
      // A value without a pattern takes the last pattern.
      const TJBIG2Bitmap& Pattern = *Patterns[std::min<std::uint64_t>(Gray, Patterns.size() - 1)];
      Factory.Work(static_cast<std::uint64_t>(HPW * HPH));
      Region.Combine(Pattern, CellX(M, N), CellY(M, N), H_COMB_OP);
    }
  }
  // The planes and the skip bitmap are released only after every cell has read them.
  for (auto* Plane : Planes) Factory.Release(*Plane);
  if (Skip) Factory.Release(*Skip);
  Deliver(Decoder, Region, false);
}

}  // namespace rastelle::jbig2
