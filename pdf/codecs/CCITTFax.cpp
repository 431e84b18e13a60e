/*
 * Turns CCITTFaxDecode data into a TBilevelImage with one byte per pixel. After the size checks,
 * TFPLCCITTDecoder decodes into a zeroed packed buffer with the routine that K selects. When that
 * decode is incomplete, DecodeCCITTWithLibTiff retries into a fresh buffer. For Group 4 data that
 * libtiff cannot read either, DecodeMMR keeps the rows before the first bad code. SetFromPacked
 * then spreads the packed rows to Width pixels.
 */
#include "pdf/codecs/CCITTFax.h"

#include <algorithm>
#include <vector>

#include "pdf/codecs/CCITTDecoder.h"
#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle {

TBilevelImage DecodeCCITTFax(std::span<const std::uint8_t> Data, const TCCITTParams& Params,
                             TCCITTDecodeInfo* Info) {
  TCCITTDecodeInfo Local;
  TCCITTDecodeInfo& I = Info ? *Info : Local;
  I = TCCITTDecodeInfo{};
  const int Columns = Params.Columns;
  const int Rows = Params.Rows;
  const int Width = Params.Width > 0 ? Params.Width : Columns;
  if (Columns <= 0 || Rows <= 0) throw EPDFError(ekFormat, "CCITT image has no size.");
  // The product of the wider of Columns and Width with Rows is taken in 64 bits, so large sizes
  // cannot overflow before the limit check.
  const auto Pixels = static_cast<std::uint64_t>(std::max(Columns, Width)) * static_cast<std::uint64_t>(Rows);
  if (Pixels > limits::kMaxBilevelPixels) throw EPDFError(ekLimit, "CCITT image is too large.");

  TFPLCCITTDecoder Decoder(Columns, 1, Params.EncodedByteAlign, Params.EncodedByteAlign, 1, Rows);
  const std::size_t Stride = Decoder.RowStride();
  std::vector<std::uint8_t> Packed(Stride * static_cast<std::size_t>(Rows), 0);
  bool Ok = true;
  if (Params.K < 0) {
    Ok = Decoder.DecodeT6(Packed, Data);
  } else if (Params.K == 0) {
    Ok = Decoder.DecodeT41D(Packed, Data);
  } else {
    Decoder.DecodeT42D(Packed, Data);  // its messages leave to the caller
    // DecodeT42D returns quietly when the data ends, so completeness is judged by the rows
    // decoded.
    Ok = Decoder.RowsDecoded() == Rows;
  }
  I.Complete = Ok;
  if (!Ok) {
    I.OwnError = Decoder.LastError();
    std::vector<std::uint8_t> Fallback(Packed.size(), 0);
    const int TiffRows = DecodeCCITTWithLibTiff(Data, Params, Fallback);
    if (TiffRows > 0) {
      Packed.swap(Fallback);
      I.UsedFallback = true;
      I.Complete = TiffRows == Rows;
    } else if (Params.K < 0) {
      // libtiff could not help either: keep the rows our decoder understood.
      std::fill(Packed.begin(), Packed.end(), 0);
      Decoder.DecodeMMR(Packed, Data);
    }
  }
  TBilevelImage Image(Width, Rows);
  Image.SetFromPacked(Packed, Stride);
  return Image;
}

}  // namespace rastelle
