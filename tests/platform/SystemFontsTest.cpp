// Installed fonts through fontconfig, with the Windows family names standing in.
#include "platform/SystemFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace rastelle {
namespace {

// Searches with std::binary_search, which only gives right answers because each family list is
// sorted; the first test below checks that.
bool Lists(int Charset, const std::string& Family) {
  const auto& F = InstalledFontFamilies(Charset);
  return std::binary_search(F.begin(), F.end(), Family);
}

TEST(SystemFonts, FamilyListsAreSortedAndCarryTheStandIns) {
  // The sort check together with adjacent_find reaching the end shows the list is strictly
  // ascending, with no family named twice.
  const auto& Latin = InstalledFontFamilies(fcsDefault);
  EXPECT_TRUE(std::is_sorted(Latin.begin(), Latin.end()));
  EXPECT_EQ(std::adjacent_find(Latin.begin(), Latin.end()), Latin.end());
  for (const char* F : {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "Nimbus Roman"})
    EXPECT_TRUE(Lists(fcsDefault, F)) << F;
  for (const char* F : {"MS Mincho", "MS PGothic", "Noto Sans CJK JP"}) EXPECT_TRUE(Lists(fcsShiftJIS, F)) << F;
  EXPECT_TRUE(Lists(fcsGB2312, "SimSun"));
  EXPECT_TRUE(Lists(fcsChineseBig5, "MingLiu"));
  EXPECT_TRUE(Lists(fcsHangeul, "Dotum"));
  // A family in the default list need not appear in a charset's list.
  EXPECT_FALSE(Lists(fcsShiftJIS, "Liberation Sans"));  // no Japanese in it
  // Addresses are compared, not contents, so an unknown charset code hands back the very same
  // vector as fcsDefault rather than a copy.
  EXPECT_EQ(&InstalledFontFamilies(12345), &InstalledFontFamilies(fcsDefault));
}

TEST(SystemFonts, WindowsNamesResolveToTheirStandIns) {
  struct TCase {
    const char* Family;
    bool Bold, Italic;
    int Charset;
    // Matched as a substring of the face's file name: for example Arial bold italic must resolve
    // to a file whose name contains "NimbusSans-BoldItalic".
    const char* File;  // part of the file name expected
  };
  const TCase Cases[] = {
      {"Arial", false, false, 0, "NimbusSans-Regular"},
      {"Arial", true, true, 0, "NimbusSans-BoldItalic"},
      {"Arial Narrow", true, false, 0, "NimbusSansNarrow-Bold"},
      {"Times New Roman", false, true, 0, "NimbusRoman-Italic"},
      {"Courier New", true, false, 0, "NimbusMonoPS-Bold"},
      {"Symbol", false, false, fcsSymbol, "StandardSymbolsPS"},
      {"MS Mincho", false, false, fcsShiftJIS, "NotoSerifCJK"},
      {"MS Gothic", false, false, fcsShiftJIS, "NotoSansCJK"},
      {"Nimbus Sans", false, false, 0, "NimbusSans"},
  };
  for (const auto& C : Cases) {
    const auto Face = FindSystemFont(C.Family, C.Bold, C.Italic, C.Charset);
    ASSERT_TRUE(Face) << C.Family;
    EXPECT_NE(Face->FileName.find(C.File), std::string::npos) << C.Family << ": " << Face->FileName;
    // Only Bold is compared on the face; italic is checked through the expected file name alone.
    EXPECT_EQ(Face->Bold, C.Bold) << C.Family;
  }
  // An unknown family and an empty name both give an empty result, not some other font.
  EXPECT_FALSE(FindSystemFont("No Such Family", false, false));
  EXPECT_FALSE(FindSystemFont("", false, false));
  EXPECT_EQ(SystemFontStandIn("SimSun"), "Noto Serif CJK SC");
}

TEST(SystemFonts, CollectionFacesCarryTheirIndex) {
  const auto JP = FindSystemFont("MS Mincho", false, false, fcsShiftJIS);
  const auto SC = FindSystemFont("SimSun", false, false, fcsGB2312);
  ASSERT_TRUE(JP && SC);
  // Only when both families resolve to one collection file must their face indexes differ; with
  // separate files nothing further is checked.
  if (JP->FileName == SC->FileName) {
    EXPECT_NE(JP->FaceIndex, SC->FaceIndex);
  }
}

// Four threads fetch the Hangeul list while also looking up Arial, bold on even threads, so
// lookups and list building overlap.
TEST(SystemFonts, ListsAreBuiltOnceAcrossThreads) {
  std::vector<const std::vector<std::string>*> Seen(4);
  std::vector<std::thread> Threads;
  for (std::size_t I = 0; I < Seen.size(); ++I)
    Threads.emplace_back([&, I] {
      Seen[I] = &InstalledFontFamilies(fcsHangeul);
      FindSystemFont("Arial", I % 2 == 0, false);
    });
  for (auto& T : Threads) T.join();
  // Every thread must see the same list address, showing a single shared list.
  for (const auto* S : Seen) EXPECT_EQ(S, Seen[0]);
}

}  // namespace
}  // namespace rastelle
