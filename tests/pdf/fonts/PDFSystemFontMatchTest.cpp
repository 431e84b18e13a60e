// Choosing installed fonts for fonts without a usable program.
#include "pdf/fonts/PDFSystemFontMatch.h"

#include <gtest/gtest.h>

namespace rastelle {
namespace {

// A six-letter tag before "+" is dropped, but for "ABCD+Foo" and "Some-Font+Tail" only the text
// before "+" is kept. Style suffixes set the flags, with "Medium" counting as bold and "It" as
// italic. "PS", "MT" and hyphens are removed, and Helvetica becomes Arial.
TEST(SystemFontMatch, CleansNames) {
  struct TCase {
    const char* BaseFont;
    const char* Name;
    bool Bold, Italic;
  };
  const TCase Cases[] = {
      {"ABCDEF+Verdana-Bold", "Verdana", true, false},
      {"TimesNewRomanPS-BoldItalicMT", "TimesNewRoman", true, true},
      {"Arial,Bold", "Arial", true, false},
      {"Helvetica-Oblique", "Arial", false, true},
      {"Georgia-BoldOblique", "Georgia", true, true},
      {"Calibri-It", "Calibri", false, true},
      {"Tahoma-Medium", "Tahoma", true, false},
      {"Some-Font+Tail", "SomeFont", false, false},
      {"ABCD+Foo", "ABCD", false, false},
      {"", "", false, false},
  };
  for (const auto& C : Cases) {
    const auto N = CleanSystemFontName(C.BaseFont);
    EXPECT_EQ(N.Name, C.Name) << C.BaseFont;
    EXPECT_EQ(N.Bold, C.Bold) << C.BaseFont;
    EXPECT_EQ(N.Italic, C.Italic) << C.BaseFont;
  }
}

// Names matching no family fall back by flags: 0 gives Arial, 1 Courier New, and 2 with 0x40 an
// italic Times New Roman.
TEST(SystemFontMatch, FindsInstalledFamiliesOrFallsBackByFlags) {
  struct TCase {
    const char* BaseFont;
    std::uint32_t Flags;
    const char* Family;
    bool Bold, Italic;
  };
  const TCase Cases[] = {
      {"TimesNewRomanPSMT", 0, "Times New Roman", false, false},
      {"Arial-BoldMT", 0, "Arial", true, false},
      {"ArialNarrow-Bold", 0, "Arial Narrow", true, false},  // a condensed face, not Arial squeezed
      {"CourierNewPS-ItalicMT", 0, "Courier New", false, true},
      {"LiberationSerif-Regular", 0, "Liberation Serif", false, false},
      {"ABCDEF+NimbusSans-Bold", 0, "Nimbus Sans", true, false},
      {"NoSuchFont", 0, "Arial", false, false},
      {"NoSuchFont", 1, "Courier New", false, false},
      {"NoSuchFont", 2 | 0x40, "Times New Roman", false, true},
  };
  for (const auto& C : Cases) {
    const auto M = MatchSystemFont(C.BaseFont, C.Flags);
    EXPECT_EQ(M.Family, C.Family) << C.BaseFont;
    EXPECT_EQ(M.Bold, C.Bold) << C.BaseFont;
    EXPECT_EQ(M.Italic, C.Italic) << C.BaseFont;
  }
}

// CMap name prefixes, bare "Hiragana" included, set charset and code page. With "Identity-H" the
// collection decides, and "Adobe-Identity-0" gives zeros. "Foo-H" gives zeros even with a Japan1
// collection.
TEST(SystemFontMatch, CJKScriptByCMapAndCollection) {
  struct TCase {
    const char* CMap;
    const char* Collection;
    int Charset, CodePage;
  };
  const TCase Cases[] = {
      {"90ms-RKSJ-H", "", 128, 932}, {"UniJIS-UCS2-H", "", 128, 932}, {"Hiragana", "", 128, 932},
      {"UniGB-UCS2-H", "", 134, 936}, {"KSCms-UHC-H", "", 129, 949}, {"UniKS-UTF16-H", "", 129, 949},
      {"ETen-B5-H", "", 136, 950},   {"Identity-H", "Adobe-Korea1-2", 129, 949},
      {"Identity-H", "Adobe-Identity-0", 0, 0}, {"Foo-H", "Adobe-Japan1-4", 0, 0},
  };
  for (const auto& C : Cases) {
    const auto S = CJKScriptOf(C.CMap, C.Collection);
    EXPECT_EQ(S.Charset, C.Charset) << C.CMap;
    EXPECT_EQ(S.CodePage, C.CodePage) << C.CMap;
  }
}

// The family comes from the base-font name, the Panose bytes or the flags, and TableA switches
// results: flags 4 give MS PGothic with it and MS Gothic without. When nothing decides, the name
// comes back unchanged.
TEST(SystemFontMatch, CJKFamilyByPrefixPanoseAndFlags) {
  struct TCase {
    const char* BaseFont;
    const char* Panose;
    std::uint32_t Flags;
    bool TableA;
    const char* Family;
  };
  const TCase Cases[] = {
      {"MS-Mincho", "", 0, true, "MS Mincho"},
      {"HGSSoeiKakugothicUB", "", 0xE, true, "MS PMincho"},
      {"HGSSoeiKakugothicUB", "", 0x2, true, "MS PGothic"},
      {"KozMinPr6N-Regular", "", 0, false, "MS PMincho"},
      {"HYGoThic-Medium", "", 0, false, "Dotum"},
      {"Unknown", "\x02\x0B\x05\x09", 0, true, "MS PGothic"},
      {"Unknown", "\x02\x02\x05\x09", 0, false, "MS PMincho"},
      {"Unknown", "\x01\x01\x01\x01", 0, false, "MS Mincho"},
      {"Unknown", "", 1 | 4, true, "MS Gothic"},
      {"Unknown", "", 4, true, "MS PGothic"},
      {"Unknown", "", 0, true, "Unknown"},
      {"Unknown", "", 1 | 2, false, "MS PMincho"},
      {"Unknown", "", 4, false, "MS Gothic"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ChooseCJKFamily(C.BaseFont, C.Panose, C.Flags, C.TableA), C.Family) << C.BaseFont << " " << C.Flags;
}

// Bold is taken from the base-font name while family and charset are kept.
TEST(SystemFontMatch, AppliesCJKFamiliesWithStyle) {
  const auto C = ApplyCJKFamily("MS Gothic", "Foo,Bold", 0, 128);
  EXPECT_EQ(C.Family, "MS Gothic");
  EXPECT_TRUE(C.Bold);
  EXPECT_EQ(C.Charset, 128);
  // Not installed for the charset: the Latin matching decides.
  EXPECT_EQ(ApplyCJKFamily("Unknown", "TimesNewRoman", 0, 128).Family, "Times New Roman");
  // CID font names map to Windows-style names; "Oblique" becomes ",Italic".
  EXPECT_EQ(RenameAdobeCIDFont("CourierStd-Oblique"), "Courier,Italic");
  EXPECT_EQ(RenameAdobeCIDFont("DFKaiShu-SB-Estd-BF"), "DFKai-SB");
}

}  // namespace
}  // namespace rastelle
