#pragma once
// Text regions: the text region decoding procedure (also used by symbol dictionaries
// for refinement/aggregate coding) and the text region segment.
#include <cstdint>
#include <memory>
#include <span>

#include "pdf/codecs/JBIG2ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2HuffmanTables.h"
#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

enum TRefCorner { rcBottomLeft = 0, rcTopLeft = 1, rcBottomRight = 2, rcTopRight = 3 };

struct TTextRegionParams {
  bool SBHUFF = false;
  bool SBREFINE = false;
  std::uint32_t SBNUMINSTANCES = 0;
  int LOG_SB_STRIPS = 0;
  std::span<TJBIG2Bitmap* const> SBSYMS;
  int SBSYMCODELEN = 0;
  const THuffmanTable* SymbolCodes = nullptr;  // Huffman: symbol IDs; nullptr reads SBSYMCODELEN bits
  int SBDEFPIXEL = 0;
  int SBCOMBOP = 0;
  bool TRANSPOSED = false;
  int REFCORNER = rcTopLeft;
  int SBDSOFFSET = 0;
  const THuffmanTable *FS = nullptr, *DS = nullptr, *DT = nullptr;
  const THuffmanTable *RDW = nullptr, *RDH = nullptr, *RDX = nullptr, *RDY = nullptr, *RSIZE = nullptr;
  int SBRTEMPLATE = 0;
  int RATX[2] = {-1, -1};
  int RATY[2] = {-1, -1};
};

// The integer contexts of arithmetic text region decoding, shared by all instances.
struct TTextRegionContexts {
  explicit TTextRegionContexts(int SymbolCodeLength) : IAID(SymbolCodeLength) {}
  TIntegerDecoder IADT, IAFS, IADS, IAIT, IARI, IARDW, IARDH, IARDX, IARDY;
  TSymbolIDDecoder IAID;
};

// Where the instances go: the region of Width × Height whose top-left corner lies at
// (X, Y) in Bitmap. Instances are clipped to the region.
struct TTextRegionTarget {
  TJBIG2Bitmap* Bitmap = nullptr;
  std::int64_t X = 0, Y = 0, Width = 0, Height = 0;
  static TTextRegionTarget Whole(TJBIG2Bitmap& B) { return {&B, 0, 0, B.Width(), B.Height()}; }
};

// Draws the instances into Out, whose region the caller has filled with SBDEFPIXEL.
// Huffman coding reads from Reader; arithmetic coding uses Arith and Contexts.
// Refinement uses GRStats. Damaged or truncated data ends the region with the instances
// drawn so far.
void DecodeTextRegion(const TTextRegionTarget& Out, const TTextRegionParams& P, TStreamReader& Reader,
                      TArithmeticDecoder* Arith, TTextRegionContexts* Contexts, TArithmeticDecoderStats& GRStats,
                      TJBIG2BitmapFactory& Factory);

class TTextRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TJBIG2StreamDecoder& Decoder) override;
};

// The smallest n with 2^n >= Count.
int CeilLog2(std::uint64_t Count);

}  // namespace rastelle::jbig2
