/*
 * Works out whole shrink factors from a drawing scale and averages a cairo image surface down by
 * them. ReductionFor maps each axis scale through FactorFor; ReduceSurface then makes a new
 * surface and fills it one output row at a time, summing the source rows of that band into
 * per-block channel totals and writing each total's rounded mean. The returned surface belongs to
 * the caller.
 */
#include "pdf/render/ImageReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rastelle {

namespace {

// Scales of 0.5 and above, zero, negative, NaN or infinite give 1; otherwise floor(1/Scale), e.g.
// 0.3 gives 3 and 0.49 gives 2. The cap of 2^16 bounds a block side, which keeps the sums below
// within 64 bits.
int FactorFor(double Scale) {
  if (!(Scale > 0) || !std::isfinite(Scale) || Scale >= 0.5) return 1;
  const double factor = std::floor(1 / Scale);
  return factor >= 1 << 16 ? 1 << 16 : static_cast<int>(factor);
}

}  // namespace

TReductionFactors ReductionFor(double ScaleX, double ScaleY) { return {FactorFor(ScaleX), FactorFor(ScaleY)}; }

cairo_surface_t* ReduceSurface(cairo_surface_t* Source, TReductionFactors Factors) {
  // Only image surfaces have pixel data to read, and a factor below 1 would give no blocks.
  if (!Source || cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE || Factors.X < 1 || Factors.Y < 1)
    return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(Source);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return nullptr;
  // Pending drawing must reach the pixel data before it is read.
  cairo_surface_flush(Source);
  const int w = cairo_image_surface_get_width(Source), h = cairo_image_surface_get_height(Source);
  // Rounded-up division: a width of 10 with a factor of 3 gives 4 output pixels, the last
  // averaging a single column.
  const int outW = (w + Factors.X - 1) / Factors.X, outH = (h + Factors.Y - 1) / Factors.Y;
  cairo_surface_t* out = cairo_image_surface_create(format, outW, outH);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  const std::uint8_t* in = cairo_image_surface_get_data(Source);
  const int inStride = cairo_image_surface_get_stride(Source);
  std::uint8_t* dst = cairo_image_surface_get_data(out);
  const int outStride = cairo_image_surface_get_stride(out);
  // Channel sums of one row of blocks; a block of at most 2^16 x 2^16 pixels of 8 bits
  // sums below 2^40.
  std::vector<std::uint64_t> sums(4 * static_cast<std::size_t>(outW));
  // Each output row reuses the sums: they are cleared, then every source row of the band adds into
  // its block's four totals.
  for (int oy = 0; oy < outH; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int y0 = oy * Factors.Y, y1 = std::min(h, y0 + Factors.Y);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = in + static_cast<std::size_t>(y) * inStride;
      for (int ox = 0; ox < outW; ++ox) {
        const int x0 = ox * Factors.X, x1 = std::min(w, x0 + Factors.X);
        std::uint64_t* s = &sums[4 * static_cast<std::size_t>(ox)];
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
          // All four bytes are summed alike, so channel order does not matter; premultiplied
          // values average correctly this way.
          s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += p[3];
        }
      }
    }
    std::uint8_t* outRow = dst + static_cast<std::size_t>(oy) * outStride;
    for (int ox = 0; ox < outW; ++ox) {
      const int x0 = ox * Factors.X, x1 = std::min(w, x0 + Factors.X);
      // Count is the block's real pixel count, so clipped edge blocks are not darkened by missing
      // pixels.
      const std::uint64_t count = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
      const std::uint64_t* s = &sums[4 * static_cast<std::size_t>(ox)];
      // Adding half the count rounds to nearest: totals of 5 over 2 pixels give (5 + 1) / 2 = 3.
      for (int c = 0; c < 4; ++c) outRow[4 * ox + c] = static_cast<std::uint8_t>((s[c] + count / 2) / count);
      // RGB24 leaves the fourth byte undefined; keep it opaque like the source's.
      if (format == CAIRO_FORMAT_RGB24) outRow[4 * ox + 3] = 0xFF;
    }
  }
  // The data was written directly, so cairo must be told before the surface is used.
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace rastelle
