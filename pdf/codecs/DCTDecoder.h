#pragma once
// JPEG (DCTDecode) data to samples through libjpeg-turbo: baseline and progressive,
// 1, 3 or 4 components. YCbCr and YCCK are converted by the library (YCCK to the CMYK as
// stored, which Adobe writers store inverted); warnings (corrupt or short data) are
// ignored and the rows the library produced are kept.
#include <cstdint>
#include <span>
#include <vector>

namespace rastelle {

// How the pixels of a colour (three-component) image come out; grey and CMYK images
// always come as stored, one byte per component.
enum TDCTColorLayout {
  clRGB,      // red, green, blue bytes
  clBGR,      // blue, green, red bytes: the order of a 24-bit bitmap
  clXRGB32,   // one native-endian 32-bit word 0xFFRRGGBB per pixel: cairo's RGB24 layout
};

struct TDCTImage {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 gray, 3 RGB, 4 CMYK as stored
  bool AdobeMarker = false;
  TDCTColorLayout Layout = clRGB;  // of the samples; clRGB for grey and CMYK
  // Width × (Components, or 4 for clXRGB32) bytes per row, top row first; rows the data
  // did not reach are zero.
  std::vector<std::uint8_t> Samples;
};

// Throws EPDFError: ekFormat with the library's message for a fatal error (no image
// header, unsupported data, damage before the first row), ekLimit for an image over limits::kMaxImagePixels. Empty
// data gives an empty image. A line feed before the start-of-image marker is skipped.
// Colour images come in the Layout asked for, so the samples can become the caller's
// picture without another pass over them.
TDCTImage DecodeDCT(std::span<const std::uint8_t> Data, TDCTColorLayout Layout = clRGB);

}  // namespace rastelle
