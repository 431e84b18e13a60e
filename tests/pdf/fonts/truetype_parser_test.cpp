#include <gtest/gtest.h>

#include "font_test_util.h"
#include "pdf/fonts/PDFTrueTypeParser.h"
#include "pdf/fonts/PDFTrueTypeRasterizer2.h"

namespace rastelle {
namespace {

using fonttest::Fixture;
using fonttest::OpLetters;

TPDFTrueTypeParser Load(const std::string& Name) {
  TPDFTrueTypeParser P;
  EXPECT_TRUE(P.LoadFromString(Fixture(Name))) << Name;
  return P;
}

struct TLookupCase {
  const char* Font;
  bool Symbolic;
  const char* Key;
  int Glyph;
};

void PrintTo(const TLookupCase& C, std::ostream* Os) { *Os << C.Font << " " << C.Key; }

// symbolic.ttf: (3,0) maps 0xF020-0xF0FF to glyphs 1-224. macroman.ttf: only a (1,0)
// format 0 subtable (0x41 -> 1, 0xE7 -> 5). composite.ttf: (3,1) with 'A' -> 1 and
// 'B','C' -> 2, 6 through a glyph-id array, and post names.
class TrueTypeLookup : public testing::TestWithParam<TLookupCase> {};

TEST_P(TrueTypeLookup, FindsTheGlyph) {
  const TLookupCase& C = GetParam();
  const TPDFTrueTypeParser P = Load(C.Font);
  EXPECT_EQ(P.FindGlyph(C.Key, C.Symbolic), C.Glyph) << C.Font << " " << C.Key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TrueTypeLookup,
    testing::Values(TLookupCase{"symbolic.ttf", true, "CID:65", 0x41 - 0x20 + 1},  // the glyph of 0xF041
                    TLookupCase{"symbolic.ttf", true, "CID:32", 1},
                    TLookupCase{"symbolic.ttf", false, "CID:65", -1},  // only symbolic fonts match low bytes
                    TLookupCase{"symbolic.ttf", true, "CID:300", -1},
                    TLookupCase{"macroman.ttf", false, "Aacute", 5},   // Mac Roman 0xE7
                    TLookupCase{"macroman.ttf", false, "A", 1},
                    TLookupCase{"macroman.ttf", false, "Zcaron", -1},  // no Mac Roman code
                    TLookupCase{"macroman.ttf", false, "GID:3", 3},    // GID ignores the cmap
                    TLookupCase{"symbolic.ttf", true, "GID:3", 3},
                    TLookupCase{"composite.ttf", false, "U+0041", 1},
                    TLookupCase{"composite.ttf", false, "U+0043", 6},  // through the glyph-id array
                    TLookupCase{"composite.ttf", false, "U+0044", -1},
                    TLookupCase{"composite.ttf", false, "uni0042", 2},
                    TLookupCase{"composite.ttf", false, "PS:offcurve", 6},
                    TLookupCase{"composite.ttf", false, "twosquares", 2},  // post name
                    TLookupCase{"composite.ttf", false, "nosuchglyph", -1}));

TEST(TrueTypeParser, HmtxWithFewerMetricsGivesTrailingGlyphsTheLastWidth) {
  const TPDFTrueTypeParser P = Load("symbolic.ttf");
  ASSERT_EQ(P.GlyphCount(), 225);
  const std::pair<int, int> Cases[] = {{0, 500}, {1, 600}, {2, 700}, {3, 700}, {224, 700}, {5000, 700}, {-1, 750}};
  for (auto [Glyph, Width] : Cases) EXPECT_EQ(P.GetWidth(Glyph), Width) << Glyph;
}

TEST(TrueTypeParser, WidthsAreScaledToThousandAndTruncated) {
  const TPDFTrueTypeParser P = Load("composite.ttf");  // 1024 of 2048 units
  EXPECT_EQ(P.UnitsPerEm(), 2048);
  EXPECT_EQ(P.GetWidth(1), 500);
}

TEST(TrueTypeParser, ReadsHeadPostAndCmapRecords) {
  const TPDFTrueTypeParser P = Load("composite.ttf");
  EXPECT_EQ(P.GetHeadTable().xMax, 2048);
  EXPECT_EQ(P.GetHeadTable().indexToLocFormat, 1);
  EXPECT_EQ(P.GetPostTable().underlinePosition, -100);
  ASSERT_EQ(P.PostCount(), 31u);
  EXPECT_EQ(P.GetPostTable().GlyphNames[1], "A");  // a standard Macintosh name
  EXPECT_EQ(P.HasPostName("chain30"), 30);
  EXPECT_EQ(P.Findcmap(3, 1), 0);
  EXPECT_EQ(P.Findcmap(3, 0), -1);
  EXPECT_EQ(P.Getcmap(0)->format, 4);
  EXPECT_EQ(P.CodeToGlyph(0, 0x42), 2);
  EXPECT_EQ(P.GetCFFDataPosition(), 0u);
  EXPECT_TRUE(P.GetCFFData().empty());
}

struct TOutlineCase {
  int Glyph;
  const char* Ops;
  TPDFOutlineBounds Box;
};

void PrintTo(const TOutlineCase& C, std::ostream* Os) { *Os << "glyph " << C.Glyph; }

// composite.ttf has 2048 units per em; glyph 1 is a 1024-unit square.
class TrueTypeOutline : public testing::TestWithParam<TOutlineCase> {};

TEST_P(TrueTypeOutline, HasItsShape) {
  const TOutlineCase& C = GetParam();
  const TPDFTrueTypeParser P = Load("composite.ttf");
  TPDFGlyphOutline O;
  ASSERT_TRUE(P.BuildGlyphOutline(C.Glyph, O));
  EXPECT_EQ(OpLetters(O), C.Ops) << "glyph " << C.Glyph;
  TPDFOutlineBounds B;
  if (!O.Bounds(B)) return;
  EXPECT_NEAR(B.XMin, C.Box.XMin, 1e-9);
  EXPECT_NEAR(B.YMin, C.Box.YMin, 1e-9);
  EXPECT_NEAR(B.XMax, C.Box.XMax, 1e-9);
  EXPECT_NEAR(B.YMax, C.Box.YMax, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, TrueTypeOutline,
    testing::Values(TOutlineCase{1, "M L L L Z", {0, 0, 500, 500}},
                    TOutlineCase{2, "M L L L Z M L L L Z", {0, 0, 1000, 500}},  // offset component
                    TOutlineCase{3, "M L L L Z", {0, 0, 500, 500}},  // its reference to itself is skipped
                    TOutlineCase{4, "M L L L Z", {0, 0, 500, 500}},  // 4 -> 5 -> 4 stops at the loop
                    // Four off-curve points: implied on-curve midpoints, starting between last and first.
                    TOutlineCase{6, "M C C C C Z", {0, 0, 500, 500}},
                    TOutlineCase{8, "M L L L Z", {100 * 1000.0 / 2048, 200 * 1000.0 / 2048,
                                                  612 * 1000.0 / 2048, 712 * 1000.0 / 2048}},  // scaled by 0.5
                    TOutlineCase{9, "", {}},  // a chain of 21 composites is deeper than allowed
                    TOutlineCase{20, "M L L L Z", {0, 0, 500, 500}},
                    TOutlineCase{0, "", {}}));

TEST(TrueTypeParser, ContourStartsOnAnOnCurvePoint) {
  const TPDFTrueTypeParser P = Load("composite.ttf");
  TPDFGlyphOutline O;
  P.BuildGlyphOutline(6, O);  // all off-curve: the midpoint of the last and first points
  EXPECT_DOUBLE_EQ(O.Commands()[0].P[0].X, 0);
  EXPECT_DOUBLE_EQ(O.Commands()[0].P[0].Y, 250);
  P.BuildGlyphOutline(7, O);  // first point off-curve: starts at the last point
  EXPECT_EQ(OpLetters(O), "M C Z");
  EXPECT_DOUBLE_EQ(O.Commands()[0].P[0].X, 0);
  EXPECT_DOUBLE_EQ(O.Commands()[0].P[0].Y, 250);
  EXPECT_DOUBLE_EQ(O.Commands()[1].P[2].X, 500);  // the quadratic through (512,1024) ends at (1024,512)
  EXPECT_DOUBLE_EQ(O.Commands()[1].P[2].Y, 250);
}

// compact.ttf: glyph 2 is glyph 1 written with byte deltas, "same" flags and repeated
// flags; names come from a version 2.5 post table, codes from a format 6 cmap.
TEST(TrueTypeParser, CompactCoordinatesDecodeLikePlainOnes) {
  const TPDFTrueTypeParser P = Load("compact.ttf");
  const TPDFTTglyfTable Plain = P.GetGlyphData(1), Compact = P.GetGlyphData(2);
  ASSERT_EQ(Plain.Points.size(), 12u);
  ASSERT_EQ(Compact.Points.size(), Plain.Points.size());
  for (std::size_t I = 0; I < Plain.Points.size(); ++I) {
    EXPECT_EQ(Compact.Points[I].x, Plain.Points[I].x) << I;
    EXPECT_EQ(Compact.Points[I].y, Plain.Points[I].y) << I;
    EXPECT_EQ(Compact.Flags[I] & 1, Plain.Flags[I] & 1) << I;
  }
  TPDFGlyphOutline A, B;
  P.BuildGlyphOutline(1, A);
  P.BuildGlyphOutline(2, B);
  EXPECT_EQ(OpLetters(A), OpLetters(B));
  EXPECT_EQ(P.FindGlyph("A", false), 1);
  EXPECT_EQ(P.FindGlyph("B", false), 2);
  EXPECT_EQ(P.CodeToGlyph(P.Findcmap(1, 0), 0x62), 2);
}

TEST(TrueTypeParser, UnknownGlyphIndexGivesNoOutline) {
  const TPDFTrueTypeParser P = Load("composite.ttf");
  TPDFGlyphOutline O;
  EXPECT_FALSE(P.BuildGlyphOutline(-1, O));
  EXPECT_FALSE(P.BuildGlyphOutline(31, O));
  EXPECT_TRUE(O.Empty());
  EXPECT_EQ(P.GetGlyphData(99).numberOfContours, 0);
  EXPECT_EQ(P.GetGlyphData(1).Points.size(), 4u);
  EXPECT_EQ(P.GetGlyphData(2).Composites.size(), 2u);
}

TEST(TrueTypeParser, RejectsWhatIsNotAFont) {
  for (const std::string& Data : {std::string(), std::string("hello world"), std::string("\x00\x02\x00\x00\x00\x00", 6)}) {
    TPDFTrueTypeParser P;
    EXPECT_FALSE(P.LoadFromString(Data));
    EXPECT_EQ(P.GlyphCount(), 0);
  }
}

TEST(TrueTypeParser, MissingTablesLeaveDefaults) {
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12)));
  EXPECT_EQ(P.UnitsPerEm(), 2048);
  EXPECT_EQ(P.GetWidth(0), 750);
  EXPECT_EQ(P.Findcmap(3, 1), -1);
  EXPECT_EQ(P.PostCount(), 0u);
  EXPECT_EQ(P.FindGlyph("A", false), -1);
}

