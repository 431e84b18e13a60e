// The content interpreter, checked through the operator sequences it gives a tracing
// canvas, and through pixels where widths matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFContentRun.h"
#include "pdf/render/PDFOptionalContent.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFTraceCanvas.h"
#include "../../support/MiniPDF.h"
#include "RenderedPage.h"

namespace rastelle {
namespace {

using rastelle::testing::OnePagePDF;

// What one page render leaves behind for the checks: the trace canvas's lines, the renderer's
// error description and the warnings it gathered.
struct TRun {
  std::vector<std::string> Lines;
  std::string Error;
  TPDFWarnings Warnings;
};

// Loads Pdf and draws its first page onto a trace canvas at DPI. The load result is not checked
// here; each test judges only the lines, error and warnings that come back.
TRun RenderPDF(const std::string& Pdf, double DPI = 72, std::vector<TFPLOCGState> OCG = {}, bool UseOCProperties = false) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  TPDFRenderer r(doc);
  TPDFTraceCanvas canvas;
  r.FExternalDevice = &canvas;
  r.FSettings.DPI = DPI;
  r.FPageDict = doc.PageTree().GetPage(1);
  // With UseOCProperties the document's own default states replace OCG. Otherwise OCG is used as
  // given, and it is empty unless the test passes one.
  r.FSettings.OCGStates = UseOCProperties ? DefaultOCGStates(doc) : OCG;
  r.Render();
  return {canvas.Lines(), r.FErrorDesc, r.FWarnings};
}

// Wraps Content in a one-page document with the given resource dictionary. The tests here refer to
// the Extra objects as 5 0 R, 6 0 R and so on, in order.
TRun RenderContent(const std::string& Content, const std::string& Resources = "<< >>",
                   const std::vector<std::string>& Extra = {}) {
  return RenderPDF(OnePagePDF(Content, Resources, Extra));
}

// Keeps only the painting lines, one per line, so tests can look for a colour or count paints;
// path-building and clip lines are dropped. rfind(prefix, 0) == 0 is a prefix test, and
// "StrokeAndFill" also catches StrokeAndFillPath.
std::string Painted(const TRun& Run) {
  std::string s;
  for (const auto& l : Run.Lines)
    if (l.rfind("FillPath", 0) == 0 || l.rfind("StrokePath", 0) == 0 || l.rfind("StrokeAndFill", 0) == 0 ||
        l.rfind("FillClippingPath", 0) == 0)
      s += l + "\n";
  return s;
}

// Each case pairs a content text with its expected tokens. A string with nested parentheses and an
// escaped ')' stays one token, as do hex strings and whole dictionaries. Array brackets come out
// as separate tokens.
TEST(ContentTokenizer, SplitsStringsNamesArraysAndComments) {
  const struct {
    const char* Text;
    std::vector<std::string> Want;
  } cases[] = {
      {"/A/B(x (y) \\) z)<41 42><</K 1>>[1 2]'", {"/A", "/B", "(x (y) \\) z)", "<41 42>", "<</K 1>>", "[", "1", "2", "]", "'"}},
      // A comment runs to the end of its line, also straight after a token, and at the end.
      {"0 0 9 9 re% 1 0 0 rg\nf", {"0", "0", "9", "9", "re", "f"}},
      {"% whole line\r\n%another\rS\n%c\x0b", {"S"}},
      {"1 g%", {"1", "g"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TPDFContentTokenizer t(c.Text);
    std::vector<std::string> tokens;
    std::string_view tok;
    while (t.Next(tok)) tokens.emplace_back(tok);
    EXPECT_EQ(tokens, c.Want);
  }
}

TEST(ContentInterpreter, CommentsAreNeitherRunNorJoinedToOperators) {
  // The '%' hides a red fill for the rest of its line. "re% fill it" must still end the re token
  // at '%', so the blue rectangle is filled by the f on the next line.
  const TRun run = RenderContent("0 0 1 rg % 1 0 0 rg 0 0 50 50 re f\n10 10 20 20 re% fill it\nf");
  EXPECT_EQ(Painted(run).find("#FF0000"), std::string::npos) << Painted(run);
  EXPECT_NE(Painted(run).find("#0000FF"), std::string::npos) << Painted(run);
}

TEST(ContentInterpreter, ResourceNamesAreDecodedLikeDictionaryKeys) {
  // The form's Length of 23 is exactly the byte count of its one content line.
  const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 23 >>\nstream\n"
                           "1 0 0 rg 0 0 10 10 re f\nendstream";
  const std::string longName(200, 'X');
  // #41#42 decodes to AB, so /X#41#42 in content must find /XAB in the resources. #20 is written
  // the same on both sides, and a 200-character name must not be cut short.
  struct TCase { std::string InContent, InResources; } cases[] = {
      {"/X#41#42", "/XAB"},
      {"/Fm#20One", "/Fm#20One"},
      {"/" + longName, "/" + longName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.InContent);
    const TRun run = RenderContent(c.InContent + " Do", "<< /XObject << " + c.InResources + " 5 0 R >> >>", {form});
    EXPECT_NE(Painted(run).find("#FF0000"), std::string::npos);
  }
}

TEST(ContentInterpreter, UprightTextSitsOnAWholePixelRow) {
  // A baseline half a pixel above a row boundary: the stem of "I" ends on the boundary
  // nearest to it, so the row above is fully inked and the row below blank, not both half.
  const std::string Font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  const testing::TRenderedPage Page(testing::OnePagePDF("BT /F1 100 Tf 10 20.4 Td (I) Tj ET", Font));
  ASSERT_TRUE(Page.Rendered);
  // Channel 0 of the row above the boundary is fully inked (0) and the row below is blank (255).
  EXPECT_EQ(Page.At(24, 20)[0], 0);
  EXPECT_EQ(Page.At(24, 19)[0], 255);
}

TEST(ContentInterpreter, APathOpenAcrossTextIsLeftForTheOperatorAfterIt) {
  // The rectangle is not filled with the glyph; the stroke after the text strokes it.
  const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  const TRun run = RenderContent("10 10 50 50 re BT /F1 12 Tf 20 20 Td (I) Tj ET 1 0 0 RG S", font);
  const std::string painted = Painted(run);
  // Exactly two paints: the glyph "I" as a 4-point black fill first, then the rectangle stroked in
  // red by the S that follows ET.
  ASSERT_EQ(std::count(painted.begin(), painted.end(), '\n'), 2) << painted;
  EXPECT_EQ(painted.rfind("FillPath nz 4pts #000000", 0), 0u) << painted;
  EXPECT_NE(painted.find("\nStrokePath 4pts #FF0000"), std::string::npos) << painted;
}

TEST(ContentInterpreter, LineWidthRules) {
  // The widths in the trace are device pixels. A zero width at 110 dpi still gives a one-pixel
  // pen.
  struct TCase { const char* Content; double DPI; const char* Want; } cases[] = {
      {"0 w 10 10 m 90 10 l S", 110, "w1 "},      // zero: one device pixel
      {"2000 w 10 10 m 90 10 l S", 72, "w1 "},    // absurd widths become 1
      {"2 w 10 10 m 90 10 l S", 72, "w2 "},
  };
  for (const auto& c : cases) {
    const TRun run = RenderPDF(OnePagePDF(c.Content), c.DPI);
    EXPECT_NE(Painted(run).find(c.Want), std::string::npos) << c.Content << "\n" << Painted(run);
  }
}

TEST(ContentInterpreter, RotatedPageStrokeKeepsItsWidth) {
  // Under /Rotate 90 the page-to-device matrix swaps axes, and the stroke width must still come
  // out as 2.
  const TRun run = RenderPDF(OnePagePDF("2 w 10 10 m 90 10 l S", "<< >>", {}, "/Rotate 90"), 72);
  EXPECT_NE(Painted(run).find("w2 "), std::string::npos) << Painted(run);
}

TEST(ContentInterpreter, OddDashArrayIsRepeated) {
  // An odd-length dash array is repeated to even length, [3 1 2] giving [3 1 2 3 1 2]. Phase 0
  // with a 1-unit pen stays 0.
  const TRun run = RenderContent("[3 1 2] 0 d 10 10 m 90 10 l S");
  EXPECT_NE(Painted(run).find("dash[3 1 2 3 1 2]@0"), std::string::npos) << Painted(run);
}

TEST(ContentInterpreter, DashesAreCountedInPensAtAnyResolution) {
  // 12 on, 6 off, phase 3 with a 6-unit pen: 2 and 1 pens, phase half a pen, whatever
  // the device scale.
  for (const double dpi : {72.0, 110.0, 300.0}) {
    const TRun run = RenderPDF(OnePagePDF("6 w [12 6] 3 d 10 10 m 90 10 l S"), dpi);
    // The same dash text is expected at every dpi, because dashes are measured in multiples of the
    // pen width rather than in device units.
    EXPECT_NE(Painted(run).find("dash[2 1]@0.5"), std::string::npos) << dpi << " dpi: " << Painted(run);
  }
}

TEST(ContentInterpreter, ColourOperatorsAndSpaces) {
  // 0.5 g gives 127.5, which rounds to 0x80. Pure black ink (0 0 0 1 k) goes through the colour
  // manager's CMYK table and shows as #231F20, not #000000. A cs that switches space keeps the
  // colour already set, and a missing pattern paints white.
  struct TCase { const char* Content; const char* Want; } cases[] = {
      {"1 0 0 rg 0 0 10 10 re f", "#FF0000"},
      {"0.5 g 0 0 10 10 re f", "#808080"},
      {"0 0 0 1 k 0 0 10 10 re f", "#231F20"},
      {"0 0 1 rg /DeviceGray cs 0 0 10 10 re f", "#0000FF"},  // cs keeps the colour
      {"/Pattern cs /Missing scn 0 0 10 10 re f", "#FFFFFF"},        // missing pattern paints white
  };
  for (const auto& c : cases)
    EXPECT_NE(Painted(RenderContent(c.Content)).find(c.Want), std::string::npos) << c.Content;
}

TEST(ContentInterpreter, NamedColourSpaces) {
  const std::string res =
      "<< /ColorSpace << /Sep [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]"
      " /Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] /L [/Lab << /WhitePoint [0.9505 1 1.089] >>]"
      " /Cal [/CalRGB << >>] >> >>";
  struct TCase { const char* Content; const char* Want; } cases[] = {
      {"/Sep cs 1 sc 0 0 10 10 re f", "#0000FF"},
      {"/Idx cs 1 sc 0 0 10 10 re f", "#00FF00"},
      {"/L cs 100 0 0 sc 0 0 10 10 re f", "#FFFFFF"},
      {"/Cal cs 0 1 0 sc 0 0 10 10 re f", "#00FF00"},
  };
  for (const auto& c : cases)
    EXPECT_NE(Painted(RenderContent(c.Content, res)).find(c.Want), std::string::npos) << c.Content << Painted(RenderContent(c.Content, res));
}

TEST(ContentInterpreter, ExtGStateEntries) {
  // B both fills and strokes, so one line carries every entry. The dash [4 2] with phase 1 under
  // LW 3 becomes 4/3, 2/3 and 1/3 in pens, as expected below.
  const std::string res = "<< /ExtGState << /G << /Type /ExtGState /LW 3 /ca 0.5 /CA 0.25 /D [[4 2] 1] >> >> >>";
  const TRun run = RenderContent("/G gs 0 0 10 10 re B", res);
  const std::string p = Painted(run);
  EXPECT_NE(p.find("w3"), std::string::npos) << p;
  EXPECT_NE(p.find("a0.5"), std::string::npos) << p;
  EXPECT_NE(p.find("dash[1.33333 0.666667]@0.333333"), std::string::npos) << p;
}

TEST(ContentInterpreter, SaveRestoreIsBalancedAndBounded) {
  // Unbalanced Q, missing operands and endless q are all harmless.
  const TRun run = RenderContent("Q Q 1 0 0 rg q 0 1 0 rg Q 0 0 10 10 re f cm re l c w d gs Tf Tj TJ scn Do sh " +
                                 std::string(20000, 'q'));
  EXPECT_NE(Painted(run).find("#FF0000"), std::string::npos) << Painted(run);
  // None of this may leave an error.
  EXPECT_TRUE(run.Error.empty()) << run.Error;
}

TEST(ContentInterpreter, ShowWithoutFontDrawsNothingAndRaisesNothing) {
  // No Tf has run, so there is no font: both shows paint nothing, and no error is raised.
  const TRun run = RenderContent("(Hello) Tj [(a) 1000 (b)] TJ");
  EXPECT_EQ(Painted(run), "");
  EXPECT_TRUE(run.Error.empty());
}

TEST(ContentInterpreter, FormsAreClippedBoundedAndNotSelfDrawing) {
  // F is translated by 10 10 with a 20 × 20 box; it fills red and then calls Loop. Loop calls
  // itself before filling blue, so its nested self-call must be skipped while the rest of it runs.
  const std::string res = "<< /XObject << /F 5 0 R /Loop 6 0 R >> >>";
  const std::string form = "1 0 0 rg 0 0 50 50 re f /Loop Do";
  const std::string loop = "/Loop Do 0 0 1 rg 0 0 5 5 re f";
  const TRun run = RenderContent("/F Do", res,
                                 {"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Matrix [1 0 0 1 10 10]"
                                  " /Resources << /XObject << /Loop 6 0 R >> >> /Length " +
                                      std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
                                  "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /Loop 6 0 R >> >> /Length " +
                                      std::to_string(loop.size()) + " >>\nstream\n" + loop + "\nendstream"});
  const std::string p = Painted(run);
  EXPECT_NE(p.find("#FF0000"), std::string::npos) << p;
  EXPECT_NE(p.find("#0000FF"), std::string::npos) << p;  // the loop form ran once
  // A clip to the form box was set.
  bool clip = false;
  for (const auto& l : run.Lines) clip = clip || l.find("clip eo") != std::string::npos;
  EXPECT_TRUE(clip);
}

TEST(ContentInterpreter, OptionalContentHidesMarkedContentAndXObjects) {
  const std::string res = "<< /Properties << /Off 5 0 R /M 6 0 R >> >>";
  // Object 5 is an OCG turned off by /D /OFF. Object 6 is a membership dictionary whose policy
  // AllOff holds because that OCG is off.
  const std::vector<std::string> extra{"<< /Type /OCG /Name (a) >>", "<< /Type /OCMD /OCGs [5 0 R] /P /AllOff >>"};
  const std::string content =
      "/OC /Off BDC 1 0 0 rg 0 0 10 10 re f EMC /OC /M BDC 0 1 0 rg 0 0 10 10 re f EMC 0 0 1 rg 0 0 10 10 re f";
  const TRun run = RenderPDF(OnePagePDF(content, res, extra, "", "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>"),
                             72, {}, true);
  const std::string p = Painted(run);
  // Red sits in the hidden group, green under the satisfied membership dictionary, and blue
  // outside any marked content.
  EXPECT_EQ(p.find("#FF0000"), std::string::npos) << p;
  EXPECT_NE(p.find("#00FF00"), std::string::npos) << p;
  EXPECT_NE(p.find("#0000FF"), std::string::npos) << p;
}

TEST(ContentInterpreter, ShadingFillsTheClipArea) {
  // The shading dictionary holds only its type, with no coordinates or function, yet sh still
  // paints the clip area.
  const TRun run = RenderContent("0 0 1 rg /S sh", "<< /Shading << /S << /ShadingType 2 >> >> >>");
  EXPECT_NE(Painted(run).find("FillClippingPath"), std::string::npos);
}

TEST(ContentInterpreter, ExceptionEndsTheRunWithItsPosition) {
  TPDFDocument doc;
  doc.LoadFromString(OnePagePDF("q 1 0 0 rg /F 12 Tf 0 0 5 5 re f", "<< /Font << /F << /Type /Font >> >> >>"), "");
  TPDFRenderer r(doc);
  TPDFTraceCanvas canvas;
  r.FExternalDevice = &canvas;
  r.FPageDict = doc.PageTree().GetPage(1);
  // Every font selection throws. Render still returns true, and the message goes into FErrorDesc
  // together with a token position.
  r.FontSelector = [](TPDFObject*) -> std::shared_ptr<TPDFTextFont> { throw std::runtime_error("bad font"); };
  EXPECT_TRUE(r.Render());
  EXPECT_EQ(r.FErrorDesc, "Rendering exception: bad font\r\nToken position 18");
  // The exception comes at Tf, before re f runs, so nothing is painted.
  EXPECT_EQ(Painted({canvas.Lines(), "", {}}), "");
}

TEST(ContentInterpreter, TJNumbersMoveTheTextMatrix) {
  // A font of 500-unit glyphs that draws a 1-unit square at each glyph origin.
  struct TBoxFont : TPDFTextFont {
    // At 10 pt a 500-unit glyph advances 5 user units.
    double GlyphWidth(std::uint32_t) const override { return 500; }
    void AddGlyphPath(TPDFDevice& Canvas, std::uint32_t, const TPDFXForm& M) override {
      // The origin (0, 0) mapped through M is the glyph's position in device space, which the
      // trace records as a MoveTo.
      const TPDFPoint p = Transform(M, {0, 0});
      Canvas.MoveTo(p.X, p.Y);
      Canvas.AddLineToPath(p.X + 1, p.Y);
      Canvas.AddLineToPath(p.X + 1, p.Y + 1);
      Canvas.ClosePath();
    }
  };
  TPDFDocument doc;
  doc.LoadFromString(OnePagePDF("BT /F 10 Tf 1 0 0 1 10 50 Tm [(a) 1000 (b)] TJ ET", "<< /Font << /F << /Type /Font >> >> >>"), "");
  TPDFRenderer r(doc);
  // This trace canvas is made with true; it writes MoveTo lines with coordinates, and the test
  // reads them back.
  TPDFTraceCanvas canvas(true);
  r.FExternalDevice = &canvas;
  r.FPageDict = doc.PageTree().GetPage(1);
  r.FontSelector = [](TPDFObject*) { return std::make_shared<TBoxFont>(); };
  r.Render();
  std::vector<std::string> moves;
  for (const auto& l : canvas.Lines())
    if (l.rfind("MoveTo", 0) == 0) moves.push_back(l);
  // a at x 10; advance 5, then 1000 moves back 10: b at x 5.
  ASSERT_EQ(moves.size(), 2u) << canvas.Text();
  EXPECT_EQ(moves[0], "MoveTo 10 50");
  EXPECT_EQ(moves[1], "MoveTo 5 50");
}

TEST(ContentInterpreter, FormsAndSavedStatesKeepTheFontItself) {
  // Each font records its /Mark when it draws a glyph. The form names another font /F:
  // the page's font, chosen before the form ran, draws both of the form's glyphs.
  struct TMarkFont : TPDFTextFont {
    // Each font writes its Mark into the shared Drawn list when asked to draw a glyph, so the list
    // shows which font drew.
    TMarkFont(int Mark, std::vector<int>& Drawn) : FMark(Mark), FDrawn(Drawn) {}
    void AddGlyphPath(TPDFDevice&, std::uint32_t, const TPDFXForm&) override { FDrawn.push_back(FMark); }
    int FMark;
    std::vector<int>& FDrawn;
  };
  const std::string form = "BT (a) Tj ET q 0 g Q BT (a) Tj ET";
  TPDFDocument doc;
  // The form never uses Tf, so its own /F entry with Mark 2 is only looked up if the form's shows
  // select fonts by name. The q 0 g Q between the two shows must restore the same font object.
  doc.LoadFromString(OnePagePDF("BT /F 10 Tf ET /X Do", "<< /Font << /F << /Mark 1 >> >> /XObject << /X 5 0 R >> >>",
                                {testing::StreamObject("/Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F << /Mark 2 >> >> >>", form)}),
                     "");
  TPDFRenderer r(doc);
  TPDFTraceCanvas canvas;
  r.FExternalDevice = &canvas;
  r.FPageDict = doc.PageTree().GetPage(1);
  std::vector<int> drawn;
  r.FontSelector = [&drawn](TPDFObject* Font) {
    // The Mark comes from the font dictionary itself, with 0 when the key is absent.
    return std::make_shared<TMarkFont>(PDFResolveAs<TPDFDictionary>(Font)->IntValue("Mark", 0), drawn);
  };
  r.Render();
  EXPECT_EQ(drawn, (std::vector<int>{1, 1}));
}

TEST(ContentInterpreter, UnknownOperatorIsWarnedAboutOnce) {
  // The operands around it stay for the next operator.
  const TRun run = RenderContent("xyz 1 0 xyz 0 rg xyz 0 0 10 10 re f xyz");
  EXPECT_EQ(run.Warnings.Messages(), std::vector<std::string>{"unknown operator xyz skipped"});
  EXPECT_NE(Painted(run).find("#FF0000"), std::string::npos) << Painted(run);
  // Content with only known operators leaves no warnings at all.
  EXPECT_TRUE(RenderContent("1 0 0 rg 0 0 10 10 re f").Warnings.Empty());
}

// Every operator that takes operands, in a setting where its effect shows: with one
// operand too few it is skipped (the picture is the one without it), with one too many
// it uses its last operands (the picture is the one with the right count).
TEST(ContentInterpreter, OperandCountsPerOperator) {
  const std::string res =
      "<< /ExtGState << /G << /LW 3 >> >> /XObject << /X 5 0 R >> /Font << /F 6 0 R >>"
      " /ColorSpace << /CS /DeviceRGB >> /Shading << /Sh 7 0 R >> /Properties << /P << >> >> >>";
  // Objects 5 to 8 are, in order, a red-filling form, a Type3 font whose glyph a is drawn by
  // object 8, an axial shading, and the glyph procedure itself.
  const std::vector<std::string> extra{
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 23 >>\nstream\n1 0 0 rg 0 0 10 10 re f\nendstream",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65"
      " /LastChar 65 /Widths [1000] /Encoding << /Differences [65 /a] >> /CharProcs << /a 8 0 R >> >>",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1]"
      " /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
      "<< /Length 27 >>\nstream\n1000 0 d0 0 0 900 900 re f\nendstream"};
  const std::string stroke = " 10 10 m 90 90 l S", fill = " 10 10 50 50 re f", text = "BT /F 10 Tf 10 10 Td ";
  // Each case is Before, then the operands and the operator, then After; After makes the
  // operator's effect reach the trace.
  struct TCase { std::string Op, Operands, Before, After; } cases[] = {
      {"cm", "2 0 0 2 5 5", "", fill},
      {"w", "4", "", stroke},
      {"J", "1", "", stroke},
      {"j", "1", "", stroke},
      {"M", "2", "", stroke},
      {"d", "[3 1] 1", "", stroke},
      {"ri", "/Perceptual", "", fill},
      {"i", "50", "", fill},
      {"gs", "/G", "", stroke},
      {"d0", "1000 0", "", fill},
      {"d1", "0 0 0 0 1 1", "", " 1 0 0 rg" + fill},
      {"m", "10 10", "", " 90 90 l S"},
      {"l", "90 90", "10 10 m ", " S"},
      {"c", "20 20 30 30 40 40", "10 10 m ", " S"},
      {"v", "30 30 40 40", "10 10 m ", " S"},
      {"y", "20 20 40 40", "10 10 m ", " S"},
      {"re", "10 10 50 50", "", " f"},
      {"Tc", "2", text, " (AA) Tj ET"},
      {"Tw", "2", text, " (A A) Tj ET"},
      {"Tz", "50", text, " (AA) Tj ET"},
      {"TL", "20", text, " T* (A) Tj ET"},
      {"Ts", "5", text, " (A) Tj ET"},
      {"Tr", "7", text, " (A) Tj ET"},
      {"Tf", "/F 10", "BT 10 10 Td ", " (A) Tj ET"},
      {"Td", "20 20", text, " (A) Tj ET"},
      {"TD", "20 20", text, " T* (A) Tj ET"},
      {"Tm", "1 0 0 1 30 30", text, " (A) Tj ET"},
      {"Tj", "(A)", text, " ET"},
      {"TJ", "[(A) -500 (A)]", text, " ET"},
      {"'", "(A)", text + "12 TL ", " ET"},
      {"\"", "1 2 (A)", text + "12 TL ", " ET"},
      {"CS", "/CS", "", " 1 0 0 SC" + stroke},
      {"cs", "/CS", "", " 1 0 0 sc" + fill},
      {"G", "0.5", "", stroke},
      {"g", "0.5", "", fill},
      {"RG", "1 0 0", "", stroke},
      {"rg", "1 0 0", "", fill},
      {"K", "0 1 0 0", "", stroke},
      {"k", "0 1 0 0", "", fill},
      {"SC", "1 0 0", "/DeviceRGB CS ", stroke},
      {"sc", "1 0 0", "/DeviceRGB cs ", fill},
      {"SCN", "1 0 0", "/DeviceRGB CS ", stroke},
      {"scn", "1 0 0", "/DeviceRGB cs ", fill},
      {"sh", "/Sh", "", ""},
      {"Do", "/X", "", ""},
      {"BMC", "/Tag", "", fill + " EMC"},
      {"BDC", "/OC /P", "", fill + " EMC"},
      {"MP", "/Tag", "", fill},
      {"DP", "/Tag /P", "", fill},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Op);
    // When WithOp is false the operator and its operands are left out, giving the picture without
    // the operator.
    const auto render = [&](const std::string& Operands, bool WithOp) {
      return RenderContent(c.Before + (WithOp ? Operands + " " + c.Op : "") + c.After, res, extra);
    };
    const TRun right = render(c.Operands, true), absent = render("", false);
    // Without the first operand (an array is one).
    const std::size_t first = c.Operands.find(c.Operands[0] == '[' ? ']' : ' ');
    const TRun fewer = render(first == std::string::npos ? "" : c.Operands.substr(first + 1), true);
    // One extra leading 0 must be ignored, because the operator takes its last operands.
    const TRun more = render("0 " + c.Operands, true);
    // Operators that only move what is painted (the trace keeps no coordinates) or change
    // nothing visible here cannot be told from their absence.
    static const std::set<std::string> kUnseen{"cm", "m",  "Tc", "Tw", "Tz",  "TL", "Ts", "Td",
                                               "TD", "Tm", "ri", "i",  "d0", "BMC", "BDC", "MP", "DP"};
    if (!kUnseen.count(c.Op)) {
      EXPECT_NE(right.Lines, absent.Lines);
    }
    EXPECT_EQ(fewer.Lines, absent.Lines);
    EXPECT_TRUE(fewer.Warnings.Contains("too few")) << ::testing::PrintToString(fewer.Warnings.Messages());
    EXPECT_EQ(more.Lines, right.Lines);
    // The right count must never warn, while the short count must warn "too few".
    EXPECT_TRUE(right.Warnings.Empty()) << ::testing::PrintToString(right.Warnings.Messages());
  }
}

TEST(ContentInterpreter, OperatorsWithoutOperandsIgnoreStrayOnes) {
  // A stray 0 sits both before the operator and before Q. Neither stray operand may change the
  // lines traced for the painting or clipping operators.
  for (const char* op : {"f", "F", "S", "s", "B", "B*", "b", "b*", "f*", "n W n"}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(RenderContent("q 10 10 50 50 re 0 " + std::string(op) + " 0 Q").Lines,
              RenderContent("q 10 10 50 50 re " + std::string(op) + " Q").Lines);
  }
}

TEST(ContentInterpreter, ProgressRisesToTheEnd) {
  TPDFDocument doc;
  doc.LoadFromString(OnePagePDF("0 0 10 10 re f 0 0 10 10 re f"), "");
  TPDFRenderer r(doc);
  r.FPageDict = doc.PageTree().GetPage(1);
  std::vector<int> seen;
  // Progress is reported through OnProgress; the first value must be 0 and the values must never
  // go down.
  r.OnProgress = [&](int p) { seen.push_back(p); };
  r.Render();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(Annotations, HighlightFirstHiddenSkippedLinkBorder) {
  const std::string ap = "0 1 0 rg 0 0 10 10 re f";
  const std::string hl = "1 1 0 rg 0 0 10 10 re f";
  // Object 5 is a Square with a green appearance (object 8), and object 6 is the same annotation
  // hidden by /F 2. Object 7 is a Link with a blue 2-unit border dashed [3], and object 9 is a
  // Highlight with a yellow appearance (object 10).
  const std::string pdf = OnePagePDF(
      "1 0 0 rg 0 0 100 100 re f", "<< >>",
      {"<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] /AP << /N 8 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /F 2 /Rect [10 10 20 20] /AP << /N 8 0 R >> >>",
       "<< /Type /Annot /Subtype /Link /Rect [30 30 60 40] /C [0 0 1] /Border [0 0 2 [3]] >>",
       "<< /BBox [0 0 10 10] /Length " + std::to_string(ap.size()) + " >>\nstream\n" + ap + "\nendstream",
       "<< /Type /Annot /Subtype /Highlight /Rect [0 0 5 5] /AP << /N 10 0 R >> >>",
       "<< /BBox [0 0 10 10] /Length " + std::to_string(hl.size()) + " >>\nstream\n" + hl + "\nendstream"},
      "/Annots [5 0 R 6 0 R 7 0 R 9 0 R]");
  const std::string p = Painted(RenderPDF(pdf));
  const auto yellow = p.find("#FFFF00"), red = p.find("#FF0000"), green = p.find("#00FF00");
  ASSERT_NE(yellow, std::string::npos) << p;
  ASSERT_NE(red, std::string::npos);
  ASSERT_NE(green, std::string::npos);
  // The Highlight is painted before the page's red content, although it is listed last, and the
  // Square after the content.
  EXPECT_LT(yellow, red);
  EXPECT_LT(red, green);
  EXPECT_EQ(p.find("#00FF00", green + 1), std::string::npos) << "hidden annotation drawn";
  // The single dash 3 is repeated to [3 3], then divided by the width 2, giving [1.5 1.5] in pens.
  EXPECT_NE(p.find("#0000FF a1 w2 cap0 join0 ml10 dash[1.5 1.5]@0"), std::string::npos) << p;
}

}  // namespace
}  // namespace rastelle

