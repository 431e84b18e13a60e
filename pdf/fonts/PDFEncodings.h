#pragma once
// The base encodings of simple fonts as 256 glyph names, the Differences walk, and the
// code -> Unicode tables that come with the encodings.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rastelle {

// Base encoding numbers. A font without an Encoding entry starts from 0.
enum TPDFBaseEncoding {
  beStandard = 0,
  beMacRoman = 1,
  beWinAnsi = 2,
  bePDFDoc = 3,
  beMacExpert = 4,
  beSymbol = 5,  // the Symbol font's built-in encoding
};

using TPDFGlyphNames = std::array<std::string, 256>;

// "StandardEncoding" 0, "MacRomanEncoding" 1, "WinAnsiEncoding" 2, "PDFDocEncoding" 3,
// "MacExpertEncoding" 4; any other name gives 0.
int BaseEncodingFromName(std::string_view Name);

// The 256 glyph names of a base encoding (any number outside 0-5 counts as 0). Codes
// without a name are ".notdef", except: WinAnsiEncoding gives ".notdef" for 0-32, "space"
// at 160, "hyphen" at 173 and "bullet" at every other unassigned code; MacRomanEncoding
// gives "space" at 202; the Symbol encoding leaves unassigned codes empty.
TPDFGlyphNames BuildBaseEncoding(int Base);

// One element of a Differences array: a code (IsCode) or a glyph name.
struct TPDFDifferenceItem {
  bool IsCode = false;
  int Code = 0;
  std::string_view Name;
};

// Walks a Differences array left to right from code 0: a code sets the current code, a
// name is stored there (when 0-255) and the code advances by one.
void ApplyDifferences(TPDFGlyphNames& Names, std::span<const TPDFDifferenceItem> Items);

// Unicode of a PDFDocEncoding code, 0 where the encoding leaves it undefined.
std::uint16_t PDFDocEncodingToUnicode(std::uint8_t Code);

// ZapfDingbats' built-in encoding: the glyph name of a code, empty where none.
std::string_view DingbatsGlyphName(std::uint8_t Code);

// Unicode of a ZapfDingbats code (Adobe's table: the Dingbats block, a few older symbols,
// private-use values for the ornamental brackets 0x80-0x8D), 0 where it has no glyph.
std::uint16_t DingbatsToUnicode(std::uint8_t Code);

// A glyph of the Symbol font by name: its code, Unicode value and width; Code is -1 when
// the name is not one of its 189 glyphs.
struct TPDFSymbolGlyph {
  int Code = -1;
  int Unicode = 0;
  int Width = 0;
};
TPDFSymbolGlyph FindSymbolGlyph(std::string_view Name);

// The Unicode value the Adobe CID collections give CIDs 1-354, for choosing glyphs of a
// system font that stands in for a non-embedded CID font; -1 = none (and for CIDs
// outside 1-354).
int AdobeCIDUnicode(int CID);

// The glyph keys of the standard Symbol font: "U+" and four upper-case hex digits of the
// Unicode value of the Symbol glyph at each code; empty where Symbol encodes nothing.
TPDFGlyphNames SymbolUnicodeGlyphKeys();

}  // namespace rastelle
