/*
 * Decodes a JBIG2 stream with TJBIG2StreamDecoder and keeps page 0 as rows of one byte per pixel.
 * DecodeJBIG2 wraps that adapter, passes its warnings on, and cuts or pads the page to the size
 * the caller asks for. LoadFromByteArray must run before GetScanline or the fields are read.
 */
#include "pdf/codecs/JBIG2Decoder.h"

#include <algorithm>
#include <cstring>

#include "pdf/codecs/JBIG2StreamDecoder.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

bool TFPLJBIG2Decoder::LoadFromByteArray(std::span<const std::uint8_t> ImageData,
                                         std::span<const std::uint8_t> GlobalData) {
  // The reset comes before every early return, so a failed load leaves no earlier page behind.
  FWidth = FHeight = 0;
  FScanlines = TBilevelImage();
  Warnings.clear();
  if (ImageData.empty()) return false;
  jbig2::TJBIG2StreamDecoder Decoder(FBudget);
  if (!GlobalData.empty()) Decoder.setGlobalData(GlobalData);
  Decoder.decodeJBIG2(ImageData);
  Warnings = Decoder.Warnings();
  jbig2::TJBIG2Bitmap* Page = Decoder.getPageAsJBIG2Bitmap(0);
  if (!Page || Page->Width() <= 0 || Page->Height() <= 0) return false;
  FWidth = Page->Width();
  FHeight = Page->Height();
  // Both hold one byte per pixel without row padding: the page's pixels move over.
  FScanlines = TBilevelImage(FWidth, FHeight, Page->TakePixels());
  return true;
}

bool TFPLJBIG2Decoder::GetScanline(int Row, std::span<std::uint8_t> Data) const {
  // N is capped by both the buffer and the page width, so bytes of a longer buffer past Width are
  // left untouched.
  const std::size_t N = std::min<std::size_t>(Data.size(), static_cast<std::size_t>(FWidth));
  if (Row < 0 || Row >= FHeight) {
    std::fill(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(N), 0);
    return false;
  }
  std::memcpy(Data.data(), FScanlines.Row(Row), N);
  return true;
}

TBilevelImage DecodeJBIG2(std::span<const std::uint8_t> Data, const TJBIG2Params& Params,
                          const jbig2::TJBIG2Budget& Budget) {
  TFPLJBIG2Decoder Decoder(Budget);
  const bool loaded = Decoder.LoadFromByteArray(Data, Params.Globals);
  // Warnings are appended before the no-page throw, so the caller still gets them.
  if (Params.Warnings) Params.Warnings->insert(Params.Warnings->end(), Decoder.Warnings.begin(), Decoder.Warnings.end());
  if (!loaded) throw EPDFError(ekFormat, "JBIG2 data has no page to show.");
  // When both sizes are kept (0 or negative) or already match, the page's storage moves out with
  // no copy.
  if ((Params.Width <= 0 || Params.Width == Decoder.FWidth) && (Params.Height <= 0 || Params.Height == Decoder.FHeight))
    return std::move(Decoder.FScanlines);
  const int W = Params.Width > 0 ? Params.Width : Decoder.FWidth;
  const int H = Params.Height > 0 ? Params.Height : Decoder.FHeight;
  // Out is made here and not by the factory, so its size is checked against the single-bitmap
  // limit directly.
  if (static_cast<std::uint64_t>(W) * static_cast<std::uint64_t>(H) > Budget.MaxBitmapPixels)
    throw EPDFError(ekLimit, "JBIG2 image is too large.");
  TBilevelImage Out(W, H);
  // For example, a 100 × 50 page asked for as 80 × 60 copies 80 bytes of each of rows 0 to 49;
  // rows 50 to 59 stay as Out was made.
  const int Cols = std::min(W, Decoder.FWidth);
  for (int Y = 0; Y < std::min(H, Decoder.FHeight); ++Y)
    std::memcpy(Out.Row(Y), Decoder.FScanlines.Row(Y), static_cast<std::size_t>(Cols));
  return Out;
}

}  // namespace rastelle
