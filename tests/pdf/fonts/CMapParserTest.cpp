/*
 * Tests the CMap parser and the lookups it builds. Text in the PostScript-like CMap syntax goes
 * through ParseCMap. GetValue then maps a code, optionally with its byte length, to up to four
 * 16-bit units and returns their count, or a negative number when nothing matches. Table-driven
 * cases cover bfchar, bfrange and cidrange entries, overlap order, malformed input and header
 * entries. Later tests add ranges by hand and check that the lookup index answers exactly as a
 * scan in insertion order would. The section tests cover a separate sorted store of code-to-bytes
 * mappings on the same class.
 */
#include "pdf/fonts/LorvanePDFLibraryCMapParser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace rastelle {
namespace {

// A new parser is built for every call, so nothing carries over from one case to the next.
std::unique_ptr<TLorvanePDFLibraryCMap> Parse(std::string_view Text) {
  return TLorvanePDFLibraryCMapParser().ParseCMap(Text);
}

// -1 or the units of Code, as a vector for readable expectations.
std::vector<int> Lookup(const TLorvanePDFLibraryCMap& C, std::uint32_t Code, int CodeSize = 0) {
  // Units starts zeroed and only the first N entries are copied out, so stale units never show up
  // in the result.
  TCMapUnits Units{};
  const int N = C.GetValue(Code, Units, CodeSize);
  // A failed lookup becomes the single element -1, so it compares as one vector like the
  // successful cases.
  if (N < 0) return {-1};
  return std::vector<int>(Units.begin(), Units.begin() + N);
}

struct TLookupCase {
  const char* Name;
  const char* Text;
  std::uint32_t Code;
  std::vector<int> Expected;
};

// Hooks into gtest printing so a failing case is shown by its Name instead of a dump of the
// struct's bytes.
void PrintTo(const TLookupCase& C, std::ostream* Out) { *Out << C.Name; }

class CMapLookup : public ::testing::TestWithParam<TLookupCase> {};

TEST_P(CMapLookup, GivesTheDestination) {
  const auto& P = GetParam();
  // The result is compared as a whole vector, so both the unit count and each unit value must
  // match.
  EXPECT_EQ(Lookup(*Parse(P.Text), P.Code), P.Expected) << P.Text;
}

// Marks a CMap as ToUnicode with a one-byte code space, and is prepended to the text in
// CountsKindsOfRanges.
constexpr const char* kToUnicode = "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange ";

// In BFRangeStepsTheUnit, code 0x43 is 2 past 0x41, so 0x0061 steps to 0x63. In
// BFRangeStepsOnlyTheLastUnit only the low unit moves, from 0xDC00 to 0xDC02. Where ranges
// overlap, the one added first answers. In OverlapLaterRangeOutside, 0x52 is past <40>-<4F>, so
// the second range gives 0x41 + (0x52 - 0x44) = 0x4F. CIDRange gives 633 + (0x8141 - 0x8140) =
// 634. In CIDRangeOverflowUnmapped, 65535 + 1 would pass 16 bits, so the code stays unmapped.
const TLookupCase kLookupCases[] = {
    {"BFCharFourDigits", "2 beginbfchar <41> <0061> <42> <00DF> endbfchar", 0x42, {0xDF}},
    {"BFCharEightDigitsIsTwoUnits", "1 beginbfchar <01> <D835DC00> endbfchar", 0x01, {0xD835, 0xDC00}},
    {"BFCharLigatureThreeUnits", "1 beginbfchar <0F> <006600660069> endbfchar", 0x0F, {0x66, 0x66, 0x69}},
    {"BFCharMoreThanFourUnitsKeepsFour", "1 beginbfchar <0F> <00410042004300440045> endbfchar", 0x0F,
     {0x41, 0x42, 0x43, 0x44}},
    {"BFCharDecimalDestination", "1 beginbfchar <20> 32 endbfchar", 0x20, {32}},
    {"BFCharNameDestinationDropped", "1 beginbfchar <20> /space endbfchar", 0x20, {-1}},
    {"BFRangeStepsTheUnit", "1 beginbfrange <0041> <005A> <0061> endbfrange", 0x0043, {0x63}},
    {"BFRangeStepsOnlyTheLastUnit", "1 beginbfrange <10> <12> <D835DC00> endbfrange", 0x12, {0xD835, 0xDC02}},
    {"BFRangeStartingAtZeroUnit", "1 beginbfrange <00> <FF> <0000> endbfrange", 0x41, {0x41}},
    {"BFRangeOutside", "1 beginbfrange <0041> <005A> <0061> endbfrange", 0x5B, {-1}},
    {"BFRangeArrayOneCodeEach", "1 beginbfrange <01> <03> [<0041> <00420043> <0044>] endbfrange", 0x02, {0x42, 0x43}},
    {"BFRangeArrayDoesNotStep", "1 beginbfrange <01> <03> [<0041> <0042> <0044>] endbfrange", 0x03, {0x44}},
    {"BFRangeArrayShortLeavesRestUnmapped", "1 beginbfrange <01> <03> [<0041>] endbfrange", 0x02, {-1}},
    {"BFRangeArraySurplusSkipped", "1 beginbfrange <01> <01> [<0041> <0042>] 1 beginbfchar <02> <0058> endbfchar",
     0x02, {0x58}},
    {"FirstRangeAddedWins", "2 beginbfrange <00> <FF> <0100> <41> <41> <0041> endbfrange", 0x41, {0x141}},
    {"OverlapInsideEarlierRange", "2 beginbfrange <40> <4F> <0100> <44> <45> <0041> endbfrange", 0x45, {0x105}},
    {"OverlapLaterRangeOutside", "2 beginbfrange <40> <4F> <0100> <44> <55> <0041> endbfrange", 0x52, {0x4F}},
    {"OverlapEarlierNested", "3 beginbfrange <00> <FF> <1000> <10> <1F> <2000> <18> <18> <3000> endbfrange", 0x18,
     {0x1018}},
    {"OverlapLaterNestedInLater", "3 beginbfrange <80> <FF> <1000> <00> <1F> <2000> <10> <90> <3000> endbfrange", 0x1A,
     {0x201A}},
    {"OverlapTailAfterLaterEnds", "3 beginbfrange <80> <FF> <1000> <00> <1F> <2000> <10> <90> <3000> endbfrange", 0x30,
     {0x3020}},
    {"RangeEndingAtTop", "1 beginbfrange <FFFFFFF0> <FFFFFFFF> <0000> endbfrange", 0xFFFFFFFFu, {0x0F}},
    {"UnsortedRangesBelow", "2 beginbfrange <80> <8F> <0100> <00> <0F> <0041> endbfrange", 0x05, {0x46}},
    {"UnsortedRangesAbove", "2 beginbfrange <80> <8F> <0100> <00> <0F> <0041> endbfrange", 0x85, {0x105}},
    {"UnsortedRangesGap", "2 beginbfrange <80> <8F> <0100> <00> <0F> <0041> endbfrange", 0x50, {-1}},
    {"HugeRangeIsCheap", "1 beginbfrange <00000000> <FFFFFFFF> <0000> endbfrange", 0xFFFFFFFEu, {0xFFFE}},
    {"CommentInsideBlock", "2 beginbfchar <41> % a comment <99>\n <0061> <42> <0062> endbfchar", 0x42, {0x62}},
    {"WhiteSpaceInsideHex", "1 beginbfchar <00 41> <00 61> endbfchar", 0x41, {0x61}},
    {"BadHexEntryDropped", "2 beginbfchar <4G> <0061> <42> <0062> endbfchar", 0x42, {0x62}},
    {"OverlongCodeDropped", "1 beginbfchar <123456789> <0061> endbfchar", 0x23456789, {-1}},
    {"EndCMapStopsParsing", "endcmap 1 beginbfchar <41> <0061> endbfchar", 0x41, {-1}},
    {"MissingEndKeywordStillMaps", "1 beginbfchar <41> <0061>", 0x41, {0x61}},
    {"UnterminatedHexAtEnd", "1 beginbfchar <41> <0061> <42> <00", 0x41, {0x61}},
    {"CIDRange", "/CMapType 1 def 1 begincidrange <8140> <817E> 633 endcidrange", 0x8141, {634}},
    {"CIDChar", "/CMapType 1 def 1 begincidchar <20> 1 endcidchar", 0x20, {1}},
    {"CIDRangeDecimalCodes", "/CMapType 1 def 1 begincidrange 32 126 1 endcidrange", 33, {2}},
    {"CIDAboveSixteenBitsDropped", "/CMapType 1 def 1 begincidchar <20> 70000 endcidchar", 0x20, {-1}},
    {"CIDRangeOverflowUnmapped", "/CMapType 1 def 1 begincidrange <0000> <FFFF> 65535 endcidrange", 0x0001, {-1}},
    {"ToUnicodeMarkedAsEncodingUsesBF", "/CMapType 1 def 1 beginbfchar <41> <0061> endbfchar", 0x41, {0x61}},
    {"EncodingWithoutTypeUsesCID", "1 begincidrange <0000> <FFFF> 0 endcidrange", 0x1234, {0x1234}},
    {"EmptyText", "", 0, {-1}},
};

// Each case is named by its Name field, so a failure shows up as
// Cases/CMapLookup.GivesTheDestination/BFRangeOutside and the like.
INSTANTIATE_TEST_SUITE_P(Cases, CMapLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CMapParser, ReadsHeaderEntries) {
  // The \) inside the Ordering string belongs to the string, so the CMapName, CMapType and usecmap
  // entries after it must still be read.
  const auto C = Parse(R"(%!PS-Adobe-3.0 Resource-CMap
/CIDInit /ProcSet findresource begin 12 dict begin begincmap
/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1 \) x) def /Supplement 2 def end def
/CMapName /Test-V def /CMapType 1 def
/Test-H usecmap
2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange
endcmap CMapName currentdict /CMap defineresource pop end end)");
  EXPECT_EQ(C->FCMapName, "Test-V");
  EXPECT_EQ(C->FUseCMapName, "Test-H");
  // After a plain parse FUseCMap stays -1 while the parent's name is kept. In the CMap list tests
  // a named parent gets an id.
  EXPECT_EQ(C->FUseCMap, -1);
  EXPECT_EQ(C->FCMapType, cmapGIDToCID);
  ASSERT_EQ(C->FCodespaceRanges.size(), 2u);
  EXPECT_EQ(C->FCodespaceRanges[0].Value[0], 1);  // code size in bytes
  EXPECT_EQ(C->FCodespaceRanges[1].StartCode, 0x8140u);
  EXPECT_EQ(C->FCodespaceRanges[1].Value[0], 2);
  EXPECT_FALSE(C->FSingleByteCMap);  // code space ranges do not make a CMap single-byte
}

