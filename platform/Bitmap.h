#pragma once
// The page bitmap: 24 bits per pixel in blue, green, red order, rows padded to a
// multiple of 4 bytes, top row first. Renderers draw into it, writers encode it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rastelle {

class TPDFBitmap {
 public:
  TPDFBitmap() = default;
  // Allocates width × height pixels filled white. The caller checks the size against
  // limits::kMaxBitmapPixels first; this only guards the arithmetic.
  TPDFBitmap(int Width, int Height);

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  std::size_t Stride() const noexcept { return FStride; }
  bool Empty() const noexcept { return FWidth <= 0 || FHeight <= 0; }

  std::uint8_t* Row(int Y) noexcept { return FPixels.data() + static_cast<std::size_t>(Y) * FStride; }
  const std::uint8_t* Row(int Y) const noexcept { return FPixels.data() + static_cast<std::size_t>(Y) * FStride; }
  std::span<std::uint8_t> Pixels() noexcept { return FPixels; }
  std::span<const std::uint8_t> Pixels() const noexcept { return FPixels; }

  void Fill(std::uint8_t Blue, std::uint8_t Green, std::uint8_t Red) noexcept;

  // Bytes per row for a 24-bit bitmap of the given width: 3 per pixel, padded to 4.
  static std::size_t StrideFor(int Width) noexcept {
    return (static_cast<std::size_t>(Width) * 3 + 3) & ~static_cast<std::size_t>(3);
  }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::size_t FStride = 0;
  std::vector<std::uint8_t> FPixels;
};

// One row of 32-bit x8r8g8b8 words (blue in the low byte, the top byte unused: the
// drawing surface's layout) as the bitmap's packed blue, green, red bytes.
void PackWordRow(const std::uint32_t* Src, std::uint8_t* Dst, int Width) noexcept;

}  // namespace rastelle
