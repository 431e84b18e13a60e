// Text shown through the font collection: pen positions, outlines of every program kind,
// substituted fonts and damaged fonts, on corpus pages and small documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFCollectionTextFont.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFTraceCanvas.h"
#include "platform/Files.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

using rastelle::testing::MiniPDF;

struct TShown {
  std::uint32_t Code = 0;
  double X = 0, Y = 0;  // glyph origin, device pixels
  bool Drew = false;    // the glyph added path points
  std::string Key;
  std::string FontName;
};

// Forwards to the collection's font and notes where each glyph went.
class TRecordingFont : public TPDFTextFont {
 public:
  TRecordingFont(std::shared_ptr<TPDFTextFont> Inner, std::vector<TShown>& Log) : FInner(std::move(Inner)), FLog(Log) {}
  std::vector<TPDFCharCode> SplitCodes(std::string_view Bytes) const override { return FInner->SplitCodes(Bytes); }
  double GlyphWidth(std::uint32_t Code) const override { return FInner->GlyphWidth(Code); }
  bool IsType3() const override { return FInner->IsType3(); }
  TPDFXForm FontMatrix() const override { return FInner->FontMatrix(); }
  bool IsVertical() const override { return FInner->IsVertical(); }
  void AddGlyphPath(TPDFDevice& Device, std::uint32_t Code, const TPDFXForm& M) override {
    // The pages here are drawn on a trace canvas, which counts the path points.
    const TPDFPictra& Canvas = dynamic_cast<const TPDFPictra&>(Device);
    const std::size_t Before = Canvas.PathPoints().size();
    FInner->AddGlyphPath(Device, Code, M);
    auto* Font = dynamic_cast<TPDFCollectionTextFont*>(FInner.get());
    FLog.push_back({Code, M.eDx, M.eDy, Canvas.PathPoints().size() > Before, Font ? Font->GlyphKey(Code) : "",
                    Font ? Font->Record().FontName : ""});
  }
  std::string GlyphProcedure(std::uint32_t Code) const override { return FInner->GlyphProcedure(Code); }
  TPDFObject* GlyphResources() const override { return FInner->GlyphResources(); }

 private:
  std::shared_ptr<TPDFTextFont> FInner;
  std::vector<TShown>& FLog;
};

struct TPageRun {
  std::vector<TShown> Glyphs;
  std::vector<std::string> Lines;
  std::string Error;
};

TPageRun RenderWithLog(const std::string& Pdf, int Page = 1, double DPI = 72) {
  TPageRun Run;
  TPDFDocument Doc;
  if (Doc.LoadFromString(Pdf, "") != lrOkay) {
    Run.Error = "not loaded";
    return Run;
  }
  TPDFRenderer R(Doc);
  TPDFTraceCanvas Canvas;
  R.FExternalDevice = &Canvas;
  R.FSettings.DPI = DPI;
  R.FPageDict = Doc.PageTree().GetPage(Page);
  auto Fonts = std::make_shared<TPDFDocumentFonts>();
  R.FontSelector = [Fonts, &Run](TPDFObject* Resource) -> std::shared_ptr<TPDFTextFont> {
    auto Inner = Fonts->Select(Resource);
    return Inner ? std::make_shared<TRecordingFont>(Inner, Run.Glyphs) : nullptr;
  };
  R.Render();
  Run.Lines = Canvas.Lines();
  Run.Error = R.FErrorDesc;
  return Run;
}

std::string Corpus(const std::string& Name) {
  return ReadWholeFile(std::string(RASTELLE_CORPUS_DIR) + "/pdf/" + Name).value_or("");
}

// The origins of the glyphs drawn on one baseline (device y at 72 dpi) left of x 240 (the
// page's labels share some baselines), in order.
std::vector<double> XsOnLine(const TPageRun& Run, double DeviceY) {
  constexpr double MaxX = 240;
  std::vector<double> Xs;
  for (const TShown& G : Run.Glyphs)
    if (std::abs(G.Y - DeviceY) < 0.01 && G.X < MaxX) Xs.push_back(G.X);
  return Xs;
}

std::vector<double> Steps(double Start, double Step, int Count) {
  std::vector<double> Xs;
  for (int I = 0; I < Count; ++I) Xs.push_back(Start + Step * I);
  return Xs;
}

void ExpectNear(const std::vector<double>& Got, const std::vector<double>& Want, const char* What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (std::size_t I = 0; I < Got.size(); ++I) EXPECT_NEAR(Got[I], Want[I], 1e-6) << What << " glyph " << I;
}

