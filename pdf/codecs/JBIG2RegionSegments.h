#pragma once
// Generic region and generic refinement region segments.
#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

class TGenericRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
  // A data length of 0xFFFFFFFF was resolved by scanning: the rows the trailer gives.
  void SetRowCount(std::uint32_t Rows) { FRowCount = Rows; }

 private:
  std::int64_t FRowCount = -1;
};

class TRefinementRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
};

}  // namespace rastelle::jbig2
