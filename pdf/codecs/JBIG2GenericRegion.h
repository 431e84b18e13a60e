#pragma once
// The generic region decoding procedure: arithmetic coding with the four templates,
// adaptive pixels, typical prediction (TPGDON) and an optional skip bitmap, or MMR.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/codecs/JBIG2ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Bitmap.h"

namespace rastelle::jbig2 {

struct TGenericRegionParams {
  bool MMR = false;
  int GBTemplate = 0;
  bool TPGDON = false;
  int ATX[4] = {3, -3, 2, -2};
  int ATY[4] = {-1, -1, -2, -2};
  const TJBIG2Bitmap* Skip = nullptr;  // pixels set here are 0 and not decoded
};

// Context tables of generic regions: 2^16 entries cover every template.
inline constexpr std::size_t kGenericContexts = 1u << 16;

void DecodeGenericRegion(TJBIG2Bitmap& Out, const TGenericRegionParams& Params, TArithmeticDecoder& Decoder,
                         TArithmeticDecoderStats& Stats);

// MMR-coded rows into Out; rows the data lacks stay 0. Returns the bytes consumed.
std::size_t DecodeGenericMMR(TJBIG2Bitmap& Out, std::span<const std::uint8_t> Data);

}  // namespace rastelle::jbig2
