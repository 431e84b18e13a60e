/*
 * Picks an image format from a file name's extension or from the data's leading signature and
 * dispatches to the matching decoder. IKReadImage trusts the signature when it agrees with the
 * hint or when the hint is unknown; otherwise it tries the hint first and falls back to the
 * signature. IKIsBlackWhitePalette is the helper the decoders share to spot two-colour
 * black-and-white palettes.
 */
#include "imagepdf/IKImageReaders.h"

#include <cstring>

#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

bool IsBlack(const std::uint8_t (&C)[3]) { return C[0] == 0 && C[1] == 0 && C[2] == 0; }
bool IsWhite(const std::uint8_t (&C)[3]) { return C[0] == 255 && C[1] == 255 && C[2] == 255; }

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

TIKImage ReadAs(std::string_view Data, TIKImageFileFormat Format) {
  switch (Format) {
    case iffBMP: return ReadBMPImage(Data);
    case iffGIF: return ReadGIFImage(Data);
    case iffJPEG: return ReadJPEGImage(Data);
    case iffPNG: return ReadPNGImage(Data);
    case iffTIFF: return ReadTIFFImage(Data);
    default: throw EPDFError(ekUnsupported, "the file is not a BMP, GIF, JPEG, PNG or TIFF image");
  }
}

}  // namespace

// Only exact 0,0,0 and 255,255,255 entries count; OneIsWhite is left untouched when the result is
// false.
bool IKIsBlackWhitePalette(const std::uint8_t (&First)[3], const std::uint8_t (&Second)[3], bool& OneIsWhite) {
  if (IsBlack(First) && IsWhite(Second)) {
    OneIsWhite = true;
    return true;
  }
  if (IsWhite(First) && IsBlack(Second)) {
    OneIsWhite = false;
    return true;
  }
  return false;
}

TIKImageFileFormat IKFormatFromExtension(std::string_view FileName) {
  const auto dot = FileName.rfind('.');
  const auto slash = FileName.rfind('/');
  // The dot must come after the last slash: "dir.v2/scan" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return iffUnknown;
  std::string ext;
  for (const char c : FileName.substr(dot + 1)) ext += Lower(c);
  if (ext == "bmp" || ext == "dib") return iffBMP;
  if (ext == "gif") return iffGIF;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return iffJPEG;
  if (ext == "png") return iffPNG;
  if (ext == "tif" || ext == "tiff") return iffTIFF;
  return iffUnknown;
}

TIKImageFileFormat IKFormatFromContent(std::string_view Data) {
  // Data shorter than a signature simply fails the comparison.
  const auto starts = [&](std::string_view Magic) { return Data.substr(0, Magic.size()) == Magic; };
  if (starts("BM")) return iffBMP;
  if (starts("GIF87a") || starts("GIF89a")) return iffGIF;
  if (starts("\xFF\xD8\xFF")) return iffJPEG;
  if (starts("\x89PNG\r\n\x1A\n")) return iffPNG;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
      starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
    return iffTIFF;
  return iffUnknown;
}

TIKImage IKReadImage(std::string_view Data, TIKImageFileFormat Hint) {
  if (Data.empty()) throw EPDFError(ekFormat, "the file is empty");
  const TIKImageFileFormat byContent = IKFormatFromContent(Data);
  // When the content shows no known format either, ReadAs reaches its default and throws
  // ekUnsupported.
  if (Hint == iffUnknown || Hint == byContent) return ReadAs(Data, byContent);
  // Only EPDFError triggers the fallback, and when the content shows no known format the hint's
  // own error is rethrown. Example: a JPEG named scan.png fails as PNG and is then read as JPEG.
  try {
    return ReadAs(Data, Hint);
  } catch (const EPDFError&) {
    // A file whose name lies about its format is read as what it is.
    if (byContent == iffUnknown) throw;
  }
  return ReadAs(Data, byContent);
}

TIKImage IKLoadImageFile(const std::string& FileName) {
  if (!FileExists(FileName)) throw EPDFError(ekIO, "the file does not exist or is not a regular file");
  const std::optional<std::string> data = ReadWholeFile(FileName);
  if (!data) throw EPDFError(ekIO, "the file cannot be read");
  return IKReadImage(*data, IKFormatFromExtension(FileName));
}

}  // namespace rastelle
