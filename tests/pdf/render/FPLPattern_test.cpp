// Shadings and tiling patterns: what a pattern reads from its dictionary (stops, cell
// pictures), how fills with it look, and the fall-backs to the solid fill colour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFTraceCanvas.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

using rastelle::testing::OnePagePDF;
using rastelle::testing::StreamObject;
using TRGB = std::array<int, 3>;

// One page rendered, with the renderer kept for its patterns. With Trace the content is
// drawn on a recording canvas (patterns still get their cell pictures).
struct TPage {
  TPDFDocument Doc;
  std::unique_ptr<TPDFRenderer> R;
  TPDFTraceCanvas Trace;

  TPage(const std::string& Pdf, double DPI, bool UseTrace, bool AntiAliased = true) {
    Doc.LoadFromString(Pdf, "");
    R = std::make_unique<TPDFRenderer>(Doc);
    R->FSettings.DPI = DPI;
    R->FPageDict = Doc.PageTree().GetPage(1);
    R->FSettings.Drawing.UseGDIPlus = AntiAliased;
    if (UseTrace) R->FExternalDevice = &Trace;
    R->Render();
  }
  TRGB Pixel(int X, int Y) const {
    const std::uint8_t* p = R->FBitmap.Row(Y) + 3 * X;
    return {p[2], p[1], p[0]};
  }
  std::string Painted() const {
    std::string s;
    for (const auto& l : Trace.Lines())
      if (l.rfind("Fill", 0) == 0 || l.rfind("Stroke", 0) == 0) s += l + "\n";
    return s;
  }
};

bool Near(TRGB A, TRGB B, int Tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(A[i] - B[i]) > Tolerance) return false;
  return true;
}

std::string Show(TRGB C) { return std::to_string(C[0]) + "," + std::to_string(C[1]) + "," + std::to_string(C[2]); }

// Gives the canvas blue as its last solid fill colour: what fills fall back to.
const std::string kBlueFirst = "0 0 1 rg 0 0 1 1 re f ";

// An axial shading resource /S with this colour space and function text (object 5 may
// hold a function stream), painted by 'sh'.
TPage AxialPage(const std::string& ColorSpace, const std::string& Function, const std::vector<std::string>& Extra = {},
                const std::string& Coords = "[0 0 100 0]") {
  return TPage(OnePagePDF(kBlueFirst + "/S sh", "<< /Shading << /S << /ShadingType 2 /ColorSpace " + ColorSpace +
                                             " /Coords " + Coords + " /Function " + Function + " >> >> >>",
                       Extra),
               72, true);
}

const TFPLPattern* OnlyPattern(const TPage& P) { return P.R->FPatterns.size() == 1 ? P.R->FPatterns[0].get() : nullptr; }

TEST(AxialShading, ColourSpacesOfTheStops) {
  const std::string f3 = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";  // no Range: 3 outputs
  const std::string f4 = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 1] /C1 [0 0 0 1] >>";
  const std::string f1 = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>";
  const std::string tintToRGB = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 1 0] >>";
  const TRGB red{255, 0, 0}, cmykBlack{35, 31, 32}, white{255, 255, 255};
  struct TCase { std::string Space; std::string Function; std::vector<std::string> Extra; TRGB Start; } cases[] = {
      {"/DeviceRGB", f3, {}, red},
      {"/DeviceCMYK", f4, {}, cmykBlack},
      {"/DeviceGray", f1, {}, white},
      {"[/CalRGB << >>]", f3, {}, red},
      {"[/CalGray << >>]", f1, {}, white},
      {"[/ICCBased 5 0 R]", f3, {StreamObject("/N 3 /Alternate /DeviceRGB", "icc")}, red},
      {"[/ICCBased 5 0 R]", f4, {StreamObject("/N 4 /Alternate /DeviceCMYK", "icc")}, cmykBlack},
      {"[/ICCBased 5 0 R]", f3, {StreamObject("/N 3", "icc")}, red},
      {"[/ICCBased 5 0 R]", f1, {StreamObject("/N 1", "icc")}, white},
      {"[/ICCBased 5 0 R]", f4, {StreamObject("/N 4", "icc")}, cmykBlack},
      {"[/Separation /Spot /DeviceRGB " + tintToRGB + "]", f1, {}, {0, 255, 0}},
      {"[/DeviceN [/A] /DeviceRGB " + tintToRGB + "]", f1, {}, {0, 255, 0}},
  };
  for (const auto& c : cases) {
    const TPage p = AxialPage(c.Space, c.Function, c.Extra);
    const TFPLPattern* pat = OnlyPattern(p);
    ASSERT_TRUE(pat) << c.Space;
    EXPECT_TRUE(pat->IsKnownType()) << c.Space << " " << c.Function;
    EXPECT_TRUE(Near(p.Pixel(0, 50), c.Start, 3)) << c.Space << ": " << Show(p.Pixel(0, 50));
    EXPECT_NE(p.Painted().find("FillClippingPath\nFillPath nz 4pts pattern"), std::string::npos) << c.Space << "\n" << p.Painted();
  }
}

