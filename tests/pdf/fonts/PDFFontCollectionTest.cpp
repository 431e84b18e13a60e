// Font records built from hand-made font dictionaries.
#include "pdf/fonts/PDFFontCollection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFStructure.h"
#include "font_test_util.h"
#include "pdf/fonts/PDFFontProgramLoader.h"
#include "tests/pdf/fonts/FontTestDoc.h"

namespace rastelle {
namespace {

using testing::StreamBody;
using testing::TFontTestDoc;

// --- simple fonts: encodings and Differences ---------------------------------------

struct TNameCase {
  const char* Name;
  const char* EncodingEntry;
  int Code;
  const char* Expected;
};
void PrintTo(const TNameCase& C, std::ostream* Out) { *Out << C.Name; }

class SimpleFontNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SimpleFontNames, GiveTheGlyphKeyOfACode) {
  const auto& P = GetParam();
  // The font dictionary carries only the Encoding entry under test.
  TFontTestDoc D({std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Foo ") + P.EncodingEntry + " >>"});
  ASSERT_TRUE(D.Loaded);
  const auto* R = D.Font();
  // The record's per-code name table and the key GlyphOf returns for the same code must agree.
  EXPECT_EQ(R->Encoding[static_cast<std::size_t>(P.Code)], P.Expected);
  EXPECT_EQ(D.Fonts.GlyphOf(static_cast<std::uint32_t>(P.Code)).Key, P.Expected);
}

// With no encoding or an unknown name, codes take the Standard names, so 39 and 96 give the quote
// glyphs. Differences assigns names from the last number onward: [65 /a /b 10 /c] gives 65 a, 66 b
// and 10 c. With -2 the first two names fall on -2 and -1 and are dropped, so /z lands on 0. Names
// past 255 are dropped. Strings and arrays are skipped without moving the code, so /b still lands
// on 66.
const TNameCase kNameCases[] = {
    {"NoEncodingIsStandard", "", 39, "quoteright"},
    {"UnknownNameIsStandard", "/Encoding /FooEncoding", 96, "quoteleft"},
    {"WinAnsi127Bullet", "/Encoding /WinAnsiEncoding", 127, "bullet"},
    {"WinAnsi160Space", "/Encoding /WinAnsiEncoding", 160, "space"},
    {"WinAnsi173Hyphen", "/Encoding /WinAnsiEncoding", 173, "hyphen"},
    {"WinAnsi31Notdef", "/Encoding /WinAnsiEncoding", 31, ".notdef"},
    {"WinAnsi128Euro", "/Encoding /WinAnsiEncoding", 128, "Euro"},
    {"MacRoman202Space", "/Encoding /MacRomanEncoding", 202, "space"},
    {"MacExpert", "/Encoding /MacExpertEncoding", 0x61, "Asmall"},
    {"PDFDoc", "/Encoding /PDFDocEncoding", 160, "Euro"},
    {"DifferencesFirst", "/Encoding << /Differences [65 /a /b 10 /c] >>", 65, "a"},
    {"DifferencesAdvance", "/Encoding << /Differences [65 /a /b 10 /c] >>", 66, "b"},
    {"DifferencesNewCode", "/Encoding << /Differences [65 /a /b 10 /c] >>", 10, "c"},
    {"DifferencesOverBase", "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [128 /A] >>", 129, "bullet"},
    {"DifferencesNegativeCodeSkipsNames", "/Encoding << /Differences [-2 /x /y /z] >>", 0, "z"},
    {"DifferencesPastEndIgnored", "/Encoding << /Differences [255 /x /y] >>", 255, "x"},
    {"DifferencesJunkSkipped", "/Encoding << /Differences [65 (s) /a [1] /b] >>", 66, "b"},
};
INSTANTIATE_TEST_SUITE_P(Encodings, SimpleFontNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST(SimpleFont, EmbeddedEncodingYieldsToANamedBase) {
  // The fixture's own encoding puts "flexglyph" at 66 and has no "B", which WinAnsi and
  // Standard name there: a named base wins where the program has its glyph, and the
  // program's own name stands where it has not.
  struct TCase {
    const char* Encoding;
    const char* At66;
    // Flags 32 is the nonsymbolic descriptor bit and 4 the symbolic one. The cases run with 4 give
    // the same name at 66 as those with 32.
    int Flags = 32;
  } const Cases[] = {
      {"", "flexglyph"},
      {"/Encoding << /Differences [67 /C] >>", "flexglyph"},
      {"/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [66 /A] >>", "A"},
      {"/Encoding << /BaseEncoding /StandardEncoding >>", "flexglyph"},
      {"/Encoding /WinAnsiEncoding", "flexglyph"},
      {"/Encoding /WinAnsiEncoding", "flexglyph", 4},
      {"", "flexglyph", 4},
  };
  for (const TCase& C : Cases) {
    // Object 3 is the font, 4 its descriptor, and 5 the program stream read from the aliases.pfb
    // file.
    TFontTestDoc D({std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Aliases /FirstChar 65 /LastChar 67 ") +
                                 "/Widths [500 500 500] /FontDescriptor 4 0 R " + C.Encoding + " >>",
                             "<< /Type /FontDescriptor /FontName /Aliases /Flags " + std::to_string(C.Flags) + " /FontFile 5 0 R >>",
                             StreamBody(fonttest::Fixture("aliases.pfb"))});
    D.Fonts.FInstallFonts = true;
    // Installing fonts and setting a program loader are both needed for the embedded program to be
    // parsed. Only then does the record get a rasterizer and the program's own encoding take part.
    D.Fonts.FOnLoadProgram = LoadFontProgram;
    ASSERT_TRUE(D.Loaded);
    const auto* R = D.Font();
    ASSERT_NE(R, nullptr);
    ASSERT_NE(R->Rasterizer, nullptr) << C.Encoding;
    // Of these cases, only a Differences name placed at 66 replaces the program's flexglyph.
    EXPECT_EQ(R->Encoding[66], C.At66) << C.Encoding << " flags " << C.Flags;
  }
}

TEST(SimpleFont, SubsetPrefixNeedsSixLettersAndPlus) {
  TFontTestDoc D({"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial >>",
                  "<< /Type /Font /Subtype /TrueType /BaseFont /ABCD+Arial >>"});
  // A subset tag needs six letters before the plus, so ABCDEF+Arial counts and the four-letter
  // ABCD+Arial does not.
  EXPECT_TRUE(D.Font(3)->Subsetted);
  EXPECT_FALSE(D.Font(4)->Subsetted);
}

// --- widths ---------------------------------------------------------------------------

struct TWidthCase {
  const char* Name;
  const char* Font;
  std::vector<std::pair<int, double>> Expected;  // code, width
};
void PrintTo(const TWidthCase& C, std::ostream* Out) { *Out << C.Name; }

class SimpleFontWidths : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(SimpleFontWidths, AreStoredPerCode) {
  // Object 4 is a descriptor whose MissingWidth 250 is stored for every code the font's Widths do
  // not cover.
  TFontTestDoc D({GetParam().Font, "<< /Type /FontDescriptor /MissingWidth 250 /Flags 32 >>"});
  ASSERT_TRUE(D.Loaded);
  const auto* R = D.Font();
  // Widths are kept in a per-code table indexed directly by the code.
  for (const auto& [Code, Width] : GetParam().Expected) EXPECT_EQ(R->Widths[static_cast<std::size_t>(Code)], Width) << Code;
}

// FirstChar 32 with ten widths fills codes 32 to 41, and LastChar 300 adds nothing past the array.
// LastChar 66 cuts a three-entry array to two. A non-number width becomes 0. FirstChar -1 shifts
// the array so that code 0 takes the second width, and a huge FirstChar stores nothing. For
// standard fonts the core widths follow the glyph names after Differences. A name with no core
// width gets 750, except code 32, which keeps the space width. A Widths array replaces the core
// widths, leaving codes outside it at 0.
const TWidthCase kWidthCases[] = {
    {"LastCharBeyond255",
     "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R /FirstChar 32 /LastChar 300 "
     "/Widths [1 2 3 4 5 6 7 8 9 10] >>",
     {{31, 250}, {32, 1}, {41, 10}, {42, 250}, {255, 250}}},
    {"LastCharCutsWidths",
     "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R /FirstChar 65 /LastChar 66 /Widths [1 2 3] >>",
     {{65, 1}, {66, 2}, {67, 250}}},
    {"JunkWidthIsZero",
     "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R /FirstChar 0 /LastChar 2 /Widths [1 /x 3] >>",
     {{0, 1}, {1, 0}, {2, 3}}},
    {"HugeFirstCharStoresNothing",
     "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R /FirstChar 2000000000 /LastChar 2000000005 "
     "/Widths [1 2] >>",
     {{0, 250}, {255, 250}}},
    {"NegativeFirstChar",
     "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R /FirstChar -1 /LastChar 1 /Widths [9 8 7] >>",
     {{0, 8}, {1, 7}}},
    {"NoWidthsKeepsMissingWidth", "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R >>", {{65, 250}}},
    {"StandardFontTakesCoreWidths", "<< /Subtype /Type1 /BaseFont /Times-Roman >>",
     {{65, 722}, {97, 444}, {32, 250}, {0, 750}}},
    {"StandardFontWidthsAfterDifferences",
     "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /a] >> >>", {{65, 556}, {66, 667}}},
    {"StandardFontCode32WithoutGlyphKeepsSpaceWidth",
     "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [32 /.notdef 65 /foo] >> >>",
     {{32, 278}, {65, 750}}},
    {"StandardFontWidthsArrayWins",
     "<< /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 65 /LastChar 65 /Widths [999] >>",
     {{65, 999}, {66, 0}, {97, 0}}},
    {"HelveticaAliasMT", "<< /Subtype /Type1 /BaseFont /ArialMT >>", {{65, 667}}},
    {"CourierNewPSMT", "<< /Subtype /Type1 /BaseFont /CourierNewPSMT >>", {{65, 600}, {105, 600}}},
    {"SymbolByGlyphName", "<< /Subtype /Type1 /BaseFont /Symbol >>", {{97, 631}, {65, 722}}},
    {"DingbatsByCode", "<< /Subtype /Type1 /BaseFont /ZapfDingbats >>", {{32, 278}, {33, 974}}},
};
// Alias names such as ArialMT and CourierNewPSMT reach the core Helvetica and Courier widths.
// Symbol widths follow glyph names, and ZapfDingbats widths follow codes.
INSTANTIATE_TEST_SUITE_P(Widths, SimpleFontWidths, ::testing::ValuesIn(kWidthCases),
                         [](const auto& I) { return std::string(I.param.Name); });

// --- standard-14 rows ---------------------------------------------------------------------

TEST(StandardFonts, AliasRowsSetMetricsAndTheLastRowWins) {
  struct TCase {
    const char* BaseFont;
    int Row;
    double Ascent;
  };
  // Row 0 with ascent 0 means no standard font matched. A name that matches several alias rows
  // takes the last matching one: Arial,Bold gets row 6, while plain Arial and Helvetica get row 5.
  const TCase Cases[] = {
      {"Arial,Bold", 6, 718},   {"Arial,BoldMT,Bold", 5, 718}, {"Helvetica", 5, 718}, {"Arial", 5, 718},
      {"Bold", 10, 676},        {"TimesNewRomanPSMT", 9, 683}, {"Symbol", 13, 699},   {"NoSuchFont", 0, 0},
  };
  for (const auto& C : Cases) {
    TFontTestDoc D({std::string("<< /Subtype /Type1 /BaseFont /") + C.BaseFont + " >>"});
    const auto* R = D.Font();
    EXPECT_EQ(R->StandardRow, C.Row) << C.BaseFont;
    EXPECT_EQ(R->Ascent, C.Ascent) << C.BaseFont;
  }
}

TEST(StandardFonts, SymbolDrawsByUnicodeKeys) {
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /Symbol >>"});
  D.Font();
  // Symbol glyphs are keyed by Unicode value, so code 'a' gives the key of Greek alpha, with its
  // core width 631.
  const auto G = D.Fonts.GlyphOf('a');
  EXPECT_EQ(G.Key, "U+03B1");
  EXPECT_EQ(G.Width, 631);
}

TEST(StandardFonts, DingbatsUseTheBuiltInFont) {
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /ZapfDingbats >>"});
  D.Fonts.FInstallFonts = true;
  const auto* R = D.Font();
  // With fonts installed, ZapfDingbats is served by the built-in TrueType program LVNDingbats,
  // whose data is held in the record.
  EXPECT_EQ(R->FontName, "LVNDingbats");
  EXPECT_EQ(R->Program.Kind, fpTrueType);
  EXPECT_TRUE(R->Program.IsZapfDingbats);
  EXPECT_GT(R->Program.Data.size(), 1000u);
}

TEST(StandardFonts, SubstituteIsAnInstalledFile) {
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /Helvetica-Bold >>"});
  D.Fonts.FInstallFonts = true;
  const auto* R = D.Font();
  // Helvetica-Bold is renamed to the Arial,Bold alias, with family Arial and the bold flag set.
  // Its program file name must contain NimbusSans-Bold.
  EXPECT_EQ(R->FontName, "Arial,Bold");
  EXPECT_EQ(R->Program.Family, "Arial");
  EXPECT_TRUE(R->Program.Bold);
  EXPECT_NE(R->Program.FileName.find("NimbusSans-Bold"), std::string::npos) << R->Program.FileName;
}

// --- text of codes ---------------------------------------------------------------------

TEST(SimpleFont, TextComesFromGlyphNamesAndToUnicode) {
  const std::string ToUnicode =
      "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange "
      "1 beginbfchar <42> <00660069> endbfchar 1 beginbfrange <30> <31> [<0041> <D835DC00>] endbfrange";
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /C65 /uni0041 /space] >> "
                  "/ToUnicode 4 0 R >>",
                  StreamBody(ToUnicode),
                  "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /C66 /uni0041] >> >>"});
  // Font 5 has no ToUnicode, so its text comes from glyph names alone.
  D.Font(5);
  EXPECT_EQ(D.Fonts.GetWideMap(65), u"B");   // C-digits names spell the value
  EXPECT_EQ(D.Fonts.GetWideMap(66), u"B");   // uniXXXX is not in the list: the code itself
  // Font 3 carries the ToUnicode. Its <42> entry wins over the name uni0041 at 66, while code 67
  // has no entry and its /space name gives a space.
  D.Font(3);
  EXPECT_EQ(D.Fonts.GetWideMap(66), u"fi");  // ToUnicode over the glyph name
  EXPECT_EQ(D.Fonts.GetWideMap(0x30), u"A");
  EXPECT_EQ(D.Fonts.GetWideMap(0x31), std::u16string(u"\xD835\xDC00"));  // eight hex digits
  EXPECT_EQ(D.Fonts.GetWideMap(67), u" ");
}

TEST(SimpleFont, SpaceFlagAndWidthsOfAString) {
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /Helvetica >>"});
  D.Font();
  // Showing A A in Helvetica gives three glyphs. Only the middle one is flagged as a space, with
  // the core width 278, and the font matrix scales by 0.001.
  const auto G = D.Show("A A");
  ASSERT_EQ(G.size(), 3u);
  EXPECT_EQ(G[0].Key, "A");
  EXPECT_EQ(G[0].Width, 667);
  EXPECT_FALSE(G[0].IsSpace);
  EXPECT_TRUE(G[1].IsSpace);
  EXPECT_EQ(G[1].Width, 278);
  EXPECT_EQ(D.Fonts.FoundFontData()->FontMatrix.eM11, 0.001);
}

TEST(Type3Font, KeepsItsFontMatrixAndDictionary) {
  // The Type3 matrix, CharProcs, Differences and Widths are kept as given, so code 65 draws the
  // glyph named square with width 50 in the font's own units.
  TFontTestDoc D({"<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /CharProcs << >> /FirstChar 65 /LastChar 65 "
                  "/Widths [50] /Encoding << /Differences [65 /square] >> >>",
                  "<< /Subtype /Type3 /FontMatrix [1 0 0 1 0] >>"});
  const auto* R = D.Font(3);
  EXPECT_EQ(R->FontMatrix.eM11, 0.01);
  EXPECT_NE(R->Type3Dict, nullptr);
  EXPECT_EQ(D.Fonts.GlyphOf(65).Key, "square");
  EXPECT_EQ(D.Fonts.GlyphOf(65).Width, 50);
  EXPECT_EQ(D.Font(4)->FontMatrix.eM11, 1.0);  // five numbers: identity
}

TEST(SimpleFont, SymbolicTrueTypeDrawsByCode) {
  // Only the table directory matters here: no "CFF " table, so a TrueType program.
  const std::string Sfnt("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
  TFontTestDoc D({"<< /Subtype /TrueType /BaseFont /Sym /FontDescriptor 4 0 R /Encoding << /Differences [65 /B] >> >>",
                  "<< /Type /FontDescriptor /Flags 4 /FontFile2 5 0 R >>", StreamBody(Sfnt)});
  D.Fonts.FInstallFonts = true;
  // Flags 4 marks the font symbolic, and with an embedded TrueType program the codes are drawn by
  // their own value.
  const auto* R = D.Font();
  EXPECT_TRUE(R->Embedded);
  EXPECT_TRUE(R->Symbolic);
  EXPECT_EQ(R->Encoding[65], "CID:65");   // Differences set aside
  EXPECT_EQ(D.Fonts.GetWideMap(65), u"B");  // but they still give the text
}

TEST(FontCollection, RecordsAreKeptByObjectNumber) {
  TFontTestDoc D({"<< /Subtype /Type1 /BaseFont /Helvetica >>", "<< /Subtype /Type1 /BaseFont /Courier >>"});
  auto* A = D.Font(3);
  auto* B = D.Font(4);
  EXPECT_NE(A, B);
  // Selecting object 3 again returns the same record instead of building another one.
  EXPECT_EQ(D.Font(3), A);
  EXPECT_EQ(D.Fonts.Count(), 2u);
  EXPECT_EQ(D.Fonts.FastGetFontData(4), B);
  EXPECT_EQ(D.Fonts.FastGetFontData(99), B);  // unknown: selection kept
  EXPECT_EQ(A->ObjNum, 3);
}

TEST(FontCollection, BrokenFontObjectsGiveDefaultRecords) {
  // Object 3 is a plain string and object 4 has a non-array DescendantFonts. Object 5 points at
  // object 6, which is a Type0 pointing back at 5.
  TFontTestDoc D({"(not a font)", "<< /Subtype /Type0 /DescendantFonts 7 >>",
                  "<< /Subtype /Type0 /DescendantFonts [6 0 R] >>", "<< /Subtype /Type0 /DescendantFonts [5 0 R] >>"});
  // A non-dictionary font gets a default Arial record, and so does an object number absent from
  // the file.
  EXPECT_EQ(D.Font(3)->FontName, "Arial");
  EXPECT_TRUE(D.Font(4)->IsComposite);
  // Even with no usable descendant, the composite record reads two-byte codes, so two bytes show
  // one glyph.
  EXPECT_EQ(D.Show(std::string("\x00\x41", 2)).size(), 1u);
  EXPECT_TRUE(D.Font(5)->IsComposite);  // a Type0 below a Type0 is not followed
  EXPECT_EQ(D.Font(99)->FontName, "Arial");
}

// --- composite fonts -----------------------------------------------------------------------

std::string Type0(const std::string& Encoding, const std::string& Extra = "") {
  // Builds a Type0 font whose descendant is always object 4, with the Encoding entry passed in as
  // a name or a reference.
  return "<< /Subtype /Type0 /BaseFont /Foo /Encoding " + Encoding + " /DescendantFonts [4 0 R] " + Extra + " >>";
}
// Builds a CIDFontType2 descendant with Adobe-Identity-0 system info. Extra adds the W, DW or map
// entries under test.
std::string CIDFont(const std::string& Extra) {
  return "<< /Subtype /CIDFontType2 /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
         "/Supplement 0 >> " + Extra + " >>";
}

TEST(CompositeFont, WidthsFromTheWArray) {
  TFontTestDoc D({Type0("/Identity-H"), CIDFont("/W [1 [500 600] 10 20 1000] /DW 333")});
  const auto* R = D.Font();
  EXPECT_TRUE(R->IsComposite);
  EXPECT_EQ(R->CIDSystemInfo, "Adobe-Identity-0");
  struct TCase {
    int CID;
    double Width;
  };
  // W [1 [500 600] 10 20 1000] gives CID 1 500 and CID 2 600, CIDs 10 through 20 all 1000, and
  // every other CID, 0 and 21 included, the DW of 333.
  for (const TCase C : {TCase{1, 500}, {2, 600}, {3, 333}, {9, 333}, {10, 1000}, {20, 1000}, {21, 333}, {0, 333}})
    EXPECT_EQ(D.Fonts.GlyphOf(static_cast<std::uint32_t>(C.CID)).Width, C.Width) << C.CID;
}

TEST(CompositeFont, HeiseiKakuGoTakesBuiltInWidthsOverW) {
  TFontTestDoc D({"<< /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5-UniJIS-UCS2-H /Encoding /Identity-H "
                  "/DescendantFonts [4 0 R] >>",
                  "<< /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 /CIDSystemInfo << /Registry (Adobe) "
                  "/Ordering (Japan1) /Supplement 2 >> /DW 900 /W [1 [250]] >>"});
  D.Font();
  // Built-in widths override W, so CID 1 gets 500 instead of 250, as do 95, 231 and 632. CIDs such
  // as 96 and 633 keep DW 900.
  for (const auto [CID, Width] : {std::pair{1, 500}, {95, 500}, {96, 900}, {231, 500}, {632, 500}, {633, 900}})
    EXPECT_EQ(D.Fonts.GlyphOf(static_cast<std::uint32_t>(CID)).Width, Width) << CID;
}

TEST(CompositeFont, WArraysWithJunkEndTheParse) {
  struct TCase {
    const char* W;
    std::vector<std::pair<int, int>> Expected;
  };
  // With no DW the default is 1000. A name inside a width list leaves its CID at the default, and
  // later widths keep their places. A name where a CID or width is expected ends the parse. A
  // negative start clamps to 0, and the huge end still covers 65535. Widths are truncated toward
  // zero. For a CID listed twice, the first width stays.
  const TCase Cases[] = {
      {"[1 [500 /x 600]]", {{1, 500}, {2, 1000}, {3, 600}}},
      {"[1 [500] /x 5 [700]]", {{1, 500}, {5, 1000}}},
      {"[1 2 /x 5 [700]]", {{1, 1000}, {5, 1000}}},
      {"[1 [500] 7]", {{1, 500}, {7, 1000}}},
      {"[-5 5 444]", {{0, 444}, {5, 444}, {6, 1000}}},
      {"[0 4294967295 7 3 [1]]", {{0, 7}, {65535, 7}, {3, 7}}},
      {"[2 [300] 1 [400 500]]", {{1, 400}, {2, 300}}},  // the first width of a CID wins
      {"[1 [1.9 -2.9]]", {{1, 1}, {2, -2}}},
  };
  for (const auto& C : Cases) {
    TFontTestDoc D({Type0("/Identity-H"), CIDFont(std::string("/W ") + C.W)});
    D.Font();
    for (const auto& [CID, Width] : C.Expected) EXPECT_EQ(D.Fonts.GlyphOf(static_cast<std::uint32_t>(CID)).Width, Width) << C.W << " CID " << CID;
  }
}

TEST(CompositeFont, IdentityHSplitsTwoByteCodesAndDropsAnOddByte) {
  TFontTestDoc D({Type0("/Identity-H"), CIDFont("/W [65 [777]]")});
  D.Font();
  // Identity-H reads 00 41 as CID 0x41 and drops the odd trailing byte. With no CIDToGIDMap the
  // CID names the glyph, and W gives its width 777.
  const auto G = D.Show(std::string("\x00\x41\x00", 3));
  ASSERT_EQ(G.size(), 1u);
  EXPECT_EQ(G[0].Code, 0x41u);
  EXPECT_EQ(G[0].Key, "GID:65");
  EXPECT_EQ(G[0].Width, 777);
  EXPECT_FALSE(G[0].IsSpace);
}

// TrueType CIDFonts and CFF ones embedded as OpenType reach glyphs by index, through the
// map; a bare CFF CIDFont reaches them by CID and has no use for it.
TEST(CompositeFont, CIDToGIDMapStreamChoosesTheGlyph) {
  const std::string Map("\x00\x00\x00\x07\x00\x00", 6);  // CID 1 -> GID 7, CID 2 -> none
  const struct {
    const char* Subtype;
    const char* ProgramSubtype;  // of FontFile3; empty: no descriptor
    bool Mapped;
  } cases[] = {{"CIDFontType2", "", true}, {"CIDFontType0", "OpenType", true}, {"CIDFontType0", "CIDFontType0C", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Subtype) + " " + c.ProgramSubtype);
    const std::string descriptor =
        *c.ProgramSubtype ? " /FontDescriptor << /FontName /Foo /Flags 4 /FontFile3 6 0 R >>" : "";
    const std::string font = std::string("<< /Subtype /") + c.Subtype +
                             " /BaseFont /Foo /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             " /CIDToGIDMap 5 0 R" + descriptor + " >>";
    TFontTestDoc D({Type0("/Identity-H"), font, StreamBody(Map),
                    StreamBody("not a font", std::string("/Subtype /") + c.ProgramSubtype)});
    D.Font();
    EXPECT_EQ(D.Fonts.FoundFontData()->HasOwnCIDToGIDMap, c.Mapped);
    EXPECT_EQ(D.Fonts.GlyphOf(1).Key, c.Mapped ? "GID:7" : "GID:1");
    EXPECT_EQ(D.Fonts.GlyphOf(9).Key, "GID:9");
  }
}

TEST(CompositeFont, SingleByteCMapSplitsMixedCodes) {
  // Codes are told apart by value and length: the one-byte <20> and the two-byte <0020>
  // map to different CIDs.
  const std::string CMap =
      "/CMapName /Mixed def 1 begincodespacerange <00> <7F> endcodespacerange "
      "1 begincidrange <20> <7E> 1 endcidrange 1 begincidrange <8140> <817F> 200 endcidrange "
      "1 begincidchar <0020> 300 endcidchar";
  // Object 5 is the embedded CMap stream, referenced from the Type0 Encoding, with W widths keyed
  // by the CIDs it produces.
  TFontTestDoc D({Type0("5 0 R"), CIDFont("/W [1 [111] 3 [333] 200 [222] 300 [444]]"),
                  StreamBody(CMap, "/CMapName /Mixed")});
  const auto* R = D.Font();
  EXPECT_TRUE(R->EncodingBuiltIn);
  EXPECT_TRUE(R->SingleByteCMap);
  EXPECT_EQ(R->CIDEncoding, "Mixed");
  // The bytes split as one-byte 0x20 (CID 1) and two-byte 0x8140 (CID 200). Then come one-byte
  // 0x22 (CID 1 + 2 = 3) and two-byte 0x0020 (CID 300), the last because 0x00 has no one-byte
  // mapping.
  const auto G = D.Show(std::string("\x20\x81\x40\x22\x00\x20", 6));
  ASSERT_EQ(G.size(), 4u);
  EXPECT_EQ(G[0].Code, 0x20u);
  EXPECT_TRUE(G[0].IsSpace);
  EXPECT_EQ(G[0].Key, "GID:1");
  EXPECT_EQ(G[0].Width, 111);
  EXPECT_EQ(G[1].Code, 0x8140u);
  EXPECT_EQ(G[1].Key, "GID:200");
  EXPECT_EQ(G[1].Width, 222);
  EXPECT_EQ(G[2].Key, "GID:3");
  EXPECT_EQ(G[2].Width, 333);
  EXPECT_EQ(G[3].Code, 0x20u);
  // Only the one-byte 0x20 is flagged as a space; the two-byte code of the same value is not.
  EXPECT_FALSE(G[3].IsSpace);
  EXPECT_EQ(G[3].Key, "GID:300");
  EXPECT_EQ(G[3].Width, 444);
}

TEST(CompositeFont, EmbeddedCMapMapsCodesBeforeTheCIDToGIDMap) {
  // Subsetters renumber: code <20> is CID 2 and code <0041> CID 1, and the font's own
  // CIDToGIDMap then picks the glyphs of those CIDs.
  const std::string CMap =
      "/CMapName /Subset def 2 begincodespacerange <20> <20> <0000> <00FF> endcodespacerange "
      "2 begincidchar <20> 2 <0041> 1 endcidchar";
  const std::string Map("\x00\x00\x00\x07\x00\x05", 6);  // CID 1 -> GID 7, CID 2 -> GID 5
  TFontTestDoc D({Type0("5 0 R"), CIDFont("/CIDToGIDMap 6 0 R /W [1 [700 200]]"),
                  StreamBody(CMap, "/CMapName /Subset"), StreamBody(Map)});
  ASSERT_NE(D.Font(), nullptr);
  // Code 20 gives CID 2, which the map sends to GID 5 with W's second width, 200. Code 0041 gives
  // CID 1, which goes to GID 7 with width 700.
  const auto G = D.Show(std::string("\x20\x00\x41", 3));
  ASSERT_EQ(G.size(), 2u);
  EXPECT_EQ(G[0].Key, "GID:5");
  EXPECT_EQ(G[0].Width, 200);
  EXPECT_TRUE(G[0].IsSpace);
  EXPECT_EQ(G[1].Key, "GID:7");
  EXPECT_EQ(G[1].Width, 700);
}

TEST(CompositeFont, UnmappedOneByteSpaceStaysASpace) {
  const std::string CMap =
      "/CMapName /Mixed def 1 begincidrange <41> <5A> 1 endcidrange 1 begincidrange <8140> <817F> 200 endcidrange";
  TFontTestDoc D({Type0("5 0 R"), CIDFont(""), StreamBody(CMap, "/CMapName /Mixed")});
  ASSERT_NE(D.Font(), nullptr);
  const auto G = D.Show("\x41\x20");  // a last byte is a one-byte code
  ASSERT_EQ(G.size(), 2u);
  EXPECT_EQ(G[0].Key, "GID:1");
  // 0x20 has no CMap entry yet is still flagged as a space, and its key falls back to the code
  // value, GID:32.
  EXPECT_TRUE(G[1].IsSpace);
  EXPECT_EQ(G[1].Key, "GID:32");
}

TEST(CompositeFont, UnknownEncodingCMapDrawsNothing) {
  TFontTestDoc D({Type0("/NoSuchCMap-H"), CIDFont("")});
  const auto* R = D.Font();
  // An unknown encoding name leaves GIDToCIDMap at -1, and showing bytes then yields no glyphs.
  EXPECT_EQ(R->GIDToCIDMap, -1);
  EXPECT_TRUE(D.Show(std::string("\x00\x41\x00\x42", 4)).empty());
}

TEST(CompositeFont, WithoutCIDSystemInfoCodesAreTwoBytes) {
  TFontTestDoc D({Type0("/NoSuchCMap-H"), "<< /Subtype /CIDFontType2 /BaseFont /Foo >>"});
  D.Font();
  // Without CIDSystemInfo the same unknown encoding still reads two-byte codes, so five bytes give
  // two glyphs and the fifth is dropped.
  EXPECT_EQ(D.Show(std::string("\x00\x41\x00\x42\x01", 5)).size(), 2u);
}

TEST(CompositeFont, ToUnicodeRangesGiveText) {
  const std::string ToUnicode =
      "/CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange "
      "1 beginbfrange <0010> <0012> [<0061> <0062> <D835DC01>] endbfrange "
      "1 beginbfchar <0020> <00660066> endbfchar";
  TFontTestDoc D({Type0("/Identity-H", "/ToUnicode 5 0 R"), CIDFont(""), StreamBody(ToUnicode)});
  D.Font();
  // The array range gives each of 0x10 to 0x12 its own entry. 0x30 has no entry, so its text is
  // empty.
  EXPECT_EQ(D.Fonts.GetWideMap(0x10), u"a");
  EXPECT_EQ(D.Fonts.GetWideMap(0x11), u"b");
  EXPECT_EQ(D.Fonts.GetWideMap(0x12), std::u16string(u"\xD835\xDC01"));
  EXPECT_EQ(D.Fonts.GetWideMap(0x20), u"ff");
  EXPECT_EQ(D.Fonts.GetWideMap(0x30), u"");
  // Not embedded, with ToUnicode: the glyph is named by its Unicode value.
  EXPECT_EQ(D.Fonts.GlyphOf(0x10).Key, "GID:97");
}

TEST(CompositeFont, NonEmbeddedAdobeCollectionUsesItsUnicodeTable) {
  TFontTestDoc D({Type0("/UniJIS-UCS2-H"),
                  "<< /Subtype /CIDFontType0 /BaseFont /KozMinPr6N-Regular /CIDSystemInfo << /Registry (Adobe) "
                  "/Ordering (Japan1) /Supplement 6 >> /FontDescriptor 5 0 R >>",
                  "<< /Type /FontDescriptor /Flags 4 >>"});
  const auto* R = D.Font();
  // A descriptor with no embedded program, together with Adobe-Japan1 system info, sets
  // AdobeGIDType0 and fills a CIDToGIDMap for the font.
  EXPECT_TRUE(R->AdobeGIDType0);
  EXPECT_EQ(R->CIDSystemInfo, "Adobe-Japan1-6");
  EXPECT_FALSE(R->CIDToGIDMap.empty());
  // U+0041 -> CID 34 (UniJIS-UCS2-H) -> drawn by its Unicode value from the Japan1 table.
  EXPECT_EQ(D.Fonts.GlyphOf(0x41).Key, "GID:65");
  // UniJIS-UCS2-H is horizontal, so Vertical stays false.
  EXPECT_FALSE(R->Vertical);
}

TEST(CompositeFont, VerticalMetrics) {
  TFontTestDoc D({Type0("/Identity-V"), CIDFont("/DW2 [900 -800] /W2 [5 [-500 250 880] 10 12 -700 300 800 /x]")});
  const auto* R = D.Font();
  EXPECT_TRUE(R->Vertical);
  // DW2_v keeps DW2's first number, 900, while an unlisted CID such as 13 takes the second, -800,
  // as its vertical advance. W2 has a list form for CID 5 and a range form for 10 to 12, and the
  // trailing name ends the parse with two entries.
  EXPECT_EQ(R->DW2_v, 900);
  ASSERT_EQ(R->W2.size(), 2u);
  EXPECT_EQ(D.Fonts.GlyphOf(5).VerticalAdvance, -500);
  EXPECT_EQ(D.Fonts.GlyphOf(11).VerticalAdvance, -700);
  EXPECT_EQ(D.Fonts.GlyphOf(13).VerticalAdvance, -800);
}

}  // namespace
}  // namespace rastelle
