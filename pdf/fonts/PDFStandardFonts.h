#pragma once
// The standard-14 fonts: the alias table that recognises them under their many spellings,
// their substitutes and vertical metrics, and their built-in widths.
#include <array>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFEncodings.h"

namespace rastelle {

class TPDFCIDWidths;

struct TPDFStandardFontRow {
  int Row;                      // 1-14
  std::string_view Aliases;     // each alias followed by "*"
  std::string_view Substitute;  // the system font family (with style suffix) drawn instead
  int Ascent;
  int Descent;
};

inline constexpr int kStandardSymbolRow = 13;
inline constexpr int kStandardDingbatsRow = 14;

const std::array<TPDFStandardFontRow, 14>& StandardFontRows();

// BaseFont less a trailing "MT" and the first "MT-" (TimesNewRomanPSMT -> TimesNewRomanPS).
std::string StripStandardFontMT(std::string_view BaseFont);

// The row whose alias text contains Name followed by "*" (a plain substring search over all
// 14 rows; the last matching row wins), or 0. An empty name matches nothing.
int FindStandardFontRow(std::string_view Name);

// The row's entry, or nullptr for a row outside 1-14.
const TPDFStandardFontRow* StandardFontRow(int Row);

// Built-in width (1/1000 text space) of a glyph of standard font Row: rows 1-12 by Latin
// glyph name, row 13 by Symbol glyph name; 750 for a name the font does not have, and for
// row 14 (whose widths go by code, see DingbatsWidth).
int StandardFontGlyphWidth(int Row, std::string_view GlyphName);

// ZapfDingbats width of a code 32-254; 0 outside or where it has no glyph.
int DingbatsWidth(int Code);

// The built-in CID widths of HeiseiKakuGo-W5 (Adobe-Japan1): the half-width Roman CIDs
// 1-95 and half-width katakana 231-632 are 500 wide; other CIDs keep the font's default.
void FillHeiseiKakuGoW5Widths(TPDFCIDWidths& Widths);

// Fills Widths from the built-in metrics: rows 1-13 every code by its glyph name in Names,
// row 14 codes 32-254 by code (other codes keep their value). Does nothing for row 0. Code 32
// under a name the font lacks takes the space's width.
void FillStandardFontWidths(int Row, const TPDFGlyphNames& Names, std::array<double, 256>& Widths);

}  // namespace rastelle