TEST(AxialShading, BadDictionariesFallBackToTheSolidColour) {
  const std::string f3 = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";
  const std::string cases[] = {
      "<< /ShadingType 8 /ColorSpace /DeviceRGB /Function " + f3 + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 (x) 0] /Function " + f3 + " >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 7 >> >>",
      "<< /ShadingType 2 /Coords [0 0 100 0] /Function " + f3 + " >>",
  };
  for (const auto& shading : cases) {
    const TPage p(OnePagePDF(kBlueFirst + "/S sh", "<< /Shading << /S " + shading + " >> >>"), 72, false);
    for (const auto& [x, y] : {std::pair{1, 1}, {50, 50}, {98, 98}})
      EXPECT_EQ(p.Pixel(x, y), (TRGB{0, 0, 255})) << shading << " at " << x << "," << y;
  }
}

TEST(AxialShading, PlainBackEndFillsWithTheSolidColour) {
  const std::string res =
      "<< /Pattern << /P << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]"
      " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] >> >> >> >> >>";
  const TPage p(OnePagePDF(kBlueFirst + "/Pattern cs /P scn 0 0 50 100 re f", res), 72, false, false);
  EXPECT_EQ(p.Pixel(25, 50), (TRGB{0, 0, 255}));
}

TEST(AxialShading, PatternSpaceIsTheDefaultSpaceButShShadingsFollowTheCTM) {
  const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >>";
  const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 50 0] /Function " + fn + " >>";
  const std::string res = "<< /Shading << /S " + shading + " >> /Pattern << /P << /PatternType 2 /Shading " + shading +
                          " /Matrix [1 0 0 1 50 0] >> >> >>";
  // The pattern starts at x = 50 of the page, whatever cm says.
  const TPage pat(OnePagePDF("1 0 0 1 30 0 cm /Pattern cs /P scn -30 0 100 100 re f", res), 72, false);
  EXPECT_TRUE(Near(pat.Pixel(52, 50), {243, 0, 12}, 6)) << Show(pat.Pixel(52, 50));
  // A shading painted with sh lies in user space: it starts at x = 30.
  const TPage sh(OnePagePDF("1 0 0 1 30 0 cm /S sh", res), 72, false);
  EXPECT_TRUE(Near(sh.Pixel(32, 50), {243, 0, 12}, 6)) << Show(sh.Pixel(32, 50));
}

// --- tiling patterns ---------------------------------------------------------------------

std::string TilingPattern(const std::string& Box, const std::string& Steps, const std::string& Cell,
                          const std::string& More = "") {
  return StreamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox " + Box + " " + Steps +
                          " /Resources << /Pattern << /P 5 0 R /Q 6 0 R >> >> " + More,
                      Cell);
}

