// The built-in font data: glyph list, CID tables, base encodings, standard-14 fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "pdf/fonts/PDFCIDToUnicode.h"
#include "pdf/fonts/PDFEncodings.h"
#include "pdf/fonts/PDFFontResources.h"
#include "pdf/fonts/PDFFontTables.h"
#include "pdf/fonts/PDFGlyphList.h"
#include "pdf/fonts/PDFStandardFonts.h"

namespace rastelle {
namespace {

// Each case expects GlyphNameToUnicode to return the code point, with 0 for no match. "C" plus
// decimal digits is read as a code, with or without leading zeros ("C65" and "C0065" give 0x41,
// "C8364" gives 0x20AC). "uni0041", "u0041", a trailing non-digit as in "C65x", the empty name and
// ".notdef" all give 0. "Aa" also gives 0.
TEST(GlyphList, MapsNamesToUnicode) {
  struct TCase {
    const char* Name;
    int Unicode;
  };
  const TCase Cases[] = {
      {"A", 0x41},          {"AE", 0xC6},         {"space", 0x20},      {"Euro", 0x20AC},
      {"zero", 0x30},       {"zcaron", 0x17E},    {"fi", 0xFB01},       {"Delta", 0x2206},
      {"afii10017", 0x410}, {"Cacute", 0x106},    {"C65", 0x41},        {"C0065", 0x41},
      {"C8364", 0x20AC},    {"C", 0x43},          {"uni0041", 0},       {"u0041", 0},
      {"", 0},              {"nosuchglyph", 0},   {"Aa", 0},            {"a", 0x61},
      {"[", 0},             {"~tilde", 0},        {"C65x", 0},          {".notdef", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(GlyphNameToUnicode(C.Name), C.Unicode) << C.Name;
}

// Each named slot of these four base tables must resolve through the glyph list; ".notdef" is
// skipped because the previous test expects it to give 0.
TEST(GlyphList, EveryLatinAndSymbolNameIsKnown) {
  for (int Base : {beStandard, beMacRoman, beWinAnsi, bePDFDoc}) {
    const auto Names = BuildBaseEncoding(Base);
    for (const auto& N : Names)
      if (N != ".notdef") {
        EXPECT_NE(GlyphNameToUnicode(N), 0) << N;
      }
  }
}

// Eight threads resolve the same name concurrently and every result must be 0x20AC; each thread
// writes only its own slot of Results, so no lock is needed, and all joins finish before the
// check.
TEST(GlyphList, IsSafeToFillFromManyThreads) {
  std::vector<std::thread> Threads;
  std::vector<int> Results(8);
  // The index is captured by value so each thread keeps its own slot after the loop moves on.
  for (int I = 0; I < 8; ++I) Threads.emplace_back([&, I] { Results[I] = GlyphNameToUnicode("Euro"); });
  for (auto& T : Threads) T.join();
  EXPECT_TRUE(std::all_of(Results.begin(), Results.end(), [](int V) { return V == 0x20AC; }));
}

// Each row gives a code page, the expected table length for its collection and one known CID; the
// loop also expects CID 0 to give 0xFFFD and -1 or 70000, beyond every length here, to give 0.
TEST(CIDToUnicode, FourCollections) {
  struct TCase {
    int CodePage;
    std::size_t Size;
    int CID, Unicode;
  };
  const TCase Cases[] = {
      {932, 23058, 34, 0x41},    // Adobe-Japan1: proportional Latin A
      {932, 23058, 843, 0x3042}, // hiragana a
      {936, 30284, 34, 0x41},    // Adobe-GB1
      {949, 18352, 34, 0x41},    // Adobe-Korea1
      {950, 19156, 34, 0x41},    // Adobe-CNS1
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CIDToUnicodeTable(C.CodePage).size(), C.Size) << C.CodePage;
    EXPECT_EQ(CIDToUnicode(C.CodePage, 0), 0xFFFD) << C.CodePage;
    EXPECT_EQ(CIDToUnicode(C.CodePage, C.CID), C.Unicode) << C.CodePage;
    EXPECT_EQ(CIDToUnicode(C.CodePage, -1), 0);
    EXPECT_EQ(CIDToUnicode(C.CodePage, 70000), 0);
  }
  // Code page 1252 has no CID table, so the table is empty and a lookup gives 0.
  EXPECT_TRUE(CIDToUnicodeTable(1252).empty());
  EXPECT_EQ(CIDToUnicode(1252, 34), 0);
}

// Odd indices build the 949 table and even ones the 950 table at the same time, and each size must
// equal the value from FourCollections.
TEST(CIDToUnicode, IsSafeToFillFromManyThreads) {
  std::vector<std::thread> Threads;
  std::vector<std::size_t> Sizes(8);
  for (int I = 0; I < 8; ++I) Threads.emplace_back([&, I] { Sizes[I] = CIDToUnicodeTable(I % 2 ? 949 : 950).size(); });
  for (auto& T : Threads) T.join();
  for (int I = 0; I < 8; ++I) EXPECT_EQ(Sizes[I], I % 2 ? 18352u : 19156u);
}

// The first four bytes "OTTO" are the OpenType tag for CFF-outline fonts.
TEST(FontResources, DingbatsFontIsAnOpenTypeFont) {
  const auto Font = LoadFontResource(kDingbatsFontResource);
  ASSERT_TRUE(Font.has_value());
  EXPECT_EQ(Font->substr(0, 4), "OTTO");
}

// Rows index the 256-name table directly. WinAnsi fills codes such as 127 and 129 with "bullet",
// and 160 and 173 hold "space" and "hyphen". Symbol code 128 holds an empty name rather than
// ".notdef". Selectors 7 and -1 give the Standard table.
TEST(Encodings, BaseEncodingCodes) {
  struct TCase {
    int Base;
    int Code;
    const char* Name;
  };
  const TCase Cases[] = {
      {beWinAnsi, 127, "bullet"},     {beWinAnsi, 160, "space"},        {beWinAnsi, 173, "hyphen"},
      {beWinAnsi, 31, ".notdef"},     {beWinAnsi, 32, "space"},         {beWinAnsi, 129, "bullet"},
      {beWinAnsi, 128, "Euro"},       {beWinAnsi, 149, "bullet"},       {beWinAnsi, 39, "quotesingle"},
      {beMacRoman, 202, "space"},     {beMacRoman, 128, "Adieresis"},   {beMacRoman, 219, "currency"},
      {beMacRoman, 127, ".notdef"},   {beStandard, 39, "quoteright"},   {beStandard, 96, "quoteleft"},
      {beStandard, 225, "AE"},        {beStandard, 160, ".notdef"},     {beStandard, 65, "A"},
      {bePDFDoc, 24, "breve"},        {bePDFDoc, 160, "Euro"},          {bePDFDoc, 173, ".notdef"},
      {beMacExpert, 33, "exclamsmall"}, {beMacExpert, 65, ".notdef"},   {beMacExpert, 97, "Asmall"},
      {beSymbol, 97, "alpha"},        {beSymbol, 160, "Euro"},          {beSymbol, 128, ""},
      {7, 65, "A"},                   {-1, 39, "quoteright"},
  };
  for (const auto& C : Cases) EXPECT_EQ(BuildBaseEncoding(C.Base)[C.Code], C.Name) << C.Base << " " << C.Code;
}

// A name outside the five encodings, such as "Identity-H", selects the Standard table.
TEST(Encodings, NamesSelectBaseEncodings) {
  EXPECT_EQ(BaseEncodingFromName("StandardEncoding"), beStandard);
  EXPECT_EQ(BaseEncodingFromName("MacRomanEncoding"), beMacRoman);
  EXPECT_EQ(BaseEncodingFromName("WinAnsiEncoding"), beWinAnsi);
  EXPECT_EQ(BaseEncodingFromName("PDFDocEncoding"), bePDFDoc);
  EXPECT_EQ(BaseEncodingFromName("MacExpertEncoding"), beMacExpert);
  EXPECT_EQ(BaseEncodingFromName("Identity-H"), beStandard);
}

// A true item moves the cursor to its code and each name item fills the cursor slot and advances
// it by one: "a" and "b" land on 65 and 66, "c" on 10 leaving 11 as it was, "y" on 255, while "z"
// at 256 and "neg" at -4 are dropped.
TEST(Encodings, DifferencesWalkFromCodeZero) {
  auto Names = BuildBaseEncoding(beStandard);
  const TPDFDifferenceItem Items[] = {{true, 65, {}}, {false, 0, "a"}, {false, 0, "b"}, {true, 10, {}},
                                      {false, 0, "c"}, {true, 255, {}}, {false, 0, "y"}, {false, 0, "z"},
                                      {true, -4, {}},  {false, 0, "neg"}};
  ApplyDifferences(Names, Items);
  EXPECT_EQ(Names[65], "a");
  EXPECT_EQ(Names[66], "b");
  EXPECT_EQ(Names[10], "c");
  EXPECT_EQ(Names[11], ".notdef");
  EXPECT_EQ(Names[255], "y");  // "z" would be code 256 and is dropped, as is code -4
  EXPECT_EQ(Names[67], "C");

  // Without a leading code item the cursor starts at 0.
  auto Fresh = BuildBaseEncoding(beStandard);
  const TPDFDifferenceItem NameFirst[] = {{false, 0, "first"}};
  ApplyDifferences(Fresh, NameFirst);
  EXPECT_EQ(Fresh[0], "first");
}

// PDFDocEncodingToUnicode keeps 0x41 and 0xE9 but remaps 0x18, 0x80 and 0xA0, and gives 0 for
// 0x9F. Dingbats lookups give an empty name or 0 for unmapped codes. FindSymbolGlyph reports Code
// -1 for a name outside the Symbol table.
TEST(Encodings, UnicodeTables) {
  EXPECT_EQ(PDFDocEncodingToUnicode(0x41), 0x41);
  EXPECT_EQ(PDFDocEncodingToUnicode(0x18), 0x2D8);
  EXPECT_EQ(PDFDocEncodingToUnicode(0x80), 0x2022);
  EXPECT_EQ(PDFDocEncodingToUnicode(0xA0), 0x20AC);
  EXPECT_EQ(PDFDocEncodingToUnicode(0xE9), 0xE9);
  EXPECT_EQ(PDFDocEncodingToUnicode(0x9F), 0);
  EXPECT_EQ(DingbatsGlyphName(0x21), "a1");
  EXPECT_EQ(DingbatsGlyphName(0x20), "space");
  EXPECT_EQ(DingbatsGlyphName(0x7F), "");
  EXPECT_EQ(DingbatsToUnicode(0x21), 0x2701);
  EXPECT_EQ(DingbatsToUnicode(0x48), 0x2605);
  EXPECT_EQ(DingbatsToUnicode(0x80), 0xF8D7);
  EXPECT_EQ(DingbatsToUnicode(0xFF), 0);
  const auto Alpha = FindSymbolGlyph("alpha");
  EXPECT_EQ(Alpha.Code, 97);
  EXPECT_EQ(Alpha.Unicode, 0x3B1);
  EXPECT_EQ(FindSymbolGlyph("A").Code, -1);
  // Keys are "U+" with four uppercase hex digits, and empty where a code has no glyph.
  const auto Keys = SymbolUnicodeGlyphKeys();
  EXPECT_EQ(Keys[97], "U+03B1");
  EXPECT_EQ(Keys[68], "U+2206");
  EXPECT_EQ(Keys[0], "");
}

// Valid CIDs run from 1 to 354, with -1 for 0 and 355; kAdobeCIDUnicode holds 137 negative
// entries, and the highest value in range is 0x2122.
TEST(Encodings, AdobeCIDUnicodeTable) {
  EXPECT_EQ(AdobeCIDUnicode(1), 0x20);
  EXPECT_EQ(AdobeCIDUnicode(34), 0x41);
  EXPECT_EQ(AdobeCIDUnicode(8), 0x2019);
  EXPECT_EQ(AdobeCIDUnicode(65), 0x2018);
  EXPECT_EQ(AdobeCIDUnicode(95), 0x7E);
  EXPECT_EQ(AdobeCIDUnicode(0), -1);
  EXPECT_EQ(AdobeCIDUnicode(355), -1);
  int Largest = 0;
  for (int CID = 1; CID <= 354; ++CID) Largest = std::max(Largest, AdobeCIDUnicode(CID));
  EXPECT_EQ(Largest, 0x2122);
  EXPECT_EQ(std::count_if(std::begin(kAdobeCIDUnicode), std::end(kAdobeCIDUnicode), [](int V) { return V < 0; }), 137);
}

// FindStandardFontRow returns 1 to 14, or 0 for no match, and is case-sensitive. Where several
// alias rows fit, the last match wins, so "Arial,Bold" gives 6 but "Arial,BoldMT,Bold" stays 5.
TEST(StandardFonts, AliasRowsLastMatchWins) {
  struct TCase {
    const char* Name;
    int Row;
  };
  const TCase Cases[] = {
      {"Arial,Bold", 6},       {"Arial,BoldMT,Bold", 5}, {"Helvetica", 5},         {"Arial", 5},
      {"Bold", 10},            {"Courier", 1},           {"CourierNewPS,BoldMT,Bold", 2},
      {"Helvetica-BoldOblique", 7}, {"Times-Roman", 9},  {"TimesNewRomanPS-BoldItalic", 12},
      {"Symbol", 13},          {"ZapfDingbats", 14},     {"Helvetica-Narrow", 0},  {"", 0},
      {"helvetica", 0},        {"*", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(FindStandardFontRow(C.Name), C.Row) << C.Name;
  // StandardFontRow gives nullptr for 0 and for 15, one past the last row.
  EXPECT_EQ(StandardFontRow(6)->Substitute, "Arial,Bold");
  EXPECT_EQ(StandardFontRow(9)->Ascent, 683);
  EXPECT_EQ(StandardFontRow(9)->Descent, -217);
  EXPECT_EQ(StandardFontRow(0), nullptr);
  EXPECT_EQ(StandardFontRow(15), nullptr);
}

// "MT" is removed together with a hyphen right after it; names without it are unchanged.
TEST(StandardFonts, StripsMT) {
  EXPECT_EQ(StripStandardFontMT("TimesNewRomanPSMT"), "TimesNewRomanPS");
  EXPECT_EQ(StripStandardFontMT("ArialMT-Bold"), "ArialBold");
  EXPECT_EQ(StripStandardFontMT("Arial,BoldMT"), "Arial,Bold");
  EXPECT_EQ(StripStandardFontMT("Helvetica"), "Helvetica");
}

// A glyph missing from its row, or row 0, gives 750, as do "alpha" in Helvetica, "A" in Symbol and
// "a1" in row 14. DingbatsWidth looks widths up by code and gives 0 for 255.
TEST(StandardFonts, CoreWidths) {
  struct TCase {
    int Row;
    const char* Glyph;
    int Width;
  };
  const TCase Cases[] = {
      {1, "A", 600},      {5, "A", 667},        {5, "space", 278},  {6, "A", 722},    {9, "A", 722},
      {9, "space", 250},  {11, "A", 611},       {12, "Euro", 500},  {13, "alpha", 631}, {13, "A", 750},
      {5, "alpha", 750},  {5, ".notdef", 750},  {14, "a1", 750},    {0, "A", 750},
  };
  for (const auto& C : Cases) EXPECT_EQ(StandardFontGlyphWidth(C.Row, C.Glyph), C.Width) << C.Row << C.Glyph;
  EXPECT_EQ(DingbatsWidth(33), 974);
  EXPECT_EQ(DingbatsWidth(32), 278);
  EXPECT_EQ(DingbatsWidth(255), 0);
}

// The -5 prefill lets each check tell written slots from untouched ones.
TEST(StandardFonts, FillWidthsByNameOrCode) {
  std::array<double, 256> Widths;
  Widths.fill(-5);
  // Latin rows are looked up by encoding name, so code 0, ".notdef", gets the 750 fallback.
  FillStandardFontWidths(9, BuildBaseEncoding(beWinAnsi), Widths);  // Times-Roman
  EXPECT_EQ(Widths[65], 722);
  EXPECT_EQ(Widths[127], 350);  // bullet
  EXPECT_EQ(Widths[0], 750);    // .notdef is not a Latin glyph

  Widths.fill(-5);
  // Row 14 is filled by code and only from 32 to 254.
  FillStandardFontWidths(14, BuildBaseEncoding(beStandard), Widths);
  EXPECT_EQ(Widths[33], 974);
  EXPECT_EQ(Widths[31], -5);  // outside 32-254 keeps its value
  EXPECT_EQ(Widths[255], -5);

  Widths.fill(-5);
  // Row 0 writes nothing.
  FillStandardFontWidths(0, BuildBaseEncoding(beStandard), Widths);
  EXPECT_EQ(Widths[65], -5);
}

}  // namespace
}  // namespace rastelle
