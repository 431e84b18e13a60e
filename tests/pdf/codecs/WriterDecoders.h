#pragma once
// Reads the writers' output back through the standard libraries (libpng, giflib, libjpeg,
// libtiff; BMP by hand) so the tests judge files the way other programs will.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace rastelle::test {

struct TDecodedImage {
  bool Ok = false;
  std::string Error;
  int Width = 0;
  int Height = 0;
  int Channels = 3;               // 3 = RGB, 4 = RGBA
  std::vector<std::uint8_t> Pixels;  // top row first, no padding

  // RGB of a pixel packed as 0xRRGGBB.
  std::uint32_t RGB(int X, int Y) const;
  std::uint8_t Alpha(int X, int Y) const;
};

struct TJPEGInfo {
  int DensityUnit = -1;
  int XDensity = 0;
  int YDensity = 0;
  bool Progressive = false;
};

struct TTIFFInfo {
  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
  int Compression = 0;
  int Photometric = -1;
  int ResolutionUnit = 0;
  float XResolution = 0;
  float YResolution = 0;
};

TDecodedImage DecodePNG(const std::string& File);
TDecodedImage DecodeGIF(const std::string& File);
TDecodedImage DecodeJPEG(const std::string& File, TJPEGInfo* Info = nullptr);
TDecodedImage DecodeTIFF(const std::string& File, TTIFFInfo* Info = nullptr);
TDecodedImage DecodeBMP(const std::string& File);

// A bitmap whose pixel (x, y) has the colour Color(x, y) as 0xRRGGBB.
TPDFBitmap MakeBitmap(int Width, int Height, const std::function<std::uint32_t(int, int)>& Color);
std::uint32_t BitmapRGB(const TPDFBitmap& Bitmap, int X, int Y);

// Little- and big-endian reads from a byte string, for header checks.
std::uint32_t LE32(const std::string& S, std::size_t At);
std::uint16_t LE16(const std::string& S, std::size_t At);
std::uint32_t BE32(const std::string& S, std::size_t At);

}  // namespace rastelle::test
