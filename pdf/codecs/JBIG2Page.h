#pragma once
// The page: its information segment, end-of-stripe segments, and how region bitmaps are
// composed into it.
#include <cstdint>

#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

class TPageInformationSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;

  TJBIG2Bitmap* PageBitmap() const noexcept { return FBitmap; }
  bool HeightUnknown() const noexcept { return FHeight == 0xFFFFFFFF; }
  int DefaultPixel() const noexcept { return (FFlags >> 2) & 1; }  // DEFAULT_PIXEL_VALUE
  int DefaultCombinationOperator() const noexcept { return (FFlags >> 3) & 3; }
  bool Striped() const noexcept { return FStriping & 0x8000; }
  int MaxStripeSize() const noexcept { return FStriping & 0x7FFF; }

  // Grows a page of unknown height to at least Rows rows.
  void ExtendTo(TJBIG2StreamDecoder& Decoder, std::int64_t Rows);
  // Draws Region at (X, Y) with Op. Offsets below 0 are taken as 0; generic and
  // refinement regions (MayExtend) first grow a page of unknown height to their bottom.
  void Compose(TJBIG2StreamDecoder& Decoder, const TJBIG2Bitmap& Region, std::int64_t X, std::int64_t Y, int Op,
               bool MayExtend);

 private:
  std::uint32_t FWidth = 0, FHeight = 0;
  std::uint8_t FFlags = 0;
  std::uint16_t FStriping = 0;
  TJBIG2Bitmap* FBitmap = nullptr;
};

class TEndOfStripeSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
};

}  // namespace rastelle::jbig2
