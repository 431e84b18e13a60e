// Our outlines and advances against FreeType's answers for installed fonts.
#include <gtest/gtest.h>

#if RASTELLE_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_CID_H
#include FT_OUTLINE_H

#include <functional>

#include "font_test_util.h"
#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFTrueTypeParser.h"
#include "pdf/fonts/PDFType1Decoder.h"

namespace rastelle {
namespace {

// Owns a FreeType library and face; FData holds the font bytes because a memory face reads from
// the caller's buffer for as long as it lives.
class FreeTypeFace {
 public:
  FreeTypeFace(const std::string& Data, int Index) : FData(Data) {
    FT_Init_FreeType(&FLib);
    // On failure FFace is left null, which callers ASSERT against.
    if (FT_New_Memory_Face(FLib, reinterpret_cast<const FT_Byte*>(FData.data()), static_cast<FT_Long>(FData.size()),
                           Index, &FFace) != 0)
      FFace = nullptr;
  }
  ~FreeTypeFace() {
    // The face is released before the library that owns it.
    if (FFace) FT_Done_Face(FFace);
    FT_Done_FreeType(FLib);
  }
  FT_Face Face() const { return FFace; }
  // The glyph's exact outline box in font units; false for an empty glyph.
  bool Box(unsigned Glyph, FT_BBox& B) const {
    // NO_SCALE keeps font units and NO_HINTING leaves the outline unmoved, matching outlines taken
    // straight from the program.
    if (FT_Load_Glyph(FFace, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    // A glyph without points, such as a space, counts as empty.
    if (FFace->glyph->outline.n_points == 0) return false;
    FT_Outline_Get_BBox(&FFace->glyph->outline, &B);
    return true;
  }

 private:
  std::string FData;
  FT_Library FLib = nullptr;
  FT_Face FFace = nullptr;
};

// Compares the boxes of every Step-th glyph; Ours gives our outline for a FreeType index.
// FreeType rounds curve extremes to whole font units, hence a tolerance of one unit.
int CompareBoxes(const FreeTypeFace& F, unsigned Step, double Scale, double Tolerance,
                 const std::function<const TPDFGlyphOutline*(unsigned)>& Ours) {
  int Compared = 0;
  for (unsigned G = 0; G < static_cast<unsigned>(F.Face()->num_glyphs); G += Step) {
    FT_BBox B;
    const bool HasFT = F.Box(G, B);
    const TPDFGlyphOutline* O = Ours(G);
    // Glyphs our side cannot name are skipped and not counted.
    if (!O) continue;
    EXPECT_EQ(HasFT, !O->Empty()) << "glyph " << G;
    if (!HasFT || O->Empty()) continue;
    // FreeType's box is exact on curves, so our outline is measured by sampled curves rather than
    // by its control points.
    const TPDFOutlineBounds Mine = fonttest::CurveBounds(*O);
    EXPECT_NEAR(Mine.XMin, B.xMin * Scale, Tolerance) << "glyph " << G;
    EXPECT_NEAR(Mine.YMin, B.yMin * Scale, Tolerance) << "glyph " << G;
    EXPECT_NEAR(Mine.XMax, B.xMax * Scale, Tolerance) << "glyph " << G;
    EXPECT_NEAR(Mine.YMax, B.yMax * Scale, Tolerance) << "glyph " << G;
    ++Compared;
  }
  return Compared;
}

TEST(FreeTypeCrossCheck, TrueTypeOutlinesAndAdvances) {
  for (const char* Path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf"}) {
    const auto Data = fonttest::Installed(Path);
    if (!Data) GTEST_SKIP() << "Liberation fonts not installed";
    FreeTypeFace F(*Data, 0);
    ASSERT_NE(F.Face(), nullptr);
    TPDFTrueTypeParser P;
    ASSERT_TRUE(P.LoadFromString(*Data));
    // Maps font units to 1000 per em; the tolerance passed is the same value, i.e. one font unit
    // in that scale (0.488 for a 2048-unit em).
    const double Scale = 1000.0 / P.UnitsPerEm();
    TPDFGlyphOutline O;
    // One outline is reused for every glyph; CompareBoxes reads it before the next call rebuilds
    // it.
    const int N = CompareBoxes(F, 3, Scale, Scale, [&](unsigned G) {
      P.BuildGlyphOutline(static_cast<int>(G), O);
      return &O;
    });
    EXPECT_GT(N, 500) << Path;
    for (unsigned G = 0; G < static_cast<unsigned>(F.Face()->num_glyphs); G += 11) {
      ASSERT_EQ(FT_Load_Glyph(F.Face(), G, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      // Integer division truncates, e.g. an advance of 1139 at 2048 units gives 1139000 / 2048 =
      // 556, so GetWidth must truncate the same way.
      EXPECT_EQ(P.GetWidth(static_cast<int>(G)), F.Face()->glyph->metrics.horiAdvance * 1000 / P.UnitsPerEm()) << G;
    }
  }
}

TEST(FreeTypeCrossCheck, Type1Outlines) {
  for (const char* Path : {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                           "/usr/share/fonts/type1/urw-base35/NimbusRoman-Italic.t1",
                           "/usr/share/fonts/type1/urw-base35/D050000L.t1"}) {
    const auto Data = fonttest::Installed(Path);
    if (!Data) GTEST_SKIP() << "URW base35 fonts not installed";
    FreeTypeFace F(*Data, 0);
    ASSERT_NE(F.Face(), nullptr);
    TPDFType1Decoder D;
    ASSERT_TRUE(D.LoadPFBFromString(*Data));
    // Glyphs are looked up by the names FreeType reports, and outlines are compared unscaled.
    const int N = CompareBoxes(F, 1, 1.0, 1.0, [&](unsigned G) -> const TPDFGlyphOutline* {
      char Name[64];
      if (FT_Get_Glyph_Name(F.Face(), G, Name, sizeof Name) != 0) return nullptr;
      return &D.GetGlyphOutline(Name);
    });
    EXPECT_GT(N, 150) << Path;
    for (unsigned G = 0; G < static_cast<unsigned>(F.Face()->num_glyphs); G += 7) {
      char Name[64];
      ASSERT_EQ(FT_Get_Glyph_Name(F.Face(), G, Name, sizeof Name), 0);
      ASSERT_EQ(FT_Load_Glyph(F.Face(), G, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
      double W = 0;
      EXPECT_TRUE(D.GetGlyphWidth(Name, W));
      // Widths must match FreeType's advance exactly, in font units.
      EXPECT_EQ(W, F.Face()->glyph->metrics.horiAdvance) << Name;
    }
  }
}

TEST(FreeTypeCrossCheck, CFFOutlines) {
  const auto Otf = fonttest::Installed("/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf");
  if (!Otf) GTEST_SKIP() << "URW base35 fonts not installed";
  FreeTypeFace F(*Otf, 0);
  ASSERT_NE(F.Face(), nullptr);
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadOpenTypeFromStream(*Otf));
  const int N = CompareBoxes(F, 1, 1.0, 1.0,
                             [&](unsigned G) { return &D.GetGlyphOutline(MakeGlyphKey("GID:", G)); });
  EXPECT_GT(N, 500);
  for (unsigned G = 0; G < static_cast<unsigned>(F.Face()->num_glyphs); G += 7) {
    ASSERT_EQ(FT_Load_Glyph(F.Face(), G, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    double W = 0;
    EXPECT_TRUE(D.GetGlyphWidth(MakeGlyphKey("GID:", G), W));
    EXPECT_EQ(W, F.Face()->glyph->metrics.horiAdvance) << G;
  }
}

TEST(FreeTypeCrossCheck, CIDKeyedCFFOutlines) {
  const auto Ttc = fonttest::Installed("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  if (!Ttc) GTEST_SKIP() << "Noto CJK not installed";
  // Face index 1 is used on both sides, so both read the same font of the collection.
  FreeTypeFace F(*Ttc, 1);
  ASSERT_NE(F.Face(), nullptr);
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadOpenTypeFromStream(*Ttc, 1));
  // Every 211th glyph is checked, reached through its CID; glyphs for which FreeType reports no
  // CID are skipped.
  const int N = CompareBoxes(F, 211, 1.0, 1.0, [&](unsigned G) -> const TPDFGlyphOutline* {
    FT_UInt Cid = 0;
    if (FT_Get_CID_From_Glyph_Index(F.Face(), G, &Cid) != 0) return nullptr;
    return &D.GetGlyphOutline(MakeGlyphKey("CID:", Cid));
  });
  EXPECT_GT(N, 250);
}

}  // namespace
}  // namespace rastelle
#endif
