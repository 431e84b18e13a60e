// The transparency model on the raster device: blend modes, soft masks of both kinds,
// transparency groups (isolated, knockout, laid down with alpha), the budget that bounds
// their pictures, and the EPS destination's picture of pages that need them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/RenderDriver.h"
#include "platform/Bitmap.h"
#include "platform/PageBudget.h"
#include "../../support/MiniPDF.h"
#include "RenderedPage.h"

namespace rastelle {
namespace {

using rastelle::testing::OnePagePDF;
using rastelle::testing::StreamObject;
using rastelle::testing::TRGB;

// An RGB image of one pixel, its colour given in hexadecimal.
std::string OnePixelImage(const std::string& Hex) {
  return StreamObject(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode",
      Hex + ">");
}

// A form XObject over the whole page; Group: the text of its Group entry, empty for none.
std::string Form(const std::string& Content, const std::string& Group = "", const std::string& Resources = "<< >>") {
  return StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources " + Resources +
                          (Group.empty() ? "" : " /Group " + Group),
                      Content);
}

// A page that must render without a reported error.
struct TPage : rastelle::testing::TRenderedPage {
  explicit TPage(const std::string& Pdf) : TRenderedPage(Pdf) {
    EXPECT_TRUE(Rendered);
    EXPECT_EQ(R->FErrorDesc, "");
  }
};

void ExpectNear(const TRGB& Got, const TRGB& Want, int Tolerance, const std::string& What) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(Got[c], Want[c], Tolerance) << What << " channel " << c << ": got " << Got[0] << "," << Got[1] << ","
                                            << Got[2];
}

// --- blend modes --------------------------------------------------------------------------

// Source (0.2 0.5 0.6) painted over the backdrop (0.8 0.4 0.2) in each mode; the expected
// colours are the mode's formula worked out for these two colours.
TEST(BlendModes, EveryModeMixesSourceWithBackdrop) {
  const struct {
    const char* Mode;
    TRGB Want;
  } kCases[] = {
      {"Normal", {51, 128, 153}},     {"Multiply", {41, 51, 31}},     {"Screen", {214, 178, 173}},
      {"Overlay", {173, 102, 61}},    {"Darken", {51, 102, 51}},      {"Lighten", {204, 128, 153}},
      {"ColorDodge", {255, 204, 128}}, {"ColorBurn", {0, 0, 0}},      {"HardLight", {82, 102, 92}},
      {"SoftLight", {180, 102, 64}},  {"Difference", {153, 25, 102}}, {"Exclusion", {173, 128, 143}},
      {"Hue", {42, 157, 195}},        {"Saturation", {178, 110, 76}}, {"Color", {71, 147, 173}},
      {"Luminosity", {184, 82, 31}},
  };
  for (const auto& c : kCases) {
    const TPage p(OnePagePDF("0.8 0.4 0.2 rg 0 0 100 100 re f /B gs 0.2 0.5 0.6 rg 20 20 60 60 re f",
                          std::string("<< /ExtGState << /B << /BM /") + c.Mode + " >> >> >>"));
    ExpectNear(p.At(50, 50), c.Want, 3, c.Mode);
    ExpectNear(p.At(10, 10), {204, 102, 51}, 1, c.Mode);  // the backdrop outside stays
  }
}

// The page is an isolated group on white paper: where the page painted nothing, a paint in
// Screen shows as it is instead of turning white.
TEST(BlendModes, MixWithWhatThePagePaintedNotWithThePaper) {
  const TPage p(OnePagePDF("1 1 0 rg 0 0 50 100 re f /S gs 0 0 1 rg 0 0 100 100 re f",
                        "<< /ExtGState << /S << /BM /Screen >> >> >>"));
  ExpectNear(p.At(25, 50), {255, 255, 255}, 1, "screen over yellow");
  ExpectNear(p.At(75, 50), {0, 0, 255}, 1, "over the paper");
}