TEST(TilingPattern, CellPictureResolution) {
  struct TCase { std::string Box, Steps; double DPI; int W, H; double Scale; } cases[] = {
      {"[0 0 5 5]", "/XStep 5 /YStep 5", 110, 77, 77, 0.1},              // tiny cells: ten times finer
      {"[0 0 3000 100]", "/XStep 3000 /YStep 100", 110, 3000, 100, 110.0 / 72},  // 3000 pixels at most
      {"[0 0 100 3000]", "/XStep 100 /YStep 3000", 110, 100, 3000, 110.0 / 72},
      {"[0 0 10 10]", "/XStep 25 /YStep 15", 110, 16, 16, 1.0},          // the box width, not the step
      {"[0 0 10 10]", "/XStep 4 /YStep 5", 72, 40, 50, 0.1},             // the step when smaller
      {"[10 10 0 0]", "", 72, 10, 10, 1.0},                               // box normalised, steps from it
      {"[0 0 1000000000 10]", "/XStep 1000000000 /YStep 10", 110, 3000, 1, 1e9 / 3000 / 72 * 110},  // giant box
  };
  for (const auto& c : cases) {
    const TPage p(OnePagePDF("/Pattern cs /P scn 0 0 100 100 re f", "<< /Pattern << /P 5 0 R >> >>",
                          {TilingPattern(c.Box, c.Steps, "0 0 1 rg 0 0 2 2 re f")}),
                  c.DPI, true);
    const TFPLPattern* pat = OnlyPattern(p);
    ASSERT_TRUE(pat) << c.Box;
    EXPECT_EQ(pat->FPatternType, ptColorTile);
    EXPECT_EQ(pat->FTileImageData.Width(), c.W) << c.Box << " " << c.Steps;
    EXPECT_EQ(pat->FTileImageData.Height(), c.H) << c.Box << " " << c.Steps;
    EXPECT_NEAR(pat->FTileScale, c.Scale, 1e-9 * c.Scale) << c.Box;
  }
}

TEST(TilingPattern, BadCellsGiveNoPictureOrStayUnknown) {
  struct TCase { std::string Dict; TFPLPatternType Type; bool Picture; } cases[] = {
      {"/TilingType 1 /BBox [0 0 10 10] /XStep -10 /YStep 10", ptColorTile, false},  // negative step: empty
      {"/TilingType 1 /BBox [0 0 0 10]", ptColorTile, false},                        // zero-width box
      {"/TilingType 4 /BBox [0 0 10 10]", ptUnknown, false},
      {"/BBox [0 0 10 10]", ptUnknown, false},
      {"/TilingType 1 /BBox [0 0 10]", ptUnknown, false},
      {"/TilingType 1 /BBox [0 0 10 (x)]", ptUnknown, false},
  };
  for (const auto& c : cases) {
    const TPage p(OnePagePDF(kBlueFirst + "/Pattern cs /P scn 0 0 100 100 re f", "<< /Pattern << /P 5 0 R >> >>",
                          {StreamObject("/PatternType 1 " + c.Dict, "1 0 0 rg 0 0 5 5 re f")}),
                  72, false);
    const TFPLPattern* pat = OnlyPattern(p);
    ASSERT_TRUE(pat) << c.Dict;
    EXPECT_EQ(pat->FPatternType, c.Type) << c.Dict;
    EXPECT_EQ(!pat->FTileImageData.Empty(), c.Picture) << c.Dict;
    // Unknown patterns fill with the solid colour; a tile without a picture paints nothing.
    EXPECT_EQ(p.Pixel(50, 50), (c.Type == ptUnknown ? TRGB{0, 0, 255} : TRGB{255, 255, 255})) << c.Dict;
  }
}

TEST(TilingPattern, CellsRepeatAtTheirSizeWithThePatternMatrix) {
  // A 10 × 10 cell, red in its lower left quarter, white elsewhere.
  const std::string cell = "1 0 0 rg 0 0 5 5 re f";
  for (const char* matrix : {"", "/Matrix [1 0 0 1 5 0]"}) {
    const TPage p(OnePagePDF("2 0 0 2 0 0 cm /Pattern cs /P scn 0 0 50 50 re f", "<< /Pattern << /P 5 0 R >> >>",
                          {TilingPattern("[0 0 10 10]", "/XStep 10 /YStep 10", cell, matrix)}),
                  72, false);
    const int shift = *matrix ? 5 : 0;
    for (int x : {2, 7, 12, 17, 52}) {
      // Device row 97 is page y 2.5: the lower half of the first cell row.
      const bool red = ((x + 10 - shift) % 10) < 5;
      EXPECT_EQ(p.Pixel(x, 97), (red ? TRGB{255, 0, 0} : TRGB{255, 255, 255})) << matrix << " x " << x;
      EXPECT_EQ(p.Pixel(x, 92), (TRGB{255, 255, 255})) << matrix << " x " << x;
    }
  }
}

