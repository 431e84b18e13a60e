/*
 * Writes bitmaps with WriteTIFF and WriteMonoTIFF, then reads the bytes back through libtiff via
 * DecodeTIFF to check tags, resolution and pixels. The colour test expects an 8-bit RGB LZW file
 * whose pixels match exactly. The mono tests expect 1-bit Group 4 output and pin down where black
 * begins. ApplyMonoThreshold is also checked on its own, and the last test feeds empty bitmaps and
 * unusable DPI values.
 */
#include "pdf/codecs/TIFFWriter.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <limits>

#include "WriterDecoders.h"

namespace rastelle {
namespace {

TEST(TIFFWriter, RGBWithResolutionDecodesExactly) {
  // Each pixel gets a different colour, and the product carries between bytes: the factor 230 at
  // (32, 6) gives 0xE7CEB2.
  const TPDFBitmap Bitmap = test::MakeBitmap(33, 7, [](int x, int y) { return 0x010203u * (x * 7 + y); });
  std::string Out;
  ASSERT_TRUE(WriteTIFF(Bitmap, 110, Out));
  test::TTIFFInfo Info;
  const test::TDecodedImage D = test::DecodeTIFF(Out, &Info);
  ASSERT_TRUE(D.Ok) << D.Error;
  ASSERT_EQ(D.Width, 33);
  ASSERT_EQ(D.Height, 7);
  EXPECT_EQ(Info.BitsPerSample, 8);
  EXPECT_EQ(Info.SamplesPerPixel, 3);
  EXPECT_EQ(Info.Photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(Info.Compression, COMPRESSION_LZW);
  EXPECT_EQ(Info.ResolutionUnit, RESUNIT_INCH);
  EXPECT_FLOAT_EQ(Info.XResolution, 110);
  EXPECT_FLOAT_EQ(Info.YResolution, 110);
  // Exact equality holds only because LZW loses nothing.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 33; ++x) ASSERT_EQ(D.RGB(x, y), test::BitmapRGB(Bitmap, x, y)) << x << "," << y;
}

TEST(TIFFWriter, MonoIsGroup4OneBitBlackBelowMidGreyOrThreshold) {
  // Channel sums along the row: the threshold 150 draws the line at 450, mid-grey at 384.
  const std::uint32_t Colors[] = {0x000000, 0x7F7F7F /*381*/, 0x808080 /*384*/, 0x959696 /*449*/,
                                  0x969696 /*450*/, 0xFF0000, 0x00FF00, 0xFFFFFF};
  const TPDFBitmap Bitmap = test::MakeBitmap(8, 3, [&](int x, int) { return Colors[x]; });
  // The expected rows make a pixel black when its sum is below 384 at any threshold, and also
  // below 3 * Threshold once that is higher. At 100 the limit stays 384; at 150 it becomes 450, so
  // 0x959696 turns black while 0x969696 stays white. Pure red and pure green (sum 255) are black
  // in every case.
  struct {
    int Threshold;
    bool Black[8];
  } const Cases[] = {
      {0, {true, true, false, false, false, true, true, false}},
      {100, {true, true, false, false, false, true, true, false}},
      {150, {true, true, true, true, false, true, true, false}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Threshold);
    std::string Out;
    ASSERT_TRUE(WriteMonoTIFF(Bitmap, 110, C.Threshold, Out));
    test::TTIFFInfo Info;
    const test::TDecodedImage D = test::DecodeTIFF(Out, &Info);
    ASSERT_TRUE(D.Ok) << D.Error;
    EXPECT_EQ(Info.BitsPerSample, 1);
    EXPECT_EQ(Info.Compression, COMPRESSION_CCITTFAX4);
    EXPECT_FLOAT_EQ(Info.XResolution, 110);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(D.RGB(x, y), C.Black[x] ? 0u : 0xFFFFFFu) << x;
  }
}

TEST(TIFFWriter, ThresholdStepBlackensOnlySumsBelowThreeTimesThreshold) {
  // Sums 0, 299, 300, 301 and a colour that is dark in one channel only.
  const std::uint32_t Colors[] = {0x000000, 0x646463, 0x646464, 0x646465, 0x0000FF};
  TPDFBitmap Bitmap = test::MakeBitmap(5, 1, [&](int x, int) { return Colors[x]; });
  // Threshold 0 leaves every pixel as it was. With 100, a pixel turns black only when its channel
  // sum is under 300: 0x646463 (299) and 0x0000FF (255) go black, while 0x646464 (300) is kept.
  ApplyMonoThreshold(Bitmap, 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(test::BitmapRGB(Bitmap, x, 0), Colors[x]) << "0 changes nothing";
  ApplyMonoThreshold(Bitmap, 100);
  const std::uint32_t Expected[] = {0x000000, 0x000000, 0x646464, 0x646465, 0x000000};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(test::BitmapRGB(Bitmap, x, 0), Expected[x]) << x;
}

TEST(TIFFWriter, OddInputs) {
  std::string Out;
  EXPECT_FALSE(WriteTIFF(TPDFBitmap(), 110, Out));
  // Nothing is appended to the output when the write fails.
  EXPECT_TRUE(Out.empty());
  EXPECT_FALSE(WriteMonoTIFF(TPDFBitmap(), 110, 0, Out));
  // Zero, negative, overflowing and NaN DPIs must still produce a readable file with a positive
  // resolution.
  const double DPIs[] = {0, -3, 1e300, std::numeric_limits<double>::quiet_NaN()};
  for (double DPI : DPIs) {
    SCOPED_TRACE(DPI);
    test::TTIFFInfo Info;
    ASSERT_TRUE(WriteTIFF(TPDFBitmap(1, 1), DPI, Out));
    ASSERT_TRUE(test::DecodeTIFF(Out, &Info).Ok);
    EXPECT_GT(Info.XResolution, 0);
    ASSERT_TRUE(WriteMonoTIFF(TPDFBitmap(1, 1), DPI, 1 << 30, Out));
    const test::TDecodedImage D = test::DecodeTIFF(Out);
    ASSERT_TRUE(D.Ok);
    EXPECT_EQ(D.RGB(0, 0), 0u) << "white is below a huge threshold";
  }
}

}  // namespace
}  // namespace rastelle