TEST(BlendModes, ApplyToStrokesImagesAndShadingsAndEndWithTheirState) {
  const std::string res =
      "<< /ExtGState << /D << /BM /Difference >> >> /XObject << /Im 5 0 R >> /Shading << /Sh 6 0 R >> >>";
  const std::string image = OnePixelImage("FFFFFF");
  const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 "
                              "/Domain [0 1] /C0 [1 1 1] /C1 [1 1 1] /N 1 >> >>";
  const TPage p(OnePagePDF("1 0 0 rg 0 0 100 100 re f q /D gs 10 w 1 1 1 RG 5 0 m 5 100 l S "
                        "q 20 0 0 20 20 0 cm /Im Do Q q 50 0 20 100 re W n /Sh sh Q Q 0 0 1 rg 80 0 20 100 re f",
                        res, {image, shading}));
  ExpectNear(p.At(5, 50), {0, 255, 255}, 2, "stroke");   // white minus red
  ExpectNear(p.At(30, 10), {0, 255, 255}, 2, "image");
  ExpectNear(p.At(60, 50), {0, 255, 255}, 2, "shading");
  ExpectNear(p.At(40, 50), {255, 0, 0}, 0, "untouched");
  ExpectNear(p.At(90, 50), {0, 0, 255}, 0, "after Q the mode is normal again");
}

// --- soft masks -----------------------------------------------------------------------------

// Red painted over the whole page through a mask whose group paints the left half with
// Left and the right half with Right (both given as content).
struct TMaskCase {
  const char* Name;
  std::string Mask;   // the SMask dictionary, its group being object 5
  std::string Left, Right;
  TRGB WantLeft, WantRight;
};

TEST(SoftMasks, AlphaAndLuminosityGiveCoverage) {
  const std::string half = "<< /ExtGState << /H << /ca 0.5 >> >> >>";
  const TMaskCase kCases[] = {
      {"alpha", "<< /S /Alpha /G 5 0 R >>", "0 g", "/H gs 0 g", {255, 0, 0}, {255, 128, 128}},
      {"alpha, nothing painted", "<< /S /Alpha /G 5 0 R >>", "0 g", "", {255, 0, 0}, {255, 255, 255}},
      {"luminosity", "<< /S /Luminosity /G 5 0 R >>", "1 g", "0.25 g", {255, 0, 0}, {255, 191, 191}},
      // the backdrop colour shows where the group paints nothing
      {"luminosity on white", "<< /S /Luminosity /G 5 0 R /BC [1 1 1] >>", "0 g", "", {255, 255, 255}, {255, 0, 0}},
      // the backdrop is in the group's RGB space: [1] is red, of luminosity 0.3
      {"backdrop short of components", "<< /S /Luminosity /G 5 0 R /BC [1] >>", "0 g", "", {255, 255, 255}, {255, 178, 178}},
      {"luminosity on black", "<< /S /Luminosity /G 5 0 R /BC [0] >>", "1 g", "", {255, 0, 0}, {255, 255, 255}},
      {"luminosity of colour", "<< /S /Luminosity /G 5 0 R /BC [0 0 0] >>", "0 1 0 rg", "", {255, 105, 105}, {255, 255, 255}},
      // a transfer function that inverts
      {"transfer", "<< /S /Luminosity /G 5 0 R /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>",
       "0.25 g", "", {255, 64, 64}, {255, 0, 0}},
      {"identity transfer", "<< /S /Alpha /G 5 0 R /TR /Identity >>", "0 g", "", {255, 0, 0}, {255, 255, 255}},
  };
  for (const TMaskCase& c : kCases) {
    std::string group = (c.Left.empty() ? "" : c.Left + " 0 0 50 100 re f ") + (c.Right.empty() ? "" : c.Right + " 50 0 50 100 re f");
    const TPage p(OnePagePDF("/M gs 1 0 0 rg 0 0 100 100 re f", "<< /ExtGState << /M << /SMask " + c.Mask + " >> >> >>",
                          {Form(group, "<< /S /Transparency /CS /DeviceRGB >>", half)}));
    ExpectNear(p.At(25, 50), c.WantLeft, 2, std::string(c.Name) + " left");
    ExpectNear(p.At(75, 50), c.WantRight, 2, std::string(c.Name) + " right");
  }
}

