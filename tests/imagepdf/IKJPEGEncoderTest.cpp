/*
 * Encodes a small RGB image with several quality, colour-space, sampling and resolution settings
 * through JPEGEncode, then reads the result with libjpeg's decompressor. It checks what the
 * headers record: component count, sampling factors, the first luminance quantizer entry, the
 * density and that the output is not progressive.
 */
#include "imagepdf/IKJPEGEncoder.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace rastelle {
namespace {

// Header values as libjpeg reports them after reading the header; chroma fields stay 0 for one
// component.
struct TDecoded {
  int Components = 0;
  int LumaH = 0, LumaV = 0, ChromaH = 0, ChromaV = 0;
  int Quant0 = 0;  // first entry of the luminance table
  int DensityUnit = 0, DensityX = 0, DensityY = 0;
  bool Progressive = false;
};

TDecoded Inspect(const std::string& Jpeg) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  // Reads straight from the string's bytes without copying to a file.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(Jpeg.data()), static_cast<unsigned long>(Jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  TDecoded d;
  d.Components = cinfo.num_components;
  d.LumaH = cinfo.comp_info[0].h_samp_factor;
  d.LumaV = cinfo.comp_info[0].v_samp_factor;
  if (cinfo.num_components > 1) {
    d.ChromaH = cinfo.comp_info[1].h_samp_factor;
    d.ChromaV = cinfo.comp_info[1].v_samp_factor;
  }
  // Table 0 is the luminance table, available once the header is read.
  d.Quant0 = cinfo.quant_tbl_ptrs[0]->quantval[0];
  d.DensityUnit = cinfo.density_unit;
  d.DensityX = cinfo.X_density;
  d.DensityY = cinfo.Y_density;
  d.Progressive = cinfo.progressive_mode;
  // Every scanline is decoded so the whole stream is parsed; libjpeg's finish step expects all
  // scanlines to have been read.
  jpeg_start_decompress(&cinfo);
  std::vector<std::uint8_t> line(cinfo.output_width * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = line.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return d;
}

TEST(JPEGEncoder, QualitySamplingAndDensity) {
  TIKImage image;
  IKAllocateImage(image, 33, 17, ikRGB24);
  // Products of 13 wrap modulo 256 to give varied samples; 33 × 17 is not a multiple of any block
  // size, so edge blocks need padding.
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<std::uint8_t>(i * 13);
  const struct {
    int Quality;
    TIOJPEGColorSpace Space;
    TIOJPEGSampling Sampling;
    int Dpi;
    TDecoded Expected;
  } cases[] = {
      // Quality 80 scales the standard luminance table (16 first) to 40 %: 6; quality 50 keeps it.
      {80, ioJPEG_YCbCr, ioJPEG_Luma2x2, 72, {3, 2, 2, 1, 1, 6, 1, 72, 72, false}},
      {50, ioJPEG_YCbCr, ioJPEG_Luma2x1, 300, {3, 2, 1, 1, 1, 16, 1, 300, 300, false}},
      {100, ioJPEG_YCbCr, ioJPEG_Luma1x1, 96, {3, 1, 1, 1, 1, 1, 1, 96, 96, false}},
      {80, ioJPEG_GRAYSCALE, ioJPEG_Luma2x2, 150, {1, 1, 1, 0, 0, 6, 1, 150, 150, false}},
  };
  // At quality 100 the scale is 0, so (16 × 0 + 50) / 100 rounds to 0, which is raised to the
  // least allowed entry, 1. A grey request keeps one component at 1 × 1 whatever sampling was
  // asked.
  for (const auto& c : cases) {
    TIOParams p;
    p.JPEG_Quality = c.Quality;
    p.JPEG_ColorSpace = c.Space;
    p.JPEG_Sampling = c.Sampling;
    // The resolution is expected back as density unit 1 with equal X and Y values.
    p.DpiX = p.DpiY = c.Dpi;
    const TDecoded d = Inspect(JPEGEncode(image, p));
    const TDecoded& e = c.Expected;
    SCOPED_TRACE(c.Quality);
    EXPECT_EQ(d.Components, e.Components);
    EXPECT_EQ(d.LumaH, e.LumaH);
    EXPECT_EQ(d.LumaV, e.LumaV);
    EXPECT_EQ(d.ChromaH, e.ChromaH);
    EXPECT_EQ(d.ChromaV, e.ChromaV);
    EXPECT_EQ(d.Quant0, e.Quant0);
    EXPECT_EQ(d.DensityUnit, e.DensityUnit);
    EXPECT_EQ(d.DensityX, e.DensityX);
    EXPECT_EQ(d.DensityY, e.DensityY);
    EXPECT_FALSE(d.Progressive);
  }
}

}  // namespace
}  // namespace rastelle
