#pragma once
// An image as the image-page writer takes it: either 24-bit RGB (three bytes per pixel,
// red first, rows unpadded, top row first) with an optional 8-bit alpha plane, or 1-bit
// black-and-white (rows padded to a whole byte, most significant bit first, 1 = white,
// as DeviceGray reads it). The resolution is what the source file stored, in dots per inch.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastelle {

enum TIKPixelFormat { ikRGB24, ikBlackWhite1 };

struct TIKImage {
  int Width = 0;
  int Height = 0;
  TIKPixelFormat Format = ikRGB24;
  std::vector<std::uint8_t> Pixels;
  std::vector<std::uint8_t> Alpha;  // empty, or Width × Height bytes (255 = opaque)
  double DpiX = 0;                  // 0 when the file stored none
  double DpiY = 0;
  bool MorePages = false;           // the file holds further pages or frames, not read

  bool HasAlpha() const noexcept { return !Alpha.empty(); }
  std::size_t RowBytes() const noexcept {
    return Format == ikRGB24 ? static_cast<std::size_t>(Width) * 3 : (static_cast<std::size_t>(Width) + 7) / 8;
  }
  const std::uint8_t* Row(int Y) const noexcept { return Pixels.data() + RowBytes() * static_cast<std::size_t>(Y); }
  std::uint8_t* Row(int Y) noexcept { return Pixels.data() + RowBytes() * static_cast<std::size_t>(Y); }
};

// Sets up Image for Width × Height pixels of the format (zero-filled), after checking the
// size against the image limits; throws EPDFError(ekLimit) for a size that is too large.
void IKAllocateImage(TIKImage& Image, int Width, int Height, TIKPixelFormat Format, bool WithAlpha = false);

// Lowers (or restores, with 0) the pixel bound IKAllocateImage applies, for fuzzing.
void IKSetPixelLimit(std::uint64_t MaxPixels);

// The 24-bit form of a 1-bit image (for images that need an alpha plane, for instance).
TIKImage IKExpandToRGB(const TIKImage& Image);

}  // namespace rastelle