TEST(SoftMasks, LastWhileTheirStateLastsAndNoneRemovesThem) {
  const std::string res =
      "<< /ExtGState << /M << /SMask << /S /Alpha /G 5 0 R >> >> /N << /SMask /None >> >> >>";
  const std::vector<std::string> mask{Form("0 0 50 100 re f", "<< /S /Transparency >>")};
  // masked inside q … Q only
  const TPage scoped(OnePagePDF("q /M gs 1 0 0 rg 0 50 100 50 re f Q 0 0 1 rg 0 0 100 50 re f", res, mask));
  ExpectNear(scoped.At(75, 75), {255, 255, 255}, 0, "masked away");
  ExpectNear(scoped.At(25, 75), {255, 0, 0}, 0, "shown");
  ExpectNear(scoped.At(75, 25), {0, 0, 255}, 0, "after Q");
  const TPage removed(OnePagePDF("/M gs /N gs 1 0 0 rg 0 0 100 100 re f", res, mask));
  ExpectNear(removed.At(75, 50), {255, 0, 0}, 0, "SMask None");
}

TEST(SoftMasks, MaskImages) {
  const std::string res =
      "<< /ExtGState << /M << /SMask << /S /Alpha /G 5 0 R >> >> >> /XObject << /Im 6 0 R >> >>";
  const std::string image = OnePixelImage("00FF00");
  const TPage p(OnePagePDF("/M gs q 100 0 0 100 0 0 cm /Im Do Q", res, {Form("0 0 50 100 re f", "<< /S /Transparency >>"), image}));
  ExpectNear(p.At(25, 50), {0, 255, 0}, 0, "image shown");
  ExpectNear(p.At(75, 50), {255, 255, 255}, 0, "image masked");
}

// An image's own soft mask: the grey of the mask image is its coverage.
TEST(SoftMasks, ImageSoftMaskGivesCoverage) {
  const std::string res = "<< /XObject << /Im 5 0 R >> >>";
  const std::string image = StreamObject(
      "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R "
      "/Filter /ASCIIHexDecode",
      "FF0000FF0000>");
  const std::string mask = StreamObject(
      "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /ASCIIHexDecode",
      "FF80>");
  const TPage p(OnePagePDF("q 100 0 0 100 0 0 cm /Im Do Q", res, {image, mask}));
  ExpectNear(p.At(25, 50), {255, 0, 0}, 0, "opaque half");
  ExpectNear(p.At(75, 50), {255, 127, 127}, 2, "half-covered half");
}

// --- groups ---------------------------------------------------------------------------------

// Red (left 60) and then blue (right 60) in a form drawn with the given Group and outer
// state; the overlap (x 40..60) tells how the two were put together.
struct TGroupCase {
  const char* Name;
  std::string Group;
  std::string Outer;   // state set before Do
  std::string Inner;   // state set inside the form before both rects
  TRGB WantRed, WantOverlap, WantBlue;
};

