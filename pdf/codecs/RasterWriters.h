#pragma once
// The render driver's hand-off from the finished page bitmap to the output file format,
// by the facade's render option code.
#include <string>

#include "platform/Bitmap.h"

namespace rastelle {

enum TRasterOption {
  roBMP = 0,
  roJPEG = 1,
  roPNG = 5,
  roGIF = 6,
  roTIFF = 7,
  roTIFFMono = 10,
};

// Out becomes the file for option 0 (BMP), 1 (JPEG), 5 (PNG), 6 (GIF), 7 (TIFF) or
// 10 (black-and-white CCITT Group 4 TIFF), with DPI as the resolution each format keeps.
// JPEGQuality is used by option 1, MonoThreshold by option 10.
// Returns false, with Out empty, for any other option and when the format cannot hold
// the bitmap (empty, or a side beyond the format's fields) or its library fails. BMP
// writes even an empty bitmap (a 54-byte file), as its header can say 0 × 0.
// Throws only std::bad_alloc.
bool WriteRasterImage(int Option, const TPDFBitmap& Bitmap, double DPI, int JPEGQuality, int MonoThreshold,
                      std::string& Out);

}  // namespace rastelle
