#pragma once
// Decoders of the image files the images-to-PDF workflow accepts. Each takes the whole
// file in memory and returns its first image: 24-bit RGB (grey and palette images are
// expanded), or 1-bit when the file holds a black-and-white bilevel image; an alpha plane
// when the file carries transparency. EXIF orientation is not applied. Damaged,
// truncated or unsupported data throws EPDFError (ekFormat, ekUnsupported or ekLimit).
#include <string>
#include <string_view>

#include "imagepdf/IKImage.h"

namespace rastelle {

enum TIKImageFileFormat { iffUnknown, iffBMP, iffGIF, iffJPEG, iffPNG, iffTIFF };

TIKImage ReadBMPImage(std::string_view Data);
TIKImage ReadGIFImage(std::string_view Data);
TIKImage ReadJPEGImage(std::string_view Data);
TIKImage ReadPNGImage(std::string_view Data);
TIKImage ReadTIFFImage(std::string_view Data);

// The format a file name's extension names (case-insensitive), or iffUnknown.
TIKImageFileFormat IKFormatFromExtension(std::string_view FileName);
// The format the data's signature shows, or iffUnknown.
TIKImageFileFormat IKFormatFromContent(std::string_view Data);
// Decodes Data as Hint first; when that fails, as the format its content shows.
TIKImage IKReadImage(std::string_view Data, TIKImageFileFormat Hint);
// Reads and decodes a file (format chosen by extension, then by content); a missing or
// unreadable file throws EPDFError(ekIO).
TIKImage IKLoadImageFile(const std::string& FileName);

// Shared by the decoders: true when a two-entry palette is black and white, and then
// whether index 1 is the white one (so the bits need no inversion).
bool IKIsBlackWhitePalette(const std::uint8_t (&First)[3], const std::uint8_t (&Second)[3], bool& OneIsWhite);

}  // namespace rastelle
