#pragma once
// JPEG output (render option 1) through the IJG library: a baseline JFIF file with the
// library's default sampling and Huffman tables, the chosen quality and the density in
// dots per inch.
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace rastelle {

class TPDFJPEGImage {
 public:
  // Copies Bitmap; the copy is compressed on the first save.
  void Assign(const TPDFBitmap& Bitmap);

  // 1..100 (values outside are clamped by the library). Default 90.
  void SetQuality(int Quality) noexcept;
  // Dots per inch for the JFIF header; 0 writes no density (unit 0, aspect 1:1).
  // Default 96.
  void SetDensity(std::uint16_t Density) noexcept;

  // Appends the JPEG file to Out. Throws EPDFError: ekFormat for an empty image, ekLimit
  // for a side beyond JPEG's 65500 pixels, ekIO when the library fails.
  void SaveToStream(std::string& Out);
  bool SaveToFile(const std::string& Path);

 private:
  void Compress();

  TPDFBitmap FBitmap;
  int FQuality = 90;
  std::uint16_t FDensity = 96;
  std::string FCompressed;  // empty until compressed, dropped when a setting changes
};

}  // namespace rastelle
