/*
 * Decodes an in-memory JPEG with libjpeg and picks the output colour space from the stored one and
 * the caller's layout. DecodeDCT drops a leading line feed, installs the jump-based error manager
 * and calls DecodeInto. A fatal library error lands at the setjmp in DecodeInto. The decompress
 * object is destroyed on every path, and the result decides between returning the image and
 * throwing.
 */
#include "pdf/codecs/DCTDecoder.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "pdf/codecs/JPEGErrorJump.h"
#include "pdf/core/PDFError.h"
#include "platform/LargePages.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

enum TDecodeResult { drDone, drFatal, drTooLarge };

J_COLOR_SPACE ColorSpaceFor(TDCTColorLayout Layout) {
  switch (Layout) {
    case clBGR: return JCS_EXT_BGR;
    // The library fills the unused byte with 0xFF.
    case clXRGB32: return std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    default: return JCS_RGB;
  }
}

// Decodes into Out (owned by the caller, so nothing here needs unwinding).
TDecodeResult DecodeInto(jpeg_decompress_struct& Info, TJPEGErrorJump& Err,
                         std::span<const std::uint8_t> Data, TDCTImage& Out) {
  // A fatal error jumps back here with a non-zero value, so any later step that fails returns
  // drFatal; Out keeps whatever had been written.
  if (setjmp(Err.Jump)) return drFatal;
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, Data.data(), static_cast<unsigned long>(Data.size()));
  jpeg_save_markers(&Info, JPEG_APP0 + 14, 0);
  jpeg_read_header(&Info, TRUE);
  Out.AdobeMarker = Info.saw_Adobe_marker;
  // Grey stays grey and CMYK or YCCK come out as CMYK; only other spaces take the caller's layout.
  switch (Info.jpeg_color_space) {
    case JCS_GRAYSCALE: Info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK: case JCS_YCCK: Info.out_color_space = JCS_CMYK; break;
    default: Info.out_color_space = ColorSpaceFor(Out.Layout); break;
  }
  Info.dct_method = JDCT_ISLOW;
  Info.do_fancy_upsampling = TRUE;
  jpeg_calc_output_dimensions(&Info);
  const std::uint64_t pixels = std::uint64_t{Info.output_width} * Info.output_height;
  // The 64-bit product cannot overflow for any 16-bit dimensions. An image with zero area is
  // reported here as well.
  if (pixels == 0 || pixels > limits::kMaxImagePixels) return drTooLarge;
  Out.Width = static_cast<int>(Info.output_width);
  Out.Height = static_cast<int>(Info.output_height);
  // Components is 3 whenever the layout's space was chosen, even for clXRGB32, where the library
  // writes 4 bytes per pixel. Grey and CMYK keep their own count and report clRGB.
  Out.Components = Info.out_color_space == ColorSpaceFor(Out.Layout) ? 3 : Info.output_components;
  if (Out.Components != 3) Out.Layout = clRGB;
  // output_components counts the filler byte of the 32-bit layout.
  const std::size_t rowBytes = std::size_t{Info.output_width} * static_cast<std::size_t>(Info.output_components);
  AssignLarge(Out.Samples, rowBytes * Info.output_height, std::uint8_t{0});
  jpeg_start_decompress(&Info);  // progressive data is buffered whole by the library
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW row = Out.Samples.data() + rowBytes * Info.output_scanline;
    // A short read ends decoding, and the rows not reached keep the zeros from AssignLarge.
    if (jpeg_read_scanlines(&Info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&Info);
  return drDone;
}

}  // namespace

TDCTImage DecodeDCT(std::span<const std::uint8_t> Data, TDCTColorLayout Layout) {
  TDCTImage out;
  out.Layout = Layout;
  // The line feed is dropped only when the start-of-image bytes 0xFF 0xD8 follow it.
  if (Data.size() >= 3 && Data[0] == '\n' && Data[1] == 0xFF && Data[2] == 0xD8) Data = Data.subspan(1);
  if (Data.empty()) return out;
  jpeg_decompress_struct info{};
  TJPEGErrorJump err{};
  info.err = UseJPEGErrorJump(err);
  const TDecodeResult result = DecodeInto(info, err, Data, out);
  // Damage met after some rows were written leaves those rows worth showing.
  const bool someRows = info.output_scanline > 0 && out.Width > 0;
  jpeg_destroy_decompress(&info);
  // A fatal error after at least one row returns the partial image. A zero-area or oversized image
  // throws even when rows exist.
  if (result == drFatal && !someRows) {
    throw EPDFError(ekFormat, std::string("JPEG: ") + err.Message);
  }
  if (result == drTooLarge) throw EPDFError(ekLimit, "JPEG image too large");
  return out;
}

}  // namespace rastelle
