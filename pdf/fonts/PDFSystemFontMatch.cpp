/*
 * Turns a PDF font name into an installed-font choice. CleanSystemFontName strips subset tags and
 * MT, maps standard-14 aliases to substitutes, and splits off bold and italic. MatchSystemFont
 * then compares the name with installed families and falls back by flags. For CJK fonts,
 * CJKScriptOf picks a script pair from the CMap or collection, ChooseCJKFamily picks a family by
 * name prefix, Panose or flags, and ApplyCJKFamily checks that family before falling back to the
 * Latin match.
 */
#include "pdf/fonts/PDFSystemFontMatch.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pdf/fonts/PDFStandardFonts.h"
#include "platform/SystemFonts.h"

namespace rastelle {

namespace {

void ReplaceAll(std::string& S, std::string_view From, std::string_view To) {
  // The search resumes after the inserted text, so a replacement containing From is not rescanned.
  for (std::size_t Pos = S.find(From); Pos != std::string::npos; Pos = S.find(From, Pos + To.size()))
    S.replace(Pos, From.size(), To);
}

bool IsSubsetPrefix(std::string_view Name) {
  // A subset tag is six capital letters followed by '+', as in "ABCDEF+Arial".
  if (Name.size() < 7 || Name[6] != '+') return false;
  return std::all_of(Name.begin(), Name.begin() + 6, [](char C) { return C >= 'A' && C <= 'Z'; });
}

std::string WithoutSpacesAndHyphens(std::string_view S) {
  std::string Out;
  for (char C : S)
    if (C != ' ' && C != '-') Out.push_back(C);
  return Out;
}

bool CutSuffix(std::string& Name, std::string_view Suffix) {
  if (!Name.ends_with(Suffix)) return false;
  Name.resize(Name.size() - Suffix.size());
  return true;
}

bool IsInstalled(std::string_view Family, int Charset) {
  const auto& Families = InstalledFontFamilies(Charset);
  // binary_search requires the family list to be sorted under std::less.
  return std::binary_search(Families.begin(), Families.end(), Family, std::less<>());
}

}  // namespace

TPDFFontStyleName CleanSystemFontName(std::string_view BaseFont) {
  std::string Name = StripStandardFontMT(BaseFont);
  if (IsSubsetPrefix(Name)) Name.erase(0, 7);
  // The standard-font lookup runs before the style rewrites. For example, "ABCDEF+Arial-BoldMT"
  // becomes "Arial-Bold", which is row 6 and gives "Arial,Bold"; the suffix cut below then leaves
  // "Arial" with Bold set.
  if (const int Row = FindStandardFontRow(Name); Row > 0) Name = std::string(StandardFontRow(Row)->Substitute);
  if (const auto Plus = Name.find('+'); Plus != std::string::npos) Name.resize(Plus);
  // Compound forms first, so "-BoldOblique" is not read as "-Bold" followed by "Oblique".
  ReplaceAll(Name, "-BoldItalic", ",BoldItalic");
  ReplaceAll(Name, "-BoldOblique", ",BoldItalic");
  ReplaceAll(Name, "-Bold", ",Bold");
  ReplaceAll(Name, "-Medium", ",Bold");
  ReplaceAll(Name, "-Italic", ",Italic");
  ReplaceAll(Name, "-Oblique", ",Italic");
  // Only a trailing "-It" is read as italic; "-It" elsewhere in the name stays.
  if (Name.ends_with("-It")) Name.replace(Name.size() - 3, 3, ",Italic");
  // "-Bold-Medium" becomes ",Bold,Bold" above; this folds it into one ",Bold".
  ReplaceAll(Name, ",Bold,Bold", ",Bold");
  // Leftover hyphens are removed, so "Foo-Light" becomes "FooLight", matching families compared
  // without spaces and hyphens.
  std::erase(Name, '-');
  TPDFFontStyleName Out;
  // Only one style suffix at the very end is cut; a style mark earlier in the name stays part of
  // it.
  if (CutSuffix(Name, ",BoldItalic")) Out.Bold = Out.Italic = true;
  else if (CutSuffix(Name, ",Bold")) Out.Bold = true;
  else if (CutSuffix(Name, ",Italic")) Out.Italic = true;
  Out.Name = std::move(Name);
  return Out;
}

TPDFSystemFontChoice MatchSystemFont(std::string_view BaseFont, std::uint32_t Flags) {
  TPDFFontStyleName N = CleanSystemFontName(BaseFont);
  const auto& Families = InstalledFontFamilies(0);
  for (int Attempt = 0; Attempt < 2 && !N.Name.empty(); ++Attempt) {
    const bool Styled = N.Bold || N.Italic;
    for (const auto& F : Families) {
      if (F.empty() || F[0] != N.Name[0]) continue;
      const std::string Compact = WithoutSpacesAndHyphens(F);
      // When any style is requested, a family with "Bold" or "Italic" appended is accepted, and
      // the requested style flags are kept.
      if (Styled && (Compact == N.Name + "Bold" || Compact == N.Name + "Italic")) return {F, N.Bold, N.Italic, 0};
      if (Compact == N.Name) return {F, N.Bold, N.Italic, 0};
      // A family that exists only in its italic form is taken and forces italic.
      if (Compact == N.Name + "Italic") return {F, N.Bold, true, 0};
    }
    // The second attempt retries "FooRegular" as "Foo"; a name without that suffix ends the
    // search.
    if (!CutSuffix(N.Name, "Regular")) break;
  }
  // With no installed match, the choice is Arial, or Courier New for flag value 1, or else Times
  // New Roman for flag value 2. Flag value 0x40 adds italic, and the charset stays 0.
  TPDFSystemFontChoice C{"Arial", N.Bold, N.Italic, 0};
  if (Flags & 1) C.Family = "Courier New";
  else if (Flags & 2) C.Family = "Times New Roman";
  if (Flags & 0x40) C.Italic = true;
  return C;
}

TPDFCJKScript CJKScriptOf(std::string_view CMapName, std::string_view Collection) {
  static constexpr std::array<std::string_view, 19> kJapanese = {
      "H",      "V",     "78-H",  "78-V",  "EUC-H",   "EUC-V",    "78-EUC-H", "78-EUC-V", "Ext-H",    "Ext-V",
      "NWP-H",  "NWP-V", "Add-H", "Add-V", "Hankaku", "Hiragana", "Katakana", "Roman",    "WP-Symbol"};
  const auto Has = [&](std::string_view S) { return CMapName.find(S) != std::string_view::npos; };
  // Japanese is tested first, by "JIS" or "RKSJ" in the name or an exact listed name, so
  // "UniJIS-UCS2-H" lands here.
  if (Has("JIS") || Has("RKSJ") || std::find(kJapanese.begin(), kJapanese.end(), CMapName) != kJapanese.end())
    return {128, 932};
  if (Has("GB")) return {134, 936};
  if (Has("KSC") || Has("UniKS")) return {129, 949};
  if (Has("B5") || Has("CNS")) return {136, 950};
  // Identity CMaps name no script, so the collection prefix decides; anything else gives the empty
  // value.
  if (CMapName.starts_with("Identity-")) {
    if (Collection.starts_with("Adobe-Japan1-")) return {128, 932};
    if (Collection.starts_with("Adobe-GB1-")) return {134, 936};
    if (Collection.starts_with("Adobe-Korea1-")) return {129, 949};
    if (Collection.starts_with("Adobe-CNS1-")) return {136, 950};
  }
  return {};
}

std::string ChooseCJKFamily(std::string_view BaseFont, std::string_view Panose, std::uint32_t Flags, bool TableA) {
  using TPrefix = std::pair<std::string_view, std::string_view>;
  // Shift-JIS spellings: "ＭＳ Ｐ明朝" and friends, with and without the space.
  static constexpr TPrefix kTableA[] = {
      {"HGPGothicE", "MS PGothic"},
      {"HGSSoeiKakupoptai", "MS PGothic"},
      {"SimSun", "SimSun"},
      {"HYSMyeongJo", "SimSun"},
      {"HGPSoeiKakupoptai", "MS PMincho"},
      {"YentiEGP-Medium-SJIS", "MS PGothic"},
      {"HGPSoeiPresenceEB", "MS PMincho"},
      {"MS-Mincho", "MS Mincho"},
      {"MS-PGothic", "MS PGothic"},
      {"MS-Gothic", "MS Gothic"},
      {"Century", "MS Gothic"},
      {"\x82\x6C\x82\x72\x82\x6F\x96\xBE\x92\xA9", "MS PMincho"},
      {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "MS PMincho"},
      {"\x82\x6C\x82\x72\x96\xBE\x92\xA9", "MS Mincho"},
      {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "MS Mincho"},
      {"\x82\x6C\x82\x72\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic"},
      {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic"},
      {"\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic"},
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic"},
      {"Meiryo", "MS PGothic"},
      {"RodinPlus-DB", "MS PGothic"},
      {"MatissePlus-DB", "MS PGothic"},
      {"MatissePlus-M", "MS PGothic"},
      {"MatissePlus-B", "MS PGothic"},
      {"HGMaruGothicMPRO", "MS PMincho"},
      {"DFKaiShu-SB-Estd-BF", "DFKai-SB"},
      {"PMingLiU", "PMingLiU"},
  };
  static constexpr TPrefix kTableB[] = {
      {"HeiseiKakuGo-W5", "MS Gothic"},     {"HYGoThic", "Dotum"},           {"STSongStd-Light-Acro", "MS Mincho"},
      {"AdobeSongStd-Light", "MS PMincho"}, {"AdobeMingStd-Light", "MS Mincho"}, {"KozMinPr6N", "MS PMincho"},
      {"KozGoPr6N", "MS PGothic"},          {"GothicBBB", "MS PGothic"},     {"Ryumin-Light", "MS Mincho"},
      {"RodinPlus-DB", "MS PGothic"},       {"MatissePlus-DB", "MS PMincho"}, {"MatissePlus-M", "MS PMincho"},
      {"MatissePlus-B", "MS Mincho"},
  };
  // These two prefixes are decided by flags alone: values 2, 4 and 8 all set give MS PMincho,
  // otherwise MS PGothic.
  if (TableA && (BaseFont.starts_with("HGPSoeiKakugothicUB") || BaseFont.starts_with("HGSSoeiKakugothicUB")))
    return (Flags & 0xE) == 0xE ? "MS PMincho" : "MS PGothic";
  if (TableA) {
    // Prefixes are tried in list order, and the first match wins.
    for (const auto& [Prefix, Family] : kTableA)
      if (BaseFont.starts_with(Prefix)) return std::string(Family);
  } else {
    for (const auto& [Prefix, Family] : kTableB)
      if (BaseFont.starts_with(Prefix)) return std::string(Family);
  }
  // Any Panose of four or more bytes decides here, comparing bytes 0, 1 and 3; a value matching
  // none of the patterns gives MS Mincho. The flag rules below therefore apply only to shorter
  // Panose values.
  if (Panose.size() >= 4) {
    const auto B = [&](std::size_t I) { return static_cast<unsigned char>(Panose[I]); };
    if (B(0) == 2 && B(1) == 11 && B(3) == 9) return "MS PGothic";
    if (B(0) == 2 && B(1) == 11 && B(3) == 0) return "MS Gothic";
    if (B(0) == 2 && B(1) == 2 && B(3) == 9) return "MS PMincho";
    return "MS Mincho";
  }
  const bool Fixed = Flags & 1, Serif = Flags & 2, Symbolic = Flags & 4, Script = Flags & 8;
  if (TableA) {
    if (Fixed) return Symbolic && !Serif ? "MS Gothic" : "MS Mincho";
    if ((Flags & 0xE) == 0xE || Serif) return "MS PMincho";
    if (Symbolic) return "MS PGothic";
    if (Script) return "MS PMincho";
    // With no deciding flag, table A returns the base font name itself as the family.
    return BaseFont.empty() ? "MS Mincho" : std::string(BaseFont);
  }
  if (Fixed) return Serif ? "MS PMincho" : Symbolic ? "MS PGothic" : Script ? "MS PMincho" : "MS Mincho";
  if (Serif) return "MS Mincho";
  if (Symbolic) return "MS Gothic";
  return "MS Mincho";
}

TPDFSystemFontChoice ApplyCJKFamily(std::string_view Family, std::string_view BaseFont, std::uint32_t Flags,
                                    int Charset) {
  TPDFSystemFontChoice C{std::string(Family), false, false, Charset};
  if (BaseFont.ends_with(",BoldItalic")) C.Bold = C.Italic = true;
  else if (BaseFont.ends_with(",Bold")) C.Bold = true;
  else if (BaseFont.ends_with(",Italic")) C.Italic = true;
  // The style comes from the BaseFont suffix; the family is used as is only if it is installed for
  // this charset.
  if (IsInstalled(C.Family, Charset)) return C;
  if (!InstalledFontFamilies(Charset).empty()) {
    // If the charset has other installed families, the Latin match chooses and takes this charset;
    // if it has none, the empty choice is returned.
    TPDFSystemFontChoice M = MatchSystemFont(BaseFont, Flags);
    M.Charset = Charset;
    return M;
  }
  return {};
}

std::string RenameAdobeCIDFont(std::string_view BaseFont) {
  // Maps the Courier Std names to standard-14 spellings and any DFKaiShu name to DFKai-SB; other
  // names pass through unchanged.
  if (BaseFont == "CourierStd-Bold") return "Courier,Bold";
  if (BaseFont == "CourierStd-BoldOblique") return "Courier,BoldItalic";
  // No trailing ";" here: it would hide the ",Italic" style suffix from the matching.
  if (BaseFont == "CourierStd-Oblique") return "Courier,Italic";
  if (BaseFont == "CourierStd") return "Courier";
  if (BaseFont.starts_with("DFKaiShu")) return "DFKai-SB";
  return std::string(BaseFont);
}

}  // namespace rastelle
