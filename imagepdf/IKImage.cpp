/*
 * Sizes and fills TIKImage buffers under a pixel bound that can be lowered at run time, and widens
 * 1-bit images to RGB; IKAllocateImage is where the bound is checked, so the GIF and JPEG readers
 * and IKExpandToRGB are held to it.
 */
#include "imagepdf/IKImage.h"

#include <string>

#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {
std::uint64_t GPixelLimit = limits::kMaxImagePdfPixels;
}

void IKSetPixelLimit(std::uint64_t MaxPixels) {
  // 0, or any value above the built-in maximum, restores the maximum, so the bound can only be
  // lowered.
  GPixelLimit = MaxPixels == 0 || MaxPixels > limits::kMaxImagePdfPixels ? limits::kMaxImagePdfPixels : MaxPixels;
}

void IKAllocateImage(TIKImage& Image, int Width, int Height, TIKPixelFormat Format, bool WithAlpha) {
  if (Width <= 0 || Height <= 0) throw EPDFError(ekFormat, "the image has no pixels");
  // The product is taken in 64 bits so that two large sides cannot overflow before the comparison.
  if (Width > limits::kMaxImagePdfSide || Height > limits::kMaxImagePdfSide ||
      static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) > GPixelLimit)
    throw EPDFError(ekLimit, "the image is too large (" + std::to_string(Width) + " x " + std::to_string(Height) +
                                 " pixels)");
  Image.Width = Width;
  Image.Height = Height;
  Image.Format = Format;
  Image.Pixels.assign(Image.RowBytes() * static_cast<std::size_t>(Height), 0);
  if (WithAlpha)
    Image.Alpha.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 255);
  else
    Image.Alpha.clear();
}

TIKImage IKExpandToRGB(const TIKImage& Image) {
  if (Image.Format == ikRGB24) return Image;
  TIKImage out;
  IKAllocateImage(out, Image.Width, Image.Height, ikRGB24);
  out.DpiX = Image.DpiX;
  out.DpiY = Image.DpiY;
  out.Alpha = Image.Alpha;
  for (int y = 0; y < Image.Height; ++y) {
    const std::uint8_t* src = Image.Row(y);
    std::uint8_t* dst = out.Row(y);
    for (int x = 0; x < Image.Width; ++x) {
      // Bit x sits in byte x / 8, most significant first: x = 10 reads bit 5 of byte 1; a 1
      // becomes white, 255 on all three channels.
      const std::uint8_t v = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = v;
    }
  }
  return out;
}

}  // namespace rastelle