TEST(CMapParser, CMapTypeSelectsTheKind) {
  // CMapType 0 and 1 both give the encoding kind and 2 gives ToUnicode. Text with no CMapType, as
  // with only a WMode here, gives cmapToCode.
  EXPECT_EQ(Parse("/CMapType 0 def")->FCMapType, cmapGIDToCID);
  EXPECT_EQ(Parse("/CMapType 1 def")->FCMapType, cmapGIDToCID);
  EXPECT_EQ(Parse("/CMapType 2 def")->FCMapType, cmapToUnicode);
  EXPECT_EQ(Parse("/WMode 0 def")->FCMapType, cmapToCode);
}

TEST(CMapParser, SingleByteDetectionLooksAtTheLowCodeOfMappings) {
  struct TCase {
    const char* Text;
    bool SingleByte;
  };
  // A CMap is single-byte when the low codes of its mappings were written as one hex byte.
  // Two-byte hex codes, a <0000>-<FFFF> range and code space entries alone leave it false. So does
  // a bfchar entry dropped for having a name destination.
  const TCase Cases[] = {
      {"1 beginbfchar <41> <0061> endbfchar", true},
      {"1 beginbfrange <20> <7E> <0020> endbfrange", true},
      {"1 beginbfrange <01> <02> [<0041> <0042>] endbfrange", true},
      {"1 begincidrange <20> <7E> 1 endcidrange", true},
      {"1 begincidchar <A0> 5 endcidchar", true},
      {"1 beginbfchar <0041> <0061> endbfchar", false},
      {"1 begincidrange <0000> <FFFF> 0 endcidrange", false},
      {"1 begincodespacerange <00> <FF> endcodespacerange", false},
      {"1 beginbfchar <41> /a endbfchar", false},  // dropped entries do not count
  };
  for (const auto& C : Cases) EXPECT_EQ(Parse(C.Text)->FSingleByteCMap, C.SingleByte) << C.Text;
}

