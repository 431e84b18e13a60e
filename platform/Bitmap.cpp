/*
 * Allocates and fills the 24-bit page bitmap, and converts rows of 32-bit surface words into its
 * packed pixel bytes.
 */
#include "platform/Bitmap.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace rastelle {

TPDFBitmap::TPDFBitmap(int Width, int Height) {
  // Non-positive sizes leave an empty bitmap with zero stride and no pixels.
  if (Width <= 0 || Height <= 0) return;
  FWidth = Width;
  FHeight = Height;
  FStride = StrideFor(Width);
  FPixels.assign(FStride * static_cast<std::size_t>(Height), 0xFF);
}

void TPDFBitmap::Fill(std::uint8_t Blue, std::uint8_t Green, std::uint8_t Red) noexcept {
  for (int y = 0; y < FHeight; ++y) {
    std::uint8_t* p = Row(y);
    // Padding bytes at the end of each row keep their value.
    for (int x = 0; x < FWidth; ++x, p += 3) {
      p[0] = Blue;
      p[1] = Green;
      p[2] = Red;
    }
  }
}

// Four pixels become three 32-bit stores.
void PackWordRow(const std::uint32_t* Src, std::uint8_t* Dst, int Width) noexcept {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 4 <= Width; x += 4, Src += 4, Dst += 12) {
      const std::uint32_t P0 = Src[0], P1 = Src[1], P2 = Src[2], P3 = Src[3];
      // Little-endian words B0 G0 R0 x, B1 G1 R1 x… become B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3
      // R3, dropping each top byte. Other byte orders and any leftover pixels go through the byte
      // loop below.
      const std::uint32_t Words[3] = {(P0 & 0xFFFFFFu) | (P1 << 24), ((P1 >> 8) & 0xFFFFu) | (P2 << 16),
                                      ((P2 >> 16) & 0xFFu) | (P3 << 8)};
      std::memcpy(Dst, Words, sizeof Words);
    }
  }
  for (; x < Width; ++x, ++Src, Dst += 3) {
    const std::uint32_t P = *Src;
    Dst[0] = static_cast<std::uint8_t>(P);
    Dst[1] = static_cast<std::uint8_t>(P >> 8);
    Dst[2] = static_cast<std::uint8_t>(P >> 16);
  }
}

}  // namespace rastelle
