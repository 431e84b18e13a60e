/*
 * Decodes generic region and generic refinement region segments into new bitmaps and hands them
 * on. Each readSegment first reads the shared region information, then its own flags and adaptive
 * pixels. It creates the output bitmap through the decoder's factory and decodes the rest of the
 * data into it. Deliver then either composes the bitmap into the page and releases it, or tags it
 * with the segment number and stores it in the decoder's bitmap list, where a later refinement
 * region looks it up.
 */
#include "pdf/codecs/JBIG2RegionSegments.h"

#include <algorithm>

#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2Page.h"
#include "pdf/codecs/JBIG2RefinementRegion.h"
#include "pdf/codecs/JBIG2StreamDecoder.h"

namespace rastelle::jbig2 {

void TRegionSegment::ReadRegionInfo(TStreamReader& Reader) {
  FRegion.Width = Reader.ReadUInt32();
  FRegion.Height = Reader.ReadUInt32();
  FRegion.X = Reader.ReadInt32();
  FRegion.Y = Reader.ReadInt32();
  // Only the low three bits of this byte are kept as the operator.
  FRegion.CombinationOperator = Reader.ReadByte() & 7;
}

void TRegionSegment::Deliver(TJBIG2StreamDecoder& Decoder, TJBIG2Bitmap& Bitmap, bool MayExtendPage) {
  if (IsImmediate()) {
    Decoder.Page().Compose(Decoder, Bitmap, FRegion.X, FRegion.Y, FRegion.CombinationOperator, MayExtendPage);
    // An immediate bitmap is released right after it is composed, so it can never serve as a
    // reference.
    Decoder.Factory().Release(Bitmap);
  } else {
    // findBitmap matches this number against the single referred-to segment of a refinement
    // region.
    Bitmap.Number = static_cast<int>(FHeader.SegmentNumber);
    Decoder.appendBitmap(&Bitmap);
  }
}

void TGenericRegionSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  ReadRegionInfo(R);
  const std::uint8_t Flags = R.ReadByte();
  TGenericRegionParams P;
  P.MMR = Flags & 1;
  P.GBTemplate = (Flags >> 1) & 3;
  P.TPGDON = (Flags >> 3) & 1;
  if (Flags & 0x10) {  // twelve adaptive pixels: not used in PDF
    Decoder.Warn("generic region with extended template skipped");
    return;
  }
  if (!P.MMR) {
    // Template 0 carries four adaptive pixels and templates 1 to 3 carry one each. MMR data has
    // none, so the defaults in P stay.
    for (int I = 0; I < (P.GBTemplate == 0 ? 4 : 1); ++I) {
      P.ATX[I] = R.ReadInt8();
      P.ATY[I] = R.ReadInt8();
    }
  }
  // A row count found by scanning can only shrink the region. With height 200 and a trailer of
  // 150, 150 rows are decoded; a trailer of 300 still gives 200.
  const std::int64_t Rows =
      FRowCount >= 0 ? std::min<std::int64_t>(FRowCount, FRegion.Height) : static_cast<std::int64_t>(FRegion.Height);
  TJBIG2Bitmap& Bitmap = *Decoder.Factory().Create(FRegion.Width, Rows);
  if (P.MMR) {
    DecodeGenericMMR(Bitmap, R.Rest());
  } else {
    TArithmeticDecoder Arith(R.Rest(), Decoder.Factory());
    TArithmeticDecoderStats Stats(kGenericContexts);
    DecodeGenericRegion(Bitmap, P, Arith, Stats);
  }
  Deliver(Decoder, Bitmap, true);
}

void TRefinementRegionSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  ReadRegionInfo(R);
  const std::uint8_t Flags = R.ReadByte();
  TRefinementParams P;
  P.GRTemplate = Flags & 1;
  P.TPGRON = (Flags >> 1) & 1;
  // Only template 0 reads two adaptive pixels; template 1 keeps the defaults of TRefinementParams.
  if (P.GRTemplate == 0) {
    for (int I = 0; I < 2; ++I) {
      P.ATX[I] = R.ReadInt8();
      P.ATY[I] = R.ReadInt8();
    }
  }
  const auto& Referred = FHeader.ReferredToSegments;
  TJBIG2Bitmap* Reference = nullptr;
  if (Referred.size() == 1) {
    Reference = Decoder.findBitmap(Referred[0]);
  } else if (Referred.empty()) {
    // Refining the page itself: the part under the region is the reference.
    TPageInformationSegment& Page = Decoder.Page();
    // The page is grown to the region's bottom first, so the slice under the region exists.
    // Negative offsets are taken as 0, as Compose does.
    Page.ExtendTo(Decoder, static_cast<std::int64_t>(std::max(FRegion.Y, 0)) + FRegion.Height);
    Reference = Decoder.Factory().Create(FRegion.Width, FRegion.Height);
    Page.PageBitmap()->GetSlice(std::max(FRegion.X, 0), std::max(FRegion.Y, 0), *Reference);
  } else {
    Decoder.Warn("refinement region with several references skipped");
    return;
  }
  P.Reference = Reference;
  TJBIG2Bitmap& Bitmap = *Decoder.Factory().Create(FRegion.Width, FRegion.Height);
  TArithmeticDecoder Arith(R.Rest(), Decoder.Factory());
  TArithmeticDecoderStats Stats(kRefinementContexts);
  DecodeRefinementRegion(Bitmap, P, Arith, Stats);
  // Only the temporary slice taken from the page is released. A referred bitmap stays in the
  // decoder's list and can be refined again.
  if (Referred.empty()) Decoder.Factory().Release(*Reference);
  Deliver(Decoder, Bitmap, true);
}

}  // namespace rastelle::jbig2