TEST(CMapParser, CountsKindsOfRanges) {
  const auto C = Parse(std::string(kToUnicode) +
                       "2 beginbfchar <01> <0041> <02> <0042> endbfchar 1 beginbfrange <10> <1F> <0030> endbfrange "
                       "1 begincidrange <00> <FF> 0 endcidrange");
  // The two bfchar entries and the one bfrange make 3 BF entries. The cidrange counts as CID even
  // inside a ToUnicode CMap.
  EXPECT_EQ(C->BFCount(), 3);
  EXPECT_EQ(C->CIDCount(), 1);
}

struct TLengthCase {
  const char* Name;
  const char* Text;
  std::uint32_t Code;
  int CodeSize;
  int Expected;  // CID, or -1
};

void PrintTo(const TLengthCase& C, std::ostream* Out) { *Out << C.Name; }

class CMapCodeLength : public ::testing::TestWithParam<TLengthCase> {};

TEST_P(CMapCodeLength, MatchesValueAndLength) {
  const auto& P = GetParam();
  // The third argument is the code's byte length, and 0 means the length is not known.
  EXPECT_EQ(Lookup(*Parse(P.Text), P.Code, P.CodeSize), std::vector<int>{P.Expected}) << P.Text;
}

// A one-byte space beside two-byte codes of the same value, as font subsetters write.
constexpr const char* kSpaceBesideTwoBytes =
    "/CMapType 1 def 2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange "
    "2 begincidchar <0020> 32 <20> 229 endcidchar 1 begincidrange <0041> <005A> 65 endcidrange";

