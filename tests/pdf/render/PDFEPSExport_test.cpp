// The EPS exporter: the text each operation writes, the document frame, and the image
// encoding (rows, masks, Flate + ASCII85).
#include "pdf/render/PDFEPSExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "pdf/core/StreamFilters.h"
#include "tests/support/GermanLocale.h"

namespace rastelle {
namespace {

// The lines written after the frame that StartDocument writes.
std::vector<std::string> Body(const TPDFEPSExport& E) {
  // When the end marker is absent, find returns lines.end() and the whole list is kept, so a test
  // on an exporter that never started still gets every line instead of stepping past the end.
  const auto& lines = E.Lines();
  const auto end = std::find(lines.begin(), lines.end(), "%%LorvanePDFLibrary-End");
  return {end == lines.end() ? lines.begin() : end + 1, lines.end()};
}

TPDFEPSExport Started() {
  TPDFEPSExport e;
  e.StartDocument(792, 612, 0, 0);
  return e;
}

// Values are rounded to four decimals with halves going to even, trailing zeros are dropped, and a
// result that rounds to zero loses its sign: 0.00025 gives 0.0002, -0.00004 gives 0, and 1e300
// comes out as 100000000000000.
TEST(EPSNumberFormat, FourDecimalsHalvesToEvenNoTrailingZeros) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},         {0.33333, "0.3333"}, {2.50000, "2.5"},   {-0.00004, "0"},     {0.5, "0.5"},
      {-0.25, "-0.25"}, {12.5, "12.5"},      {100, "100"},       {0.0001, "0.0001"},  {-612, "-612"},
      {0.00005, "0"},   {0.00025, "0.0002"}, {1.23456, "1.2346"}, {-0.0001, "-0.0001"}, {1e300, "100000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(TPDFEPSExport::FormatNumber(c.Value), c.Text) << c.Value;
}

TEST(EPSNumberFormat, IgnoresTheLocale) {
  // The number text must not take the comma of a German locale; if that locale cannot be set, the
  // classic one is put back before skipping.
  if (!test::UseGermanLocale() || std::string(std::localeconv()->decimal_point) != ",") {
    test::UseClassicLocale();
    GTEST_SKIP() << "no German locale";
  }
  TPDFEPSExport e = Started();
  e.PSSetLineWidth(0.5);
  e.PSConcat(1.5, 0, 0, 1.5, 0.25, 0);
  // The classic locale is restored before any check, so a failing expectation does not leave later
  // tests running in the German one.
  test::UseClassicLocale();
  EXPECT_EQ(Body(e), (std::vector<std::string>{"0.5 w", "[ 1.5 0 0 1.5 0.25 0 ] cm"}));
}

TEST(EPSDocument, FrameAndBoundingBox) {
  TPDFEPSExport e;
  e.StartDocument(792, 612, 0, 0);
  e.FinishDocument();
  // Between the Start and End markers the frame defines each short operator name as its PostScript
  // operator, so the body can use the short names; Body() looks for the End marker.
  const std::vector<std::string> expected{
      "%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0 0 612 792", "%%Creator: (Folio PDF Library DVer)",
      "%%DocumentProcessColors: (Cyan) (Magenta) (Yellow) (Black)", "%%EndComments",
      "%%LorvanePDFLibrary-Start", "/c { curveto } def", "/cm { concat } def", "/cp { currentpoint } def",
      "/f { fill } def", "/f* { eofill } def", "/h { closepath } def", "/j { setlinejoin } def",
      "/J { setlinecap } def", "/l { lineto } def", "/m { moveto } def", "/M { setmiterlimit } def",
      "/n { newpath } def", "/q { gsave } def", "/Q { grestore } def", "/s { stroke } def",
      "/w { setlinewidth } def", "/W { clip } def", "/W* { eoclip } def", "%%LorvanePDFLibrary-End", "%%EOF"};
  EXPECT_EQ(e.Lines(), expected);
  // Lines() holds lines without terminators, and SaveToStream ends each with CR LF, so the
  // 23-character header and its terminator fill the first 25 characters.
  std::string saved;
  e.SaveToStream(saved);
  EXPECT_EQ(saved.substr(0, 25), "%!PS-Adobe-3.0 EPSF-3.0\r\n");
  EXPECT_EQ(saved.substr(saved.size() - 7), "%%EOF\r\n");
}

TEST(EPSDocument, BoundingBoxRoundsEachSide) {
  TPDFEPSExport e;
  // The fourth and third arguments give the lower-left x and y and the width and height the upper
  // corner, each rounded with halves to even: -3.5 gives -4, 10.5 gives 10, 595.28 gives 595 and
  // 841.89 gives 842.
  e.StartDocument(841.89, 595.28, 10.5, -3.5);
  EXPECT_EQ(e.Lines()[1], "%%BoundingBox: -4 10 595 842");
}

TEST(EPSDocument, StartingAgainForgetsTheLastDocument) {
  TPDFEPSExport e = Started();
  e.PSSetColor("0 0 0 1 (Spot) findcmykcustomcolor 1 setcustomcolor");
  e.PSNewPath();
  e.StartDocument(100, 100, 0, 0);
  EXPECT_TRUE(Body(e).empty());
  EXPECT_TRUE(e.CustomColors().empty());
  e.PSSetColor("0 1 0 setrgbcolor");  // the first colour is always written, green too
  EXPECT_EQ(Body(e), std::vector<std::string>{"0 1 0 setrgbcolor"});
}

TEST(EPSOperations, PathsPaintingAndParameters) {
  TPDFEPSExport e = Started();
  e.PSNewPath();
  e.PSMoveTo(1, 2.5);
  e.PSLineTo(3, 4);
  e.PSCurveTo(1, 2, 3, 4, 5, 6);
  // PSCurveToV takes the current point as its first control through the cp procedure, while
  // PSCurveToY repeats the end point as its second control.
  e.PSCurveToV(3, 4, 5, 6);
  e.PSCurveToY(1, 2, 5, 6);
  e.PSClosePath();
  e.PSClip(false);
  e.PSClip(true);
  e.PSFill(false);
  e.PSFill(true);
  e.PSStroke();
  e.PSConcat(1, 0, 0, -1, 0, 792);
  // A width of 5000 is written as 1, while 0.25 passes through unchanged.
  e.PSSetLineWidth(5000);
  e.PSSetLineWidth(0.25);
  e.PSSetLineCap(1);
  e.PSSetLineJoin(2);
  e.PSSetMiterLimit(10);
  e.PSSetLineDash({3, 1.5}, 0.5);
  e.PSSetLineDash({}, 0);
  // The clip path is filled inside q and Q, so the current path and state come back afterwards.
  e.PSFillClip();
  EXPECT_EQ(Body(e), (std::vector<std::string>{
                         "n", "1 2.5 m", "3 4 l", "1 2 3 4 5 6 c", "cp 3 4 5 6 c", "1 2 5 6 5 6 c", "h", "W", "W*",
                         "f", "f*", "s", "[ 1 0 0 -1 0 792 ] cm", "1 w", "0.25 w", "1 J", "2 j", "10 M",
                         "[ 3 1.5 ] 0.5 setdash", "[ ] 0 setdash", "q", "clippath f", "Q"}));
}

TEST(EPSOperations, CanvasCallsKeepTheCurrentPoint) {
  TPDFEPSExport e = Started();
  TPDFGenericCanvas& c = e;
  c.BeginPath();
  c.MoveTo(0, 0);
  c.AddLineToPath(3, 0);
  // From the line's end (3, 0) with control (6, 3): controls (5, 2) and (6, 3 + 1/3 × (0 − 3)).
  c.AddQBezierToPath(6, 3, 6, 0);
  c.ClosePath();
  // Back at the figure's start (0, 0).
  c.AddQBezierToPath(3, 3, 6, 0);
  c.FillPath();
  c.StrokePath();
  // StrokeAndFillPath fills inside q and Q, so the path is still there for the stroke that
  // follows.
  c.StrokeAndFillPath();
  EXPECT_EQ(Body(e), (std::vector<std::string>{"n", "0 0 m", "3 0 l", "5 2 6 2 6 0 c", "h", "2 2 4 2 6 0 c", "f",
                                               "s", "q", "f", "Q", "s"}));
}

TEST(EPSOperations, ColourWrittenOnlyWhenItChangesAndRestoredWithQ) {
  TPDFEPSExport e = Started();
  // A colour string equal to the one in force is not written, so only the first of each repeated
  // pair appears.
  e.PSSetColor("1 0 0 setrgbcolor");
  e.PSSetColor("1 0 0 setrgbcolor");
  e.PSSaveGraphicsState();
  e.PSSetColor("0 0 1 setrgbcolor");
  e.PSSetColor("0 0 1 setrgbcolor");
  e.PSRestoreGraphicsState();
  e.PSSetColor("1 0 0 setrgbcolor");  // the colour before q is in force again
  e.PSSetColor("0.5 setgray");
  e.PSRestoreGraphicsState();  // an unmatched Q keeps the last colour
  // The unmatched Q left grey in force, so this call writes nothing, although the Q itself was
  // written.
  e.PSSetColor("0.5 setgray");
  EXPECT_EQ(Body(e), (std::vector<std::string>{"1 0 0 setrgbcolor", "q", "0 0 1 setrgbcolor", "Q", "0.5 setgray",
                                               "Q"}));
}

TEST(EPSDocument, CustomColourComments) {
  TPDFEPSExport e = Started();
  // A colour using findcmykcustomcolor is recorded by its name and CMYK values; FinishDocument
  // lists them after the process colours, the first on each comment line and the rest as %%+
  // continuations.
  const std::string spot = "0 0.5 1 0 (Spot Orange) findcmykcustomcolor 0.3 setcustomcolor";
  e.PSSetColor(spot);
  e.PSSetColor("0 setgray");
  e.PSSetColor(spot);  // written again, recorded once
  e.PSSetColor("1 0 0 0 (Blue) findcmykcustomcolor 1 setcustomcolor");
  e.FinishDocument();
  const auto& l = e.Lines();
  const auto at = std::find(l.begin(), l.end(), "%%DocumentProcessColors: (Cyan) (Magenta) (Yellow) (Black)");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 6),
            (std::vector<std::string>{"%%DocumentCustomColors: (Spot Orange)", "%%+ (Blue)",
                                      "%%CMYKCustomColor: 0 0.5 1 0 (Spot Orange)", "%%+ 1 0 0 0 (Blue)",
                                      "%%EndComments"}));
  EXPECT_EQ(e.CustomColors().size(), 2u);
  // The spot string is written twice because the grey set between changed the colour in force.
  EXPECT_EQ(std::count(l.begin(), l.end(), spot), 2);
}

