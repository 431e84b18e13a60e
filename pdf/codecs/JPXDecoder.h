#pragma once
// JPEG 2000 (JPXDecode) data to pixels through OpenJPEG: a JP2 file or a bare codestream.
// Channel kinds come from our own reading of the JP2 header's colour specification and
// channel definition; the library is told not to apply palette, mapping or channel
// definition itself, so a palette image shows its indices.
#include <cstdint>
#include <span>
#include <vector>

namespace rastelle {

enum TJPXColorSpace { jcsUnknown, jcsSRGB, jcsGray, jcsSYCC };

// Kinds of a component as the channel definition gives them.
enum TJPXChannelKind { jkUnspecified, jkRed, jkGreen, jkBlue, jkLuma, jkCb, jkCr, jkOpacity };

struct TJPXHeaderInfo {
  TJPXColorSpace ColorSpace = jcsUnknown;
  std::vector<TJPXChannelKind> Kinds;  // indexed by channel number; absent = unspecified
};

// Reads colr and the cdef right after it from a JP2 file's header box.
TJPXHeaderInfo ReadJPXHeader(std::span<const std::uint8_t> Data);

struct TJPXImage {
  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 0;  // 1 gray, 3 (byte 2 red, 1 green, 0 blue), 4 (byte 3 alpha or C)
  bool HasAlpha = false;  // a 4-byte picture not marked CMYK carries straight alpha in byte 3
  std::vector<std::uint8_t> Pixels;  // Width × BytesPerPixel bytes per row, top row first
};

// Throws EPDFError(ekFormat, "Unknown JPEG 2000 file type") for data in neither form and
// ekLimit for an image over limits::kMaxImagePixels. Data the library cannot decode at
// all gives a 1 × 1 gray picture.
TJPXImage DecodeJPX(std::span<const std::uint8_t> Data, bool CMYK);

}  // namespace rastelle