TEST(TilingPattern, TheBackdropShowsThroughGapsAndUnpaintedCells) {
  // Cells of 10 points, red in their lower left quarter only, on a blue page; steps of 20
  // and 15 points leave gaps between them.
  const std::string cell = "1 0 0 rg 0 0 5 5 re f";
  const TRGB red{255, 0, 0}, blue{0, 0, 255};
  const auto px = [](double Points) { return static_cast<int>(Points * 110 / 72); };
  struct TCase { const char* What; double X, Y; TRGB Color; } cases[] = {  // page points, y upwards
      {"painted", 2, 92, red},
      {"unpainted part of the cell", 7, 92, blue},
      {"unpainted part of the cell", 2, 97, blue},
      {"gap between columns", 15, 92, blue},
      {"next column", 22, 92, red},
      {"gap between rows", 2, 87, blue},
      {"next row", 2, 77, red},
  };
  // Filling the page repeats the cell; filling only around the first cell paints it once.
  for (const char* fill : {"0 0 100 100 re f", "0 90 10 10 re f"}) {
    const TPage p(OnePagePDF(std::string("0 0 1 rg 0 0 100 100 re f /Pattern cs /P scn ") + fill,
                             "<< /Pattern << /P 5 0 R >> >>",
                             {TilingPattern("[0 0 10 10]", "/XStep 20 /YStep 15", cell, "/Matrix [1 0 0 1 0 90]")}),
                  110, false);
    for (const TCase& c : cases) {
      const bool once = fill[2] == '9';
      if (once && (c.X > 10 || c.Y < 90)) continue;
      EXPECT_EQ(p.Pixel(px(c.X), px(100 - c.Y)), c.Color) << fill << ": " << c.What << " at " << c.X << "," << c.Y;
    }
  }
}

TEST(TilingPattern, CellsDrawnMuchSmallerAverageWithTheirTransparency) {
  // One-point cells, a quarter red: averaged down before drawing, each page pixel is a
  // quarter red over the blue backdrop.
  const TPage p(OnePagePDF("0 0 1 rg 0 0 100 100 re f /Pattern cs /P scn 0 0 100 100 re f", "<< /Pattern << /P 5 0 R >> >>",
                           {TilingPattern("[0 0 10 10]", "/XStep 10 /YStep 10", "1 0 0 rg 0 0 5 5 re f",
                                          "/Matrix [0.1 0 0 0.1 0 0]")}),
                72, false);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{50, 60}})
    EXPECT_TRUE(Near(p.Pixel(x, y), {64, 0, 191}, 3)) << Show(p.Pixel(x, y));
}

TEST(TilingPattern, EveryUseOfACellLetsTheBackdropShowWhereItPaintsNothing) {
  // A blue page painted with a cell red in its left half (or an uncoloured one given
  // red) by a fill, a stroke and text: some pixels turn red and none white.
  struct TCase { const char* What; const char* Content; } cases[] = {
      {"fill", "/Pattern cs /P scn 10 10 80 80 re f"},
      {"stroke", "/Pattern CS /P SCN 20 w 10 50 m 90 50 l S"},
      {"text", "BT /Pattern cs /P scn /F 80 Tf 10 20 Td (HM) Tj ET"},
      {"uncoloured fill", "/CS cs 1 0 0 /U scn 10 10 80 80 re f"},
  };
  const std::string half = "1 0 0 rg 0 0 2 4 re f";
  for (const TCase& c : cases) {
    const TPage p(OnePagePDF(std::string("0 0 1 rg 0 0 100 100 re f ") + c.Content,
                             "<< /ColorSpace << /CS [/Pattern /DeviceRGB] >> /Pattern << /P 5 0 R /U 6 0 R >> "
                             "/Font << /F 7 0 R >> >>",
                             {TilingPattern("[0 0 4 4]", "/XStep 4 /YStep 4", half),
                              StreamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4",
                                           half),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"}),
                  72, false);
    int reds = 0, lighter = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const TRGB c = p.Pixel(x, y);
        reds += c == TRGB{255, 0, 0};
        lighter += c[1] > 0;  // neither red, nor blue, nor a mix of the two
      }
    EXPECT_GT(reds, 100) << c.What;
    EXPECT_EQ(lighter, 0) << c.What;
  }
}