TEST(EPSOperations, AddingALineDropsOneTrailingSpace) {
  TPDFEPSExport e = Started();
  e.PSSetColor("0 setgray ");
  e.PSSetColor("1 setgray  ");
  EXPECT_EQ(Body(e), (std::vector<std::string>{"0 setgray", "1 setgray "}));
}

// Four zero bytes make z, while a final group of n bytes makes n + 1 characters and is never
// shortened to z. Every output ends in ~>, the empty input included: nine zero bytes give zz for
// the full groups and !! for the last byte.
TEST(ASCII85, GroupsZeroRunsAndEnd) {
  const struct {
    std::string Data;
    std::string Text;
  } cases[] = {
      {std::string(3, '\0'), "!!!!~>"},
      {std::string(4, '\0'), "z~>"},
      {std::string(8, '\0') + std::string(1, '\0'), "zz!!~>"},
      {"", "~>"},
      {"\xFF\xFF\xFF\xFF", "s8W-!~>"},
      {"Man ", "9jqo^~>"},
      {"Ma", "9jn~>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ASCII85Encode(c.Data), c.Text);
}

TEST(ASCII85, BreaksAfterTheGroupThatPassesSeventyCharacters) {
  // 80 bytes make 20 groups of five characters. 14 groups reach exactly 70, so the break follows
  // the 15th at 75, leaving 25 characters and ~> on the second line with no break after them.
  const std::string text = ASCII85Encode(std::string(80, '\x01'));
  const std::size_t br = text.find("\r\n");
  ASSERT_NE(br, std::string::npos);
  EXPECT_EQ(br, 75u);
  EXPECT_EQ(text.size(), 75u + 2 + 25 + 2);
  EXPECT_EQ(ASCII85Decode(text), std::string(80, '\x01'));
  // Exactly 70 characters stay on one line.
  EXPECT_EQ(ASCII85Encode(std::string(56, '\x01')).find('\r'), std::string::npos);
}

// The decoded bytes of the data stream written as the Index-th encoded entry.
std::string StreamData(const std::vector<std::string>& Body, int Index) {
  // Entries are counted by the line before them, and seen is compared before it is incremented, so
  // Index 0 is the first stream; a missing entry yields an empty string.
  int seen = 0;
  for (std::size_t i = 1; i < Body.size(); ++i)
    if (Body[i - 1] == "/ReusableStreamDecode filter" && seen++ == Index) return FlateDecode(ASCII85Decode(Body[i]));
  return {};
}

TEST(EPSImage, RGBImageWithoutMask) {
  TPDFEPSExport e = Started();
  // Two pixels in blue-green-red order: red, then (1, 2, 3).
  const TPDFEPSBitmap bitmap{2, 1, 24, {0, 0, 255, 3, 2, 1}};
  // The stored blue-green-red bytes come out as red-green-blue, and the matrix [ 2 0 0 -1 0 1 ]
  // flips the rows so the first stored row lands on top; the name given is recorded in Images().
  e.PSImageFromBitmap(bitmap, nullptr, false, "Im1");
  const auto body = Body(e);
  ASSERT_EQ(body.size(), 18u);
  EXPECT_EQ(body[0], "currentfile /ASCII85Decode filter /FlateDecode filter");
  EXPECT_EQ(body[1], "/ReusableStreamDecode filter");
  EXPECT_EQ(body[2].substr(body[2].size() - 2), "~>");
  EXPECT_EQ(StreamData(body, 0), std::string("\xFF\x00\x00\x01\x02\x03", 6));
  EXPECT_EQ(std::vector<std::string>(body.begin() + 3, body.end()),
            (std::vector<std::string>{"/datastreamforIm1 exch def", "/DeviceRGB setcolorspace",
                                      "/ImageDataDictionaryforIm1 8 dict def", "ImageDataDictionaryforIm1 begin",
                                      "/ImageType 1 def", "/Width 2 def", "/Height 1 def", "/BitsPerComponent 8 def",
                                      "/DataSource datastreamforIm1 def", "/MultipleDataSources false def",
                                      "/ImageMatrix [ 2 0 0 -1 0 1 ] def", "/Decode [ 0 1 0 1 0 1 ] def", "end",
                                      "datastreamforIm1 resetfile", "ImageDataDictionaryforIm1 image"}));
  EXPECT_EQ(e.Images(), std::vector<std::string>{"Im1"});
}

// A 1-bit picture reads inverted with Decode [ 1 0 ] unless it is a stencil, and 32 bits mean four
// 8-bit CMYK components. RowBytes rounds 1-bit rows up to whole bytes (9 pixels to 2) but adds no
// padding at 8 or 32 bits.
TEST(EPSImage, DepthsGiveSpaceBitsAndDecode) {
  const struct {
    int Bits;
    bool Stencil;
    const char* Space;
    const char* BitsLine;
    const char* Decode;
    std::size_t RowBytes;
  } cases[] = {
      {1, false, "/DeviceGray setcolorspace", "/BitsPerComponent 1 def", "/Decode [ 1 0 ] def", 2},
      {1, true, "/DeviceGray setcolorspace", "/BitsPerComponent 1 def", "/Decode [ 0 1 ] def", 2},
      {8, false, "/DeviceGray setcolorspace", "/BitsPerComponent 8 def", "/Decode [ 0 1 ] def", 9},
      {32, false, "/DeviceCMYK setcolorspace", "/BitsPerComponent 8 def", "/Decode [ 0 1 0 1 0 1 0 1 ] def", 36},
  };
  for (const auto& c : cases) {
    TPDFEPSExport e = Started();
    TPDFEPSBitmap b{9, 2, c.Bits, {}};
    b.Pixels.resize(b.RowBytes() * 2);
    // Filling with i × 7, wrapping at 256, gives neighbouring bytes different values, so the
    // stream check catches reordered or dropped bytes.
    for (std::size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = static_cast<std::uint8_t>(i * 7);
    e.PSImageFromBitmap(b, nullptr, c.Stencil, "X");
    const auto body = Body(e);
    EXPECT_EQ(body[4], c.Space);
    EXPECT_EQ(body[10], c.BitsLine);
    EXPECT_EQ(body[14], c.Decode);
    EXPECT_EQ(StreamData(body, 0), std::string(b.Pixels.begin(), b.Pixels.end())) << c.Bits;
    EXPECT_EQ(b.RowBytes(), c.RowBytes);
  }
}

TEST(EPSImage, MaskedImageIsTypeThreeWithADoubleSizeMask) {
  TPDFEPSExport e = Started();
  const TPDFEPSBitmap bitmap{2, 1, 8, {10, 20}};
  const TPDFEPSBitmap mask{2, 1, 8, {255, 0}};  // left pixel shown
  // The 8-bit mask is dithered into a 1-bit mask twice as wide and high, written as the first
  // stream before the picture's own data.
  e.PSImageFromBitmap(bitmap, &mask, false, "M");
  const auto body = Body(e);
  EXPECT_EQ(body[3], "/maskstreamforM exch def");
  // 4 × 2 pixels at one bit: the left half white.
  EXPECT_EQ(StreamData(body, 0), std::string("\xC0\xC0", 2));
  EXPECT_EQ(StreamData(body, 1), std::string("\x0A\x14", 2));
  ASSERT_GE(body.size(), 21u);
  // Type 3 with InterleaveType 3 keeps mask and data in separate streams, and both are reset
  // before the image call reads them.
  EXPECT_EQ(std::vector<std::string>(body.end() - 21, body.end()),
            (std::vector<std::string>{
                "/ImageMaskDictionaryforM 8 dict def", "ImageMaskDictionaryforM begin", "/ImageType 1 def",
                "/Width 4 def", "/Height 2 def", "/BitsPerComponent 1 def", "/DataSource maskstreamforM def",
                "/MultipleDataSources false def", "/ImageMatrix [ 4 0 0 -2 0 2 ] def", "/Decode [ 1 0 ] def", "end",
                "/MaskedImageDictionaryforM 7 dict def", "MaskedImageDictionaryforM begin", "/ImageType 3 def",
                "/InterleaveType 3 def", "/MaskDict ImageMaskDictionaryforM def",
                "/DataDict ImageDataDictionaryforM def", "end", "maskstreamforM resetfile",
                "datastreamforM resetfile", "MaskedImageDictionaryforM image"}));
}

TEST(EPSImage, UnusableBitmapWritesNothing) {
  TPDFEPSExport e = Started();
  // A zero width, fewer bytes than the rows need and a depth of 16 each make the call write
  // nothing, stream lines included.
  e.PSImageFromBitmap(TPDFEPSBitmap{0, 1, 24, {}}, nullptr, false, "A");
  e.PSImageFromBitmap(TPDFEPSBitmap{2, 2, 24, {1, 2, 3}}, nullptr, false, "B");  // rows missing
  e.PSImageFromBitmap(TPDFEPSBitmap{1, 1, 16, {1, 2}}, nullptr, false, "C");
  EXPECT_TRUE(Body(e).empty());
}

TEST(EPSMask, StuckiDitheringKeepsTheGreyLevel) {
  const struct {
    int Grey;
    double Low, High;
  } cases[] = {{0, 0, 0}, {255, 1, 1}, {128, 0.45, 0.55}, {64, 0.2, 0.3}, {200, 0.73, 0.83}};
  for (const auto& c : cases) {
    // A flat grey is dithered at double size, 16 by 16 into 32 by 32 with four bytes per 1-bit
    // row, and the share of set bits must stay near grey / 255.
    const TPDFEPSBitmap mask{16, 16, 8, std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(c.Grey))};
    const TPDFEPSBitmap bits = EPSDitheredMask(mask);
    ASSERT_EQ(bits.Width, 32);
    ASSERT_EQ(bits.Height, 32);
    ASSERT_EQ(bits.BitsPerPixel, 1);
    ASSERT_EQ(bits.Pixels.size(), 32u * 4);
    int white = 0;
    for (std::uint8_t b : bits.Pixels) white += __builtin_popcount(b);
    const double share = white / 1024.0;
    EXPECT_GE(share, c.Low) << c.Grey;
    EXPECT_LE(share, c.High) << c.Grey;
  }
}

TEST(EPSMask, ThresholdWeighsRedGreenBlue) {
  // 77 × 255 + 150 × 255 = 57885 is white; 77 × 255 + 29 × 255 = 27030 is not; a lone pixel
  // is decided before any error reaches it; grey 127 sits exactly on the threshold.
  const struct {
    std::uint8_t B, G, R;
    bool White;
  } cases[] = {{0, 255, 255, true}, {255, 0, 255, false}, {127, 127, 127, false}, {128, 128, 128, true}};
  for (const auto& c : cases) {
    // One pixel becomes two rows of two 1-bit pixels, one byte each, and its top-left bit is the
    // high bit of the first byte.
    const TPDFEPSBitmap bits = EPSDitheredMask(TPDFEPSBitmap{1, 1, 24, {c.B, c.G, c.R}});
    ASSERT_EQ(bits.Pixels.size(), 2u);
    EXPECT_EQ(bits.Pixels[0] & 0x80, c.White ? 0x80 : 0) << int(c.R) << " " << int(c.G) << " " << int(c.B);
  }
}

}  // namespace
}  // namespace rastelle
