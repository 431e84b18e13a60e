// Type 3 glyphs drawn by running their procedures through the interpreter, and the
// bounds on nested content.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFTraceCanvas.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

using rastelle::testing::MiniPDF;

// A Type 3 font whose procedures are given by code.
struct TTestType3Font : TPDFTextFont {
  std::map<std::uint32_t, std::string> Procs;
  TPDFXForm Matrix{0.001, 0, 0, 0.001, 0, 0};
  double Width = 1000;
  TPDFObject* Resources = nullptr;

  bool IsType3() const override { return true; }
  TPDFXForm FontMatrix() const override { return Matrix; }
  double GlyphWidth(std::uint32_t) const override { return Width; }
  std::string GlyphProcedure(std::uint32_t Code) const override {
    const auto It = Procs.find(Code);
    return It == Procs.end() ? std::string() : It->second;
  }
  TPDFObject* GlyphResources() const override { return Resources; }
};

std::string Stream(const std::string& Data, const std::string& Dict = "") {
  return "<< /Length " + std::to_string(Data.size()) + " " + Dict + " >>\nstream\n" + Data + "\nendstream";
}

const std::string kGreenForm = Stream("0 1 0 rg 0 0 1 1 re f", "/Type /XObject /Subtype /Form /BBox [0 0 1 1]");

// Renders a 100 x 100 pt page at 72 dpi (device y = 100 - y) whose font /F is Font;
// object 5 is the font dictionary, 6 a form painting green, 7 a resource dictionary
// naming that form /Y, 8 onwards Extra (the page names object 8 /N). With
// GlyphResources, object 7 is the font's glyph resources.
struct TType3Run {
  std::vector<std::string> Lines;
  std::string Error;

  std::string Painted() const {
    std::string s;
    for (const auto& l : Lines)
      if (l.rfind("FillPath", 0) == 0 || l.rfind("StrokePath", 0) == 0) s += l + "\n";
    return s;
  }
  std::vector<std::string> Moves() const {
    std::vector<std::string> m;
    for (const auto& l : Lines)
      if (l.rfind("MoveTo", 0) == 0) m.push_back(l);
    return m;
  }
};

TType3Run RenderWith(const std::string& Content, const std::shared_ptr<TTestType3Font>& Font, bool GlyphResources = false,
                     const std::vector<std::string>& Extra = {}) {
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R"
                                  " /Resources << /Font << /F 5 0 R >> /XObject << /X 6 0 R /N 8 0 R >> >> >>",
                                  Stream(Content), "<< /Type /Font /Subtype /Type3 >>", kGreenForm,
                                  "<< /XObject << /Y 6 0 R >> >>"};
  bodies.insert(bodies.end(), Extra.begin(), Extra.end());
  TPDFDocument doc;
  doc.LoadFromString(MiniPDF(bodies), "");
  if (GlyphResources) Font->Resources = doc.GetIndirectObject(7);
  TPDFRenderer r(doc);
  TPDFTraceCanvas canvas(true);
  r.FExternalDevice = &canvas;
  r.FSettings.DPI = 72;
  r.FPageDict = doc.PageTree().GetPage(1);
  r.FontSelector = [Font](TPDFObject*) { return Font; };
  r.Render();
  return {canvas.Lines(), r.FErrorDesc};
}

const char* kTriangle = "0 0 m 1000 0 l 1000 1000 l h f";

TEST(Type3Glyphs, ProceduresRunAtThePenInTheirOwnColourRules) {
  auto font = std::make_shared<TTestType3Font>();
  font->Procs['a'] = std::string("1000 0 0 0 1000 1000 d1 1 0 0 rg ") + kTriangle;  // d1: colour ignored
  font->Procs['b'] = std::string("1000 0 d0 1 0 0 rg ") + kTriangle;                // d0: its own red
  const TType3Run run = RenderWith("BT /F 10 Tf 1 0 0 1 10 50 Tm 0 0 1 rg (abc) Tj (a) Tj ET", font);
  EXPECT_EQ(run.Painted(), "FillPath nz 3pts #0000FF a1\nFillPath nz 3pts #FF0000 a1\nFillPath nz 3pts #0000FF a1\n");
  // Glyphs 10 pt apart; "c" has no procedure but advances; the next string goes on.
  const std::vector<std::string> want{"MoveTo 10 50", "MoveTo 20 50", "MoveTo 40 50"};
  EXPECT_EQ(run.Moves(), want);
  EXPECT_TRUE(run.Error.empty()) << run.Error;
}

