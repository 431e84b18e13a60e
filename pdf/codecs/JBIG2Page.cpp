/*
 * Builds the page bitmap from the page information segment and draws region bitmaps into it.
 * readSegment has to run first, because it creates the bitmap that ExtendTo and Compose later grow
 * and write into. An end-of-stripe segment can only grow a page whose height is unknown, and it
 * grows it to one row past the stripe's end row.
 */
#include "pdf/codecs/JBIG2Page.h"

#include <algorithm>

#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2StreamDecoder.h"

namespace rastelle::jbig2 {

void TPageInformationSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  FWidth = R.ReadUInt32();
  FHeight = R.ReadUInt32();
  R.ReadUInt32();  // resolutions
  R.ReadUInt32();
  FFlags = R.ReadByte();
  FStriping = R.ReadUInt16();
  // A page of unknown height starts as one stripe and grows as regions arrive.
  const std::int64_t Rows = HeightUnknown() ? MaxStripeSize() : static_cast<std::int64_t>(FHeight);
  // The bitmap starts filled with the default pixel. When the height is 0xFFFFFFFF, the maximum
  // stripe size becomes the starting row count.
  FBitmap = Decoder.Factory().Create(FWidth, Rows, DefaultPixel());
}

void TPageInformationSegment::ExtendTo(TJBIG2StreamDecoder& Decoder, std::int64_t Rows) {
  // A page of known height never grows, and a request at or below the current height does nothing,
  // so calling this again has no effect.
  if (!HeightUnknown() || Rows <= FBitmap->Height()) return;
  // The growth is charged to the factory before the bitmap is expanded.
  Decoder.Factory().ChargeGrowth(*FBitmap, Rows);
  FBitmap->Expand(static_cast<int>(Rows), DefaultPixel());
}

void TPageInformationSegment::Compose(TJBIG2StreamDecoder& Decoder, const TJBIG2Bitmap& Region, std::int64_t X,
                                      std::int64_t Y, int Op, bool MayExtend) {
  X = std::max<std::int64_t>(X, 0);
  Y = std::max<std::int64_t>(Y, 0);
  if (MayExtend) ExtendTo(Decoder, Y + Region.Height());
  // The work charged is width times height, for example 100 × 40 = 4000. It is computed in 64 bits
  // so that the product cannot wrap.
  Decoder.Factory().Work(static_cast<std::uint64_t>(Region.Width()) * static_cast<std::uint64_t>(Region.Height()));
  FBitmap->Combine(Region, X, Y, Op);
}

void TEndOfStripeSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  const std::uint32_t EndRow = R.ReadUInt32();
  // EndRow is the last row of the stripe, so the page needs EndRow + 1 rows: EndRow 99 gives 100.
  // A segment cut short leaves the page unchanged.
  if (!R.BufferOverrun()) Decoder.Page().ExtendTo(Decoder, static_cast<std::int64_t>(EndRow) + 1);
}

}  // namespace rastelle::jbig2
