// Pages rendered as EPS through the render driver: what the interpreter hands the
// exporter for paths, colours, matrices, states, forms and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/StreamFilters.h"
#include "pdf/render/RenderDriver.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

using rastelle::testing::OnePagePDF;

struct TEPS {
  std::string Text;
  std::vector<std::string> Lines;  // all lines
  std::vector<std::string> Body;   // the lines between the frame and "%%EOF"
  std::string Error;
};

// The driver's output is split at each "\r\n" into Lines. Body is kept only when the
// "%%LorvanePDFLibrary-End" marker exists and the last line is "%%EOF"; otherwise Body stays
// empty, and Content then reports a failure. CropType defaults to 2, so the bounding box follows
// the crop box.
TEPS RenderEPS(const std::string& Pdf, int CropType = 2) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  TRenderRequest request;
  request.Options = roEPS;
  request.Render.CropType = CropType;
  TEPS out;
  EXPECT_TRUE(RenderPageToStream(doc, request, out.Error, out.Text));
  // A final "\r\n" adds no empty line. For "a\r\nb\r\n": end 1 gives "a" and start 3; end 4 gives
  // "b" and start 6, which equals the size, so the loop stops.
  for (std::size_t start = 0; start < out.Text.size();) {
    std::size_t end = out.Text.find("\r\n", start);
    if (end == std::string::npos) end = out.Text.size();
    out.Lines.push_back(out.Text.substr(start, end - start));
    start = end + 2;
  }
  const auto begin = std::find(out.Lines.begin(), out.Lines.end(), "%%LorvanePDFLibrary-End");
  if (begin != out.Lines.end() && out.Lines.back() == "%%EOF") out.Body.assign(begin + 1, out.Lines.end() - 1);
  return out;
}

// Content builds a one-page PDF from the content stream, resources and extra objects (numbered
// from 5, as the "5 0 R" references show). It requires an empty error and strips the q … Q that
// wraps the page, so expected lists start with the page's own operators.
std::vector<std::string> Content(const std::string& Text, const std::string& Resources = "<< >>",
                                 const std::vector<std::string>& Extra = {}) {
  const TEPS eps = RenderEPS(OnePagePDF(Text, Resources, Extra));
  EXPECT_EQ(eps.Error, "");
  // Every run draws inside q … Q.
  std::vector<std::string> body = eps.Body;
  if (body.size() >= 2 && body.front() == "q" && body.back() == "Q") body = {body.begin() + 1, body.end() - 1};
  else ADD_FAILURE() << "the page run is not enclosed in q … Q";
  return body;
}

using Lines = std::vector<std::string>;