TEST(TilingPattern, AFillMeetingOneCellOrNoneLeavesTheBackdrop) {
  // Cells 50 points apart: the first fill meets only the cell at the origin, the second
  // (between cells) none. Neither covers the blue page with gap padding.
  const TPage p(OnePagePDF("0 0 1 rg 0 0 100 100 re f /Pattern cs /P scn 0 0 30 30 re f 60 15 20 20 re f",
                           "<< /Pattern << /P 5 0 R >> >>",
                           {TilingPattern("[0 0 10 10]", "/XStep 50 /YStep 50", "1 0 0 rg 0 0 10 10 re f")}),
                72, false);
  struct TCase { int X, Y; TRGB Color; } cases[] = {
      {5, 95, {255, 0, 0}},  // in the cell
      {20, 80, {0, 0, 255}},  // the first fill beyond the cell
      {70, 75, {0, 0, 255}},  // the second fill
  };
  for (const auto& c : cases) EXPECT_EQ(p.Pixel(c.X, c.Y), c.Color) << c.X << "," << c.Y;
}

TEST(TilingPattern, UncolouredCellsTakeTheColourGivenWithThePattern) {
  // The cell fills its lower left quarter and asks for blue, which an uncoloured cell
  // ignores; the rest of the cell lets the green page below show.
  const std::string cell = "0 0 1 rg 0 0 5 5 re f";
  struct TCase { const char* Base; const char* Components; TRGB Painted; int Tolerance; } cases[] = {
      {"/DeviceRGB", "1 0 0", {255, 0, 0}, 0},
      {"/DeviceGray", "0.5", {128, 128, 128}, 1},
      {"/DeviceCMYK", "0 0 1 0", {255, 255, 0}, 40},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 1] /N 1 >>]", "1",
       {255, 0, 255}, 1},
  };
  for (const TCase& c : cases) {
    const TPage p(OnePagePDF(std::string("0 1 0 rg 0 0 100 100 re f /CS cs ") + c.Components + " /P scn 0 0 100 100 re f",
                          std::string("<< /ColorSpace << /CS [/Pattern ") + c.Base + "] >> /Pattern << /P 5 0 R >> >>",
                          {StreamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                                        cell)}),
                  72, false);
    EXPECT_TRUE(Near(p.Pixel(2, 97), c.Painted, c.Tolerance)) << c.Base << ": " << Show(p.Pixel(2, 97));
    EXPECT_TRUE(Near(p.Pixel(12, 87), c.Painted, c.Tolerance)) << c.Base << ": " << Show(p.Pixel(12, 87));
    EXPECT_EQ(p.Pixel(7, 97), (TRGB{0, 255, 0})) << c.Base;
    EXPECT_EQ(p.Pixel(2, 92), (TRGB{0, 255, 0})) << c.Base;
  }
}

TEST(TilingPattern, StrokesPaintWithTheCell) {
  // A 20-point wide line along page y 50 stroked with a cell red in its lower left
  // quarter: the pen shows the cells, not the stroke colour; with an uncoloured cell
  // the colour given with the pattern.
  struct TCase { const char* Set; const char* Paint; TRGB Painted; } cases[] = {
      {"/Pattern CS /P SCN", "1 0 0 rg 0 0 5 5 re f", {255, 0, 0}},
      {"/CS CS 0 0 1 /U SCN", "0 0 5 5 re f", {0, 0, 255}},
  };
  for (const TCase& c : cases) {
    const TPage p(OnePagePDF(std::string("0 g 0 G 20 w ") + c.Set + " 0 50 m 100 50 l S",
                          "<< /ColorSpace << /CS [/Pattern /DeviceRGB] >> /Pattern << /P 5 0 R /U 6 0 R >> >>",
                          {TilingPattern("[0 0 10 10]", "/XStep 10 /YStep 10", c.Paint),
                           StreamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                                        c.Paint)}),
                  72, false);
    // Page y 42.5 (device row 57) lies in the lower half of a cell row, y 47.5 (row 52) in the upper.
    EXPECT_EQ(p.Pixel(2, 57), c.Painted) << c.Set;
    EXPECT_EQ(p.Pixel(7, 57), (TRGB{255, 255, 255})) << c.Set;
    EXPECT_EQ(p.Pixel(2, 52), (TRGB{255, 255, 255})) << c.Set;
    EXPECT_EQ(p.Pixel(2, 30), (TRGB{255, 255, 255})) << c.Set;  // beyond the pen
  }
}

