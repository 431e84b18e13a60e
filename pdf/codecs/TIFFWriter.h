#pragma once
// TIFF output of the page bitmap through libtiff, written straight into memory.
//  - render option 7: 24-bit RGB, LZW-compressed strips;
//  - render option 10: 1 bit per pixel, CCITT Group 4, black where the threshold step
//    or the mid-grey cut says so.
// Both carry the DPI as their resolution (96 when it is not a positive number).
#include <string>

#include "platform/Bitmap.h"

namespace rastelle {

// Out becomes the TIFF file. False (and Out empty) when the bitmap is empty or the
// library fails.
bool WriteTIFF(const TPDFBitmap& Bitmap, double DPI, std::string& Out);
bool WriteMonoTIFF(const TPDFBitmap& Bitmap, double DPI, int MonoThreshold, std::string& Out);

// The threshold step of option 10: with MonoThreshold above 0, every pixel whose
// blue + green + red is below 3 × MonoThreshold becomes black; the others stay.
void ApplyMonoThreshold(TPDFBitmap& Bitmap, int MonoThreshold) noexcept;

// How option 10 decides one pixel: black after the threshold step, or darker than mid-grey
// (channel sum below 3 × 128), which keeps saturated colours such as pure red or green
// text black on the page.
bool IsMonoBlack(int Blue, int Green, int Red, int MonoThreshold) noexcept;

}  // namespace rastelle
