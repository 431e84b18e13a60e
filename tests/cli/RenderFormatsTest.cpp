// Every raster format of "rastelle-cli render" read back through the standard decoders
// (libpng, libjpeg, libtiff, giflib; BMP by its header), and a page too large for the
// drawing surface refused with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "tests/cli/CliTest.h"
#include "tests/pdf/codecs/WriterDecoders.h"
#include "tests/support/MiniPDF.h"
#include "tests/support/RunCommand.h"

namespace rastelle {
namespace {

// Same scratch folder as the other command tests.
using RenderFormats = CliTest;

TEST_F(RenderFormats, BlankPageIsWhiteAtItsSizeInEveryFormat) {
  // 300 × 200 pt at 110 dpi: 458.3 → 459 and 305.6 → 306 pixels.
  const std::string pdf = Write("blank.pdf", testing::PagesPDF(1, "[0 0 300 200]"));
  struct Case {
    const char* Format;
    test::TDecodedImage (*Decode)(const std::string& Bytes);
    int Tolerance;  // JPEG may drift from pure white
  };
  const Case cases[] = {
      {"png", [](const std::string& F) { return test::DecodePNG(F); }, 0},
      {"bmp", [](const std::string& F) { return test::DecodeBMP(F); }, 0},
      {"gif", [](const std::string& F) { return test::DecodeGIF(F); }, 0},
      {"jpg", [](const std::string& F) { return test::DecodeJPEG(F); }, 3},
      {"tif", [](const std::string& F) { return test::DecodeTIFF(F); }, 0},
      {"tif-bw", [](const std::string& F) { return test::DecodeTIFF(F); }, 0},
  };
  for (const Case& c : cases) {
    const std::string out = (FDir / (std::string("page.") + c.Format)).string();
    const auto r = RunCommand(ShellQuote(kCli) + " render " + ShellQuote(pdf) + " -o " + ShellQuote(out) +
                              " --format " + c.Format);
    ASSERT_EQ(r.Exit, 0) << c.Format << ": " << r.Err;
    const test::TDecodedImage img = c.Decode(ReadWholeFile(out).value_or(""));
    ASSERT_TRUE(img.Ok) << c.Format << ": " << img.Error;
    EXPECT_EQ(img.Width, 459) << c.Format;
    EXPECT_EQ(img.Height, 306) << c.Format;
    int darkest = 255;
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const std::uint32_t rgb = img.RGB(x, y);
        darkest = std::min({darkest, int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)});
      }
    EXPECT_GE(darkest, 255 - c.Tolerance) << c.Format;
  }
}

TEST_F(RenderFormats, PageWiderThanTheDrawingSurfaceIsRefused) {
  // 32767 pixels a side is the most the drawing surface takes: at 72 dpi a point is a pixel.
  const std::string wide = Write("wide.pdf", testing::PagesPDF(1, "[0 0 32768 10]"));
  const std::string edge = Write("edge.pdf", testing::PagesPDF(1, "[0 0 10 32767]"));
  const std::string out = (FDir / "out.bmp").string();
  const auto refused = RunCommand(ShellQuote(kCli) + " render " + ShellQuote(wide) + " --dpi 72 --format bmp -o " + ShellQuote(out));
  EXPECT_EQ(refused.Exit, 4);
  EXPECT_NE(refused.Err.find("32768 x 10 pixels exceed the limit of 32767 pixels a side"), std::string::npos) << refused.Err;
  const auto fits = RunCommand(ShellQuote(kCli) + " render " + ShellQuote(edge) + " --dpi 72 --format bmp -o " + ShellQuote(out));
  ASSERT_EQ(fits.Exit, 0) << fits.Err;
  const test::TDecodedImage img = test::DecodeBMP(ReadWholeFile(out).value_or(""));
  EXPECT_EQ(img.Width, 10);
  EXPECT_EQ(img.Height, 32767);
}

}  // namespace
}  // namespace rastelle
