#pragma once
// Baseline JPEG of a 24-bit image through libjpeg, with a JFIF header carrying the
// resolution in dots per inch and the standard Huffman tables.
#include <string>

#include "imagepdf/IKImage.h"
#include "imagepdf/IOParams.h"

namespace rastelle {

// Image must be 24-bit. Quality (clamped to 1 … 100), colour space, sampling and the
// JFIF density come from Params. Throws EPDFError(ekFormat) when libjpeg refuses.
std::string JPEGEncode(const TIKImage& Image, const TIOParams& Params);

}  // namespace rastelle
