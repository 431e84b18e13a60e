/*
 * Tests LoadFontProgram, which turns a TPDFFontProgram (kind, embedded data or file name, face
 * index, Dingbats flag) into a rasterizer that answers glyph outlines, widths, FontMatrix scaling
 * and the built-in encoding by glyph key. A parameterized suite draws one glyph from every program
 * kind, using fixtures or installed files, and skips what is not installed. Other tests patch a
 * PFB's FontMatrix to check that outlines pass through the whole matrix, check widths and
 * encodings, check the "CID:" keys of system CJK fonts, and feed in missing, empty and randomly
 * damaged programs.
 */
#include <gtest/gtest.h>

#include <random>

#include "font_test_util.h"
#include "pdf/fonts/PDFFontProgramLoader.h"
#include "pdf/fonts/PDFFontResources.h"
#include "pdf/fonts/PDFProgramRasterizers.h"
#include "pdf/fonts/PDFSimpleTrueTypeRasterizer.h"
#include "platform/SystemFonts.h"

namespace rastelle {
namespace {

using fonttest::Fixture;
using fonttest::Segments;

// Unused sources are empty strings, never null, because ProgramOf dereferences them; when
// fontconfig finds Family, that face overrides Path and FaceIndex.
struct TProgramCase {
  const char* Name;
  TPDFFontProgramKind Kind;
  const char* Fixture;   // test fixture, or empty
  const char* Family;    // installed family (file by fontconfig), or empty
  const char* Path;      // installed file, or empty
  int FaceIndex;
  const char* Key;       // a key that must draw
};

TPDFFontProgram ProgramOf(const TProgramCase& C) {
  TPDFFontProgram P;
  P.Kind = C.Kind;
  P.FaceIndex = C.FaceIndex;
  // An empty C string means no fixture.
  if (*C.Fixture) P.Data = Fixture(C.Fixture);
  if (*C.Path) P.FileName = C.Path;
  if (*C.Family) {
    // If no installed face matches, FileName stays as Path (or empty), and the test skips when no
    // data or file is available.
    if (auto Face = FindSystemFont(C.Family, false, false)) {
      P.FileName = Face->FileName;
      P.FaceIndex = Face->FaceIndex;
    }
  }
  return P;
}

class FontProgramLoader : public testing::TestWithParam<TProgramCase> {};

TEST_P(FontProgramLoader, EveryProgramKindDrawsItsGlyphs) {
  const TProgramCase& C = GetParam();
  const TPDFFontProgram P = ProgramOf(C);
  // Skips only when there are neither embedded bytes nor an existing file.
  if (P.Data.empty() && !FileExists(P.FileName)) GTEST_SKIP() << "not installed: " << C.Name;
  auto R = LoadFontProgram(P);
  ASSERT_NE(R, nullptr) << C.Name;
  const TPDFGlyphOutline* O = R->GetGlyphOutline(C.Key);
  ASSERT_NE(O, nullptr) << C.Name << " " << C.Key;
  EXPECT_GT(O->ContourCount(), 0u);
  // Outlines are built once per key.
  EXPECT_EQ(R->GetGlyphOutline(C.Key), O);
  EXPECT_EQ(R->GetGlyphOutline("no-such-glyph-name"), nullptr);
}

// Several cases give a Kind that differs from the data's real format (a Type 1 or OpenType CFF
// file under fpTrueType, a bare CFF under fpType1), so the loader must recognise the data instead
// of trusting Kind. Keys mix glyph names, "U+", "GID:" and "CID:" forms.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FontProgramLoader,
    testing::Values(
        TProgramCase{"embedded TrueType", fpTrueType, "composite.ttf", "", "", 0, "U+0041"},
        TProgramCase{"symbolic TrueType by code", fpTrueType, "symbolic.ttf", "", "", 0, "GID:3"},
        TProgramCase{"installed TrueType", fpTrueType, "", "Arial", "", 0, "A"},
        TProgramCase{"installed Type 1 file asked as TrueType", fpTrueType, "", "",
                     "/usr/share/fonts/type1/urw-base35/C059-Roman.t1", 0, "A"},
        TProgramCase{"installed OpenType CFF asked as TrueType", fpTrueType, "", "",
                     "/usr/share/fonts/opentype/urw-base35/P052-Italic.otf", 0, "Aacute"},
        TProgramCase{"OpenType CFF collection face", fpOpenType, "", "",
                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1, "U+3042"},
        TProgramCase{"embedded Type 1 PFB", fpType1, "aliases.pfb", "", "", 0, "A"},
        TProgramCase{"bare CFF", fpCFF, "bias1239.cff", "", "", 0, "space"},
        TProgramCase{"bare CFF asked as Type 1", fpType1, "bias1239.cff", "", "", 0, "space"},
        TProgramCase{"installed CJK font by Unicode", fpSystemCJK, "", "",
                     "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, "CID:12354"}),
    [](const testing::TestParamInfo<TProgramCase>& I) {
      std::string N;
      // gtest parameter names allow only letters, digits and underscores; the unsigned char cast
      // keeps std::isalnum defined for bytes above 127.
      for (const char* P = I.param.Name; *P; ++P) N.push_back(std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_');
      return N;
    });

TEST(FontProgramLoader, DingbatsFontDrawsByDingbatsName) {
  TPDFFontProgram P;
  P.Kind = fpTrueType;
  // A missing resource becomes empty data, which the following ASSERT catches as a null
  // rasterizer.
  P.Data = LoadFontResource(kDingbatsFontResource).value_or("");
  P.IsZapfDingbats = true;
  auto R = LoadFontProgram(P);
  ASSERT_NE(R, nullptr);
  for (const char* Key : {"a1", "a20", "a191"}) EXPECT_NE(R->GetGlyphOutline(Key), nullptr) << Key;
}

TEST(FontProgramLoader, Type1FontMatrixScalesOutlinesAndWidthsToThousandUnits) {
  // The same program with FontMatrix 0.002: its 1000-unit outlines are twice as large in
  // text space, so the glyph-space outline doubles.
  std::string Pfb = Fixture("aliases.pfb");
  const std::size_t At = Pfb.find("[0.001 0 0 0.001 0 0]");
  ASSERT_NE(At, std::string::npos);
  // 21 is the length of "[0.001 0 0 0.001 0 0]", and the replacement has the same length, so the
  // PFB segment lengths stay valid.
  Pfb.replace(At, 21, "[0.002 0 0 0.002 0 0]");
  TPDFFontProgram P;
  P.Kind = fpType1;
  P.Data = Pfb;
  auto R = LoadFontProgram(P);
  ASSERT_NE(R, nullptr);
  // 0.002 × 1000 = 2.0.
  EXPECT_DOUBLE_EQ(R->FontMatrixScaling(), 2.0);
  TPDFOutlineBounds B;
  ASSERT_TRUE(R->GetGlyphOutline("A")->Bounds(B));
  EXPECT_DOUBLE_EQ(B.XMin, 100);
  EXPECT_DOUBLE_EQ(B.XMax, 1100);
  EXPECT_DOUBLE_EQ(B.YMax, 1400);
  // Widths go through the same scaling, so 1200 is twice the advance stored in the program.
  EXPECT_EQ(R->GlyphWidth("A"), 1200);
  EXPECT_EQ(R->GetGlyphOutline("A"), R->GetGlyphOutline("A"));
}

TEST(FontProgramLoader, Type1FontMatrixSlantsStretchesAndMovesOutlines) {
  // Slanted and extended variants of a font share its charstrings and differ only in
  // FontMatrix; every outline point goes through the whole matrix.
  struct TCase {
    const char* Matrix;
    double A, B, C, D, E, F;  // the matrix × 1000
  };
  const TCase Cases[] = {
      {"0.001 0 0.000167 0.001 0 0", 1, 0, 0.167, 1, 0, 0},  // slanted
      {"0.00085 0 0 0.001 0 0", 0.85, 0, 0, 1, 0, 0},        // extended
      {"0.001 0 0 0.001 0.05 -0.02", 1, 0, 0, 1, 50, -20},   // moved
      {"0.001 0.002 0.003 -0.004 0 0", 1, 2, 3, -4, 0, 0},
  };
  // Seg[0] is the clear-text part holding the FontMatrix; the matrices below differ in length from
  // the original, so the segments are joined without their PFB headers rather than patched in
  // place.
  const std::vector<std::string> Seg = Segments(Fixture("aliases.pfb"));
  ASSERT_EQ(Seg.size(), 3u);
  auto Load = [&](const std::string& Matrix) {
    std::string Clear = Seg[0];
    const std::size_t At = Clear.find("0.001 0 0 0.001 0 0");
    EXPECT_NE(At, std::string::npos);
    // 19 is the length of "0.001 0 0 0.001 0 0".
    if (At != std::string::npos) Clear.replace(At, 19, Matrix);
    TPDFFontProgram P;
    P.Kind = fpType1;
    P.Data = Clear + Seg[1] + Seg[2];
    return LoadFontProgram(P);
  };
  auto Plain = Load("0.001 0 0 0.001 0 0");
  ASSERT_NE(Plain, nullptr);
  const TPDFGlyphOutline* Upright = Plain->GetGlyphOutline("A");
  ASSERT_NE(Upright, nullptr);
  for (const TCase& C : Cases) {
    auto R = Load(C.Matrix);
    ASSERT_NE(R, nullptr) << C.Matrix;
    // Only the matrix's first element feeds FontMatrixScaling, e.g. 0.85 for the extended case.
    EXPECT_DOUBLE_EQ(R->FontMatrixScaling(), C.A) << C.Matrix;
    const TPDFGlyphOutline* O = R->GetGlyphOutline("A");
    ASSERT_NE(O, nullptr) << C.Matrix;
    ASSERT_EQ(O->Count(), Upright->Count()) << C.Matrix;
    for (std::size_t I = 0; I < O->Count(); ++I) {
      const TPDFOutlineCommand& Got = O->Commands()[I];
      const TPDFOutlinePoint& P = Upright->Commands()[I].P[0];
      // closepath carries no point to compare.
      if (Got.Op == ooClosePath) continue;
      // In the slanted case, an upright point (100, 700) must land at X = 100 + 0.167 × 700 =
      // 216.9, with Y unchanged.
      EXPECT_NEAR(Got.P[0].X, C.A * P.X + C.C * P.Y + C.E, 1e-9) << C.Matrix << " point " << I;
      EXPECT_NEAR(Got.P[0].Y, C.B * P.X + C.D * P.Y + C.F, 1e-9) << C.Matrix << " point " << I;
    }
  }
}

TEST(FontProgramLoader, InstalledFontAnswersWidthsAndEncoding) {
  TPDFFontProgram P = ProgramOf({"", fpTrueType, "", "Arial", "", 0, ""});
  if (!FileExists(P.FileName)) GTEST_SKIP();
  auto R = LoadFontProgram(P);
  ASSERT_NE(R, nullptr);
  // Nimbus Sans stands in with Helvetica's advance widths, which Arial shares.
  EXPECT_EQ(R->GlyphWidth("A"), 667);
  EXPECT_EQ(R->GlyphWidth("space"), 278);
  // An unknown name gives no value, not a width of 0.
  EXPECT_FALSE(R->GlyphWidth("no-such-glyph").has_value());

  TPDFFontProgram T;
  T.Kind = fpType1;
  T.FileName = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  // Returns rather than skips, so the checks on the installed TrueType above still count.
  if (!FileExists(T.FileName)) return;
  auto Type1 = LoadFontProgram(T);
  ASSERT_NE(Type1, nullptr);
  const auto Enc = Type1->BuiltInEncoding();
  ASSERT_TRUE(Enc.has_value());
  EXPECT_EQ((*Enc)[65], "A");
  // Codes the built-in encoding leaves unused read as ".notdef".
  EXPECT_EQ((*Enc)[1], ".notdef");
  EXPECT_EQ(Type1->GlyphWidth("A"), 667);
}

TEST(FontProgramLoader, SystemCJKKeysAreCharacterCodes) {
  // Only "CID:" and "GID:" keys carry a number, which is taken as the character code; names and
  // "U+" keys give 0.
  EXPECT_EQ(TPDFSimpleTrueTypeRasterizer::CharCodeOfKey("CID:12354"), 12354u);
  EXPECT_EQ(TPDFSimpleTrueTypeRasterizer::CharCodeOfKey("GID:32"), 32u);
  EXPECT_EQ(TPDFSimpleTrueTypeRasterizer::CharCodeOfKey("A"), 0u);
  EXPECT_EQ(TPDFSimpleTrueTypeRasterizer::CharCodeOfKey("U+0041"), 0u);
  TPDFFontProgram P;
  P.Kind = fpSystemCJK;
  P.FileName = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!FileExists(P.FileName)) GTEST_SKIP();
  auto R = LoadFontProgram(P);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->GetGlyphOutline("A"), nullptr);          // a glyph name draws nothing
  EXPECT_EQ(R->GetGlyphOutline("CID:32"), nullptr);     // the space has no outline
  EXPECT_NE(R->GetGlyphOutline("CID:65"), nullptr);     // Latin A of the CJK font
  // 1114111 is the highest Unicode code point, and the font has no glyph for it.
  EXPECT_EQ(R->GetGlyphOutline("CID:1114111"), nullptr);
}

TEST(FontProgramLoader, UnusableProgramsGiveNoRasterizer) {
  TPDFFontProgram Missing;
  Missing.Kind = fpTrueType;
  Missing.FileName = "/nonexistent/font.ttf";
  EXPECT_EQ(LoadFontProgram(Missing), nullptr);
  TPDFFontProgram None;
  // A default program has neither data nor a file name.
  EXPECT_EQ(LoadFontProgram(None), nullptr);
  TPDFFontProgram CJK;
  CJK.Kind = fpSystemCJK;
  CJK.FileName = "/nonexistent/font.ttc";
  EXPECT_EQ(LoadFontProgram(CJK), nullptr);

  // Damaged programs of every kind: a rasterizer may or may not come back, but asking it
  // for glyphs never fails.
  std::mt19937 Rng(7);
  const std::string Seeds[] = {Fixture("composite.ttf"), Fixture("aliases.pfb"), Fixture("bias1239.cff"),
                               std::string("OTTO") + std::string(64, '\0'), std::string("\x80\x01\xff\xff\xff\x7f", 6)};
  for (const TPDFFontProgramKind Kind : {fpTrueType, fpType1, fpCFF, fpOpenType}) {
    for (const std::string& Seed : Seeds) {
      for (int Round = 0; Round < 20; ++Round) {
        std::string Data = Seed;
        // Overwrites up to eight random bytes; every fifth round (0, 5, 10, 15) also halves the
        // data.
        for (int K = 0; K < 8 && !Data.empty(); ++K) Data[Rng() % Data.size()] = static_cast<char>(Rng());
        if (Round % 5 == 0) Data.resize(Data.size() / 2);
        TPDFFontProgram P;
        P.Kind = Kind;
        P.Data = Data;
        if (auto R = LoadFontProgram(P))
          for (const char* Key : {"A", "space", "GID:1", "CID:65", "U+0041"}) R->GetGlyphOutline(Key);
      }
    }
  }
}

}  // namespace
}  // namespace rastelle
