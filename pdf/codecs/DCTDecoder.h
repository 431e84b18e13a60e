#pragma once
// JPEG (DCTDecode) data to samples through libjpeg-turbo: baseline and progressive,
// 1, 3 or 4 components. YCbCr and YCCK are converted by the library (YCCK to the CMYK as
// stored, which Adobe writers store inverted); warnings (corrupt or short data) are
// ignored and the rows the library produced are kept.
#include <cstdint>
#include <span>
#include <vector>

namespace rastelle {

struct TDCTImage {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 gray, 3 RGB, 4 CMYK as stored
  bool AdobeMarker = false;
  bool BGR = false;    // three components come blue, green, red
  std::vector<std::uint8_t> Samples;  // Width × Components bytes per row, top row first
};

// Throws EPDFError: ekFormat with the library's message for a fatal error (no image
// header, unsupported data), ekLimit for an image over limits::kMaxImagePixels. Empty
// data gives an empty image. A line feed before the start-of-image marker is skipped.
// With BGR, colour images come in the byte order of a 24-bit bitmap, so the samples can
// become one without another pass over them.
TDCTImage DecodeDCT(std::span<const std::uint8_t> Data, bool BGR = false);

}  // namespace rastelle