TEST(TrueTypeParser, TruncatedFontsLoadWhatTheyHold) {
  const std::string Full = Fixture("composite.ttf");
  for (std::size_t Len = 0; Len < Full.size(); Len += 7) {
    TPDFTrueTypeParser P;
    P.LoadFromString(Full.substr(0, Len));
    TPDFGlyphOutline O;
    for (int G = 0; G < P.GlyphCount(); ++G) P.BuildGlyphOutline(G, O);
    EXPECT_LE(P.GlyphCount(), 31);
  }
}

TEST(TrueTypeParser, ShiftedTableOffsetsLoadWithTableOffset) {
  std::string Data = Fixture("composite.ttf");
  ASSERT_TRUE(TPDFTrueTypeParser::ShiftTableOffsets(Data, static_cast<std::uint32_t>(-4096)));  // +4096
  TPDFTrueTypeParser Plain;
  EXPECT_TRUE(Plain.LoadFromString(Data));
  EXPECT_EQ(Plain.GlyphCount(), 0);  // offsets now point past the data
  TPDFTrueTypeParser Face;
  Face.TableOffset = 4096;
  ASSERT_TRUE(Face.LoadFromString(Data));
  EXPECT_EQ(Face.GlyphCount(), 31);
  EXPECT_EQ(Face.FindGlyph("U+0041", false), 1);
}

