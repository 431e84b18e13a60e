/*
 * Drives WriteRasterImage through each render option listed in kFormats, which pairs an option
 * with its magic bytes, a decoder and a per-channel tolerance. Each output is decoded back and
 * compared pixel by pixel. Other tests cover options with no writer, which must return false with
 * an emptied output string, and odd resolutions, empty bitmaps and out-of-range JPEG quality. One
 * test checks that a German locale leaves every byte unchanged.
 */
#include "pdf/codecs/RasterWriters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>

#include "WriterDecoders.h"
#include "tests/support/GermanLocale.h"

namespace rastelle {
namespace {

using TDecoder = test::TDecodedImage (*)(const std::string&);

struct TFormat {
  TRenderOption Option;
  std::string Magic;
  TDecoder Decode;
  int Tolerance;  // per channel; 0 = lossless
};

// A function pointer carries no default arguments, so these wrappers fit the one-argument TDecoder
// type for decoders that also take an info pointer.
test::TDecodedImage DecodeJPEGPlain(const std::string& F) { return test::DecodeJPEG(F); }
test::TDecodedImage DecodeTIFFPlain(const std::string& F) { return test::DecodeTIFF(F); }

// Both TIFF options start with the little-endian TIFF header; only JPEG is lossy and gets a
// tolerance.
const TFormat kFormats[] = {
    {roBMP, "BM", test::DecodeBMP, 0},
    {roJPEG, "\xFF\xD8\xFF", DecodeJPEGPlain, 40},
    {roPNG, "\x89PNG", test::DecodePNG, 0},
    {roGIF, "GIF87a", test::DecodeGIF, 0},
    {roTIFF, std::string("II*\0", 4), DecodeTIFFPlain, 0},
    {roTIFFMono, std::string("II*\0", 4), DecodeTIFFPlain, 0},
};

// Black text-like strokes on white with one coloured block: few colours, so every lossless
// format (GIF included) must give the pixels back, and option 10 sees only black and white.
const TPDFBitmap kPage = test::MakeBitmap(45, 31, [](int x, int y) {
  if (x > 30 && y > 20) return 0x000000u;
  return (x % 7 == 0 || y % 5 == 0) ? 0x000000u : 0xFFFFFFu;
});

void ExpectDecodesTo(const TFormat& F, const std::string& Out, const TPDFBitmap& Bitmap) {
  const test::TDecodedImage D = F.Decode(Out);
  ASSERT_TRUE(D.Ok) << D.Error;
  ASSERT_EQ(D.Width, Bitmap.Width());
  ASSERT_EQ(D.Height, Bitmap.Height());
  for (int y = 0; y < D.Height; ++y)
    for (int x = 0; x < D.Width; ++x) {
      const std::uint32_t A = D.RGB(x, y), B = test::BitmapRGB(Bitmap, x, y);
      for (int s = 0; s < 24; s += 8)
        ASSERT_LE(std::abs(int((A >> s) & 0xFF) - int((B >> s) & 0xFF)), F.Tolerance)
            << x << "," << y << std::hex << " got " << A << " want " << B;
    }
}

TEST(WriteRasterImage, EveryOptionWritesADecodableFile) {
  for (const TFormat& F : kFormats) {
    SCOPED_TRACE(F.Option);
    // Starting from non-empty text makes the magic check fail if the writer appends instead of
    // replacing.
    std::string Out = "stale";
    ASSERT_TRUE(WriteRasterImage(F.Option, kPage, 110, 75, 0, Out));
    EXPECT_EQ(Out.substr(0, F.Magic.size()), F.Magic);
    ExpectDecodesTo(F, Out, kPage);
  }
}

TEST(WriteRasterImage, OptionsWithoutARasterWriterGiveNothing) {
  // Option values without a writer, including values outside the enumerators, must give false and
  // clear the output.
  for (int Option : {-1, 2, 3, 4, 8, 9, 11, 12, 1000}) {
    std::string Out = "stale";
    EXPECT_FALSE(WriteRasterImage(static_cast<TRenderOption>(Option), kPage, 110, 75, 0, Out)) << Option;
    EXPECT_TRUE(Out.empty());
  }
}

TEST(WriteRasterImage, OnePixelAndOddResolutions) {
  const TPDFBitmap Pixel = test::MakeBitmap(1, 1, [](int, int) { return 0x000000u; });
  // Zero, negative, tiny, huge, infinite and NaN resolutions must still give a decodable file with
  // the right pixel.
  const double DPIs[] = {110, 0, -1, 0.2, 1e9, 1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
  for (double DPI : DPIs)
    for (const TFormat& F : kFormats) {
      SCOPED_TRACE(std::to_string(F.Option) + " at " + std::to_string(DPI));
      std::string Out;
      ASSERT_TRUE(WriteRasterImage(F.Option, Pixel, DPI, 75, 0, Out));
      ExpectDecodesTo(F, Out, Pixel);
    }
}

TEST(WriteRasterImage, EmptyBitmapOnlyAsBMPHeader) {
  for (const TFormat& F : kFormats) {
    std::string Out;
    const bool Written = WriteRasterImage(F.Option, TPDFBitmap(), 110, 75, 0, Out);
    EXPECT_EQ(Written, F.Option == roBMP) << F.Option;
    // 54 bytes is the 14-byte BMP file header plus the 40-byte info header, with no pixel rows.
    EXPECT_EQ(Out.size(), F.Option == roBMP ? 54u : 0u) << F.Option;
  }
}

TEST(WriteRasterImage, OutOfRangeQualityIsClamped) {
  // Each quality outside the usual range must still produce a decodable JPEG.
  for (int Quality : {-5, 0, 101, std::numeric_limits<int>::max()}) {
    std::string Out;
    ASSERT_TRUE(WriteRasterImage(roJPEG, kPage, 110, Quality, 0, Out)) << Quality;
    EXPECT_TRUE(test::DecodeJPEG(Out).Ok);
  }
}

TEST(WriteRasterImage, GermanLocaleChangesNoByte) {
  const TPDFBitmap Page = test::MakeBitmap(64, 48, [](int x, int y) { return 0x030507u * (x + y); });
  std::vector<std::string> Plain;
  for (const TFormat& F : kFormats) {
    Plain.emplace_back();
    // 110.5 DPI has a fraction, so any number formatting that follows the C locale would show up
    // as changed bytes.
    ASSERT_TRUE(WriteRasterImage(F.Option, Page, 110.5, 75, 0, Plain.back()));
  }
  if (!test::UseGermanLocale()) GTEST_SKIP() << "no de_DE locale can be made here";
  std::locale Previous;
  {
    test::TLeakCheckPause Pause;
    // Makes the C++ global locale follow the C locale just set and keeps the old one for restoring
    // at the end.
    Previous = std::locale::global(std::locale(std::setlocale(LC_ALL, nullptr)));
  }
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    std::string Out;
    ASSERT_TRUE(WriteRasterImage(kFormats[i].Option, Page, 110.5, 75, 0, Out));
    EXPECT_EQ(Out, Plain[i]) << kFormats[i].Option;
  }
  // Both the C++ and the C locale are restored so that later tests run under the classic locale.
  std::locale::global(Previous);
  test::UseClassicLocale();
}

}  // namespace
}  // namespace rastelle