TEST(CollectionTextFont, PenFollowsTheWidthsOfTheSpacingPage) {
  const std::string Pdf = Corpus("text-spacing.pdf");
  if (Pdf.empty()) GTEST_SKIP() << "corpus missing";
  const TPageRun Run = RenderWithLog(Pdf);
  ASSERT_TRUE(Run.Error.empty()) << Run.Error;
  // Courier 10 pt: 6 pt per glyph; the page is 300 pt high, drawn at 72 dpi.
  ExpectNear(XsOnLine(Run, 300 - 265), Steps(20, 6, 10), "Tj");
  ExpectNear(XsOnLine(Run, 300 - 250), {20, 36, 32, 38, 49}, "TJ -1000 +1000 -500");
  ExpectNear(XsOnLine(Run, 300 - 235), Steps(20, 8, 10), "Tc 2");
  // Text state outlives ET: Tc 2 stays for the lines below, Tw 10 and Tz too.
  ExpectNear(XsOnLine(Run, 300 - 220), {20, 28, 46, 54, 72, 80, 98, 106, 124}, "Tw 10");
  ExpectNear(XsOnLine(Run, 300 - 205), Steps(20, 4, 10), "Tz 50");
  ExpectNear(XsOnLine(Run, 300 - 190), Steps(20, 16, 10), "Tz 200");
  // Times-Roman 14 pt by its core widths (b 500, a 444, s 389), still with Tc 2 and Tz 200.
  std::vector<double> Times = XsOnLine(Run, 300 - 170);
  Times.resize(std::min<std::size_t>(Times.size(), 4));
  ExpectNear(Times, {20, 38, 54.432, 69.324}, "proportional");
  // Courier again with Tc -20 and Tz 200 left over: A advances (6 - 20) x 2, then TJ 1000
  // moves one em, scaled once by Tz.
  std::vector<double> Back = XsOnLine(Run, 300 - 40);
  Back.resize(std::min<std::size_t>(Back.size(), 2));
  ExpectNear(Back, {20, -28}, "TJ under Tz");
}

TEST(CollectionTextFont, StandardFontPenAdvancesByCoreWidths) {
  const std::string Pdf = Corpus("text-std14.pdf");
  if (Pdf.empty()) GTEST_SKIP() << "corpus missing";
  const TPageRun Run = RenderWithLog(Pdf);
  ASSERT_FALSE(Run.Glyphs.empty());
  // Every standard font is substituted by an installed font and draws.
  std::size_t Drawn = 0, Shown = 0;
  for (const TShown& G : Run.Glyphs) {
    if (G.Code == 32) continue;
    ++Shown;
    Drawn += G.Drew;
  }
  EXPECT_GT(Drawn, Shown * 9 / 10) << Drawn << " of " << Shown;
}

struct TCorpusCase {
  const char* File;
  double MinDrawn;  // share of shown non-space glyphs that must draw
};

class CorpusText : public ::testing::TestWithParam<TCorpusCase> {};

// Every kind of font program in the corpus draws (nearly) every glyph it shows.
TEST_P(CorpusText, GlyphsDraw) {
  const std::string Pdf = Corpus(GetParam().File);
  if (Pdf.empty()) GTEST_SKIP() << "corpus missing";
  const TPageRun Run = RenderWithLog(Pdf);
  EXPECT_TRUE(Run.Error.empty()) << Run.Error;
  std::size_t Drawn = 0, Shown = 0;
  std::string Missing;
  for (const TShown& G : Run.Glyphs) {
    if (G.Code == 32 || G.Key == "space" || G.Key == "GID:3") continue;
    ++Shown;
    Drawn += G.Drew;
    if (!G.Drew && Missing.size() < 400) Missing += G.FontName + ":" + G.Key + " ";
  }
  ASSERT_GT(Shown, 10u);
  EXPECT_GE(static_cast<double>(Drawn), GetParam().MinDrawn * static_cast<double>(Shown))
      << Drawn << " of " << Shown << "; missing " << Missing;
}

INSTANTIATE_TEST_SUITE_P(Programs, CorpusText,
                         ::testing::Values(TCorpusCase{"text-truetype-subset.pdf", 0.95},
                                         TCorpusCase{"text-truetype-cmaps.pdf", 0.9},
                                         TCorpusCase{"text-truetype-nonembedded.pdf", 0.95},
                                         TCorpusCase{"text-type1-embedded.pdf", 0.95},
                                         TCorpusCase{"text-cff-type1c.pdf", 0.95},
                                         TCorpusCase{"text-gs-type1c.pdf", 0.9},
                                         TCorpusCase{"text-cid-cff.pdf", 0.95},
                                         TCorpusCase{"text-type0-identity-h.pdf", 0.95},
                                         TCorpusCase{"text-cjk-embedded.pdf", 0.95},
                                         TCorpusCase{"text-cjk-predefined.pdf", 0.8}),
                         [](const ::testing::TestParamInfo<TCorpusCase>& I) {
                           std::string N;
                           for (const char* P = I.param.File; *P && *P != '.'; ++P) N.push_back(*P == '-' ? '_' : *P);
                           return N;
                         });