TEST(Groups, IsolationKnockoutAndGroupAlpha) {
  const std::string res = "<< /ExtGState << /H << /ca 0.5 >> /M << /BM /Multiply >> >> >>";
  const TGroupCase kCases[] = {
      // without a group each object takes the alpha: blue half over red half
      {"form without group", "", "/H gs", "", {255, 128, 128}, {128, 64, 191}, {128, 128, 255}},
      // a group takes it as a whole: the overlap is blue alone, at half
      {"group under alpha", "<< /S /Transparency >>", "/H gs", "", {255, 128, 128}, {128, 128, 255}, {128, 128, 255}},
      // knockout: the half-transparent blue replaces the red it covers
      {"knockout", "<< /S /Transparency /K true >>", "", "/H gs", {255, 128, 128}, {128, 128, 255}, {128, 128, 255}},
      {"no knockout", "<< /S /Transparency >>", "", "/H gs", {255, 128, 128}, {128, 64, 191}, {128, 128, 255}},
      // multiply inside: against the yellow page when not isolated, against nothing when isolated
      {"non-isolated multiply", "<< /S /Transparency >>", "", "/M gs", {255, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"isolated multiply", "<< /S /Transparency /I true >>", "", "/M gs", {255, 0, 0}, {0, 0, 0}, {0, 0, 255}},
      // the group as a whole multiplies with the page
      {"group in multiply", "<< /S /Transparency /I true >>", "/M gs", "", {255, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const TGroupCase& c : kCases) {
    const std::string form = c.Inner + " 1 0 0 rg 0 0 60 100 re f 0 0 1 rg 40 0 60 100 re f";
    const bool yellow = std::string(c.Name).find("multiply") != std::string::npos;
    const TPage p(OnePagePDF(std::string(yellow ? "1 1 0 rg 0 0 100 100 re f " : "") + c.Outer + " /F Do",
                          "<< /XObject << /F 5 0 R >> " + res.substr(3), {Form(form, c.Group, res)}));
    ExpectNear(p.At(20, 50), c.WantRed, 2, std::string(c.Name) + " red");
    ExpectNear(p.At(50, 50), c.WantOverlap, 2, std::string(c.Name) + " overlap");
    ExpectNear(p.At(80, 50), c.WantBlue, 2, std::string(c.Name) + " blue");
  }
}

TEST(Groups, KnockoutObjectsMeetTheGroupsInitialBackdrop) {
  // On a yellow page a knockout group paints red over x 0..60, then in the inner state
  // blue over x 40.5..100 (directly, or as a group of its own G): the blue is composited
  // with the group's initial backdrop (nothing when isolated, the yellow page when not),
  // never with the red, which it replaces by its shape: at x 40, half covered, halfway.
  // S is a soft mask of half coverage.
  const std::string gs = "/ExtGState << /H << /ca 0.5 >> /M << /BM /Multiply >> /HM << /ca 0.5 /BM /Multiply >> "
                         "/S << /SMask << /S /Luminosity /G 7 0 R >> >> >>";
  const std::string res = "<< /XObject << /G 6 0 R >> " + gs + " >>";
  const std::string blue = "0 0 1 rg 40.5 0 59.5 100 re f";
  struct TCase { const char* Name; const char* Group; const char* Outer; const char* Inner; const char* Blue; TRGB Red, Overlap, Edge; } kCases[] = {
      {"isolated, half alpha", "/I true", "", "/H gs", "", {255, 0, 0}, {128, 128, 128}, {191, 64, 64}},
      {"non-isolated, half alpha", "", "", "/H gs", "", {255, 0, 0}, {128, 128, 128}, {191, 64, 64}},
      {"isolated, multiply", "/I true", "", "/M gs", "", {255, 0, 0}, {0, 0, 255}, {128, 0, 128}},
      {"non-isolated, multiply", "", "", "/M gs", "", {255, 0, 0}, {0, 0, 0}, {128, 0, 0}},
      {"non-isolated, multiply at half", "", "", "/HM gs", "", {255, 0, 0}, {128, 128, 0}, {191, 64, 0}},
      {"inner group at half", "/I true", "", "/H gs", "/G Do", {255, 0, 0}, {128, 128, 128}, {191, 64, 64}},
      {"inner paint through a mask", "", "", "/S gs", "", {255, 0, 0}, {128, 128, 128}, {191, 64, 64}},
      {"isolated group at half", "/I true", "/H gs", "", "", {255, 128, 0}, {128, 128, 128}, {191, 128, 64}},
      {"non-isolated group at half", "", "/H gs", "", "", {255, 128, 0}, {128, 128, 128}, {191, 128, 64}},
      {"non-isolated group through a mask", "", "/S gs", "", "", {255, 128, 0}, {128, 128, 128}, {191, 128, 64}},
      // laid down in multiply, a non-isolated group shows what it painted itself
      {"non-isolated group in multiply", "", "/M gs", "", "", {255, 0, 0}, {0, 0, 0}, {128, 0, 0}},
      {"non-isolated group in multiply, half alpha inside", "", "/M gs", "/H gs", "", {255, 0, 0}, {128, 128, 0}, {191, 64, 0}},
  };
  for (const TCase& c : kCases) {
    const std::string form = std::string("1 0 0 rg 0 0 60 100 re f ") + c.Inner + " " + (*c.Blue ? c.Blue : blue);
    const TPage p(OnePagePDF(std::string("1 1 0 rg 0 0 100 100 re f ") + c.Outer + " /F Do",
                             "<< /XObject << /F 5 0 R >> " + gs + " >>",
                             {Form(form, std::string("<< /S /Transparency /K true ") + c.Group + " >>", res),
                              Form(blue, "<< /S /Transparency /I true >>"),
                              Form("0.5 g 0 0 100 100 re f", "<< /S /Transparency >>")}));
    ExpectNear(p.At(20, 50), c.Red, 2, std::string(c.Name) + " red");
    ExpectNear(p.At(50, 50), c.Overlap, 2, std::string(c.Name) + " overlap");
    ExpectNear(p.At(80, 50), c.Overlap, 2, std::string(c.Name) + " blue");
    ExpectNear(p.At(40, 50), c.Edge, 3, std::string(c.Name) + " edge");
  }
}

TEST(Groups, InsideAGroupAlphaAndModeStartAfresh) {
  // The group is laid down at half; its content is not halved once more.
  const std::string res = "<< /XObject << /F 5 0 R >> /ExtGState << /H << /ca 0.5 >> >> >>";
  const TPage p(OnePagePDF("/H gs /F Do 0 0 0 rg 0 0 10 10 re f", res,
                        {Form("0 0 1 rg 20 0 80 100 re f", "<< /S /Transparency >>")}));
  ExpectNear(p.At(50, 50), {128, 128, 255}, 2, "group at half");
  ExpectNear(p.At(5, 5), {128, 128, 128}, 2, "the alpha is in force after the form");
}

// --- the device: pictures are released and bounded by the budget -----------------------

TEST(GroupPictures, AreReleasedAndFallBackToDirectPaintingBeyondTheBudget) {
  // Isolated groups, and non-isolated knockout groups, which keep their backdrop too.
  for (const TPDFGroupStyle style : {TPDFGroupStyle{true, false, 0.5}, TPDFGroupStyle{false, true, 0.5}}) {
    for (const std::uint64_t budget : {std::uint64_t{1} << 30, std::uint64_t{1000}}) {
      SCOPED_TRACE(style.Knockout ? "knockout" : "isolated");
      TPDFBitmap bitmap(100, 100);
      TPageBudget page(budget);
      TPDFPictra canvas;
      canvas.UseGDIPlusModel(bitmap, TGDIPlusSettings{});
      TPDFFillStyle red;
      red.Color = 0x0000FF;
      for (int i = 0; i < 20; ++i) canvas.BeginGroup(style);
      canvas.BeginPath();
      canvas.MoveTo(0, 0);
      canvas.AddLineToPath(100, 0);
      canvas.AddLineToPath(100, 100);
      canvas.ClosePath();
      canvas.Fill(red);
      EXPECT_EQ(canvas.TransparencyBytes() > 0, budget > 1000);
      for (int i = 0; i < 20; ++i) canvas.EndGroup();
      EXPECT_EQ(canvas.GroupDepth(), 0u);
      EXPECT_EQ(canvas.TransparencyBytes(), 0u);
      canvas.Flush();
      // laid down at half twenty times over, or painted directly when nothing fits
      const std::uint8_t* px = bitmap.Row(10) + 3 * 90;
      EXPECT_EQ(px[2], 255);
      EXPECT_EQ(px[1] >= 250, budget > 1000) << int(px[1]);
      EXPECT_EQ(px[1] == 0, budget <= 1000) << int(px[1]);
    }
  }
}

// --- EPS ------------------------------------------------------------------------------------

std::string EPSOf(const std::string& Pdf) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  TRenderRequest request;
  request.Options = roEPS;
  std::string error, out;
  EXPECT_TRUE(RenderPageToStream(doc, request, error, out));
  return out;
}

TEST(EPSTransparency, PagesThatMixPaintsBecomeAPictureAndOthersStayVectors) {
  const std::string res = "<< /ExtGState << /H << /ca 0.5 >> /M << /BM /Multiply >> /N << /BM /Normal >> >> >>";
  const struct {
    const char* Content;
    bool Picture;
  } kCases[] = {
      {"1 0 0 rg 0 0 50 50 re f", false},
      {"/N gs 1 0 0 rg 0 0 50 50 re f", false},
      {"/H gs 1 0 0 rg 0 0 50 50 re f", true},
      {"/M gs 1 0 0 rg 0 0 50 50 re f", true},
  };
  for (const auto& c : kCases) {
    const std::string eps = EPSOf(OnePagePDF(c.Content, res));
    EXPECT_EQ(eps.find("forImg1 image") != std::string::npos, c.Picture) << c.Content;
    EXPECT_EQ(eps.find("1 0 0 setrgbcolor") != std::string::npos, !c.Picture) << c.Content;
    EXPECT_NE(eps.find("%%EOF"), std::string::npos);
  }
}

}  // namespace
}  // namespace rastelle