TEST(TilingPattern, APatternInAFormLiesInTheFormsSpace) {
  // The form doubles its content and is drawn moved 10 points right; inside it a cm
  // before the fill must not move the cells. Cells 10 units wide, red in their left half,
  // so 20 points on the page: red from page x 10 to 20, white from 20 to 30.
  const std::string form = StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 0 0]"
                                        " /Resources << /Pattern << /P 6 0 R >> >>",
                                        "/Pattern cs /P scn q 0.5 0 0 0.5 1 0 cm 0 0 90 90 re f Q");
  const TPage p(OnePagePDF("q 1 0 0 1 10 0 cm /F Do Q /Pattern cs /P scn 0 50 100 50 re f",
                        "<< /XObject << /F 5 0 R >> /Pattern << /P 6 0 R >> >>",
                        {form, TilingPattern("[0 0 10 10]", "/XStep 10 /YStep 10", "1 0 0 rg 0 0 5 10 re f")}),
                72, false);
  for (int x : {12, 18, 32, 38}) EXPECT_EQ(p.Pixel(x, 80), (TRGB{255, 0, 0})) << "form, x " << x;
  for (int x : {22, 28, 42}) EXPECT_EQ(p.Pixel(x, 80), (TRGB{255, 255, 255})) << "form, x " << x;
  // The page's own fill with the same pattern keeps the page's space: 5-point halves.
  for (int x : {2, 12}) EXPECT_EQ(p.Pixel(x, 20), (TRGB{255, 0, 0})) << "page, x " << x;
  EXPECT_EQ(p.Pixel(7, 20), (TRGB{255, 255, 255})) << "page";
  // Where the page's cell paints nothing the form's red cell below shows.
  EXPECT_EQ(p.Pixel(17, 20), (TRGB{255, 0, 0})) << "page over form";
  EXPECT_EQ(p.R->FPatterns.size(), 2u);
}

TEST(TilingPattern, APatternUsedTwiceIsMadeOnce) {
  const TPage p(OnePagePDF("/Pattern cs /P scn 0 0 40 40 re f /Pattern CS /P SCN /DeviceRGB cs 0 0 1 rg /Pattern cs /P scn 50 50 40 40 re f",
                        "<< /Pattern << /P 5 0 R >> >>",
                        {TilingPattern("[0 0 10 10]", "", "1 0 0 rg 0 0 10 10 re f")}),
                72, false);
  EXPECT_EQ(p.R->FPatterns.size(), 1u);
  EXPECT_EQ(p.Pixel(20, 80), (TRGB{255, 0, 0}));
  EXPECT_EQ(p.Pixel(70, 30), (TRGB{255, 0, 0}));
}

TEST(TilingPattern, EveryFillShowsTheSameTiles) {
  // A two-colour cell with steps beyond its box (so the texture carries padding), filled
  // in two areas one period apart in each direction: the second fill, made from the
  // texture kept since the first, must show the same pixels.
  const std::string cell = "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 3 3 4 4 re f";
  const TPage p(OnePagePDF("/Pattern cs /P scn 0 0 40 30 re f 60 60 40 30 re f", "<< /Pattern << /P 5 0 R >> >>",
                        {TilingPattern("[0 0 10 10]", "/XStep 20 /YStep 15", cell)}),
                72, false);
  // Page y 0..30 is device rows 70..100; page y 60..90 is rows 10..40.
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 39; ++x) ASSERT_EQ(p.Pixel(x, 70 + y), p.Pixel(60 + x, 10 + y)) << x << "," << y;
  EXPECT_EQ(p.Pixel(5, 95), (TRGB{0, 0, 255}));
}

TEST(TilingPattern, CellsThatDrawThemselvesEnd) {
  // P's cell fills with P; Q's cell with P and Q: nesting ends and the page renders.
  const std::string selfCell = "1 0 0 rg 0 0 5 5 re f /Pattern cs /P scn 5 5 5 5 re f";
  const std::string mutual = "/Pattern cs /P scn 0 0 10 10 re f /Q scn 0 0 3 3 re f";
  const TPage p(OnePagePDF("/Pattern cs /Q scn 0 0 100 100 re f", "<< /Pattern << /P 5 0 R /Q 6 0 R >> >>",
                        {TilingPattern("[0 0 10 10]", "", selfCell), TilingPattern("[0 0 10 10]", "", mutual)}),
                72, false);
  EXPECT_TRUE(p.R->FErrorDesc.empty()) << p.R->FErrorDesc;
  EXPECT_EQ(p.Pixel(2, 97), (TRGB{255, 0, 0}));  // P drawn inside Q's cell
}