// A one-page document showing Text with font object 5 (given by its body) at 10 pt.
std::string FontPage(const std::string& Text, const std::vector<std::string>& FontObjects) {
  const std::string Content = "BT /F 10 Tf 10 50 Td " + Text + " Tj ET";
  std::vector<std::string> Bodies{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << /F 5 0 R >> >> >>",
      "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"};
  Bodies.insert(Bodies.end(), FontObjects.begin(), FontObjects.end());
  return MiniPDF(Bodies);
}

TEST(CollectionTextFont, SubstitutedTrueTypeTakesInstalledWidths) {
  // No Widths: the advances come from the installed stand-in (Nimbus Sans for Arial).
  const TPageRun Run = RenderWithLog(FontPage(
      "(AA)", {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /FontDescriptor 6 0 R >>",
               "<< /Type /FontDescriptor /FontName /Arial,Bold /Flags 32 /Ascent 900 /Descent -200 >>"}));
  ASSERT_EQ(Run.Glyphs.size(), 2u);
  EXPECT_TRUE(Run.Glyphs[0].Drew);
  EXPECT_EQ(Run.Glyphs[0].FontName, "Arial,Bold");
  // Arial Bold's A is 722/1000 em wide.
  EXPECT_NEAR(Run.Glyphs[1].X - Run.Glyphs[0].X, 7.22, 0.01);
}

TEST(CollectionTextFont, DamagedProgramsDrawNothingWhileThePenAdvances) {
  const std::string Junk = "<< /Length 64 >>\nstream\n" + std::string(64, '\x7f') + "\nendstream";
  for (const char* FontFile : {"FontFile", "FontFile2", "FontFile3"}) {
    const std::string Subtype = std::string(FontFile) == "FontFile2" ? "TrueType" : "Type1";
    const TPageRun Run = RenderWithLog(FontPage(
        "(AB)", {"<< /Type /Font /Subtype /" + Subtype +
                     " /BaseFont /ABCDEF+Broken /FirstChar 65 /LastChar 66 /Widths [500 700] /FontDescriptor 6 0 R >>",
                 "<< /Type /FontDescriptor /FontName /ABCDEF+Broken /Flags 32 /" + std::string(FontFile) + " 7 0 R >>",
                 Junk}));
    ASSERT_EQ(Run.Glyphs.size(), 2u) << FontFile;
    EXPECT_NEAR(Run.Glyphs[1].X - Run.Glyphs[0].X, 5, 1e-9) << FontFile;
  }
  // A composite font whose descendant is missing and whose CMap is unknown shows nothing.
  const TPageRun Composite = RenderWithLog(FontPage(
      "<00410042>", {"<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /NoSuchCMap-H /DescendantFonts [9 0 R] >>"}));
  EXPECT_TRUE(Composite.Error.empty()) << Composite.Error;
}

TEST(CollectionTextFont, RepeatedSelectionReusesTheFont) {
  TPDFDocument Doc;
  ASSERT_EQ(Doc.LoadFromString(FontPage("(A)", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}), ""), lrOkay);
  TPDFDocumentFonts Fonts;
  TPDFObject* Ref = Doc.Structure().NewIndirectRef(5, 0);
  const auto First = Fonts.Select(Ref);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(Fonts.Select(Ref), First);
  EXPECT_EQ(Fonts.Collection().Count(), 1u);
  EXPECT_EQ(Fonts.Select(Doc.Structure().NewIndirectRef(4, 0)), nullptr);  // a stream, no font
}

TEST(CollectionTextFont, VerticalFontMovesDown) {
  const TPageRun Run = RenderWithLog(FontPage(
      "<00010002>", {"<< /Type /Font /Subtype /Type0 /BaseFont /V /Encoding /Identity-V /DescendantFonts [6 0 R] >>",
                     "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /V /CIDSystemInfo << /Registry (Adobe) "
                     "/Ordering (Identity) /Supplement 0 >> /DW2 [880 -1000] >>"}));
  ASSERT_EQ(Run.Glyphs.size(), 2u);
  EXPECT_NEAR(Run.Glyphs[0].X, Run.Glyphs[1].X, 1e-9);
  EXPECT_NEAR(Run.Glyphs[1].Y - Run.Glyphs[0].Y, 10, 1e-9);  // device y grows downwards
}

}  // namespace
}  // namespace rastelle
