#include "platform/Bitmap.h"

#include <stdexcept>

namespace rastelle {

TPDFBitmap::TPDFBitmap(int Width, int Height) {
  if (Width <= 0 || Height <= 0) return;
  FWidth = Width;
  FHeight = Height;
  FStride = StrideFor(Width);
  FPixels.assign(FStride * static_cast<std::size_t>(Height), 0xFF);
}

void TPDFBitmap::Fill(std::uint8_t Blue, std::uint8_t Green, std::uint8_t Red) noexcept {
  for (int y = 0; y < FHeight; ++y) {
    std::uint8_t* p = Row(y);
    for (int x = 0; x < FWidth; ++x, p += 3) {
      p[0] = Blue;
      p[1] = Green;
      p[2] = Red;
    }
  }
}

}  // namespace rastelle
