/*
 * Tests the list that holds parsed CMaps by integer id. GetCMAP loads a predefined CMap from the
 * built-in resources by name, and ResourcesAddCMapFromString registers one from text. A usecmap
 * name in either is resolved to another id in the same list. ResourceCMapGetValue tries the child
 * first and then follows that parent. ResourceCMapCodeSplit cuts a byte string into one- or
 * two-byte codes using the CMap's mappings. Unknown names and ids give -1, and a name that is
 * already registered keeps its first CMap.
 */
#include "pdf/fonts/PDFCMapList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pdf/fonts/PDFFontResources.h"

namespace rastelle {

// Prints a code as its hex value and byte size, such as 8140/2, so failed comparisons of code
// vectors are readable.
void PrintTo(const TCMapCode& C, std::ostream* Out) { *Out << std::hex << C.Value << "/" << int(C.Size); }

namespace {

std::vector<TCMapCode> Split(TPDFCMapList& L, int Id, std::string_view Bytes) {
  std::vector<TCMapCode> Codes;
  const int Count = L.ResourceCMapCodeSplit(Id, Bytes, Codes);
  // The count returned must equal the number of codes appended, and this is checked on every
  // split.
  EXPECT_EQ(Count, static_cast<int>(Codes.size()));
  return Codes;
}

// One-byte codes 20-7E and two-byte codes 8140-9FFC, mapped to CIDs like a Shift-JIS CMap.
constexpr std::string_view kMixed = R"(/CMapName /Mixed-H def /CMapType 1 def
2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange
1 begincidrange <20> <7E> 1 endcidrange
1 begincidrange <8140> <817E> 633 endcidrange
1 begincidchar <0020> 9 endcidchar endcmap)";

TEST(CMapList, AllPredefinedCMapsLoadAndParse) {
  TPDFCMapList L;
  for (const auto Name : PredefinedCMapNames()) {
    // Every predefined name must resolve to an id.
    const int Id = L.GetCMAP(Name);
    ASSERT_GE(Id, 0) << Name;
    const auto* C = L.CMap(Id);
    EXPECT_EQ(C->FCMapName, Name);
    EXPECT_EQ(C->FCMapType, cmapGIDToCID) << Name;
    EXPECT_TRUE(!C->FCodespaceRanges.empty() || C->FUseCMap >= 0) << Name;  // vertical ones inherit it
    EXPECT_TRUE(C->CIDCount() > 0 || C->FUseCMap >= 0) << Name;  // CNS2-V only names its parent
    // FUseCMap is set exactly when a parent name was read, and the id it holds must carry that
    // name.
    EXPECT_EQ(C->FUseCMap >= 0, !C->FUseCMapName.empty()) << Name;
    if (C->FUseCMap >= 0) {
      EXPECT_EQ(L.CMap(C->FUseCMap)->FCMapName, C->FUseCMapName) << Name;
    }
  }
  EXPECT_EQ(L.CMapCount(), kPredefinedCMapCount);  // parents were loaded under their own names
}

TEST(CMapList, PredefinedResourcesFollowTheirOrder) {
  const auto& Names = PredefinedCMapNames();
  // A resource id is 11001 plus the name's index in PredefinedCMapNames, so the ids just outside
  // that span load nothing. Name lookup is case-sensitive.
  EXPECT_EQ(FindPredefinedCMap("78-EUC-H"), 11001);
  EXPECT_EQ(FindPredefinedCMap("Identity-H"), 11098);
  EXPECT_EQ(FindPredefinedCMap("WP-Symbol"), 11165);
  EXPECT_EQ(FindPredefinedCMap("identity-h"), -1);
  for (int I = 0; I < kPredefinedCMapCount; ++I) {
    const auto Text = LoadFontResource(11001 + I);
    ASSERT_TRUE(Text.has_value()) << Names[static_cast<std::size_t>(I)];
    EXPECT_NE(Text->find("/CMapName /" + std::string(Names[static_cast<std::size_t>(I)]) + " def"), std::string::npos);
  }
  EXPECT_FALSE(LoadFontResource(11000).has_value());
  EXPECT_FALSE(LoadFontResource(11166).has_value());
}

TEST(CMapList, LookupsGoThroughTheUseCMapParent) {
  TPDFCMapList L;
  const int V = L.GetCMAP("90ms-RKSJ-V");
  ASSERT_GE(V, 0);
  const int H = L.CMap(V)->FUseCMap;
  EXPECT_EQ(L.GetCMAP("90ms-RKSJ-H"), H);
  // The child is tried first, so its own 0x8141 wins over the parent's 634, while 0x20 falls
  // through to the parent.
  EXPECT_EQ(L.ResourceCMapGetValue(V, 0x20), 231);     // half-width space, only in the parent
  EXPECT_EQ(L.ResourceCMapGetValue(V, 0x8141), 7887);  // vertical ideographic comma, the V CMap's own
  EXPECT_EQ(L.ResourceCMapGetValue(H, 0x8141), 634);
  EXPECT_EQ(L.ResourceCMapGetValue(V, 0xFFFF), -1);
}

TEST(CMapList, UnknownNamesAndIdsGiveMinusOne) {
  TPDFCMapList L;
  EXPECT_EQ(L.GetCMAP("No-Such-CMap"), -1);
  EXPECT_EQ(L.GetCMAP(""), -1);
  EXPECT_EQ(L.CMapCount(), 0);
  EXPECT_EQ(L.ResourceCMapGetValue(-1, 0x41), -1);
  // With nothing loaded, id 0 is as unknown as -1.
  EXPECT_EQ(L.ResourceCMapGetValue(0, 0x41), -1);
  EXPECT_EQ(L.CMap(5), nullptr);
}

TEST(CMapList, RegistersEachNameOnce) {
  TPDFCMapList L;
  const int A = L.ResourcesAddCMapFromString("Mixed-H", kMixed);
  // A second registration under a name already taken returns the first id and leaves its mappings
  // unchanged.
  EXPECT_EQ(L.ResourcesAddCMapFromStream("Mixed-H", "1 begincidchar <20> 99 endcidchar"), A);
  EXPECT_EQ(L.ResourceCMapGetValue(A, 0x20), 1);  // the first one parsed stays
  EXPECT_EQ(L.GetCMAP("Mixed-H"), A);
  const int Id = L.GetCMAP("Identity-H");
  EXPECT_EQ(L.GetCMAP("Identity-H"), Id);
  // The same holds for a predefined name once loaded. Text added under Identity-H returns its id,
  // and the count stays at 2.
  EXPECT_EQ(L.ResourcesAddCMapFromString("Identity-H", kMixed), Id);
  EXPECT_EQ(L.CMapCount(), 2);
}

TEST(CMapList, EmbeddedCMapFindsItsPredefinedParent) {
  TPDFCMapList L;
  const int Id = L.ResourcesAddCMapFromString(
      "Custom-H", "/CMapType 1 def /90ms-RKSJ-H usecmap 1 begincidchar <A0> 9000 endcidchar endcmap");
  // The usecmap name in the embedded text is resolved among the predefined CMaps, so 0x8140,
  // absent from Custom-H, reaches the parent's CID 633.
  ASSERT_GE(L.CMap(Id)->FUseCMap, 0);
  EXPECT_EQ(L.ResourceCMapGetValue(Id, 0xA0), 9000);
  EXPECT_EQ(L.ResourceCMapGetValue(Id, 0x8140), 633);
}

TEST(CMapList, UseCMapLoopsEnd) {
  TPDFCMapList L;
  const int Id = L.ResourcesAddCMapFromString("Loop", "/Loop usecmap 1 begincidchar <41> 1 endcidchar");
  // A CMap naming itself as parent gets its own id in FUseCMap. A missing code must still end with
  // -1 rather than following the loop without end.
  EXPECT_EQ(L.CMap(Id)->FUseCMap, Id);
  EXPECT_EQ(L.ResourceCMapGetValue(Id, 0x42), -1);
}

struct TSplitCase {
  const char* Name;
  const char* CMap;  // a predefined name, or "" for kMixed
  std::string Bytes;
  std::vector<TCMapCode> Codes;
};

void PrintTo(const TSplitCase& C, std::ostream* Out) { *Out << C.Name; }

class CodeSplit : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(CodeSplit, CutsTheStringIntoCodes) {
  const auto& P = GetParam();
  TPDFCMapList L;
  // An empty CMap field selects the kMixed text, registered as Mixed-H.
  const int Id = *P.CMap ? L.GetCMAP(P.CMap) : L.ResourcesAddCMapFromString("Mixed-H", kMixed);
  ASSERT_GE(Id, 0);
  EXPECT_EQ(Split(L, Id, P.Bytes), P.Codes);
}

// In kMixed, 0x41 has a one-byte mapping and is taken alone. 0x81 has none and takes the next byte
// too, giving 0x8140. A last byte with no partner is taken alone. Identity-H reads byte pairs and
// drops an odd trailing byte. In the case with bytes 20 00 20, 0x00 has no one-byte mapping, so it
// pairs with the byte after it.
const TSplitCase kSplitCases[] = {
    {"IdentityDropsOddByte", "Identity-H", std::string("\x00\x41\x00", 3), {{0x0041, 2}}},
    {"IdentityTwoByteCodes", "Identity-H", "\x12\x34\xAB\xCD", {{0x1234, 2}, {0xABCD, 2}}},
    {"SingleByteFirst", "", "\x41\x81\x40\x42", {{0x41, 1}, {0x8140, 2}, {0x42, 1}}},
    {"UnmappedByteTakesTwo", "", "\x81\x45\x20", {{0x8145, 2}, {0x20, 1}}},
    {"LastByteTakenAlone", "", "\x41\x81", {{0x41, 1}, {0x81, 1}}},
    {"PredefinedSingleByte", "90ms-RKSJ-H", "A\x82\xA0", {{0x41, 1}, {0x82A0, 2}}},
    {"ParentDecidesForVertical", "90ms-RKSJ-V", "A\x81\x41", {{0x41, 1}, {0x8141, 2}}},
    {"OneByteCodeBesideTwoByteCodeOfItsValue", "", std::string("\x20\x00\x20", 3), {{0x20, 1}, {0x0020, 2}}},
    {"EmptyText", "Identity-H", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodeSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CMapList, SplitWithoutACMapYieldsNoCodes) {
  TPDFCMapList L;
  std::vector<TCMapCode> Codes;
  // With id -1 or an id never assigned, nothing is split and Codes stays empty.
  EXPECT_EQ(L.ResourceCMapCodeSplit(-1, "\x00\x41", Codes), 0);
  EXPECT_EQ(L.ResourceCMapCodeSplit(3, "\x00\x41", Codes), 0);
  EXPECT_TRUE(Codes.empty());
}

TEST(CMapList, TwoByteSplitAppends) {
  std::vector<TCMapCode> Codes{{7, 2}};
  // SplitTwoByteCodes appends to what Codes already holds and returns only how many codes it
  // added. The odd third byte is dropped.
  EXPECT_EQ(SplitTwoByteCodes(std::string("\x01\x02\x03", 3), Codes), 1);
  EXPECT_EQ(Codes, (std::vector<TCMapCode>{{7, 2}, {0x0102, 2}}));
}

}  // namespace
}  // namespace rastelle