// In kSpaceBesideTwoBytes the two-byte <0020> is added before the one-byte <20>, so a lookup with
// length 0 finds CID 32. Length 3 has no mappings of its own and falls back to matching by value.
// So does length 1 in a CMap whose mappings are all two-byte. Decimal codes carry no length and
// match a lookup of any length.
const TLengthCase kLengthCases[] = {
    {"OneByteCode", kSpaceBesideTwoBytes, 0x20, 1, 229},
    {"TwoByteCodeOfTheSameValue", kSpaceBesideTwoBytes, 0x20, 2, 32},
    {"UnknownLengthTakesTheFirstAdded", kSpaceBesideTwoBytes, 0x20, 0, 32},
    {"OneByteCodeNotMapped", kSpaceBesideTwoBytes, 0x41, 1, -1},
    {"TwoByteRange", kSpaceBesideTwoBytes, 0x41, 2, 65},
    {"LengthWithoutMappingsMatchesByValue", kSpaceBesideTwoBytes, 0x41, 3, 65},
    {"OneLengthOnlyMatchesByValue", "/CMapType 1 def 1 begincidrange <0000> <00FF> 0 endcidrange", 0x41, 1, 0x41},
    {"DecimalCodeMatchesAnyLength",
     "/CMapType 1 def 2 begincidchar <20> 1 <0021> 2 endcidchar 1 begincidchar 34 7 endcidchar", 34, 2, 7},
    {"BFRangesToo",
     "2 beginbfrange <20> <20> <0041> <0020> <0020> <0042> endbfrange", 0x20, 2, 0x42},
};

