/*
 * Tests the Type 1 font decoder, mostly against the aliases.pfb fixture, whose Private dictionary
 * renames its procedures. Each test loads a fresh decoder from a PFB file, a string or PDF stream
 * parts, then checks the charstring table, the commands that DecodeCharstring records in
 * CharStack, and the outlines GetGlyphOutline builds from them. Loading must come before any
 * lookup, and a failed load leaves zero charstrings. Parameterized cases turn single assembled
 * charstrings into command lists, and the helpers at the end build whole plain-text programs to
 * test Subrs handling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "pdf/fonts/PDFType1Decoder.h"

namespace rastelle {
namespace {

using fonttest::Assemble;
using fonttest::Fixture;
using fonttest::OpLetters;
using fonttest::Segments;

// aliases.pfb: a PFB whose Private dictionary names its procedures "-|", "|-" and "|";
// Subrs 0-3 are the flex and hint-replacement subroutines, Subr 4 draws a line.
TPDFType1Decoder LoadAliases() {
  TPDFType1Decoder D;
  // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a failed
  // load then shows up as zero charstrings in the calling test.
  EXPECT_TRUE(D.LoadPFBFromString(Fixture("aliases.pfb")));
  return D;
}

TEST(Type1Decoder, AliasedPrivateDictionaryReadsSubrsAndCharStrings) {
  const TPDFType1Decoder D = LoadAliases();
  ASSERT_EQ(D.GetCharStringCount(), 5);
  EXPECT_EQ(D.GetCharStringName(1), "A");
  // lenIV 4 means each charstring starts with four bytes that decoding discards.
  EXPECT_EQ(D.LenIV(), 4);
  EXPECT_EQ(D.CharStringType(), 1);
  // The usual 0.001 FontMatrix gives a scaling of 1.0; FontMatrixSetsTheScaling checks a half-size
  // matrix against it.
  EXPECT_DOUBLE_EQ(D.FontMatrixScaling(), 1.0);
  EXPECT_EQ(D.FontBBox(), (std::array<double, 4>{0, -10, 1000, 800}));
  const std::array<std::string, 256> Enc = D.GetEncoding();
  EXPECT_EQ(Enc[65], "A");
  EXPECT_EQ(Enc[66], "flexglyph");
  EXPECT_EQ(Enc[67], "");  // a custom encoding starts empty
}

TEST(Type1Decoder, SubroutineCallsDrawInPlace) {
  TPDFType1Decoder D = LoadAliases();
  ASSERT_TRUE(D.DecodeCharstring("A"));
  // Subr 4's lines show up directly in the list, with no callsubr item, because subroutine bodies
  // are run in place.
  EXPECT_EQ(D.CharStack(), (std::vector<std::string>{"hsbw(50,600)", "rmoveto(0,0)", "rlineto(500,0)",
                                                     "rlineto(0,700)", "rlineto(-500,0)", "closepath", "endchar"}));
  TPDFOutlineBounds B;
  ASSERT_TRUE(D.GetGlyphOutline("A").Bounds(B));
  EXPECT_EQ(B.XMin, 50);
  EXPECT_EQ(B.XMax, 550);
  EXPECT_EQ(B.YMax, 700);
}

TEST(Type1Decoder, FlexMakesTwoCurvesAndNoStrayMove) {
  TPDFType1Decoder D = LoadAliases();
  ASSERT_TRUE(D.DecodeCharstring("flexglyph"));
  const std::vector<std::string>& S = D.CharStack();
  // Only one rmoveto is left in the list; the moves fed to the flex subroutines are gathered into
  // one flex item instead of being recorded as moves.
  EXPECT_EQ(std::count(S.begin(), S.end(), "rmoveto(100,0)"), 1);
  EXPECT_EQ(std::count_if(S.begin(), S.end(), [](const std::string& I) { return I.starts_with("rmoveto"); }), 1);
  EXPECT_EQ(std::count(S.begin(), S.end(), "flex(200,0,-150,20,100,0,50,0,50,0,100,0,50,-20)"), 1);
  const TPDFGlyphOutline& O = D.GetGlyphOutline("flexglyph");
  // The flex item is drawn as two cubic curves, followed by the glyph's closing line and
  // closepath.
  EXPECT_EQ(OpLetters(O), "M C C L Z");
  const TPDFOutlineCommand& C1 = O.Commands()[1];
  const TPDFOutlineCommand& C2 = O.Commands()[2];
  EXPECT_EQ(C1.P[0].X, 150);
  EXPECT_EQ(C1.P[0].Y, 20);
  EXPECT_EQ(C1.P[2].X, 300);
  EXPECT_EQ(C2.P[2].X, 500);
  EXPECT_EQ(C2.P[2].Y, 0);
  EXPECT_EQ(O.Commands()[3].P[0].X, 100);  // setcurrentpoint left the pen at the flex end
}

TEST(Type1Decoder, SeacDrawsBaseThenOffsetAccent) {
  TPDFType1Decoder D = LoadAliases();
  ASSERT_TRUE(D.DecodeCharstring("Aacute"));
  EXPECT_NE(std::find(D.CharStack().begin(), D.CharStack().end(), "seac(0,150,50)"), D.CharStack().end());
  const TPDFGlyphOutline& O = D.GetGlyphOutline("Aacute");
  ASSERT_EQ(O.ContourCount(), 2u);
  // The accent starts at its own (100,600) moved by the base side bearing 50 plus adx 150.
  const auto Move = std::find_if(O.Commands().begin() + 1, O.Commands().end(),
                                 [](const TPDFOutlineCommand& C) { return C.Op == ooMoveTo; });
  ASSERT_NE(Move, O.Commands().end());
  EXPECT_EQ(Move->P[0].X, 300);
  // Y takes the seac value 50 on top of the accent's own 600, giving 650.
  EXPECT_EQ(Move->P[0].Y, 650);
}

TEST(Type1Decoder, WidthsComeFromTheOuterGlyph) {
  TPDFType1Decoder D = LoadAliases();
  // Aacute reports 600, the width of its outer glyph, not the 300 of the acute accent it contains.
  const std::pair<const char*, double> Cases[] = {{"A", 600}, {"acute", 300}, {"Aacute", 600}, {"flexglyph", 1000}};
  for (auto [Key, Expected] : Cases) {
    double W = -1;
    EXPECT_TRUE(D.GetGlyphWidth(Key, W)) << Key;
    EXPECT_EQ(W, Expected) << Key;
  }
  double W = -1;
  EXPECT_FALSE(D.GetGlyphWidth("missing", W));
}

TEST(Type1Decoder, GlyphKeysFallBackToTheIndex) {
  TPDFType1Decoder D = LoadAliases();
  EXPECT_EQ(D.FindCharString("A"), 1);
  // GID:1 gives the same index as the name A; GID:9 lies past the five charstrings and finds
  // nothing.
  EXPECT_EQ(D.FindCharString("GID:1"), 1);
  EXPECT_EQ(D.FindCharString("GID:9"), -1);
  EXPECT_EQ(D.FindCharString("B"), -1);
  EXPECT_TRUE(D.GetGlyphOutline("B").Empty());
  // Both calls give the same address, so a built outline is stored and handed back again.
  EXPECT_EQ(&D.GetGlyphOutline("A"), &D.GetGlyphOutline("A"));
}

struct TCharstringCase {
  const char* Code;
  std::vector<std::string> Items;
};

void PrintTo(const TCharstringCase& C, std::ostream* Os) { *Os << C.Code; }

class Type1Translation : public testing::TestWithParam<TCharstringCase> {};

TEST_P(Type1Translation, EmitsTheCommandList) {
  TPDFType1Decoder D;
  // Each case is decoded straight from its bytes, with no font loaded, so subroutine and othersubr
  // calls find nothing to run.
  D.DecodeType1Charstring(Assemble(GetParam().Code, false));
  EXPECT_EQ(D.CharStack(), GetParam().Items) << GetParam().Code;
}

// The short forms become relative ones with zeros filled in; for example "1 2 3 4 vhcurveto" gives
// rrcurveto(0,1,2,3,4,0). Division by zero gives 0, and nothing after endchar is recorded.
INSTANTIATE_TEST_SUITE_P(
    Operators, Type1Translation,
    testing::Values(
        TCharstringCase{"20 500 hsbw 30 vmoveto 40 hmoveto endchar", {"hsbw(20,500)", "rmoveto(0,30)", "rmoveto(40,0)", "endchar"}},
        TCharstringCase{"5 hlineto 6 vlineto 1 2 rlineto", {"rlineto(5,0)", "rlineto(0,6)", "rlineto(1,2)"}},
        TCharstringCase{"1 2 3 4 vhcurveto 5 6 7 8 hvcurveto", {"rrcurveto(0,1,2,3,4,0)", "rrcurveto(5,0,6,7,0,8)"}},
        TCharstringCase{"1 2 3 4 5 6 rrcurveto closepath", {"rrcurveto(1,2,3,4,5,6)", "closepath"}},
        TCharstringCase{"300 -300 rlineto -1000 100000 rlineto", {"rlineto(300,-300)", "rlineto(-1000,100000)"}},  // two- and five-byte numbers
        TCharstringCase{"10 0 1 2 0 sbw", {"sbw(10,0,1,2)"}},
        TCharstringCase{"1 3 div 0 rlineto", {"rlineto(0.333333,0)"}},
        TCharstringCase{"7 0 div 0 rlineto", {"rlineto(0,0)"}},
        TCharstringCase{"pop 5 rlineto", {"rlineto(0,5)"}},  // pop without an othersubr gives 0
        TCharstringCase{"3 1 3 callothersubr pop 0 rlineto", {"rlineto(3,0)"}},  // hint replacement
        TCharstringCase{"7 8 2 14 callothersubr pop pop rlineto", {"rlineto(7,8)"}},  // arguments come back
        TCharstringCase{"0 100 hstem 1 2 3 4 5 6 vstem3 dotsection", {"hstem(0,100)", "vstem3(1,2,3,4,5,6)", "dotsection"}},
        TCharstringCase{"5 6 setcurrentpoint", {"setcurrentpoint(5,6)"}},
        TCharstringCase{"endchar 5 0 rlineto", {"endchar"}},
        TCharstringCase{"9 callsubr 1 1 rlineto", {"rlineto(1,1)"}}));  // a missing subroutine yields nothing

TEST(Type1Decoder, PortionsOfAnEmbeddedProgramLoadByTheirLengths) {
  const std::vector<std::string> Seg = Segments(Fixture("aliases.pfb"));
  ASSERT_EQ(Seg.size(), 3u);
  const std::string Data = Seg[0] + Seg[1] + Seg[2];
  const std::int64_t L1 = std::int64_t(Seg[0].size()), L2 = std::int64_t(Seg[1].size()), L3 = std::int64_t(Seg[2].size());
  struct TCase {
    TPDFType1Lengths Lengths;
    bool Loads;
  };
  // Only the full lengths, or Length3 = 0, load. A zero for either of the first two parts, lengths
  // that run past the data, or a negative length make the load fail.
  const TCase Cases[] = {{{L1, L2, L3}, true},   {{L1, L2, 0}, true},        {{0, L2, L3}, false},
                         {{L1, 0, L3}, false},   {{L1, L2 + 1000, 0}, false}, {{L1, L2, L3 + 1}, false},
                         {{-5, L2, L3}, false}};
  for (const TCase& C : Cases) {
    TPDFType1Decoder D;
    EXPECT_EQ(D.LoadPFBFromPDFStream(Data, C.Lengths), C.Loads) << C.Lengths.Length1 << " " << C.Lengths.Length2;
    // A failed load must leave no charstrings behind, and a good one finds all five.
    EXPECT_EQ(D.GetCharStringCount(), C.Loads ? 5 : 0);
  }
}

TEST(Type1Decoder, PlainProgramWithHexEexecLoads) {
  const std::vector<std::string> Seg = Segments(Fixture("aliases.pfb"));
  std::string Hex;
  // Each byte becomes two lowercase hex digits, with a newline after every 32 bytes (64 digits),
  // so the decoder must read hex eexec data split across lines.
  for (std::size_t I = 0; I < Seg[1].size(); ++I) {
    static const char Digits[] = "0123456789abcdef";
    Hex.push_back(Digits[std::uint8_t(Seg[1][I]) >> 4]);
    Hex.push_back(Digits[std::uint8_t(Seg[1][I]) & 15]);
    if (I % 32 == 31) Hex.push_back('\n');
  }
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadPFBFromString(Seg[0] + Hex + "\n" + Seg[2]));
  EXPECT_EQ(D.GetCharStringCount(), 5);
  EXPECT_EQ(OpLetters(D.GetGlyphOutline("flexglyph")), "M C C L Z");
}

TEST(Type1Decoder, FontMatrixSetsTheScaling) {
  std::vector<std::string> Seg = Segments(Fixture("aliases.pfb"));
  const std::size_t At = Seg[0].find("0.001 0 0 0.001");
  ASSERT_NE(At, std::string::npos);
  // Swaps the 15-character 0.001 matrix for one at 0.0005, so the scaling becomes 0.0005 / 0.001 =
  // 0.5.
  Seg[0].replace(At, 15, "0.0005 0 0 0.0005");
  TPDFType1Decoder D;
  // Only the clear and encrypted parts are passed, with Length3 = 0.
  ASSERT_TRUE(D.LoadPFBFromPDFStream(Seg[0] + Seg[1], {std::int64_t(Seg[0].size()), std::int64_t(Seg[1].size()), 0}));
  EXPECT_DOUBLE_EQ(D.FontMatrixScaling(), 0.5);
}

TEST(Type1Decoder, DamagedProgramsLoadNothingOrPartly) {
  const std::string Full = Fixture("aliases.pfb");
  // Every prefix in steps of 11 bytes must load fully, partly or not at all, without building
  // outlines for more than the five charstrings.
  for (std::size_t Len = 0; Len < Full.size(); Len += 11) {
    TPDFType1Decoder D;
    D.LoadPFBFromString(Full.substr(0, Len));
    for (int G = 0; G < D.GetCharStringCount(); ++G) D.GetGlyphOutline(D.GetCharStringName(G));
    EXPECT_LE(D.GetCharStringCount(), 5);
  }
  TPDFType1Decoder D;
  EXPECT_FALSE(D.LoadPFBFromString("not a font"));
  EXPECT_FALSE(D.LoadPFBFromString(std::string("\x80\x07\x00\x00", 4)));
  EXPECT_FALSE(D.LoadPFBFromFile("/nonexistent/font.pfb"));
  // After three failed loads the decoder still holds no glyphs.
  EXPECT_FALSE(D.HasGlyphs());
}

// A plain program whose Private text (unencrypted charstrings, lenIV -1) is eexec-encrypted
// here; Subrs holds the given bodies in order.
std::string ProgramWithPrivate(const std::string& Private) {
  std::string Out = "%!PS-AdobeFont-1.0: T 1\n/FontName /T def\n/Encoding StandardEncoding def\ncurrentfile eexec\n";
  // Applies the eexec cipher; each cipher byte feeds the next key, and the four leading zero bytes
  // fill the prefix that decryption discards.
  std::uint16_t R = 55665;
  for (const char P : std::string(4, '\0') + Private) {
    const auto C = static_cast<std::uint8_t>(static_cast<std::uint8_t>(P) ^ (R >> 8));
    R = static_cast<std::uint16_t>((C + R) * 52845u + 22719u);
    Out.push_back(static_cast<char>(C));
  }
  return Out;
}

std::string SubrsArray(const std::vector<std::string>& Bodies) {
  std::string Out = "/Subrs " + std::to_string(Bodies.size()) + " array\n";
  for (std::size_t I = 0; I < Bodies.size(); ++I) {
    const std::string Code = Assemble(Bodies[I], false);
    // Each entry has the form "dup index length RD bytes NP", which uses the RD and NP procedures
    // the Private text defines.
    Out += "dup " + std::to_string(I) + " " + std::to_string(Code.size()) + " RD " + Code + " NP\n";
  }
  return Out;
}

TEST(Type1Decoder, FirstOfTwoSubrsArraysIsTheOneDrawn) {
  // The "hires" idiom: the font defines Subrs twice and only a high-resolution device keeps
  // the second, here a set of empty subroutines.
  const std::string Glyph = Assemble("0 500 hsbw 0 0 rmoveto 1 callsubr endchar", false);
  const std::string Private = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}def\n"
                              "/ND{def}def\n/NP{put}def\n/lenIV -1 def\n" +
                              SubrsArray({"return", "500 0 rlineto 0 500 rlineto closepath return"}) +
                              SubrsArray({"return", "return"}) + "end\n/CharStrings 1 dict dup begin\n/A " +
                              std::to_string(Glyph.size()) + " RD " + Glyph + " ND\nend\n";
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadPFBFromString(ProgramWithPrivate(Private)));
  // The outline (a move, two lines and a close) comes from the first Subrs array's subroutine 1;
  // the empty subroutines of the second array would have drawn nothing.
  EXPECT_EQ(OpLetters(D.GetGlyphOutline("A")), "M L L Z");
}

TEST(Type1Decoder, InstalledType1FontLoads) {
  const auto Data = fonttest::Installed("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (!Data) GTEST_SKIP() << "URW base35 fonts not installed";
  TPDFType1Decoder D;
  ASSERT_TRUE(D.LoadPFBFromString(*Data));
  EXPECT_GT(D.GetCharStringCount(), 300);
  EXPECT_EQ(D.GetEncoding()[65], "A");
  // This test runs only where the system font is installed; A and O are each expected to have two
  // contours.
  EXPECT_EQ(D.GetGlyphOutline("A").ContourCount(), 2u);
  EXPECT_EQ(D.GetGlyphOutline("O").ContourCount(), 2u);
}

}  // namespace
}  // namespace rastelle
