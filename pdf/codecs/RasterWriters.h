#pragma once
// The render driver's hand-off from the finished page bitmap to the output file format,
// by the facade's render option code.
#include <string>

#include "pdf/codecs/RenderOption.h"
#include "platform/Bitmap.h"

namespace rastelle {

// Out becomes the file for roBMP, roJPEG, roPNG, roGIF, roTIFF or roTIFFMono, with DPI as
// the resolution each format keeps. JPEGQuality is used by roJPEG, MonoThreshold by
// roTIFFMono.
// Returns false, with Out empty, for any other option and when the format cannot hold
// the bitmap (empty, or a side beyond the format's fields) or its library fails. BMP
// writes even an empty bitmap (a 54-byte file), as its header can say 0 × 0.
// Throws only std::bad_alloc.
bool WriteRasterImage(TRenderOption Option, const TPDFBitmap& Bitmap, double DPI, int JPEGQuality, int MonoThreshold,
                      std::string& Out);

}  // namespace rastelle
