#pragma once
// A picture handed to the canvas: a borrowed pixel buffer and how to read it. The
// canvas reads it while drawing and keeps no reference afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace rastelle {

class TPDFBitmap;

enum TPDFImagePixelFormat {
  ipfBGR24,   // 3 bytes per pixel: blue, green, red
  ipfBGRA32,  // 4 bytes per pixel: blue, green, red, alpha (not premultiplied)
  // cairo's own layouts, which the anti-aliasing canvas draws without converting: one
  // native-endian 32-bit word 0xAARRGGBB per pixel (see LoadPixelWord). ipfRGB24 ignores
  // the top byte; ipfARGB32 carries colours premultiplied by alpha.
  ipfRGB24,
  ipfARGB32,
};

// Pixels whose colour lies within [Low, High] in every channel are drawn transparent.
// Colours are 0x00BBGGRR.
struct TPDFColorKeyRange {
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
};

struct TPDFCanvasImage {
  int Width = 0;
  int Height = 0;
  std::size_t Stride = 0;  // bytes from one row to the next, top row first
  TPDFImagePixelFormat Format = ipfBGR24;
  std::span<const std::uint8_t> Pixels;
  std::optional<TPDFColorKeyRange> ColorKey;
  // Drawn larger than its pixels, the picture is smoothed instead of showing them as blocks.
  bool Interpolate = false;

  // A view of a page bitmap (24-bit BGR).
  static TPDFCanvasImage FromBitmap(const TPDFBitmap& Bitmap);
  int BytesPerPixel() const noexcept { return Format == ipfBGR24 ? 3 : 4; }
  // True when the sizes are positive and the buffer holds every row it claims.
  bool Valid() const noexcept;
};

// The 32-bit pixel words of the cairo layouts, read and written at any alignment.
inline std::uint32_t LoadPixelWord(const std::uint8_t* P) noexcept {
  std::uint32_t W;
  std::memcpy(&W, P, 4);
  return W;
}
inline void StorePixelWord(std::uint8_t* P, std::uint32_t W) noexcept { std::memcpy(P, &W, 4); }

// Blue, green, red bytes and an alpha as a premultiplied ARGB32 word, each channel
// rounded to nearest: what cairo composites for a pixel of that colour and opacity.
inline std::uint32_t PremultipliedWord(std::uint32_t B, std::uint32_t G, std::uint32_t R, std::uint32_t A) noexcept {
  auto M = [A](std::uint32_t C) { return (C * A + 127) / 255; };
  return (A << 24) | (M(R) << 16) | (M(G) << 8) | M(B);
}

}  // namespace rastelle