// The header's first two lines and the CRLF after "%%EOF" are checked exactly.
TEST(EPSRender, DocumentFrameAndBoundingBoxFromThePageBox) {
  const TEPS eps = RenderEPS(OnePagePDF("", "<< >>", {}, "/MediaBox [0 0 612 792]"));
  ASSERT_GE(eps.Lines.size(), 3u);
  EXPECT_EQ(eps.Lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(eps.Lines[1], "%%BoundingBox: 0 0 612 792");
  EXPECT_EQ(eps.Lines.back(), "%%EOF");
  EXPECT_EQ(eps.Text.substr(eps.Text.size() - 7), "%%EOF\r\n");
  // The crop box cut to the media box; rotation leaves page space as it is.
  EXPECT_EQ(RenderEPS(OnePagePDF("", "<< >>", {}, "/MediaBox [0 0 612 792] /CropBox [10.4 20.6 700 500] /Rotate 90"))
                .Lines[1],
            "%%BoundingBox: 10 21 612 500");
  // With CropType 1 the media box is used and the crop box is ignored.
  EXPECT_EQ(RenderEPS(OnePagePDF("", "<< >>", {}, "/MediaBox [0 0 612 792] /CropBox [10 20 700 500]"), 1).Lines[1],
            "%%BoundingBox: 0 0 612 792");
}

// Each path opens with "n", and re becomes m, three l and h. S is written as "s". A paint's colour
// is written just before the paint.
TEST(EPSRender, PathsInUserSpaceWithTheMatrixAsCm) {
  EXPECT_EQ(Content("1 0 0 rg 10 10 50 50 re f"),
            (Lines{"n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "1 0 0 setrgbcolor", "f"}));
  // v takes the current point as its first control: after the c ending at 0 0, "5 5 10 10 v" gives
  // "0 0 5 5 10 10 c". y repeats its end point: "1 1 3 3 y" gives "1 1 3 3 3 3 c".
  EXPECT_EQ(Content("q 2 0 0 2 5 5 cm 0 0 m 10 0 l 10 10 5 10 0 0 c 5 5 10 10 v 1 1 3 3 y h S Q"),
            (Lines{"q", "[ 2 0 0 2 5 5 ] cm", "n", "0 0 m", "10 0 l", "10 10 5 10 0 0 c", "0 0 5 5 10 10 c",
                   "1 1 3 3 3 3 c", "h", "0 setgray", "s", "Q"}));
}

// A colour is written only when it differs from the one in effect. After Q the 0.5 gray saved by q
// is back in PostScript, so the later fills write no colour command. The stroke's red is a
// separate colour and is written before "s".
TEST(EPSRender, ColoursOfEachSpaceWrittenOnceAndAgainAfterQ) {
  EXPECT_EQ(Content("0.5 g 0 0 1 1 re f 0 0 1 1 re f q 0 0 1 0.25 k 0 0 1 1 re f Q 0 0 1 1 re f 1 0 0 RG 0 0 m 1 1 l S"),
            (Lines{"n", "0 0 m", "1 0 l", "1 1 l", "0 1 l", "h", "0.5 setgray", "f",
                   "n", "0 0 m", "1 0 l", "1 1 l", "0 1 l", "h", "f",
                   "q", "n", "0 0 m", "1 0 l", "1 1 l", "0 1 l", "h", "0 0 1 0.25 setcmykcolor", "f", "Q",
                   "n", "0 0 m", "1 0 l", "1 1 l", "0 1 l", "h", "f",
                   "n", "0 0 m", "1 1 l", "1 0 0 setrgbcolor", "s"}));
}

// The fill runs inside q … Q so the path survives for the stroke that follows. The one-element
// dash [3] is written as [ 3 3 ].
TEST(EPSRender, FillAndStrokeKeepThePathForTheStroke) {
  EXPECT_EQ(Content("0 0 1 rg 1 0 0 RG 2 w 1 J 1 j 4 M [3] 1 d 0 0 m 10 10 l B"),
            (Lines{"n", "0 0 m", "10 10 l", "0 0 1 setrgbcolor", "q", "f", "Q", "1 0 0 setrgbcolor", "2 w", "1 J",
                   "1 j", "4 M", "[ 3 3 ] 1 setdash", "s"}));
}

// Q restores width and colour in PostScript, so both are written again when needed.
TEST(EPSRender, LineParametersWrittenWhenTheyChangeAndForgottenAfterQ) {
  // The 3 w set inside q is gone after Q, so the stroke after Q writes "0 setgray" again, as
  // PostScript's Q restored it.
  EXPECT_EQ(Content("q 3 w 0 0 m 1 1 l S 0 0 m 2 2 l S Q 0 0 m 3 3 l S 5000 w 0 0 m 4 4 l S"),
            (Lines{"q", "n", "0 0 m", "1 1 l", "0 setgray", "3 w", "s", "n", "0 0 m", "2 2 l", "s", "Q",
                   "n", "0 0 m", "3 3 l", "0 setgray", "s", "n", "0 0 m", "4 4 l", "s"}));
}

// A clip writes "W" or "W*" followed by the "n" that ends the path; the next path still opens with
// its own "n".
TEST(EPSRender, ClipsAndEndedPaths) {
  EXPECT_EQ(Content("0 0 50 50 re W n 0 0 m 1 1 l W* n"),
            (Lines{"n", "0 0 m", "50 0 l", "50 50 l", "0 50 l", "h", "W", "n", "n", "0 0 m", "1 1 l", "W*", "n"}));
}

// The third Q has no matching q and is dropped; the trailing unmatched q is closed by a Q at the
// end of the run.
TEST(EPSRender, UnbalancedSavesAreClosed) {
  const Lines body = Content("q q 1 0 0 1 5 5 cm Q Q Q q");
  EXPECT_EQ(body, (Lines{"q", "q", "[ 1 0 0 1 5 5 ] cm", "Q", "Q", "q", "Q"}));
}

// The name escape #20 is a space, so the colorant is "Spot Blue". Its CMYK is the function at tint
// 1, C1 = [1 0.5 0 0], and it is declared in the header. The 0.5 tint goes to setcustomcolor.
TEST(EPSRender, SeparationColourBecomesACustomColour) {
  const std::string res =
      "<< /ColorSpace << /CS0 [/Separation /Spot#20Blue /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
      "/C0 [0 0 0 0] /C1 [1 0.5 0 0] /N 1 >>] >> >>";
  const TEPS eps = RenderEPS(OnePagePDF("/CS0 cs 0.5 scn 0 0 10 10 re f", res));
  EXPECT_NE(std::find(eps.Lines.begin(), eps.Lines.end(), "%%DocumentCustomColors: (Spot Blue)"), eps.Lines.end());
  EXPECT_NE(std::find(eps.Lines.begin(), eps.Lines.end(), "%%CMYKCustomColor: 1 0.5 0 0 (Spot Blue)"), eps.Lines.end());
  EXPECT_NE(std::find(eps.Body.begin(), eps.Body.end(), "1 0.5 0 0 (Spot Blue) findcmykcustomcolor 0.5 setcustomcolor"),
            eps.Body.end());
}

// Each case must produce an RGB command and no line containing "custom".
TEST(EPSRender, ColoursWithoutAUsableCommandAreWrittenAsRGB) {
  const struct {
    const char* Space;
    const char* Set;
    const char* Command;
  } cases[] = {
      {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", "1 sc", "0 1 0 setrgbcolor"},
      // "setcustomcolor" takes one tint: two colorants are written by their colour.
      {"[/DeviceN [/Cyan /Black] /DeviceCMYK << /FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] "
       "/N 1 >>]",
       "1 0 sc", "0 0.6784 0.9373 setrgbcolor"},
  };
  for (const auto& c : cases) {
    const std::string res = std::string("<< /ColorSpace << /CS0 ") + c.Space + " >> >>";
    const Lines body = Content(std::string("/CS0 cs ") + c.Set + " 0 0 1 1 re f", res);
    EXPECT_NE(std::find(body.begin(), body.end(), c.Command), body.end()) << c.Space;
    EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const std::string& l) { return l.find("custom") != l.npos; }), 0);
  }
}

// The form's BBox [0 0 10 10] under its matrix (scale 2, move 1) becomes 1 1 to 21 21. It is
// clipped even-odd in the outer q, before the inner q applies the matrix as cm, so the form's own
// content stays in form units.
TEST(EPSRender, FormRunsInsideSavedStateWithItsMatrix) {
  const std::string res = "<< /XObject << /Fm1 5 0 R >> >>";
  const std::string form =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 1 1] /Length 13 >>\nstream\n"
      "0 0 5 5 re f\nendstream";
  EXPECT_EQ(Content("/Fm1 Do", res, {form}),
            (Lines{"q", "n", "1 1 m", "21 1 l", "21 21 l", "1 21 l", "h", "W*", "n", "q", "[ 2 0 0 2 1 1 ] cm",
                   "n", "0 0 m", "5 0 l", "5 5 l", "0 5 l", "h", "0 setgray", "f", "Q", "Q"}));
}

// A 2 × 1 RGB image of 6 bytes. The ImageMatrix [ 2 0 0 -1 0 1 ] maps the unit square onto the
// pixel grid with rows running top-down.
TEST(EPSRender, ImageInItsUnitSquare) {
  const std::string res = "<< /XObject << /Im1 5 0 R >> >>";
  const std::string pixels("\xFF\x00\x00\x01\x02\x03", 6);
  const std::string image =
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Length 6 >>\nstream\n" + pixels + "\nendstream";
  const Lines body = Content("q 20 0 0 10 5 5 cm /Im1 Do Q", res, {image});
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(body[1], "[ 20 0 0 10 5 5 ] cm");
  EXPECT_NE(std::find(body.begin(), body.end(), "/Width 2 def"), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "/ImageMatrix [ 2 0 0 -1 0 1 ] def"), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "/DeviceRGB setcolorspace"), body.end());
  // The line after the filter line is the data, ASCII85 over Flate, and decoding it gives back the
  // six source bytes.
  const auto data = std::find(body.begin(), body.end(), "/ReusableStreamDecode filter");
  ASSERT_NE(data, body.end());
  EXPECT_EQ(FlateDecode(ASCII85Decode(*(data + 1))), pixels);
  EXPECT_EQ(body[body.size() - 2], "ImageDataDictionaryforImg1 image");
}