INSTANTIATE_TEST_SUITE_P(Cases, CMapCodeLength, ::testing::ValuesIn(kLengthCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CMapParser, JunkNeverCrashes) {
  using namespace std::string_view_literals;
  // Covers truncated brackets, unclosed strings, empty hex, a reversed array range and NUL bytes.
  // The sv literal keeps the NULs that a plain char pointer would cut off.
  const std::string_view Junk[] = {"<", ">", "<<", "[", "]", "(", "(((", "\\", "beginbfrange", "beginbfrange <00> <FF> [",
                        "beginbfrange <FF> <00> [<0041>] endbfrange", "begincidrange <00> <> 1 endcidrange",
                        "/CMapType", "/CMapName", "usecmap", "/ usecmap", "\0\0\0"sv};
  for (const auto J : Junk) {
    const auto C = Parse(J);
    TCMapUnits U{};
    // Every parse must still return an object that maps code 0 to nothing, so GetValue gives less
    // than 1.
    EXPECT_LT(C->GetValue(0, U), 1) << J;
  }
}

TEST(CMapParser, ReversedRangeNeverMatches) {
  // The range starts above its end, so no code matches, including the start bound itself.
  const auto C = Parse("1 beginbfrange <50> <40> <0041> endbfrange");
  EXPECT_EQ(Lookup(*C, 0x45), std::vector<int>{-1});
  EXPECT_EQ(Lookup(*C, 0x50), std::vector<int>{-1});
}

TEST(CMap, RangesAddedAfterParsingAreFound) {
  auto C = Parse("/CMapType 1 def 2 begincidrange <10> <1F> 100 <00> <0F> 200 endcidrange");
  C->AddCIDRange(0x05, 0x05, 7);  // overlaps: the range added first still wins
  C->AddCIDRange(0x40, 0x40, 9);
  // Code 0x05 falls in <00>-<0F> from the parsed text, so 200 + 5 = 205 wins over the later
  // single-code range that would give 7.
  EXPECT_EQ(Lookup(*C, 0x05), std::vector<int>{205});
  // Ranges added by hand are found before BuildLookupIndex is called, and give the same answers
  // after it.
  EXPECT_EQ(Lookup(*C, 0x40), std::vector<int>{9});
  C->BuildLookupIndex();
  EXPECT_EQ(Lookup(*C, 0x05), std::vector<int>{205});
  EXPECT_EQ(Lookup(*C, 0x11), std::vector<int>{101});
}

// The index must answer exactly as scanning the ranges in the order added would.
TEST(CMap, IndexedLookupMatchesScanning) {
  // A fixed linear congruential generator, so every run builds the same ranges and a failure can
  // be replayed.
  std::uint32_t Seed = 12345;
  auto Next = [&](std::uint32_t Mod) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % Mod;
  };
  for (int Round = 0; Round < 20; ++Round) {
    TLorvanePDFLibraryCMap Scanned, Indexed;
    for (int I = 0, N = 1 + static_cast<int>(Next(60)); I < N; ++I) {
      // When Next(80) is under 10 the unsigned Hi drops below Lo, giving a reversed range. When Lo
      // is smaller still, the sum wraps to a value near the top of 32 bits instead.
      const std::uint32_t Lo = Next(300), Hi = Lo + Next(80) - 10;  // a few reversed ranges too
      const std::uint16_t Unit = static_cast<std::uint16_t>(Next(5000));
      const int Size = static_cast<int>(Next(3));  // 0 (decimal), one or two bytes
      Scanned.AddBFRange(Lo, Hi, std::span(&Unit, 1), Size);
      Indexed.AddBFRange(Lo, Hi, std::span(&Unit, 1), Size);
    }
    // Only one of the two CMaps is indexed, and the other answers by scanning. Every code under
    // 400 at each size 0 to 2 must give the same result from both.
    Indexed.BuildLookupIndex();
    for (std::uint32_t Code = 0; Code < 400; ++Code)
      for (int Size = 0; Size <= 2; ++Size)
        ASSERT_EQ(Lookup(Indexed, Code, Size), Lookup(Scanned, Code, Size)) << Code << " size " << Size;
  }
}

