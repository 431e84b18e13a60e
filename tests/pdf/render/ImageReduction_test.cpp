// Block averaging of pictures drawn much smaller than their size.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pdf/render/ImageReduction.h"

namespace rastelle {
namespace {

TEST(ImageReduction, FactorsLeaveAtLeastOnePicturePixelPerDevicePixel) {
  struct TCase { double SX, SY; int X, Y; } cases[] = {
      {1.0, 1.0, 1, 1},   {0.6, 2.0, 1, 1},  // not drawn smaller than half
      {0.5, 0.3, 1, 3},   {0.25, 0.1, 4, 10},
      {0.0, -1.0, 1, 1},  {1e-30, 0.1, 65536, 10},  // degenerate scales, huge factors bounded
  };
  for (const auto& c : cases) {
    const TReductionFactors f = ReductionFor(c.SX, c.SY);
    EXPECT_EQ(f.X, c.X) << c.SX;
    EXPECT_EQ(f.Y, c.Y) << c.SY;
  }
}

// A surface of the format whose pixel words are the given ones, row by row.
cairo_surface_t* Surface(cairo_format_t Format, int W, int H, const std::vector<std::uint32_t>& Words) {
  cairo_surface_t* s = cairo_image_surface_create(Format, W, H);
  cairo_surface_flush(s);
  for (int y = 0; y < H; ++y)
    std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s), &Words[y * W], 4 * W);
  cairo_surface_mark_dirty(s);
  return s;
}

std::uint32_t WordAt(cairo_surface_t* S, int X, int Y) {
  std::uint32_t w;
  std::memcpy(&w, cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S) + 4 * X, 4);
  return w;
}

TEST(ImageReduction, BlocksAreAveragedAndEdgeBlocksUseThePixelsTheyHave) {
  // 3 x 2 premultiplied pixels reduced by 2 x 2: one full block of four, one edge block of
  // the last column's two pixels.
  cairo_surface_t* in = Surface(CAIRO_FORMAT_ARGB32, 3, 2,
                                {0xFF000000, 0xFF0000FF, 0x80808080,  //
                                 0xFF00FF00, 0xFFFF0000, 0x00000000});
  cairo_surface_t* out = ReduceSurface(in, {2, 2});
  ASSERT_TRUE(out);
  EXPECT_EQ(cairo_image_surface_get_width(out), 2);
  EXPECT_EQ(cairo_image_surface_get_height(out), 1);
  EXPECT_EQ(WordAt(out, 0, 0), 0xFF404040u);  // (0 + 0 + 0 + 255) / 4 rounds to 64 per channel
  EXPECT_EQ(WordAt(out, 1, 0), 0x40404040u);  // half of 0x80 in every channel
  cairo_surface_destroy(out);
  cairo_surface_destroy(in);
}

TEST(ImageReduction, OpaquePicturesStayOpaqueAndOtherFormatsAreRefused) {
  cairo_surface_t* rgb = Surface(CAIRO_FORMAT_RGB24, 2, 1, {0x00FFFFFF, 0x12000000});
  cairo_surface_t* out = ReduceSurface(rgb, {2, 1});
  ASSERT_TRUE(out);
  EXPECT_EQ(WordAt(out, 0, 0), 0xFF808080u);  // the unused byte does not leak into the average
  cairo_surface_destroy(out);
  cairo_surface_destroy(rgb);
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  EXPECT_EQ(ReduceSurface(a8, {2, 2}), nullptr);
  cairo_surface_destroy(a8);
}

}  // namespace
}  // namespace rastelle