// A stencil mask is written as a type 3 (masked) image painted in the fill colour; the test
// expects a width of 16 for the 8-pixel mask.
TEST(EPSRender, StencilMaskPaintsTheFillColourThroughAMask) {
  const std::string res = "<< /XObject << /Im1 5 0 R >> >>";
  const std::string image =
      "<< /Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /Length 1 >>\nstream\n\x0F\nendstream";
  const Lines body = Content("1 0 0 rg /Im1 Do", res, {image});
  EXPECT_NE(std::find(body.begin(), body.end(), "/ImageType 3 def"), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "/Width 16 def"), body.end());
  EXPECT_EQ(body.back(), "MaskedImageDictionaryforImg1 image");
}

// The OCG is object 5, and OCGStates turns it off. Inside the marked content the rectangle is
// still built, but no "f" line may appear in the output.
TEST(EPSRender, HiddenContentEndsPathsWithoutPainting) {
  const std::string res = "<< /Properties << /P1 5 0 R >> >>";
  const std::string ocg = "<< /Type /OCG /Name (Off) >>";
  TPDFDocument doc;
  doc.LoadFromString(OnePagePDF("/OC /P1 BDC 0 0 1 1 re f EMC", res, {ocg}), "");
  TRenderRequest request;
  request.Options = roEPS;
  request.Render.OCGStates = {{5, 0, false}};
  std::string error, text;
  ASSERT_TRUE(RenderPageToStream(doc, request, error, text));
  EXPECT_EQ(text.find("\r\nf\r\n"), std::string::npos);
}

