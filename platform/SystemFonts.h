#pragma once
// The installed fonts, through fontconfig: family names per charset and the file (and face
// index) that serves a family and style. The Windows family names that PDF files and the
// substitution rules ask for ("Arial", "Times New Roman", "Courier New", "Symbol", "MS Mincho",
// "SimSun", ...) are listed as installed families when a metric-compatible or same-script
// font stands in for them (URW, Liberation, Noto CJK), and resolve to that font's file.
// Every function is thread-safe; the lists are built once per process on first use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

// Windows charset numbers used to ask for families of a script.
enum TSystemFontCharset {
  fcsDefault = 0,  // Latin (and every other family)
  fcsSymbol = 2,
  fcsShiftJIS = 128,
  fcsHangeul = 129,
  fcsGB2312 = 134,
  fcsChineseBig5 = 136,
};

// The installed family names that cover Charset, sorted by byte order, without duplicates
// and without names starting with "@". Unknown charsets give the default list.
const std::vector<std::string>& InstalledFontFamilies(int Charset);

struct TSystemFontFace {
  std::string Family;    // the family that serves the request (after aliases)
  std::string FileName;  // absolute path of the font file
  int FaceIndex = 0;     // face within a collection file (.ttc)
  bool Bold = false;     // the face is bold / italic itself (no emboldening needed)
  bool Italic = false;
};

// The font file for Family in the given style, or nullopt when no installed family of
// that name (or standing in for it) exists. Charset only guides the choice among faces.
std::optional<TSystemFontFace> FindSystemFont(std::string_view Family, bool Bold, bool Italic, int Charset = 0);

// The first installed family that stands in for a Windows family name ("Arial" -> "Nimbus
// Sans", or "Liberation Sans" without URW), or empty when the name has no stand-in.
std::string_view SystemFontStandIn(std::string_view Family);

}  // namespace rastelle
