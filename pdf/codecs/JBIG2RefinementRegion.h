#pragma once
// The generic refinement region decoding procedure: a bitmap decoded against a
// reference bitmap, templates 0 and 1, typical prediction (TPGRON).
#include <cstdint>

#include "pdf/codecs/JBIG2ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Bitmap.h"

namespace rastelle::jbig2 {

struct TRefinementParams {
  int GRTemplate = 0;
  const TJBIG2Bitmap* Reference = nullptr;
  int DX = 0, DY = 0;  // the reference's offset: pixel (x, y) looks at (x - DX, y - DY)
  bool TPGRON = false;
  int ATX[2] = {-1, -1};
  int ATY[2] = {-1, -1};
};

inline constexpr std::size_t kRefinementContexts = 1u << 13;

// The reference offset as the decoder keeps it: offsets far beyond any bitmap only mean
// that nothing overlaps, so they are clamped to stay clear of integer overflow.
inline int ReferenceOffset(std::int64_t V) { return static_cast<int>(V < -(1 << 28) ? -(1 << 28) : V > (1 << 28) ? (1 << 28) : V); }

void DecodeRefinementRegion(TJBIG2Bitmap& Out, const TRefinementParams& Params, TArithmeticDecoder& Decoder,
                            TArithmeticDecoderStats& Stats);

}  // namespace rastelle::jbig2
