/*
 * Tests the CFF side of TPDFType1Decoder: loading bare CFF fixtures and OpenType fonts or
 * collections, looking glyphs up by name or by "GID:"/"CID:" keys, and FontMatrix scaling. Type 2
 * charstrings are also translated into the decoder's Type 1 style commands, which CharStack
 * records as text such as "rlineto(1,2)", so expectations are plain string lists. Charstrings are
 * written as text and turned into bytes by fonttest::Assemble. Tests that need installed fonts
 * skip when the files are absent.
 */
#include <gtest/gtest.h>

#include "font_test_util.h"
#include "pdf/fonts/PDFType1Decoder.h"

namespace rastelle {
namespace {

using fonttest::Assemble;
using fonttest::Fixture;
using fonttest::OpLetters;

// bias1239.cff / bias1240.cff: glyph 1 calls local subroutine 5 through the bias its
// INDEX size implies; subroutine k draws "rlineto(k+1,0)". Glyph names are the first
// ISOAdobe names (.notdef, space, exclam, quotedbl).
TEST(CFF, SubroutineBiasFollowsTheIndexSize) {
  // rlineto(6,0) is subroutine 5's line (k + 1 = 6), so both fixtures must reach the same
  // subroutine even though their INDEX sizes imply different biases.
  for (const char* Font : {"bias1239.cff", "bias1240.cff"}) {
    TPDFType1Decoder D;
    ASSERT_TRUE(D.LoadCFFFromStream(Fixture(Font))) << Font;
    ASSERT_TRUE(D.DecodeCharstring("space"));
    // A translated Type 2 glyph opens with hsbw(0,0), followed here by the glyph's own moveto.
    EXPECT_EQ(D.CharStack(), (std::vector<std::string>{"hsbw(0,0)", "rmoveto(0,0)", "rlineto(6,0)", "endchar"})) << Font;
  }
}

TEST(CFF, ReadsNamesEncodingAndMatrix) {
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadCFFFromStream(Fixture("bias1240.cff")));
  EXPECT_EQ(D.CharStringType(), 2);
  EXPECT_FALSE(D.IsCIDFont());
  EXPECT_EQ(D.GetCharStringCount(), 4);
  EXPECT_EQ(D.GetCharStringName(3), "quotedbl");
  // GetEncoding is indexed by character code.
  EXPECT_EQ(D.GetEncoding()[34], "quotedbl");  // StandardEncoding
  // The scaling is 1000 × the FontMatrix's first element, so a font with the usual 1000-unit em
  // gives 1.0.
  EXPECT_DOUBLE_EQ(D.FontMatrixScaling(), 1.0);
}

// A glyph 2048 units wide in a font whose Font DICT says 2048 units make an em.
TEST(CFF, CIDFontIsScaledByItsFontDict) {
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadCFFFromStream(Fixture("cid2048.cff")));
  ASSERT_TRUE(D.IsCIDFont());
  // A 2048-unit em gives 1000 / 2048 ≈ 0.488.
  EXPECT_NEAR(D.FontMatrixScaling(), 1000.0 / 2048, 1e-9);
  const TPDFGlyphOutline& Square = D.GetGlyphOutline("CID:1");
  ASSERT_FALSE(Square.Empty());
}

TEST(CFF, GlyphKeysFallBackToCIDThenIndex) {
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadCFFFromStream(Fixture("bias1240.cff")));
  // "CID:3" fails because this font is not CID-keyed, "GID:4" because only indexes 0 to 3 exist,
  // and "A" because the charset holds only the first four names.
  const std::pair<const char*, int> Cases[] = {{"GID:3", 3}, {"quotedbl", 3}, {"CID:3", -1}, {"GID:4", -1}, {"A", -1}};
  for (auto [Key, Index] : Cases) EXPECT_EQ(D.FindCharString(Key), Index) << Key;
  TPDFType1Decoder Forced;
  // ForceCIDFont is called before loading, so the name-keyed font is read as CID-keyed and its
  // glyphs are named "CID:n".
  Forced.ForceCIDFont();
  ASSERT_TRUE(Forced.LoadCFFFromStream(Fixture("bias1240.cff")));
  EXPECT_TRUE(Forced.IsCIDFont());
  EXPECT_EQ(Forced.GetCharStringName(2), "CID:2");
  EXPECT_EQ(Forced.FindCharString("GID:2"), 2);  // through "CID:2"
}

TEST(CFF, SelfCallingSubroutineStopsAtTheNestingLimit) {
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadCFFFromStream(Fixture("recursive.cff")));
  ASSERT_TRUE(D.DecodeCharstring("space"));
  const std::vector<std::string>& S = D.CharStack();
  // Recursion is cut at ten nested calls, and the glyph still ends with endchar.
  EXPECT_EQ(std::count(S.begin(), S.end(), "rlineto(10,0)"), 11);  // the glyph's own line and ten levels
  EXPECT_EQ(S.back(), "endchar");
}

