// JPEG through libjpeg: RGB, grey and CMYK/YCCK (Adobe's inverted samples included),
// baseline and progressive. Data that ends early is an error, not a grey lower half.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <csetjmp>
#include <cstring>

#include "imagepdf/IKImageReaders.h"
#include "pdf/codecs/JPEGErrorJump.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

struct TJPEGReadError {
  TJPEGErrorJump Jump;
  bool Limit;
};

// Everything with a destructor is owned by the caller, so the jump from an error skips
// nothing that needs cleaning up.
bool Decompress(std::string_view Data, TIKImage& Image, std::vector<std::uint8_t>& Line, TJPEGReadError& Err) {
  jpeg_decompress_struct cinfo{};
  Err.Jump.TruncationFails = true;  // a truncated file is the error it is
  cinfo.err = UseJPEGErrorJump(Err.Jump);
  if (setjmp(Err.Jump.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(Data.data()), static_cast<unsigned long>(Data.size()));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  if (cinfo.saw_JFIF_marker && cinfo.density_unit == 1) {
    Image.DpiX = cinfo.X_density;
    Image.DpiY = cinfo.Y_density;
  } else if (cinfo.saw_JFIF_marker && cinfo.density_unit == 2) {
    Image.DpiX = cinfo.X_density * 2.54;
    Image.DpiY = cinfo.Y_density * 2.54;
  }
  try {
    IKAllocateImage(Image, static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), ikRGB24);
  } catch (const EPDFError& E) {
    std::snprintf(Err.Jump.Message, sizeof Err.Jump.Message, "%s", E.what());
    Err.Limit = true;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  Line.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = Line.data();
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    std::uint8_t* dst = Image.Row(y);
    for (std::size_t x = 0; x < cinfo.output_width; ++x) {
      if (grey) {
        dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = Line[x];
      } else if (cmyk) {
        const std::uint8_t* s = &Line[4 * x];
        for (int c = 0; c < 3; ++c) {
          // Adobe stores inverted samples: 255 means no ink.
          const unsigned ink = inverted ? s[c] : 255u - s[c];
          const unsigned black = inverted ? s[3] : 255u - s[3];
          dst[3 * x + c] = static_cast<std::uint8_t>((ink * black + 127) / 255);
        }
      } else {
        std::memcpy(dst + 3 * x, &Line[3 * x], 3);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

TIKImage ReadJPEGImage(std::string_view Data) {
  TIKImage image;
  std::vector<std::uint8_t> line;
  TJPEGReadError err{};
  if (!Decompress(Data, image, line, err)) {
    if (err.Limit) throw EPDFError(ekLimit, err.Jump.Message);  // already a whole sentence
    throw EPDFError(ekFormat, std::string("the JPEG data is damaged (") + err.Jump.Message + ")");
  }
  return image;
}

}  // namespace rastelle
