// TIFF through libtiff: the first page (the image says whether more follow). Bilevel pages (any compression, CCITT included)
// stay 1-bit; every other page goes through libtiff's RGBA reader.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "imagepdf/IKImageReaders.h"
#include "pdf/codecs/TIFFMemoryFile.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Appends libtiff's captured message in parentheses when there is one, and throws it as a format
// error.
[[noreturn]] void Fail(const TTIFFMemoryFile& S, const char* What) {
  throw EPDFError(ekFormat, std::string(What) + (S.Message.empty() ? "" : " (" + S.Message + ")"));
}

}  // namespace

TIKImage ReadTIFFImage(std::string_view Data) {
  TTIFFMemoryFile src;
  src.Input = Data;
  // No single buffer libtiff makes for us needs more than the RGBA raster of the largest
  // image we accept.
  const TTIFFHandle tif = OpenMemoryTIFF(src, "image", "rm", std::int64_t{1} << 30);
  if (!tif) Fail(src, "not a readable TIFF file");

  std::uint32_t w = 0, h = 0;
  // These values stand when a tag is absent. Photometric is read without libtiff's default, so a
  // page without it counts as MinIsWhite.
  std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  if (!TIFFLibrary().GetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFLibrary().GetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
    Fail(src, "the TIFF page has no size");
  TIFFLibrary().GetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFLibrary().GetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFLibrary().GetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFLibrary().GetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
  // The upper bound keeps the static_cast<int> of both sides below exact for IKAllocateImage and
  // Row.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) Fail(src, "the TIFF page has no pixels");

  TIKImage image;
  // Only the first directory is read; a later one only sets MorePages for the caller's notice.
  image.MorePages = !TIFFLibrary().LastDirectory(tif.get());
  // The resolution is taken only with a unit, both values present and within 0 to 1e6; otherwise
  // DpiX and DpiY keep the image's defaults.
  if (unit != RESUNIT_NONE && TIFFLibrary().GetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) &&
      TIFFLibrary().GetField(tif.get(), TIFFTAG_YRESOLUTION, &yres) && xres > 0 && yres > 0 && xres < 1e6 && yres < 1e6) {
    // Centimetre values become per inch: 118.11 pixels per cm gives 300 dpi.
    const double toInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    image.DpiX = xres * toInch;
    image.DpiY = yres * toInch;
  }

  // Only untiled one-bit, one-sample gray pages are read row by row and kept packed; any other
  // page goes through the RGBA reader.
  const bool bilevel = bps == 1 && spp == 1 && !TIFFLibrary().IsTiled(tif.get()) &&
                       (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  if (bilevel) {
    IKAllocateImage(image, static_cast<int>(w), static_cast<int>(h), ikBlackWhite1);
    const tmsize_t scanline = TIFFLibrary().ScanlineSize(tif.get());
    // A decoded row must hold at least the packed row of the image, or the copy below would read
    // past the buffer.
    if (scanline <= 0 || static_cast<std::size_t>(scanline) < image.RowBytes()) Fail(src, "the TIFF rows are damaged");
    std::vector<std::uint8_t> line(static_cast<std::size_t>(scanline));
    for (std::uint32_t y = 0; y < h; ++y) {
      if (TIFFLibrary().ReadScanline(tif.get(), line.data(), y, 0) < 0) Fail(src, "the TIFF data is damaged");
      std::uint8_t* dst = image.Row(static_cast<int>(y));
      for (std::size_t i = 0; i < image.RowBytes(); ++i)
        dst[i] = photometric == PHOTOMETRIC_MINISWHITE ? static_cast<std::uint8_t>(~line[i]) : line[i];
    }
    return image;
  }

  std::uint16_t extraCount = 0;
  std::uint16_t* extra = nullptr;
  bool alpha = false;
  // Alpha is kept only when the first extra sample is associated or unassociated alpha; other
  // extra samples are dropped.
  if (TIFFLibrary().GetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra)
    alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
  char why[1024] = {};
  // RGBAImageOK writes its reason into why, which becomes part of the unsupported error.
  if (!TIFFLibrary().RGBAImageOK(tif.get(), why))
    throw EPDFError(ekUnsupported, std::string("the TIFF page cannot be converted (") + why + ")");
  IKAllocateImage(image, static_cast<int>(w), static_cast<int>(h), ikRGB24, alpha);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  // Top-left orientation puts raster row 0 at the image's top, matching Row(0); the final 1 asks
  // libtiff to stop on an error.
  if (!TIFFLibrary().ReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
    Fail(src, "the TIFF data is damaged");
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* dst = image.Row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t p = raster[static_cast<std::size_t>(y) * w + x];
      dst[3 * x] = static_cast<std::uint8_t>(TIFFGetR(p));
      dst[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
      dst[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
      // The alpha plane is one byte per pixel, indexed as y × w + x like the raster.
      if (alpha) image.Alpha[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(TIFFGetA(p));
    }
  }
  return image;
}

}  // namespace rastelle