TEST(CMap, IdentityMappingReturnsTheCode) {
  TLorvanePDFLibraryCMap C;
  C.SetIdentityMapping();
  EXPECT_EQ(Lookup(C, 0x1234), std::vector<int>{0x1234});
  // 0x12345 needs more than 16 bits and maps to nothing, while 0x1234 maps to itself.
  EXPECT_EQ(Lookup(C, 0x12345), std::vector<int>{-1});
}

// Sections group mappings by input code size and target length. The two one-byte codes with
// two-byte targets share a section, while the one-byte target and the two-byte input each get
// their own section, three in all.
TEST(CMapSections, KeepCodesSortedPerInputAndTargetSize) {
  TLorvanePDFLibraryCMap C;
  C.AddMapping(1, 0x42, std::string("\x00\x10", 2));
  C.AddMapping(1, 0x41, std::string("\x00\x20", 2));
  C.AddMapping(1, 0x43, "\x07");
  C.AddMapping(2, 0x8140, std::string("\x30\x00", 2));
  ASSERT_EQ(C.FSections.size(), 3u);
  // Inputs are kept sorted with their targets moved alongside, so 0x41, added second, lands first
  // in both.
  EXPECT_EQ(C.FSections[0].Inputs, (std::vector<std::uint32_t>{0x41, 0x42}));
  EXPECT_EQ(C.FSections[0].Targets, std::string("\x00\x20\x00\x10", 4));
  EXPECT_TRUE(C.ContainsCode(1, 0x43));
  EXPECT_FALSE(C.ContainsCode(2, 0x43));

  // A two-byte target reads as a big-endian word, so 00 10 gives 0x10 and 30 00 gives 0x3000. A
  // one-byte target gives its single byte.
  EXPECT_EQ(C.GetMappingToWord(1, 0x42), 0x10);
  EXPECT_EQ(C.GetMappingToWord(1, 0x43), 7);
  EXPECT_EQ(C.GetMappingToWord(0, 0x8140), 0x3000);  // input size 0 matches any section
  EXPECT_EQ(C.GetMappingToWord(1, 0x99), -1);
  EXPECT_EQ(C.GetMappingToWideString(1, 0x43), u"\x07");
  EXPECT_EQ(C.GetMappingToWideString(2, 0x8140), u"\x3000");
}

TEST(CMapSections, ByteArrayFallsBackToCode32ThenToTheCodeBytes) {
  TLorvanePDFLibraryCMap C;
  // With nothing mapped, a two-byte code comes back as its own bytes, high byte first, while a
  // one-byte code gives an empty string.
  EXPECT_EQ(C.GetMappingToByteArray(2, 0x8140), "\x81\x40");
  EXPECT_EQ(C.GetMappingToByteArray(1, 0x41), "");
  C.AddMapping(1, 0x41, "A");
  C.AddMapping(1, 32, "S");
  EXPECT_EQ(C.GetMappingToByteArray(1, 0x41), "A");
  // Once code 32 has a target, an unmapped code such as 0x50 falls back to code 32's target.
  EXPECT_EQ(C.GetMappingToByteArray(1, 0x50), "S");
}

TEST(CMapSections, EqualCodeIsInsertedBeforeTheExistingOne) {
  TLorvanePDFLibraryCMap C;
  C.AddMapping(1, 0x41, "a");
  // Adding the same code twice keeps both targets, the newer placed first, so lookups return the
  // latest.
  C.AddMapping(1, 0x41, "b");
  EXPECT_EQ(C.FSections[0].Targets, "ba");
  EXPECT_EQ(C.GetMappingToByteArray(1, 0x41), "b");
}

}  // namespace
}  // namespace rastelle
