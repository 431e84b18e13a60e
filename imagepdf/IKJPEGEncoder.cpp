/*
 * Encodes a 24-bit image to JPEG in memory. Compress drives libjpeg inside a setjmp scope.
 * JPEGEncode owns the output buffer, frees it on both paths and turns a failure into an EPDFError
 * carrying libjpeg's message.
 */
#include "imagepdf/IKJPEGEncoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include "pdf/codecs/JPEGErrorJump.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Runs libjpeg; everything with a destructor lives in the caller, so the jump back from
// an error skips nothing that needs cleaning. Returns false with Err.Message set on failure.
bool Compress(const TIKImage& Image, const TIOParams& Params, TJPEGErrorJump& Err, unsigned char** Buffer,
              unsigned long* Size) {
  jpeg_compress_struct cinfo{};
  cinfo.err = UseJPEGErrorJump(Err);
  // A libjpeg error jumps back here with a non-zero result, and the half-built compressor is
  // destroyed before returning.
  if (setjmp(Err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, Buffer, Size);
  cinfo.image_width = static_cast<JDIMENSION>(Image.Width);
  cinfo.image_height = static_cast<JDIMENSION>(Image.Height);
  cinfo.input_components = 3;
  // in_color_space must be set before jpeg_set_defaults, which reads it.
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(Params.JPEG_Quality, 1, 100), TRUE);
  // jpeg_set_colorspace rewrites the per-component sampling factors, so the custom factors come
  // after it.
  if (Params.JPEG_ColorSpace == ioJPEG_GRAYSCALE) {
    jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  } else {
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // Luma1x1 keeps full chroma, Luma2x2 halves it both ways, and any other value halves it
    // horizontally only; the chroma components keep factor 1.
    const int h = Params.JPEG_Sampling == ioJPEG_Luma1x1 ? 1 : 2;
    const int v = Params.JPEG_Sampling == ioJPEG_Luma2x2 ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;
  // A missing resolution becomes 72, and values are clamped into the 16-bit density field.
  cinfo.X_density = static_cast<UINT16>(std::clamp(Params.DpiX > 0 ? Params.DpiX : 72, 1, 65535));
  cinfo.Y_density = static_cast<UINT16>(std::clamp(Params.DpiY > 0 ? Params.DpiY : 72, 1, 65535));
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(Image.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::string JPEGEncode(const TIKImage& Image, const TIOParams& Params) {
  if (Image.Format != ikRGB24) throw EPDFError(ekUnsupported, "JPEG needs a 24-bit image");
  TJPEGErrorJump err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Compress(Image, Params, err, &buffer, &size);
  std::string out;
  if (ok && buffer) out.assign(reinterpret_cast<const char*>(buffer), size);
  // The buffer that jpeg_mem_dest allocated is freed whether or not encoding succeeded.
  std::free(buffer);
  if (!ok) throw EPDFError(ekFormat, std::string("JPEG encoding failed: ") + err.Message);
  return out;
}

}  // namespace rastelle
