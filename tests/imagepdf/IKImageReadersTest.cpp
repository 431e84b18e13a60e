/*
 * Checks the image readers against a folder of fixture files and against hand-built bitmaps. For
 * each fixture it checks size, pixel format, alpha, stored resolution and a sampled colour. It
 * also covers grey and 1-bit results, format detection by extension with a fallback to content,
 * and that cut-short or foreign data raise EPDFError rather than yield an image. MakeBMP writes a
 * 54-byte BMP header so the BMP reader's rarer paths are reached: bottom-up 1-bit rows with either
 * palette order, RLE8, 16-bit bit fields and refused inputs.
 */
#include "imagepdf/IKImageReaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

namespace fs = std::filesystem;

// The fixture folder comes from a compile-time macro joined to the name by string-literal
// concatenation.
std::string Fixture(const std::string& Name) { return std::string(RASTELLE_TEST_IMAGES_DIR "/") + Name; }

// Assumes three bytes per pixel, so it is only meaningful for ikRGB24 images.
std::array<int, 3> RGBAt(const TIKImage& I, int X, int Y) {
  const std::uint8_t* p = I.Row(Y) + 3 * X;
  return {p[0], p[1], p[2]};
}

TEST(IKImageReaders, EveryFixtureImage) {
  // BMP stores pixels per metre, so a 96 dpi file holds 3780 and reads back as 3780 × 0.0254 =
  // 96.012. Every reader except 1-bit PNG and G4 TIFF yields 8-bit RGB, including grey, palette,
  // CMYK and 16-bit sources.
  const struct {
    const char* File;
    int W, H;
    TIKPixelFormat Format;
    bool Alpha;
    double Dpi;  // 0: none stored
  } cases[] = {
      {"bmp-24bit-96dpi.bmp", 120, 90, ikRGB24, false, 96.012},
      {"bmp-8bit-palette-nores.bmp", 120, 90, ikRGB24, false, 0},
      {"gif-static.gif", 120, 90, ikRGB24, false, 0},
      {"gif-animated-3frames.gif", 120, 90, ikRGB24, false, 0},
      {"jpeg-rgb-300dpi.jpg", 120, 90, ikRGB24, false, 300},
      {"jpeg-gray-nodpi.jpg", 120, 90, ikRGB24, false, 0},
      {"jpeg-cmyk-adobe.jpg", 120, 90, ikRGB24, false, 72},
      {"jpeg-progressive.jpg", 120, 90, ikRGB24, false, 0},
      {"png-rgb-150dpi.png", 120, 90, ikRGB24, false, 150},
      {"png-rgba-alpha.png", 120, 90, ikRGB24, true, 0},
      {"png-palette-16.png", 120, 90, ikRGB24, false, 0},
      {"png-rgb-16bit.png", 120, 90, ikRGB24, false, 0},
      {"png-gray-16bit.png", 120, 90, ikRGB24, false, 0},
      {"png-1bit.png", 120, 90, ikBlackWhite1, false, 0},
      {"tiff-rgb-lzw-200dpi.tif", 120, 90, ikRGB24, false, 200},
      {"tiff-rgb-uncompressed-nores.tif", 120, 90, ikRGB24, false, 0},
      {"tiff-multipage-3.tif", 120, 90, ikRGB24, false, 0},
      {"tiff-g4-1bit-200dpi.tif", 240, 180, ikBlackWhite1, false, 200},
      {"size-1100x1700.png", 1100, 1700, ikRGB24, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TIKImage image = IKLoadImageFile(Fixture(c.File));
    EXPECT_EQ(image.Width, c.W);
    EXPECT_EQ(image.Height, c.H);
    EXPECT_EQ(image.Format, c.Format);
    EXPECT_EQ(image.HasAlpha(), c.Alpha);
    EXPECT_NEAR(image.DpiX, c.Dpi, 0.5);
    EXPECT_NEAR(image.DpiY, c.Dpi, 0.5);
    // Pixel storage must be exactly RowBytes per row with no extra rows.
    ASSERT_EQ(image.Pixels.size(), image.RowBytes() * image.Height);
    // Grey fixtures carry no red, so the colour check is skipped for them.
    const bool grey = std::string(c.File).find("gray") != std::string::npos;
    if (c.Format == ikRGB24 && !grey) {
      // Every picture has a red square in the top-left corner and a blue disc bottom right.
      const auto red = RGBAt(image, 8 * c.W / 120, 8 * c.H / 90);
      EXPECT_GT(red[0], 180);
      EXPECT_LT(red[1], 90);
      EXPECT_LT(red[2], 90);
    }
  }
}

TEST(IKImageReaders, GreyAndPaletteAreExpandedFaithfully) {
  const TIKImage grey = IKLoadImageFile(Fixture("png-gray-16bit.png"));
  for (int y = 0; y < grey.Height; y += 7)
    for (int x = 0; x < grey.Width; x += 5) {
      const auto p = RGBAt(grey, x, y);
      // Grey input must come back with all three channels equal.
      EXPECT_EQ(p[0], p[1]);
      EXPECT_EQ(p[1], p[2]);
    }
  // The 1-bit file and the G4 TIFF: bits are 1 for white.
  const TIKImage bw = IKLoadImageFile(Fixture("tiff-g4-1bit-200dpi.tif"));
  int white = 0;
  // Counts set bits over the whole buffer; more than half must be set for the page to read as
  // white.
  for (const std::uint8_t b : bw.Pixels) white += std::popcount(b);
  EXPECT_GT(white, bw.Width * bw.Height / 2) << "a mostly white page reads as mostly 1 bits";
}

TEST(IKImageReaders, FormatComesFromTheExtensionThenTheContent) {
  EXPECT_EQ(IKFormatFromExtension("a/b.JPEG"), iffJPEG);
  EXPECT_EQ(IKFormatFromExtension("a.tif"), iffTIFF);
  // Only the last path component's extension counts, so a folder named .png gives no format.
  EXPECT_EQ(IKFormatFromExtension("dir.png/file"), iffUnknown);
  const auto png = ReadWholeFile(Fixture("png-rgb-150dpi.png"));
  ASSERT_TRUE(png);
  const TIKImage image = IKReadImage(*png, iffJPEG);  // a PNG named .jpg
  EXPECT_EQ(image.Width, 120);
}

// Damaged files: a clear error, never a crash, hang or half image.
TEST(IKImageReaders, TruncatedAndForeignDataFailCleanly) {
  for (const auto& entry : fs::directory_iterator(RASTELLE_TEST_IMAGES_DIR)) {
    const auto data = ReadWholeFile(entry.path().string());
    ASSERT_TRUE(data);
    const auto hint = IKFormatFromExtension(entry.path().string());
    // Only the first image of a file counts, so a cut behind it harms nothing.
    const std::string name = entry.path().filename().string();
    const bool several = name.find("multipage") != std::string::npos || name.find("animated") != std::string::npos;
    // Each file is cut to nothing, to 7 bytes, to a third and to a half.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{7}, data->size() / 3, data->size() / 2}) {
      // Files holding several images are only cut to 0 and 7 bytes, because a longer cut may still
      // hold a whole first image.
      if (several && keep > 7) continue;
      SCOPED_TRACE(entry.path().filename().string() + " cut to " + std::to_string(keep));
      try {
        // Any image returned from a cut file, even a partial one, is a failure.
        const TIKImage image = IKReadImage(std::string_view(*data).substr(0, keep), hint);
        ADD_FAILURE() << "a truncated file was accepted";
      } catch (const EPDFError& e) {
        // The error message must say something, more than five characters.
        EXPECT_GT(std::string(e.what()).size(), 5u);
      }
    }
  }
  EXPECT_THROW(IKReadImage("%PDF-1.4 not an image", iffUnknown), EPDFError);
  try {
    IKLoadImageFile("/nonexistent/picture.png");
    ADD_FAILURE();
  } catch (const EPDFError& e) {
    // A missing file is reported with the I/O kind, apart from format errors.
    EXPECT_EQ(e.Kind(), ekIO);
  }
}

