#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace rastelle {

namespace {

struct TStandIn {
  std::string_view Windows;  // the family a PDF or the substitution rules ask for
  std::string_view Installed;
  int Charset;               // the charset whose list carries the Windows name
};

// Metric-compatible stand-ins first, then same-script CJK families for the Windows CJK fonts.
// The URW faces come before Liberation: they keep the same advance widths and are the faces
// other readers draw these names with, so text set in them matches those readers' pictures;
// Liberation serves where URW is not installed. Nimbus Sans Narrow keeps Arial Narrow's widths.
constexpr std::array<TStandIn, 24> kStandIns = {{
    {"Arial", "Nimbus Sans", fcsDefault},
    {"Arial", "Liberation Sans", fcsDefault},
    {"Arial Narrow", "Nimbus Sans Narrow", fcsDefault},
    {"Times New Roman", "Nimbus Roman", fcsDefault},
    {"Times New Roman", "Liberation Serif", fcsDefault},
    {"Courier New", "Nimbus Mono PS", fcsDefault},
    {"Courier New", "Liberation Mono", fcsDefault},
    {"Symbol", "Standard Symbols PS", fcsSymbol},
    {"Helvetica", "Nimbus Sans", fcsDefault},
    {"Times", "Nimbus Roman", fcsDefault},
    {"Courier", "Nimbus Mono PS", fcsDefault},
    {"MS Mincho", "Noto Serif CJK JP", fcsShiftJIS},
    {"MS PMincho", "Noto Serif CJK JP", fcsShiftJIS},
    {"MS Gothic", "Noto Sans CJK JP", fcsShiftJIS},
    {"MS PGothic", "Noto Sans CJK JP", fcsShiftJIS},
    {"SimSun", "Noto Serif CJK SC", fcsGB2312},
    {"NSimSun", "Noto Serif CJK SC", fcsGB2312},
    {"MingLiu", "Noto Serif CJK TC", fcsChineseBig5},
    {"PMingLiu", "Noto Serif CJK TC", fcsChineseBig5},
    {"PMingLiU", "Noto Serif CJK TC", fcsChineseBig5},
    {"DFKai-SB", "Noto Serif CJK TC", fcsChineseBig5},
    {"Dotum", "Noto Sans CJK KR", fcsHangeul},
    {"Batang", "Noto Serif CJK KR", fcsHangeul},
    {"Gulim", "Noto Sans CJK KR", fcsHangeul},
}};

// fontconfig's language tags for the charsets.
const char* LanguageOf(int Charset) {
  switch (Charset) {
    case fcsShiftJIS: return "ja";
    case fcsHangeul: return "ko";
    case fcsGB2312: return "zh-cn";
    case fcsChineseBig5: return "zh-tw";
    default: return nullptr;
  }
}

int NormalCharset(int Charset) {
  switch (Charset) {
    case fcsSymbol:
    case fcsShiftJIS:
    case fcsHangeul:
    case fcsGB2312:
    case fcsChineseBig5: return Charset;
    default: return fcsDefault;
  }
}

std::mutex& FontConfigMutex() {
  static std::mutex M;
  return M;
}

// The process's own fontconfig configuration, loaded on first use and released at exit
// (fontconfig's implicit default configuration would stay allocated for ever).
FcConfig* Config() {
  struct TConfig {
    FcConfig* Value = FcInitLoadConfigAndFonts();
    ~TConfig() {
      if (Value) FcConfigDestroy(Value);
    }
  };
  static TConfig C;
  return C.Value;
}

// All families fontconfig knows (Language empty) or those that cover a language.
std::vector<std::string> ListFamilies(const char* Language) {
  std::vector<std::string> Names;
  FcPattern* Pattern = FcPatternCreate();
  if (!Pattern) return Names;
  if (Language) {
    FcLangSet* Langs = FcLangSetCreate();
    FcLangSetAdd(Langs, reinterpret_cast<const FcChar8*>(Language));
    FcPatternAddLangSet(Pattern, FC_LANG, Langs);
    FcLangSetDestroy(Langs);
  }
  FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* Set = FcFontList(Config(), Pattern, Objects)) {
    for (int I = 0; I < Set->nfont; ++I) {
      FcChar8* Family = nullptr;
      // A face may carry its family in several languages; the first name is the English one.
      if (FcPatternGetString(Set->fonts[I], FC_FAMILY, 0, &Family) == FcResultMatch && Family)
        Names.emplace_back(reinterpret_cast<const char*>(Family));
    }
    FcFontSetDestroy(Set);
  }
  FcObjectSetDestroy(Objects);
  FcPatternDestroy(Pattern);
  return Names;
}

