#pragma once
// Pattern dictionaries and halftone regions: the gray-scale image is decoded as
// Gray-coded bit-planes and each grid cell draws the pattern its value selects.
#include <vector>

#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

class TPatternDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
  const std::vector<TJBIG2Bitmap*>& Patterns() const noexcept { return FPatterns; }

 private:
  std::vector<TJBIG2Bitmap*> FPatterns;
};

class THalftoneRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
};

}  // namespace rastelle::jbig2
