#pragma once
// A picture handed to the canvas: a borrowed pixel buffer and how to read it. The
// canvas copies what it needs while drawing and keeps no reference afterwards.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace rastelle {

class TPDFBitmap;

enum TPDFImagePixelFormat {
  ipfBGR24,   // 3 bytes per pixel: blue, green, red
  ipfBGRA32,  // 4 bytes per pixel: blue, green, red, alpha (not premultiplied)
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

  // A view of a page bitmap (24-bit BGR).
  static TPDFCanvasImage FromBitmap(const TPDFBitmap& Bitmap);
  int BytesPerPixel() const noexcept { return Format == ipfBGRA32 ? 4 : 3; }
  // True when the sizes are positive and the buffer holds every row it claims.
  bool Valid() const noexcept;
};

}  // namespace rastelle