// --- soft masks and blend modes ------------------------------------------------------------

TEST(PatternState, SoftMasksAndBlendModesReachTheDevice) {
  const std::string res =
      "<< /ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> /BM /Multiply >> "
      "/W << /SMask << /S /Luminosity /G 6 0 R >> /BM /Multiply >> >> >>";
  const std::vector<std::string> groups{StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 g 0 0 100 100 re f"),
                                        StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "1 g 0 0 100 100 re f")};
  const TPage black(OnePagePDF("0 0 1 rg 0 0 100 100 re f /M gs 1 0 0 rg 0 0 50 100 re f", res, groups), 72, false);
  EXPECT_EQ(black.Pixel(25, 50), (TRGB{0, 0, 255}));  // the black luminosity mask hides the red
  const TPage white(OnePagePDF("0 0 1 rg 0 0 100 100 re f /W gs 1 0 0 rg 0 0 50 100 re f", res, groups), 72, false);
  EXPECT_EQ(white.Pixel(25, 50), (TRGB{0, 0, 0}));  // shown through white: red times blue
}

// --- the corpus files ------------------------------------------------------------------

// A page of a corpus file at 72 dpi (1 pixel = 1 point; rows count from the top of the
// 400 × 300 pages), without text.
struct TCorpusPage {
  TPDFDocument Doc;
  std::unique_ptr<TPDFRenderer> R;
  int Height = 0;

  TCorpusPage(const std::string& Name, int Page) {
    std::ifstream in(std::string(RASTELLE_CORPUS_DIR) + "/pdf/" + Name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    Doc.LoadFromString(bytes.str(), "");
    R = std::make_unique<TPDFRenderer>(Doc);
    R->FPageDict = Doc.PageTree().GetPage(Page);
    R->Render();
    Height = R->FBitmap.Height();
  }
  // The pixel at page point (X, Y).
  TRGB At(int X, int Y) const {
    const std::uint8_t* p = R->FBitmap.Row(Height - 1 - Y) + 3 * X;
    return {p[2], p[1], p[0]};
  }
};

bool HaveCorpus() { return std::filesystem::exists(std::string(RASTELLE_CORPUS_DIR) + "/pdf/gfx-shadings.pdf"); }

TEST(CorpusPatterns, ShShadings) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus";
  const TRGB white{255, 255, 255};
  {
    // Axial red to blue over x 100..300 in clip rectangles 20..380: the upper one (no
    // Extend) leaves the rest of its rectangle alone, the lower one extends both ends.
    const TCorpusPage p("gfx-shadings.pdf", 1);
    EXPECT_TRUE(Near(p.At(101, 200), {255, 0, 0}, 4)) << Show(p.At(101, 200));
    EXPECT_TRUE(Near(p.At(298, 200), {0, 0, 255}, 4)) << Show(p.At(298, 200));
    EXPECT_EQ(p.At(50, 200), white);
    EXPECT_EQ(p.At(350, 200), white);
    EXPECT_EQ(p.At(50, 80), (TRGB{255, 0, 0}));
    EXPECT_EQ(p.At(350, 80), (TRGB{0, 0, 255}));
  }
  {
    // Radial, Extend [false true]: the end colour goes on beyond the outer circle, and
    // the inner circle is white.
    const TCorpusPage p("gfx-shadings.pdf", 2);
    EXPECT_EQ(p.At(200, 150), white);
    EXPECT_TRUE(Near(p.At(25, 25), {128, 0, 128}, 2)) << Show(p.At(25, 25));
    EXPECT_EQ(p.At(25, 25), p.At(375, 265));
    EXPECT_EQ(p.At(10, 10), white);  // outside the clip
  }
  {
    // Offset circles extended both ways: blue all around, red towards the small circle.
    const TCorpusPage p("gfx-shadings.pdf", 3);
    for (const auto& [x, y] : {std::pair{25, 25}, {375, 265}}) EXPECT_EQ(p.At(x, y), (TRGB{0, 0, 255})) << x;
    EXPECT_GT(p.At(200, 150)[0], 120) << Show(p.At(200, 150));
  }
  {
    // DeviceGray axial: a ramp from black to white; DeviceCMYK axial: from white; the
    // function-based and mesh shadings vary across the page.
    const TCorpusPage p("gfx-shadings.pdf", 5);
    EXPECT_TRUE(Near(p.At(25, 262), {4, 4, 4}, 6)) << Show(p.At(25, 262));
    EXPECT_TRUE(Near(p.At(200, 262), {128, 128, 128}, 6)) << Show(p.At(200, 262));
    EXPECT_TRUE(Near(p.At(375, 262), {252, 252, 252}, 6)) << Show(p.At(375, 262));
    EXPECT_TRUE(Near(p.At(21, 227), white, 3)) << Show(p.At(21, 227));
    EXPECT_FALSE(Near(p.At(21, 227), p.At(378, 227), 60));
    EXPECT_FALSE(Near(p.At(25, 70), p.At(375, 70), 60));
    EXPECT_EQ(p.At(25, 145), white);  // beside the triangle
    EXPECT_FALSE(Near(p.At(200, 145), white, 60));
  }
  {
    // Shading patterns: a ramp inside the star; the gradient fill under ca 0.5 lets the
    // black bar under it show through.
    const TCorpusPage p("gfx-shadings.pdf", 4);
    EXPECT_FALSE(Near(p.At(60, 150), p.At(140, 150), 30));
    EXPECT_FALSE(Near(p.At(250, 252), p.At(250, 245), 60));
  }
}

