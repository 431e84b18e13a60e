/*
 * Describes borrowed pixels and checks that their buffer covers every declared row.
 */
#include "pdf/render/PDFCanvasImage.h"

#include "platform/Bitmap.h"

namespace rastelle {

TPDFCanvasImage TPDFCanvasImage::FromBitmap(const TPDFBitmap& Bitmap) {
  TPDFCanvasImage I;
  I.Width = Bitmap.Width();
  I.Height = Bitmap.Height();
  I.Stride = Bitmap.Stride();
  I.Format = ipfBGR24;
  I.Pixels = Bitmap.Pixels();
  return I;
}

bool TPDFCanvasImage::Valid() const noexcept {
  if (Width <= 0 || Height <= 0) return false;
  const auto W = static_cast<std::size_t>(Width);
  const auto H = static_cast<std::size_t>(Height);
  const std::size_t Row = W * static_cast<std::size_t>(BytesPerPixel());
  // The division detects an overflowed Width × bytes, and Stride ≥ Row > 0 keeps the next division
  // safe. For example, a 10×4 BGR24 image with Stride 32 needs 3 × 32 + 30 = 126 bytes.
  if (Row / W != static_cast<std::size_t>(BytesPerPixel()) || Stride < Row) return false;
  // (H - 1) * Stride + Row without overflow
  if (H - 1 > (SIZE_MAX - Row) / Stride) return false;
  return Pixels.size() >= (H - 1) * Stride + Row;
}

}  // namespace rastelle
