#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
  EXPECT_EQ(P.CodeToGlyph(P.Findcmap(3, 1), 0x41), 1);  // format 12
  EXPECT_EQ(P.CodeToGlyph(P.Findcmap(3, 1), 0x42), 2);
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

// --- fonts built in place: head, maxp, loca (long offsets), glyf and an optional post.

std::string Be16(int V) { return {static_cast<char>((V >> 8) & 0xFF), static_cast<char>(V & 0xFF)}; }
std::string Be32(std::uint32_t V) { return Be16(static_cast<int>(V >> 16)) + Be16(static_cast<int>(V & 0xFFFF)); }

// With Reversed the glyph bodies lie in glyf in reverse order, so loca is not ascending.
// Bearings, when given, add hhea and hmtx: one long metric (advance 1000), then side bearings only.
std::string BuildFont(const std::vector<std::string>& Glyphs, const std::string& Post = {}, bool Reversed = false,
                      const std::vector<int>& Bearings = {}) {
  std::string Glyf, Loca;
  std::vector<std::uint32_t> Offsets(Glyphs.size());
  for (std::size_t K = 0; K < Glyphs.size(); ++K) {
    const std::size_t I = Reversed ? Glyphs.size() - 1 - K : K;
    Offsets[I] = static_cast<std::uint32_t>(Glyf.size());
    Glyf += Glyphs[I];
  }
  for (const std::uint32_t Offset : Offsets) Loca += Be32(Offset);
  Loca += Be32(static_cast<std::uint32_t>(Glyf.size()));
  const std::string Head = Be32(0x00010000) + Be32(0x00010000) + Be32(0) + Be32(0x5F0F3CF5) + Be16(0) +
                           Be16(1000) + std::string(16, '\0') + std::string(8, '\0') + Be16(0) + Be16(8) + Be16(2) +
                           Be16(1) + Be16(0);
  const std::string Maxp = Be32(0x00005000) + Be16(static_cast<int>(Glyphs.size()));
  std::vector<std::pair<std::string, std::string>> Tables = {{"glyf", Glyf}, {"head", Head}, {"loca", Loca}, {"maxp", Maxp}};
  if (!Post.empty()) Tables.emplace_back("post", Post);
  if (!Bearings.empty()) {
    std::string Hmtx = Be16(1000);
    for (const int B : Bearings) Hmtx += Be16(B);
    Tables.emplace_back("hhea", Be32(0x00010000) + std::string(30, '\0') + Be16(1));
    Tables.emplace_back("hmtx", Hmtx);
  }
  std::string Dir = Be32(0x00010000) + Be16(static_cast<int>(Tables.size())) + Be16(0) + Be16(0) + Be16(0), Body;
  const std::size_t BodyStart = 12 + 16 * Tables.size();
  for (const auto& [Tag, Data] : Tables) {
    Dir += Tag + Be32(0) + Be32(static_cast<std::uint32_t>(BodyStart + Body.size())) + Be32(static_cast<std::uint32_t>(Data.size()));
    Body += Data + std::string(-Data.size() % 4, '\0');
  }
  return Dir + Body;
}

// A square of Size units from the origin: one contour of four on-curve points.
std::string Square(int Size) {
  return Be16(1) + Be16(0) + Be16(0) + Be16(Size) + Be16(Size) + Be16(3) + Be16(0) + std::string(4, '\x01') +
         Be16(0) + Be16(Size) + Be16(0) + Be16(-Size) + Be16(0) + Be16(0) + Be16(Size) + Be16(0);
}

struct TComponent {
  int Glyph, Dx, Dy;
};

std::string Composite(const std::vector<TComponent>& Parts) {
  std::string G = Be16(-1) + std::string(8, '\0');
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    const int Flags = ttARG_1_AND_2_ARE_WORDS | ttARGS_ARE_XY_VALUES | (I + 1 < Parts.size() ? int{ttMORE_COMPONENTS} : 0);
    G += Be16(Flags) + Be16(Parts[I].Glyph) + Be16(Parts[I].Dx) + Be16(Parts[I].Dy);
  }
  return G;
}

// One contour of 65536 points at the origin, written with repeated "same" flags.
std::string HugeGlyph() {
  std::string G = Be16(1) + std::string(8, '\0') + Be16(65535) + Be16(0);
  for (int I = 0; I < 256; ++I) G += "\x39\xff";
  return G;
}

TEST(TrueTypeParser, GlyphsDecodedOnDemandKeepTheirOutlines) {
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(BuildFont({"", Square(200), Composite({{1, 0, 0}, {1, 300, 0}})})));
  TPDFGlyphOutline First, Composed, Again;
  ASSERT_TRUE(P.BuildGlyphOutline(2, Composed));  // decodes glyph 1 as a component
  ASSERT_TRUE(P.BuildGlyphOutline(1, First));
  ASSERT_TRUE(P.BuildGlyphOutline(1, Again));
  EXPECT_EQ(OpLetters(First), "M L L L Z");
  EXPECT_EQ(OpLetters(Again), OpLetters(First));
  TPDFOutlineBounds A, B;
  ASSERT_TRUE(First.Bounds(A) && Again.Bounds(B));
  EXPECT_DOUBLE_EQ(A.XMax, 200);
  EXPECT_DOUBLE_EQ(B.XMax, A.XMax);
  EXPECT_EQ(OpLetters(Composed), "M L L L Z M L L L Z");
  EXPECT_EQ(P.GetGlyphData(1).Points.size(), 4u);
  EXPECT_EQ(P.GetGlyphData(2).Composites.size(), 2u);
}