TEST(CFF, AccentedEndcharTranslatesBaseAndAccent) {
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadCFFFromStream(Fixture("bias1240.cff")));
  // Four operands before endchar take the accented form: 33 and 34 are the StandardEncoding codes
  // of the base and the accent, and 10 20 become the offset in seac(0,10,20).
  D.DecodeType2Charstring(Assemble("10 20 33 34 endchar", true));  // exclam + quotedbl
  EXPECT_EQ(D.CharStack(), (std::vector<std::string>{"hsbw(0,0)", "endchar", "seac(0,10,20)", "endchar", "endchar"}));
}

// Code is the charstring text for Assemble; Items are the expected commands after the leading
// hsbw(0,0).
struct TCharstringCase {
  const char* Code;
  std::vector<std::string> Items;
};

// Makes gtest print a case as its charstring text instead of the raw struct bytes.
void PrintTo(const TCharstringCase& C, std::ostream* Os) { *Os << C.Code; }

class Type2Translation : public testing::TestWithParam<TCharstringCase> {};

TEST_P(Type2Translation, EmitsTheCommandList) {
  TPDFType1Decoder D;
  D.DecodeType2Charstring(Assemble(GetParam().Code, true));
  // Every translation starts with hsbw(0,0), so it is prepended here rather than repeated in each
  // case.
  std::vector<std::string> Expected = {"hsbw(0,0)"};
  Expected.insert(Expected.end(), GetParam().Items.begin(), GetParam().Items.end());
  EXPECT_EQ(D.CharStack(), Expected) << GetParam().Code;
}

// flex1 picks its last operand by the larger running delta: the first case sums dx to 50 and dy to
// 5, so 7 is dx6 and dy6 = -5 returns to the start height; in the second case both sums are 5, so
// 7 becomes dy6 and dx6 = -5. hflex1 likewise derives dy6 = -(2 + 4 + 8) = -14. In the hintmask
// case, two hstem stems plus two implied by the mask's own operands make four, which needs (4 + 7)
// / 8 = 1 mask byte.
INSTANTIATE_TEST_SUITE_P(
    Operators, Type2Translation,
    testing::Values(
        TCharstringCase{"500 10 20 rmoveto", {"rmoveto(10,20)"}},  // a leading width is dropped
        TCharstringCase{"500 10 hmoveto 5 vmoveto", {"rmoveto(10,0)", "rmoveto(0,5)"}},
        TCharstringCase{"1 2 3 4 rlineto", {"rlineto(1,2)", "rlineto(3,4)"}},
        TCharstringCase{"1 2 3 hlineto 4 5 vlineto", {"rlineto(1,0)", "rlineto(0,2)", "rlineto(3,0)", "rlineto(0,4)", "rlineto(5,0)"}},
        TCharstringCase{"1 2 3 4 5 6 rrcurveto", {"rrcurveto(1,2,3,4,5,6)rr"}},
        TCharstringCase{"1 2 3 4 5 6 7 8 rcurveline", {"rrcurveto(1,2,3,4,5,6)cl", "rlineto(7,8)"}},
        TCharstringCase{"1 2 3 4 5 6 7 8 rlinecurve", {"rlineto(1,2)", "rrcurveto(3,4,5,6,7,8)lc"}},
        TCharstringCase{"9 1 2 3 4 vvcurveto", {"rrcurveto(9,1,2,3,0,4)vv"}},
        TCharstringCase{"9 1 2 3 4 hhcurveto", {"rrcurveto(1,9,2,3,4,0)hh"}},
        TCharstringCase{"1 2 3 4 5 6 7 8 9 vhcurveto",
                        {"rrcurveto(0,1,2,3,4,0)vh1", "rrcurveto(5,0,6,7,9,8)vh4"}},
        TCharstringCase{"1 2 3 4 hvcurveto", {"rrcurveto(1,0,2,3,0,4)hv4"}},
        TCharstringCase{"1 2 3 4 5 6 7 8 9 10 11 12 50 flex", {"t2flex(1,2,3,4,5,6,7,8,9,10,11,12,50)"}},
        TCharstringCase{"1 2 3 4 5 6 7 hflex", {"t2flex(1,0,2,3,4,0,5,0,6,-3,7,0,50)"}},
        TCharstringCase{"1 2 3 4 5 6 7 8 9 hflex1", {"t2flex(1,2,3,4,5,0,6,0,7,8,9,-14,50)"}},
        TCharstringCase{"10 1 10 1 10 1 10 1 10 1 7 flex1", {"t2flex(10,1,10,1,10,1,10,1,10,1,7,-5,50)"}},
        TCharstringCase{"1 1 1 1 1 1 1 1 1 1 7 flex1", {"t2flex(1,1,1,1,1,1,1,1,1,1,-5,7,50)"}},
        // Two stems plus two implied by the mask: one mask byte (here an rlineto byte) is skipped.
        TCharstringCase{"0 10 20 30 hstem 40 50 60 70 hintmask #5 1 1 rlineto", {"hintmask", "rlineto(1,1)"}},
        TCharstringCase{"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 hstemhm cntrmask #5 #5 1 1 rlineto",
                        {"cntrmask", "rlineto(1,1)"}},
        TCharstringCase{"2 3 add 7 4 sub rmoveto", {"rmoveto(5,3)"}},
        TCharstringCase{"3 4 mul 8 neg rlineto 9 2 div 16 sqrt rlineto", {"rlineto(12,-8)", "rlineto(4.5,4)"}},
        TCharstringCase{"5 abs -5 abs rlineto 1 0 and 1 0 or rlineto", {"rlineto(5,5)", "rlineto(0,1)"}},
        TCharstringCase{"0 not 4 4 eq rlineto 1 2 3 drop rlineto", {"rlineto(1,1)", "rlineto(1,2)"}},
        TCharstringCase{"42 3 put 3 get 3 get rlineto", {"rlineto(42,42)"}},
        TCharstringCase{"1 2 5 6 ifelse 1 2 6 5 ifelse rlineto", {"rlineto(1,2)"}},
        TCharstringCase{"1 2 exch rlineto 7 dup rlineto", {"rlineto(2,1)", "rlineto(7,7)"}},
        TCharstringCase{"1 2 3 2 index rlineto", {"rlineto(1,2)", "rlineto(3,1)"}},
        TCharstringCase{"1 2 3 4 4 1 roll rlineto", {"rlineto(4,1)", "rlineto(2,3)"}},
        TCharstringCase{"1 2 3 4 4 -1 roll rlineto", {"rlineto(2,3)", "rlineto(4,1)"}},
        TCharstringCase{"1 2 #9 3 4 rlineto", {"Unknown: 9", "rlineto(3,4)"}},
        TCharstringCase{"5 callsubr 6 callgsubr 1 1 rlineto", {"rlineto(1,1)"}},  // no subroutines: nothing
        TCharstringCase{"endchar 1 1 rlineto", {"endchar"}}));

