#pragma once
// Choosing an installed font for a font that brings no usable program: the Latin matching
// by cleaned BaseFont name and descriptor Flags, and the CJK choice by CMap name, BaseFont
// prefix, Panose and Flags. The installed families come from platform/SystemFonts.h.
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle {

struct TPDFFontStyleName {
  std::string Name;  // without style suffix
  bool Bold = false;
  bool Italic = false;
};

// The PDF name made comparable with family names: "MT" forms, subset prefix, standard-14
// aliases (to their substitute), "+" tails and "-Bold"/"-Italic"-style suffixes handled;
// the style suffix is cut off into the flags.
TPDFFontStyleName CleanSystemFontName(std::string_view BaseFont);

struct TPDFSystemFontChoice {
  std::string Family;  // an installed family (or stand-in name) of the charset
  bool Bold = false;
  bool Italic = false;
  int Charset = 0;
};

// The installed family for a Latin font: by name among the installed families, else
// "Arial", "Courier New" (FixedPitch) or "Times New Roman" (Serif), italic for Flags 0x40.
TPDFSystemFontChoice MatchSystemFont(std::string_view BaseFont, std::uint32_t Flags);

// Charset and CID->Unicode code page (0 = none) of a CJK font by its encoding CMap name
// and collection ("Adobe-Japan1-4").
struct TPDFCJKScript {
  int Charset = 0;
  int CodePage = 0;
};
TPDFCJKScript CJKScriptOf(std::string_view CMapName, std::string_view Collection);

// The Windows CJK family for a BaseFont: prefix table A (TrueType) or B (Type1/CFF), then
// Panose bytes 0, 1, 3, then Flags.
std::string ChooseCJKFamily(std::string_view BaseFont, std::string_view Panose, std::uint32_t Flags, bool TableA);

// Applies a chosen family: style from the BaseFont's ",Bold"/",Italic"/",BoldItalic"
// suffix; the family when installed for the charset, else the Latin matching when the
// charset has installed families; an empty Family when nothing serves.
TPDFSystemFontChoice ApplyCJKFamily(std::string_view Family, std::string_view BaseFont, std::uint32_t Flags,
                                    int Charset);

// The renaming of non-embedded fonts of Adobe collections ("CourierStd-Bold" ->
// "Courier,Bold", "DFKaiShu..." -> "DFKai-SB"); other names unchanged.
std::string RenameAdobeCIDFont(std::string_view BaseFont);

}  // namespace rastelle