namespace rastelle {
namespace {

TEST(Annotations, StampWithoutAppearanceDrawsTheBuiltInDrawingInItsBox) {
  const std::string pdf = OnePagePDF("", "<< >>",
                                  {"<< /Type /Annot /Subtype /Stamp /Name /NotApproved /Rect [0 0 90 30] >>",
                                   "<< /Type /Annot /Subtype /Stamp /Name /NoSuchName /Rect [0 50 90 80] >>"},
                                  "/Annots [5 0 R 6 0 R]");
  const TRun run = RenderPDF(pdf);
  const std::string p = Painted(run);
  // Without /AP, a known stamp name picks a built-in drawing in its own colour.
  EXPECT_NE(p.find("#CC1A1A"), std::string::npos) << p;  // NotApproved is red
  EXPECT_NE(p.find("#1A3399"), std::string::npos) << p;  // unknown names draw Draft, blue
  EXPECT_TRUE(run.Error.empty()) << run.Error;
}

TEST(Annotations, StampDrawingFillsItsRectangle) {
  struct TBox { double X0, Y0, X1, Y1; };
  for (const TBox& box : {TBox{0, 40, 70, 100}, TBox{10, 80, 90, 95}, TBox{5, 5, 25, 95}}) {
    char rect[64];
    // The boxes are in device units at 72 dpi, counted from the top. The Rect flips them with 100
    // − y, so {0, 40, 70, 100} becomes [0 0 70 60].
    std::snprintf(rect, sizeof rect, "[%g %g %g %g]", box.X0, 100 - box.Y1, box.X1, 100 - box.Y0);
    SCOPED_TRACE(rect);
    const std::string pdf = OnePagePDF("", "<< >>", {std::string("<< /Type /Annot /Subtype /Stamp /Name /Draft /Rect ") + rect + " >>"},
                                    "/Annots [5 0 R]");
    TPDFDocument doc;
    doc.LoadFromString(pdf, "");
    TPDFRenderer r(doc);
    TPDFTraceCanvas canvas(true);
    r.FExternalDevice = &canvas;
    r.FSettings.DPI = 72;
    r.FPageDict = doc.PageTree().GetPage(1);
    r.Render();
    // Device space at 72 dpi: x as on the page, y counted from the top.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& l : canvas.Lines()) {
      if (l.rfind("MoveTo", 0) != 0 && l.rfind("LineTo", 0) != 0) continue;
      double x = 0, y = 0;
      // "MoveTo" and "LineTo" are both 6 characters long, so the coordinates start right after
      // them.
      ASSERT_EQ(std::sscanf(l.c_str() + 6, "%lf %lf", &x, &y), 2) << l;
      x0 = std::min(x0, x); x1 = std::max(x1, x);
      y0 = std::min(y0, y); y1 = std::max(y1, y);
    }
    const double w = box.X1 - box.X0, h = box.Y1 - box.Y0;
    // Every traced point must stay inside the box, while the drawing's extent must still cover
    // more than 90% of each side.
    EXPECT_GE(x0, box.X0);
    EXPECT_LE(x1, box.X1);
    EXPECT_GE(y0, box.Y0);
    EXPECT_LE(y1, box.Y1);
    EXPECT_GT(x1 - x0, 0.9 * w);  // the frame runs along the edges
    EXPECT_GT(y1 - y0, 0.9 * h);
  }
}

TEST(Annotations, MarkupWithoutAppearanceIsDrawnFromItsEntries) {
  struct TCase {
    const char* Annot;
    const char* Want;  // painted lines that must appear, separated by '|'
  } cases[] = {
      {"/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >>", "StrokeAndFillPath nz 4pts #0000FF a1 #FF0000 a1 w2"},
      {"/Subtype /Square /Rect [10 10 50 50] /C [] /IC [0 1 0]", "FillPath nz 4pts #00FF00"},
      {"/Subtype /Circle /Rect [10 10 50 50] /C [0 0 1] /Border [0 0 3]", "StrokePath 13pts #0000FF a1 w3"},
      {"/Subtype /Line /Rect [0 0 100 100] /L [10 10 90 90] /C [0 1 0]", "StrokePath 2pts #00FF00"},
      {"/Subtype /PolyLine /Rect [0 0 100 100] /Vertices [10 10 50 90 90 10]", "StrokePath 3pts #000000"},
      {"/Subtype /Polygon /Rect [0 0 100 100] /Vertices [10 10 50 90 90 10] /C [1 0 0] /IC [1 1 0]", "StrokeAndFillPath nz 3pts #FFFF00"},
      {"/Subtype /Polygon /Rect [0 0 100 100] /Vertices [10 10 50 90 90 10] /C [1 0 0] /IC [0 1 0] /CA 0.5",
       "StrokeAndFillPath nz 3pts #00FF00 a0.5 #FF0000 a0.5"},
      {"/Subtype /Ink /Rect [0 0 100 100] /InkList [[10 10 20 20 30 10] [50 50 60 60]] /C [0 0 1]",
       "StrokePath 5pts #0000FF a1 w1 cap1 join1"},
      {"/Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [10 60 90 60 10 40 90 40]", "FillPath nz 4pts #FFFF00"},
      {"/Subtype /Underline /Rect [0 0 100 100] /QuadPoints [10 60 90 60 10 40 90 40] /C [1 0 0]", "StrokePath 2pts #FF0000"},
      {"/Subtype /StrikeOut /Rect [0 0 100 100] /QuadPoints [10 60 90 60 10 40 90 40] /C [0 1 0]", "StrokePath 2pts #00FF00"},
      {"/Subtype /Squiggly /Rect [0 0 100 100] /QuadPoints [10 60 90 60 10 40 90 40] /C [0 0 1]", "StrokePath 25pts #0000FF"},
      {"/Subtype /FreeText /Rect [10 10 90 50] /C [1 1 0] /DA (/Helv 12 Tf 0 0 1 rg) /Contents (Note)", "FillPath nz 4pts #FFFF00|#0000FF"},
      {"/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /F 2", ""},   // hidden
      {"/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /F 32", ""},  // not for viewing
      {"/Subtype /Polygon /Rect [0 0 100 100] /Vertices [10 10]", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Annot);
    const TRun run = RenderPDF(OnePagePDF("", "<< >>", {std::string("<< /Type /Annot ") + c.Annot + " >>"}, "/Annots [5 0 R]"));
    const std::string painted = Painted(run);
    EXPECT_TRUE(run.Error.empty()) << run.Error;
    const std::string want = c.Want;
    if (want.empty()) {
      EXPECT_EQ(painted, "");
    }
    // Each '|'-separated part of Want must appear somewhere in the painted lines. When no '|' is
    // left, bar is taken as the length, and from then passes the end and stops the loop. An empty
    // Want skips the loop and relies on the empty-paint check above.
    for (std::size_t from = 0; !want.empty() && from <= want.size();) {
      const std::size_t bar = std::min(want.find('|', from), want.size());
      EXPECT_NE(painted.find(want.substr(from, bar - from)), std::string::npos) << want.substr(from, bar - from) << "\n" << painted;
      from = bar + 1;
    }
  }
}

}  // namespace
}  // namespace rastelle