std::vector<std::string> BuildFamilies(int Charset) {
  std::vector<std::string> Names;
  {
    std::lock_guard Lock(FontConfigMutex());
    Names = ListFamilies(LanguageOf(Charset));
  }
  const auto Installed = [&](std::string_view Family) {
    return std::find(Names.begin(), Names.end(), Family) != Names.end();
  };
  std::vector<std::string> StandIns;
  for (const auto& S : kStandIns)
    if ((S.Charset == Charset || Charset == fcsDefault) && Installed(S.Installed)) StandIns.emplace_back(S.Windows);
  Names.insert(Names.end(), StandIns.begin(), StandIns.end());
  std::erase_if(Names, [](const std::string& N) { return N.empty() || N[0] == '@'; });
  std::sort(Names.begin(), Names.end());
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

}  // namespace

const std::vector<std::string>& InstalledFontFamilies(int Charset) {
  static constexpr std::array<int, 6> kCharsets = {fcsDefault, fcsSymbol, fcsShiftJIS,
                                                   fcsHangeul, fcsGB2312, fcsChineseBig5};
  static std::array<std::once_flag, kCharsets.size()> Once;
  static std::array<std::vector<std::string>, kCharsets.size()> Lists;
  const int C = NormalCharset(Charset);
  const auto Slot = static_cast<std::size_t>(std::find(kCharsets.begin(), kCharsets.end(), C) - kCharsets.begin());
  std::call_once(Once[Slot], [&] { Lists[Slot] = BuildFamilies(C); });
  return Lists[Slot];
}

std::string_view SystemFontStandIn(std::string_view Family) {
  for (const auto& S : kStandIns) {
    if (S.Windows != Family) continue;
    const auto& Installed = InstalledFontFamilies(S.Charset);
    if (std::binary_search(Installed.begin(), Installed.end(), S.Installed, std::less<>())) return S.Installed;
  }
  return {};
}

std::optional<TSystemFontFace> FindSystemFont(std::string_view Family, bool Bold, bool Italic, int Charset) {
  if (Family.empty()) return std::nullopt;
  std::string Wanted(Family);
  if (const auto StandIn = SystemFontStandIn(Family); !StandIn.empty()) Wanted = StandIn;
  std::lock_guard Lock(FontConfigMutex());
  FcPattern* Pattern = FcPatternCreate();
  if (!Pattern) return std::nullopt;
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Wanted.c_str()));
  FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (const char* Language = LanguageOf(Charset))
    FcPatternAddString(Pattern, FC_LANG, reinterpret_cast<const FcChar8*>(Language));
  FcConfigSubstitute(Config(), Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  FcPattern* Match = FcFontMatch(Config(), Pattern, &Result);
  FcPatternDestroy(Pattern);
  if (!Match) return std::nullopt;
  std::optional<TSystemFontFace> Face;
  FcChar8* File = nullptr;
  FcChar8* Got = nullptr;
  // fontconfig always answers with some font; only the family asked for counts.
  if (FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch &&
      FcPatternGetString(Match, FC_FAMILY, 0, &Got) == FcResultMatch &&
      Wanted == reinterpret_cast<const char*>(Got)) {
    Face.emplace();
    Face->Family = Wanted;
    Face->FileName = reinterpret_cast<const char*>(File);
    int Index = 0, Weight = 0, Slant = 0;
    if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) == FcResultMatch) Face->FaceIndex = Index;
    if (FcPatternGetInteger(Match, FC_WEIGHT, 0, &Weight) == FcResultMatch) Face->Bold = Weight >= FC_WEIGHT_DEMIBOLD;
    if (FcPatternGetInteger(Match, FC_SLANT, 0, &Slant) == FcResultMatch) Face->Italic = Slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(Match);
  return Face;
}

}  // namespace rastelle