TEST(TrueTypeParser, ReadsTheFacesOfACollection) {
  std::string A = Fixture("symbolic.ttf"), B = Fixture("composite.ttf");
  const std::uint32_t OffA = 20, OffB = OffA + static_cast<std::uint32_t>(A.size());
  ASSERT_TRUE(TPDFTrueTypeParser::ShiftTableOffsets(A, 0u - OffA));
  ASSERT_TRUE(TPDFTrueTypeParser::ShiftTableOffsets(B, 0u - OffB));
  auto Be32 = [](std::uint32_t V) {
    return std::string{char(V >> 24), char(V >> 16), char(V >> 8), char(V)};
  };
  const std::string Collection = "ttcf" + Be32(0x00010000) + Be32(2) + Be32(OffA) + Be32(OffB) + A + B;
  const std::pair<int, int> Faces[] = {{0, 225}, {1, 31}};
  for (auto [Face, Glyphs] : Faces) {
    TPDFTrueTypeParser P;
    ASSERT_TRUE(P.LoadFromString(Collection, Face));
    EXPECT_EQ(P.GlyphCount(), Glyphs);
  }
  TPDFTrueTypeParser P;
  EXPECT_FALSE(P.LoadFromString(Collection, 2));
}

TEST(TrueTypeRasterizer, CachesOutlinesPerKeyAndEmptyOnesToo) {
  TPDFTrueTypeRasterizer2 R;
  ASSERT_TRUE(R.LoadFromString(Fixture("symbolic.ttf")));
  R.SetFlags(4);
  const TPDFGlyphOutline& First = R.GetGlyphOutline("CID:65");
  const TPDFGlyphOutline& Again = R.GetGlyphOutline("CID:65");
  EXPECT_EQ(&First, &Again);
  TPDFOutlineBounds B;
  ASSERT_TRUE(First.Bounds(B));
  EXPECT_DOUBLE_EQ(B.XMax, 2 * 34 + 10);  // glyph 34 is 78 units wide
  EXPECT_TRUE(R.GetGlyphOutline("missing").Empty());
  EXPECT_EQ(R.CachedShapeCount(), 2u);
}

TEST(TrueTypeParser, InstalledFontReadsItsTables) {
  const auto Data = fonttest::Installed("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  if (!Data) GTEST_SKIP() << "Liberation fonts not installed";
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(*Data));
  EXPECT_EQ(P.FontName(), "Liberation Sans");
  EXPECT_EQ(P.UnitsPerEm(), 2048);
  const int A = P.FindGlyph("A", false, DefaultGlyphNameMap());  // through the post names
  EXPECT_EQ(A, P.FindGlyph("U+0041", false));
  EXPECT_EQ(A, P.FindGlyph("uni0041", false));
  TPDFGlyphOutline O;
  ASSERT_TRUE(P.BuildGlyphOutline(A, O));
  EXPECT_EQ(O.ContourCount(), 2u);
}

}  // namespace
}  // namespace rastelle