TEST(CorpusPatterns, FunctionTypesDriveAxialShadings) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus";
  const TCorpusPage p("gfx-functions.pdf", 1);
  // Seven bands from y = 250 down in steps of 38 over x 150..390, each a ramp.
  for (int i = 0; i < 7; ++i) {
    const int y = 250 - i * 38 + 15;
    bool varies = false;
    for (int x : {190, 230, 270, 310, 350, 388}) varies = varies || !Near(p.At(152, y), p.At(x, y), 40);
    EXPECT_TRUE(varies) << "band " << i << " " << Show(p.At(152, y));
  }
  // Type 0 with 256 samples: red rises, green falls.
  EXPECT_TRUE(Near(p.At(151, 265), {1, 254, 4}, 8)) << Show(p.At(151, 265));
  EXPECT_TRUE(Near(p.At(389, 265), {254, 1, 250}, 8)) << Show(p.At(389, 265));
  // The calculator's ifelse band steps from green to dark blue halfway.
  const int ifelse = 250 - 5 * 38 + 15;
  EXPECT_GT(p.At(190, ifelse)[1], 60) << Show(p.At(190, ifelse));
  EXPECT_TRUE(Near(p.At(350, ifelse), {0, 0, 77}, 4)) << Show(p.At(350, ifelse));
  // Type 2 with N 1 from white to dark red.
  EXPECT_TRUE(Near(p.At(151, 250 - 2 * 38 + 15), {255, 255, 255}, 4));
  EXPECT_TRUE(Near(p.At(389, 250 - 2 * 38 + 15), {205, 0, 0}, 4));
}

TEST(CorpusPatterns, TilingPatterns) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus";
  const TCorpusPage p("gfx-tiling.pdf", 1);
  // Five patterns made, the coloured one shared by its two uses; the missing name none.
  EXPECT_EQ(p.R->FPatterns.size(), 5u);
  // The coloured 20-point cell: red square at its lower left, blue at its upper right,
  // with cells starting at page multiples of 20.
  EXPECT_EQ(p.At(27, 182), (TRGB{255, 0, 0}));
  EXPECT_EQ(p.At(37, 172), (TRGB{0, 0, 255}));
  EXPECT_EQ(p.At(27, 175), (TRGB{255, 255, 255}));
  EXPECT_EQ(p.At(27, 22), (TRGB{255, 0, 0}));  // used again at the bottom
  // The missing pattern paints white inside its black frame.
  EXPECT_EQ(p.At(355, 20), (TRGB{255, 255, 255}));
  // The uncoloured cell is drawn in the colour given with scn: red, then blue.
  bool red = false, blue = false;
  for (int x = 145; x < 160; ++x) red = red || p.At(x, 176) == TRGB{255, 0, 0};
  for (int x = 270; x < 285; ++x) blue = blue || p.At(x, 176) == TRGB{0, 0, 255};
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace rastelle
