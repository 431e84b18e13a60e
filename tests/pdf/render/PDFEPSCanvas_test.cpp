// The canvas of the EPS destination: pictures as the exporter takes them, and what each
// paint sets up first.
#include "pdf/render/PDFEPSCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/core/StreamFilters.h"
#include "pdf/render/PDFCanvasPattern.h"

namespace rastelle {
namespace {

std::vector<std::string> Body(const TPDFEPSExport& E) {
  const auto& lines = E.Lines();
  const auto end = std::find(lines.begin(), lines.end(), "%%LorvanePDFLibrary-End");
  return {end + 1, lines.end()};
}

bool Has(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

struct TFixture {
  TPDFEPSExport Export;
  TPDFEPSCanvas Canvas{Export};
  TFixture() { Export.StartDocument(100, 100, 0, 0); }
};

TEST(EPSCanvas, PictureInAParallelogramGetsItsOwnMatrix) {
  TFixture f;
  const std::vector<std::uint8_t> pixels{10, 20, 30, 0, 1, 2, 3, 0};  // two rows of one pixel, padded
  TPDFCanvasImage image{1, 2, 4, ipfBGR24, pixels, {}};
  f.Canvas.FillImage(image, {0, 10}, {20, 10}, {0, 0});
  const auto body = Body(f.Export);
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[0], "q");
  EXPECT_EQ(body[1], "[ 20 0 0 10 0 0 ] cm");
  EXPECT_EQ(body.back(), "Q");
  EXPECT_TRUE(Has(body, "/DeviceRGB setcolorspace"));
  EXPECT_EQ(FlateDecode(ASCII85Decode(body[4])), std::string("\x1E\x14\x0A\x03\x02\x01", 6));
  // The unit square itself needs no matrix.
  TFixture g;
  g.Canvas.FillImage(image, {0, 1}, {1, 1}, {0, 0});
  EXPECT_EQ(Body(g.Export)[0], "currentfile /ASCII85Decode filter /FlateDecode filter");
}

// Two pixels in cairo's word layouts.
std::vector<std::uint8_t> Words(std::uint32_t A, std::uint32_t B) {
  std::vector<std::uint8_t> v(8);
  StorePixelWord(v.data(), A);
  StorePixelWord(v.data() + 4, B);
  return v;
}

TEST(EPSCanvas, GreyPicturesAreEightBitAndTransparencyBecomesAMask) {
  const struct {
    TPDFImagePixelFormat Format;
    std::vector<std::uint8_t> Pixels;
    std::optional<TPDFColorKeyRange> Key;
    const char* Space;
    bool Masked;
    bool FullyTransparent = true;  // the mask is that of one hidden pixel
  } cases[] = {
      {ipfRGB24, Words(0x00070707, 0xFF090909), {}, "/DeviceGray setcolorspace", false},
      {ipfARGB32, Words(0xFF070707, 0x00000000), {}, "/DeviceGray setcolorspace", true},
      // Premultiplied colours are written straight: 0x40 at half opacity is 0x80.
      {ipfARGB32, Words(0xFF070707, 0x80404040), {}, "/DeviceGray setcolorspace", true, false},
      {ipfARGB32, Words(0xFF070707, 0x80402010), {}, "/DeviceRGB setcolorspace", true, false},
      {ipfBGR24, {7, 7, 7, 9, 9, 9}, {}, "/DeviceGray setcolorspace", false},
      {ipfBGRA32, {7, 7, 7, 255, 1, 2, 3, 255}, {}, "/DeviceRGB setcolorspace", false},
      {ipfBGRA32, {7, 7, 7, 255, 1, 2, 3, 0}, {}, "/DeviceRGB setcolorspace", true},
      // The key holds red in its low byte: the second pixel (red 3) lies in it.
      {ipfBGR24, {7, 7, 7, 1, 2, 3}, TPDFColorKeyRange{0x010203, 0x030303}, "/DeviceRGB setcolorspace", true},
  };
  for (const auto& c : cases) {
    TFixture f;
    const int bpp = c.Format == ipfBGR24 ? 3 : 4;
    f.Canvas.FillImage({2, 1, static_cast<std::size_t>(2 * bpp), c.Format, c.Pixels, c.Key}, {0, 1}, {1, 1}, {0, 0});
    const auto body = Body(f.Export);
    EXPECT_TRUE(Has(body, c.Space)) << c.Space;
    EXPECT_EQ(Has(body, "/ImageType 3 def"), c.Masked);
    if (c.Masked && c.FullyTransparent) {
      EXPECT_EQ(FlateDecode(ASCII85Decode(body[2])), std::string("\xC0\xC0", 2));
    }
  }
}

TEST(EPSCanvas, StrokeColoursByTheirCommandOrAsRGB) {
  TFixture f;
  auto line = [&f](const TPDFStrokeStyle& Style) {
    f.Canvas.BeginPath();
    f.Canvas.MoveTo(0, 0);
    f.Canvas.AddBezierToPath(10.0 / 3, 10.0 / 3, 20.0 / 3, 10.0 / 3, 10, 0);
    f.Canvas.Stroke(Style);
  };
  TPDFStrokeStyle style;
  style.Color = 0x0000FF;  // red, without a command: as the annotation borders come
  style.Width = 2;
  line(style);
  style.GivenColor = TPDFGivenColor{TPDFColorFamily::DeviceCMYK, {1, 0, 0, 0}, 4};
  line(style);
  style.GivenColor.reset();  // the command given last stays for the same colour …
  line(style);
  style.Color = 0x00FF00;  // … but not for another
  line(style);
  style.GivenColor = TPDFGivenColor{TPDFColorFamily::Unsupported};  // no command of its own: the colour value
  style.Color = 0x0000FF;
  line(style);
  const std::string curve = "3.3333 3.3333 6.6667 3.3333 10 0 c";
  EXPECT_EQ(Body(f.Export), (std::vector<std::string>{"n", "0 0 m", curve, "1 0 0 setrgbcolor", "2 w", "s",
                                                      "n", "0 0 m", curve, "1 0 0 0 setcmykcolor", "s",
                                                      "n", "0 0 m", curve, "s",
                                                      "n", "0 0 m", curve, "0 1 0 setrgbcolor", "s",
                                                      "n", "0 0 m", curve, "1 0 0 setrgbcolor", "s"}));
}

TEST(EPSCanvas, PatternFillsPaintInTheLastSolidColour) {
  TFixture f;
  auto square = [&f](const TPDFFillStyle& Style) {
    f.Canvas.BeginPath();
    f.Canvas.MoveTo(0, 0);
    f.Canvas.AddLineToPath(5, 0);
    f.Canvas.AddLineToPath(5, 5);
    f.Canvas.ClosePath();
    f.Canvas.Fill(Style);
  };
  TPDFFillStyle style;
  style.Color = 0xFF0000;  // blue
  style.GivenColor = TPDFGivenColor{TPDFColorFamily::Unsupported};
  square(style);
  struct TNoPattern : TPDFCanvasPattern {
    bool IsKnownType() const override { return true; }
    TPDFBrush CreateBrush(const TPDFPictra&) const override { return {}; }
  } pattern;
  style.Pattern = &pattern;
  style.Color = 0x00FF00;
  style.Rule = pfAlternate;
  square(style);
  const auto body = Body(f.Export);
  EXPECT_EQ(std::count(body.begin(), body.end(), "0 0 1 setrgbcolor"), 1);
  EXPECT_EQ(body.back(), "f*");
}

}  // namespace
}  // namespace rastelle