TEST(Type3Glyphs, FontMatrixMapsGlyphsWidthsAndAdjustments) {
  auto font = std::make_shared<TTestType3Font>();
  font->Matrix = {0.002, 0, 0.0005, 0.001, 0, 0};  // wide and sheared
  font->Width = 500;                               // one text-space unit
  font->Procs['a'] = "0 0 m 0 1000 l 1000 0 l h f";
  const TType3Run run = RenderWith("BT /F 10 Tf 1 0 0 1 10 50 Tm [(a) -1000 (a)] TJ ET", font);
  const std::vector<std::string> want{"MoveTo 10 50", "LineTo 15 40", "LineTo 30 50", "ClosePath",
                                      "MoveTo 30 50", "LineTo 35 40", "LineTo 50 50", "ClosePath"};
  std::vector<std::string> got;
  for (const auto& l : run.Lines)
    if (l.rfind("MoveTo", 0) == 0 || l.rfind("LineTo", 0) == 0 || l.rfind("ClosePath", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, want);
}

TEST(Type3Glyphs, RenderingModesPaintAndClip) {
  // Painting: the procedure's own fill; the clip modes gather the paths of all glyphs of
  // the string (images left out) into one clip.
  struct TCase { int Mode; std::size_t Fills; const char* Clip; } cases[] = {
      {0, 2, ""}, {1, 2, ""}, {2, 2, ""}, {3, 0, ""}, {4, 2, "NullPath 6pts clip nz"}, {6, 2, "NullPath 6pts clip nz"},
      {7, 0, "NullPath 6pts clip nz"}};
  auto font = std::make_shared<TTestType3Font>();
  font->Procs['a'] = kTriangle;
  font->Procs['i'] = "q 1000 0 0 1000 0 0 cm BI /W 1 /H 1 /IM true ID \x80 EI Q";
  for (const auto& c : cases) {
    const TType3Run run = RenderWith("BT /F 10 Tf " + std::to_string(c.Mode) + " Tr 10 50 Td (aia) Tj ET", font);
    std::size_t fills = 0;
    std::string clip;
    for (const auto& l : run.Lines) {
      fills += l.rfind("FillPath", 0) == 0;
      if (l.find(" clip") != std::string::npos) clip = l;
    }
    EXPECT_EQ(fills, c.Fills) << "Tr " << c.Mode;
    EXPECT_EQ(clip, c.Clip) << "Tr " << c.Mode;
    EXPECT_TRUE(run.Error.empty()) << run.Error;
  }
}

TEST(Type3Glyphs, StateClipAndMatrixAreRestoredAfterEachGlyph) {
  auto font = std::make_shared<TTestType3Font>();
  font->Procs['a'] = "1000 0 d0 5 w 0 1 0 RG 2 0 0 2 0 0 cm 0 0 100 100 re W n 0 0 m 100 100 l S";
  const TType3Run run = RenderWith("BT /F 10 Tf 10 50 Td (a) Tj ET 0 0 1 RG 50 50 m 60 60 l S", font);
  const std::string p = run.Painted();
  // The glyph strokes 5 units of its space (0.1 pt); the page's stroke is back to 1 pt,
  // blue and in page space.
  EXPECT_NE(p.find("StrokePath 2pts #00FF00 a1 w0.1 "), std::string::npos) << p;
  EXPECT_NE(p.find("StrokePath 2pts #0000FF a1 w1 "), std::string::npos) << p;
  const std::vector<std::string> m = run.Moves();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[2], "MoveTo 50 50");
}

TEST(Type3Glyphs, ProceduresUseTheFontResourcesElseTheEnclosingOnes) {
  auto font = std::make_shared<TTestType3Font>();
  font->Procs['a'] = "/Y Do";
  font->Procs['b'] = "/X Do";
  // With the font's resources only /Y is known; without them only /X.
  EXPECT_EQ(RenderWith("BT /F 10 Tf (ab) Tj ET", font, true).Painted(), "FillPath nz 4pts #00FF00 a1\n");
  auto plain = std::make_shared<TTestType3Font>();
  plain->Procs = font->Procs;
  EXPECT_EQ(RenderWith("BT /F 10 Tf (ab) Tj ET", plain).Painted(), "FillPath nz 4pts #00FF00 a1\n");
}

TEST(Type3Glyphs, GlyphShowingItsOwnFontIsBounded) {
  auto font = std::make_shared<TTestType3Font>();
  font->Procs['a'] = std::string("BT /F 1 Tf (aaaa) Tj ET ") + kTriangle;
  const TType3Run run = RenderWith("BT /F 10 Tf (a) Tj ET", font);
  // The outer glyph and the four it shows; theirs are not run.
  EXPECT_EQ(run.Moves().size(), 5u);
  EXPECT_TRUE(run.Error.empty()) << run.Error;
}

TEST(NestedContent, FormsDrawingFormsManyTimesStayWithinTheBudget) {
  // Five levels of forms, each drawing the next 40 times: 2.5 million leaf forms
  // unbounded. Each form is padded to 60 kB so that the budget ends it after about a
  // thousand runs.
  const std::string padding(60000, ' ');
  std::vector<std::string> forms;
  for (int level = 0; level < 5; ++level) {
    std::string content;
    for (int i = 0; i < 40; ++i) content += "/N Do ";
    if (level == 4) content = "0 0 1 1 re f";
    forms.push_back(Stream(content + padding, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " +
                                                  std::to_string(9 + level) + " 0 R >> >>"));
  }
  const TType3Run run = RenderWith("/N Do", std::make_shared<TTestType3Font>(), false, forms);
  const auto leaves = std::count(run.Lines.begin(), run.Lines.end(), std::string("FillPath nz 4pts #000000 a1"));
  EXPECT_GT(leaves, 100);
  EXPECT_LT(leaves, 2000);
}

}  // namespace
}  // namespace rastelle
