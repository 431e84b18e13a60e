#pragma once
// The result of the bilevel decoders (CCITT fax, JBIG2) and the rule that turns it into
// the two-entry palette of the image bitmap.
//
// TBilevelImage holds one byte per pixel, rows top first, Stride() == Width() bytes per
// row, no padding. A pixel is 0 or 1 and is the palette index of the 8-bit image bitmap:
//   CCITT: 1 where the coded data paints a black run, 0 for white runs;
//   JBIG2: the decoded page pixel, 1 = black as the JBIG2 data defines it.
// Which colours indices 0 and 1 show depends on the image's colour space, BlackIs1 and
// Decode: CCITTPalette and JBIG2Palette below give them, so the image drawing code copies
// rows and palette without knowing either codec.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rastelle {

class TBilevelImage {
 public:
  TBilevelImage() = default;
  // All pixels 0. The caller has checked Width × Height against the limits.
  TBilevelImage(int Width, int Height);
  // Takes Pixels as they are: Width × Height bytes, rows top first.
  TBilevelImage(int Width, int Height, std::vector<std::uint8_t> Pixels);

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  std::size_t Stride() const noexcept { return static_cast<std::size_t>(FWidth); }
  bool Empty() const noexcept { return FWidth <= 0 || FHeight <= 0; }

  std::uint8_t* Row(int Y) noexcept { return FPixels.data() + static_cast<std::size_t>(Y) * Stride(); }
  const std::uint8_t* Row(int Y) const noexcept { return FPixels.data() + static_cast<std::size_t>(Y) * Stride(); }
  std::uint8_t Pixel(int X, int Y) const noexcept {
    return (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) ? 0 : Row(Y)[X];
  }
  std::span<const std::uint8_t> Pixels() const noexcept { return FPixels; }
  std::span<std::uint8_t> Pixels() noexcept { return FPixels; }

  // Rows packed 1 bit per pixel, most significant bit leftmost, (Width + 7) / 8 bytes a row.
  std::vector<std::uint8_t> Packed() const;
  // Fills from packed rows of PackedStride bytes (most significant bit leftmost); rows
  // and columns the packed data lacks stay 0.
  void SetFromPacked(std::span<const std::uint8_t> Packed, std::size_t PackedStride);

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint8_t> FPixels;
};

// The colour spaces the palette rule tells apart; every other space is bcsOther.
enum TBilevelColorSpace {
  bcsNone,         // the image dictionary names no colour space
  bcsDeviceGray,
  bcsIndexedGray,  // Indexed over DeviceGray
  bcsIndexedRGB,   // Indexed over DeviceRGB
  bcsIndexedCMYK,  // Indexed over DeviceCMYK
  bcsOther,
};

struct TBilevelRGB {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TBilevelRGB&, const TBilevelRGB&) = default;
};

// What the palette depends on, taken from the image dictionary by the image code.
struct TBilevelPaletteParams {
  TBilevelColorSpace Space = bcsDeviceGray;
  bool ImageMask = false;
  bool BlackIs1 = false;        // CCITT DecodeParms
  bool DecodeInverted = false;  // the Decode array starts [1 0
  bool SoftMaskChild = false;   // this image is the soft mask of another image
  int IndexedHival = 0;         // Indexed spaces: the hival
  // Indexed spaces: lookup colours 0 and 1 already turned into RGB (CMYK through the
  // colour manager). bcsOther: the colours of sample values 0 and 1 in that space.
  TBilevelRGB Colors[2];
};

struct TBilevelPalette {
  TBilevelRGB Entry[2];       // Entry[i] is the colour of pixel value i
  bool InvertPixels = false;  // flip pixel values before use (JBIG2 soft masks with Decode [1 0])
};

TBilevelPalette CCITTPalette(const TBilevelPaletteParams& P);
TBilevelPalette JBIG2Palette(const TBilevelPaletteParams& P);

}  // namespace rastelle
