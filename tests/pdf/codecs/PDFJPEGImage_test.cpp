/*
 * Checks the JPEG encoder by saving bitmaps through it and reading the bytes back with the shared
 * test decoder. The tests cover the leading markers, the JFIF density fields, the baseline frame
 * type and the decoded colours. SaveJPEG runs the Assign, SetQuality, SetDensity, SaveToStream
 * sequence that most tests reuse. Because JPEG is lossy, colours are compared through Near with a
 * per-channel tolerance rather than exactly.
 */
#include "pdf/codecs/PDFJPEGImage.h"

#include <gtest/gtest.h>

#include "WriterDecoders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {
namespace {

std::string SaveJPEG(const TPDFBitmap& Bitmap, int Quality, std::uint16_t Density) {
  TPDFJPEGImage J;
  J.Assign(Bitmap);
  J.SetQuality(Quality);
  J.SetDensity(Density);
  std::string Out;
  J.SaveToStream(Out);
  return Out;
}

// Four flat quadrants: red, green, blue, white.
const TPDFBitmap kQuadrants = test::MakeBitmap(32, 32, [](int x, int y) {
  const std::uint32_t Colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return Colors[(y / 16) * 2 + x / 16];
});

// Compares the low three bytes of two 0xRRGGBB values, each within Tolerance, and ignores the top
// byte; for example 0xE81005 against 0xFF0000 differs by 23, 16 and 5, so it passes at 24.
bool Near(std::uint32_t A, std::uint32_t B, int Tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((A >> s) & 0xFF) - int((B >> s) & 0xFF)) > Tolerance) return false;
  return true;
}

TEST(PDFJPEGImage, BaselineJFIFWithDensityAndChannelOrder) {
  const std::string Out = SaveJPEG(kQuadrants, 75, 110);
  // SOI followed directly by an APP0 marker, so the JFIF segment comes first.
  EXPECT_EQ(Out.substr(0, 4), "\xFF\xD8\xFF\xE0");
  EXPECT_NE(Out.find("\xFF\xC0"), std::string::npos) << "baseline frame";
  test::TJPEGInfo Info;
  const test::TDecodedImage D = test::DecodeJPEG(Out, &Info);
  ASSERT_TRUE(D.Ok) << D.Error;
  EXPECT_EQ(D.Width, 32);
  EXPECT_EQ(D.Height, 32);
  EXPECT_EQ(Info.DensityUnit, 1);
  EXPECT_EQ(Info.XDensity, 110);
  EXPECT_EQ(Info.YDensity, 110);
  EXPECT_FALSE(Info.Progressive);
  // Quadrant centres keep their colours: blue-green-red input is not read as RGB.
  const int Centres[][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
  for (const auto& C : Centres)
    EXPECT_TRUE(Near(D.RGB(C[0], C[1]), test::BitmapRGB(kQuadrants, C[0], C[1]), 24))
        << C[0] << "," << C[1] << " " << std::hex << D.RGB(C[0], C[1]);
}

TEST(PDFJPEGImage, QualityAndDensitySettingsReachTheFile) {
  std::uint32_t Seed = 3;
  const TPDFBitmap Noise = test::MakeBitmap(64, 64, [&](int, int) { return (Seed = Seed * 69069u + 1u) >> 8; });
  // Noise keeps many high-frequency coefficients, so a lower quality must visibly shrink the file.
  EXPECT_LT(SaveJPEG(Noise, 10, 110).size(), SaveJPEG(Noise, 95, 110).size());
  test::TJPEGInfo Info;
  // A density of 0 must still give a decodable file.
  ASSERT_TRUE(test::DecodeJPEG(SaveJPEG(kQuadrants, 75, 0), &Info).Ok);
  EXPECT_EQ(Info.DensityUnit, 0) << "no density: aspect ratio only";
  EXPECT_EQ(Info.XDensity, 1);
}

// The same object is saved twice with a setting changed in between, so the second save must not
// reuse the bytes of the first.
TEST(PDFJPEGImage, ChangingASettingRecompresses) {
  TPDFJPEGImage J;
  J.Assign(kQuadrants);
  std::string First, Second;
  J.SaveToStream(First);
  J.SetDensity(300);
  J.SaveToStream(Second);
  test::TJPEGInfo Info;
  ASSERT_TRUE(test::DecodeJPEG(Second, &Info).Ok);
  EXPECT_EQ(Info.XDensity, 300);
  EXPECT_NE(First, Second);
}

TEST(PDFJPEGImage, OnePixelAndRefusals) {
  // A default 1 × 1 bitmap is expected to decode as white within 2 per channel.
  const test::TDecodedImage D = test::DecodeJPEG(SaveJPEG(TPDFBitmap(1, 1), 75, 110));
  ASSERT_TRUE(D.Ok);
  EXPECT_EQ(D.Width, 1);
  EXPECT_TRUE(Near(D.RGB(0, 0), 0xFFFFFF, 2));
  // Both an empty bitmap and a width of 65501 must throw rather than produce a file.
  EXPECT_THROW(SaveJPEG(TPDFBitmap(), 75, 110), EPDFError);
  EXPECT_THROW(SaveJPEG(TPDFBitmap(65501, 1), 75, 110), EPDFError);
}

}  // namespace
}  // namespace rastelle