// Text is converted to its glyph outlines. "O" needs at least four curves; fill mode writes the
// fill colour and one "f", mode 1 writes one "s", and mode 3 paints nothing.
TEST(EPSRender, TextIsWrittenAsFilledOutlines) {
  const std::string res = "<< /Font << /F 5 0 R >> >>";
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  auto count = [](const Lines& Body, const std::string& Line) { return std::count(Body.begin(), Body.end(), Line); };
  auto curves = [](const Lines& Body) {
    return std::count_if(Body.begin(), Body.end(), [](const std::string& L) { return L.ends_with(" c"); });
  };
  // The outline of "O" in user space (the text matrix is in the points), filled once in
  // the fill colour; stroked text is stroked, and invisible text paints nothing.
  const Lines filled = Content("0 0 1 rg BT /F 50 Tf 10 20 Td (O) Tj ET", res, {font});
  EXPECT_GE(curves(filled), 4);
  EXPECT_EQ(count(filled, "0 0 1 setrgbcolor"), 1);
  EXPECT_EQ(count(filled, "f"), 1);
  const Lines stroked = Content("BT 1 Tr /F 50 Tf 10 20 Td (O) Tj ET", res, {font});
  EXPECT_GE(curves(stroked), 4);
  EXPECT_EQ(count(stroked, "s"), 1);
  const Lines hidden = Content("BT 3 Tr /F 50 Tf 10 20 Td (O) Tj ET", res, {font});
  EXPECT_EQ(count(hidden, "f") + count(hidden, "s"), 0);
}

}  // namespace
}  // namespace rastelle