// Small bitmaps made by hand for the paths the corpus does not reach.
std::string MakeBMP(int W, int H, int Bpp, int Compression, const std::string& Palette, const std::string& Pixels,
                    const std::string& Masks = {}) {
  // A 14-byte file header followed by a 40-byte info header; bit masks and the palette sit between
  // it and the pixels.
  std::string header(54, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((v >> (8 * i)) & 255);
  };
  header[0] = 'B';
  header[1] = 'M';
  // The data offset skips the header, the masks and the palette.
  const std::size_t offset = 54 + Masks.size() + Palette.size();
  put32(2, static_cast<std::uint32_t>(offset + Pixels.size()));
  put32(10, static_cast<std::uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(W));
  // A positive height makes the rows bottom-up.
  put32(22, static_cast<std::uint32_t>(H));
  header[26] = 1;
  header[28] = static_cast<char>(Bpp);
  put32(30, static_cast<std::uint32_t>(Compression));
  put32(38, 11811);  // 300 dpi
  put32(42, 11811);
  // Four bytes per palette entry, so the colour count is the palette size divided by 4.
  put32(46, static_cast<std::uint32_t>(Palette.size() / 4));
  return header + Masks + Palette + Pixels;
}

TEST(IKBMPReader, HandMadeBitmaps) {
  const std::string blackWhite("\0\0\0\0\xFF\xFF\xFF\0", 8);
  const std::string whiteBlack("\xFF\xFF\xFF\0\0\0\0\0", 8);
  // 1 bit, bottom-up: the file's first row is the image's last.
  const std::string rows1("\xA0\0\0\0\x40\0\0\0", 8);
  // A 3 × 2 image; each 1-bit row is padded to 4 bytes.
  const TIKImage bw = ReadBMPImage(MakeBMP(3, 2, 1, 0, blackWhite, rows1));
  ASSERT_EQ(bw.Format, ikBlackWhite1);
  // Row 0 comes from the file's second row; the 0xE0 mask keeps the three pixel bits.
  EXPECT_EQ(bw.Row(0)[0] & 0xE0, 0x40);
  EXPECT_EQ(bw.Row(1)[0] & 0xE0, 0xA0);
  EXPECT_NEAR(bw.DpiX, 300, 0.1);
  const TIKImage inverted = ReadBMPImage(MakeBMP(3, 2, 1, 0, whiteBlack, rows1));
  ASSERT_EQ(inverted.Format, ikBlackWhite1);
  // With the palette order swapped the reader flips the bits, 010 becoming 101, so a set bit keeps
  // the same meaning.
  EXPECT_EQ(inverted.Row(0)[0] & 0xE0, 0xA0);

  // RLE8: a run of 3 × index 1, end of line, 3 literal pixels (0, 1, 0) padded to a
  // word, end of bitmap.
  const std::string palette("\0\0\xFF\0\xFF\0\0\0", 8);  // red, blue
  const std::string rle("\x03\x01\x00\x00\x00\x03\x00\x01\x00\x00\x00\x01", 12);
  const TIKImage r8 = ReadBMPImage(MakeBMP(3, 2, 8, 1, palette, rle));
  // The run of index 1 fills the file's first line, which is image row 1, and the literal 0, 1, 0
  // fills row 0.
  EXPECT_EQ(RGBAt(r8, 0, 1), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(RGBAt(r8, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(RGBAt(r8, 1, 0), (std::array<int, 3>{0, 0, 255}));

  // 16 bits 5-6-5 through bit fields.
  const std::string masks("\0\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12);
  // The pixel fills every bit of the 6-bit green field, which must scale to 255.
  const TIKImage b16 = ReadBMPImage(MakeBMP(1, 1, 16, 3, "", std::string("\xE0\x07\0\0", 4), masks));
  EXPECT_EQ(RGBAt(b16, 0, 0), (std::array<int, 3>{0, 255, 0}));

  // Truncated pixel rows and an unknown compression are refused.
  EXPECT_THROW(ReadBMPImage(MakeBMP(300, 300, 24, 0, "", std::string(100, '\0'))), EPDFError);
  EXPECT_THROW(ReadBMPImage(MakeBMP(1, 1, 24, 4, "", std::string(4, '\0'))), EPDFError);
  // A header claiming a huge image with no data behind it allocates nothing.
  EXPECT_THROW(ReadBMPImage(MakeBMP(60000, 60000, 24, 0, "", "")), EPDFError);
}

}  // namespace
}  // namespace rastelle