// Truncates the fixture every 97 bytes; there are no expectations, only that loading and drawing
// whatever glyphs were read return normally.
TEST(CFF, DamagedProgramsLoadNothingOrPartly) {
  const std::string Full = Fixture("bias1240.cff");
  for (std::size_t Len = 0; Len < Full.size(); Len += 97) {
    TPDFType1Decoder D;
    D.LoadCFFFromStream(Full.substr(0, Len));
    for (int G = 0; G < D.GetCharStringCount(); ++G) D.GetGlyphOutline(D.GetCharStringName(G));
  }
  TPDFType1Decoder D;
  EXPECT_FALSE(D.LoadCFFFromStream(""));
  // The first byte is the CFF major version, here 2.
  EXPECT_FALSE(D.LoadCFFFromStream(std::string("\x02\x00\x04\x04", 4)));  // not CFF version 1
  // "OTTO" starts an OpenType file, which the bare CFF loader rejects.
  EXPECT_FALSE(D.LoadCFFFromStream("OTTO"));
  // After failed loads, any glyph lookup gives an empty outline.
  EXPECT_TRUE(D.GetGlyphOutline("A").Empty());
}

// Compares only names found in both programs, within one font unit, and requires over 300 of them
// so that a mostly failing lookup cannot pass.
TEST(CFF, OpenTypeAndType1VersionsOfAFontDrawAlike) {
  const auto Otf = fonttest::Installed("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  const auto T1 = fonttest::Installed("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (!Otf || !T1) GTEST_SKIP() << "URW base35 fonts not installed";
  TPDFType1Decoder C, T;
  ASSERT_TRUE(C.LoadOpenTypeFromStream(*Otf));
  ASSERT_TRUE(T.LoadPFBFromString(*T1));
  int Compared = 0;
  for (int G = 0; G < T.GetCharStringCount(); ++G) {
    const std::string Name = T.GetCharStringName(G);
    if (C.FindCharString(Name) < 0) continue;
    TPDFOutlineBounds A, B;
    // Bounds returns false for an empty outline, and both versions must agree on which glyphs are
    // empty.
    const bool HasA = C.GetGlyphOutline(Name).Bounds(A), HasB = T.GetGlyphOutline(Name).Bounds(B);
    ASSERT_EQ(HasA, HasB) << Name;
    if (!HasA) continue;
    EXPECT_NEAR(A.XMin, B.XMin, 1) << Name;
    EXPECT_NEAR(A.YMax, B.YMax, 1) << Name;
    ++Compared;
  }
  EXPECT_GT(Compared, 300);
}

TEST(CFF, CIDKeyedOpenTypeCollectionSelectsFontDicts) {
  const auto Ttc = fonttest::Installed("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  if (!Ttc) GTEST_SKIP() << "Noto CJK not installed";
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadOpenTypeFromStream(*Ttc, 0));
  EXPECT_TRUE(D.IsCIDFont());
  EXPECT_EQ(D.GetCharStringName(1), "CID:1");
  EXPECT_FALSE(D.GetGlyphOutline("CID:1000").Empty());
  // In a CID-keyed font, a "GID:" key still reaches the glyph by its index.
  EXPECT_FALSE(D.GetGlyphOutline("GID:20000").Empty());
  TPDFType1Decoder Missing;
  // Face index 99 is past the collection's faces, so loading fails.
  EXPECT_FALSE(Missing.LoadOpenTypeFromStream(*Ttc, 99));
}

}  // namespace
}  // namespace rastelle
