#pragma once
// The image data of EPS output: the bitmaps the exporter takes, their pixel rows as
// PostScript reads them, the dithered 1-bit masks and the Flate + ASCII85 text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

// A picture of 1, 8, 24 (blue, green, red) or 32 bits per pixel; rows top first, each
// RowBytes() long without padding. 1-bit rows hold the leftmost pixel in the high bit.
struct TPDFEPSBitmap {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 24;
  std::vector<std::uint8_t> Pixels;

  std::size_t RowBytes() const noexcept {
    return (static_cast<std::size_t>(Width) * static_cast<std::size_t>(BitsPerPixel) + 7) / 8;
  }
  // True when the sizes are positive, the depth is one of the four and every row is there.
  bool Valid() const noexcept;
};

// The pixel rows as the image operator reads them: 24-bit pixels become red, green, blue;
// the other depths are taken as they are.
std::string EPSImageRows(const TPDFEPSBitmap& Bitmap);

// The 1-bit mask of a mask bitmap: stretched to twice its width and height, then reduced
// to black and white by Stucki error diffusion (rows scanned in alternating directions)
// against the threshold 77 × red + 150 × green + 29 × blue > 32512. White pixels are 1.
TPDFEPSBitmap EPSDitheredMask(const TPDFEPSBitmap& Mask);

// ASCII85 as PostScript reads it: "z" for a full group of four zero bytes, a final
// partial group of n bytes as n + 1 characters, CR LF after the group that takes a line
// past 70 characters, "~>" at the end.
std::string ASCII85Encode(std::string_view Data);

// zlib (default level), then ASCII85.
std::string EPSEncodeData(std::string_view Data);

}  // namespace rastelle
