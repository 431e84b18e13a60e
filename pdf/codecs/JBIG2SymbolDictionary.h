#pragma once
// Symbol dictionary segments: symbols decoded by height class (Huffman or arithmetic,
// with refinement/aggregate coding), the export flags, and the arithmetic contexts a
// dictionary may retain for the next one.
#include <memory>
#include <vector>

#include "pdf/codecs/JBIG2ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

class TSymbolDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;

  const std::vector<TJBIG2Bitmap*>& ExportedSymbols() const noexcept { return FExported; }
  // Contexts kept when BITMAP_CC_RETAINED was set (nullptr otherwise).
  const TArithmeticDecoderStats* RetainedGeneric() const noexcept { return FRetainedGeneric.get(); }
  const TArithmeticDecoderStats* RetainedRefinement() const noexcept { return FRetainedRefinement.get(); }

 private:
  void Decode(TJBIG2StreamDecoder& Decoder);
  std::vector<TJBIG2Bitmap*> FExported;
  std::unique_ptr<TArithmeticDecoderStats> FRetainedGeneric, FRetainedRefinement;
};

}  // namespace rastelle::jbig2