TEST(TrueTypeParser, GlyphsStoredOutOfOrderRunToTheNextGlyphAfterThem) {
  TPDFTrueTypeParser P;
  // Glyph 1's loca successor (glyph 2, stored first) starts before it.
  ASSERT_TRUE(P.LoadFromString(BuildFont({"", Square(200), Square(100)}, {}, true)));
  for (const auto& [Glyph, Size] : {std::pair{1, 200.0}, {2, 100.0}}) {
    TPDFGlyphOutline O;
    ASSERT_TRUE(P.BuildGlyphOutline(Glyph, O)) << Glyph;
    TPDFOutlineBounds B;
    ASSERT_TRUE(O.Bounds(B));
    EXPECT_DOUBLE_EQ(B.XMax, Size) << Glyph;
  }
}

TEST(TrueTypeParser, OutlinesStartAtTheirLeftSideBearing) {
  TPDFTrueTypeParser P;
  // Glyph 1's outline starts at x = 0 but hmtx puts its left edge at -50; glyph 2 agrees.
  ASSERT_TRUE(P.LoadFromString(BuildFont({"", Square(200), Square(100)}, {}, false, {0, -50, 0})));
  for (const auto& [Glyph, Left, Right] : {std::tuple{1, -50.0, 150.0}, {2, 0.0, 100.0}}) {
    TPDFGlyphOutline O;
    ASSERT_TRUE(P.BuildGlyphOutline(Glyph, O));
    TPDFOutlineBounds B;
    ASSERT_TRUE(O.Bounds(B));
    EXPECT_DOUBLE_EQ(B.XMin, Left) << Glyph;
    EXPECT_DOUBLE_EQ(B.XMax, Right) << Glyph;
  }
}

// A glyph whose coordinates are cut off loads as nothing; the font, the glyphs around it
// and the composites that use it still draw the rest.
TEST(TrueTypeParser, DamagedGlyphDrawsNothingAndSparesTheOthers) {
  const std::string Damaged = Square(200).substr(0, Square(200).size() - 8);
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(BuildFont({"", Square(200), Damaged, Composite({{2, 0, 0}, {1, 500, 0}, {99, 0, 0}}), Square(100)})));
  EXPECT_EQ(P.GlyphCount(), 5);
  struct TCase {
    int Glyph;
    const char* Ops;
    double XMin, XMax;
  };
  const TCase Cases[] = {{2, "", 0, 0}, {3, "M L L L Z", 500, 700}, {4, "M L L L Z", 0, 100}, {1, "M L L L Z", 0, 200}};
  for (const TCase& C : Cases) {
    TPDFGlyphOutline O;
    EXPECT_TRUE(P.BuildGlyphOutline(C.Glyph, O)) << C.Glyph;
    EXPECT_EQ(OpLetters(O), C.Ops) << C.Glyph;
    TPDFOutlineBounds B;
    if (!O.Bounds(B)) continue;
    EXPECT_DOUBLE_EQ(B.XMin, C.XMin) << C.Glyph;
    EXPECT_DOUBLE_EQ(B.XMax, C.XMax) << C.Glyph;
  }
  EXPECT_TRUE(P.GetGlyphData(2).Points.empty());
}

// Glyphs share the font's element budget in glyph order, whatever order they are asked
// for in: glyphs 1-62 claim 65537 elements each without holding the points, so the
// second huge glyph no longer fits and the small one after it still does.
TEST(TrueTypeParser, ElementBudgetGoesByGlyphOrderNotRequestOrder) {
  std::vector<std::string> Glyphs = {HugeGlyph()};
  for (int I = 1; I < 63; ++I) Glyphs.push_back(HugeGlyph().substr(0, 14));
  Glyphs.push_back(HugeGlyph());
  Glyphs.push_back(Square(100));
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(BuildFont(Glyphs)));
  EXPECT_TRUE(P.GetGlyphData(63).Points.empty());
  EXPECT_EQ(P.GetGlyphData(64).Points.size(), 4u);
  EXPECT_EQ(P.GetGlyphData(0).Points.size(), 65536u);
  EXPECT_TRUE(P.GetGlyphData(1).Points.empty());
}

TEST(TrueTypeParser, RepeatedPostNamesFindTheLastGlyph) {
  // Version 2.0: glyphs 0 and 1 take the standard name "A" (36), glyph 2 its own "x.alt".
  const std::string Post = Be32(0x00020000) + std::string(28, '\0') + Be16(3) + Be16(36) + Be16(36) + Be16(258) + "\x05x.alt";
  TPDFTrueTypeParser P;
  ASSERT_TRUE(P.LoadFromString(BuildFont({"", "", ""}, Post)));
  ASSERT_EQ(P.PostCount(), 3u);
  EXPECT_EQ(P.HasPostName("A"), 1);
  EXPECT_EQ(P.HasPostName("x.alt"), 2);
  EXPECT_EQ(P.HasPostName("B"), -1);
  EXPECT_EQ(P.FindGlyph("x.alt", false), 2);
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
