/*
 * Holds the standard-14 alias rows and answers lookups over them. A name finds its row by
 * substring search of the alias text, and the row supplies the substitute family and metrics.
 * Widths come from the Latin and Symbol glyph tables by name, or from the dingbats table by code.
 */
#include "pdf/fonts/PDFStandardFonts.h"

#include <algorithm>
#include <optional>

#include "pdf/fonts/PDFFontCollection.h"
#include "pdf/fonts/PDFFontTables.h"

namespace rastelle {

namespace {

// Row equals index plus one, which StandardFontRow relies on. The trailing "*" anchors a search at
// an alias's end but not at its start.
constexpr std::array<TPDFStandardFontRow, 14> kRows = {{
    {1, "Courier*CourierNew*CourierNewPS*", "CourierNew", 629, -157},
    {2,
     "Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,Bold*CourierNewPS,BoldMT,Bold*"
     "CourierNewPS-Bold*",
     "CourierNew,Bold", 626, -142},
    {3,
     "Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*"
     "CourierNewPS-BoldItalic*",
     "CourierNew,BoldItalic", 626, -142},
    {4,
     "Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-Italic*"
     "CourierNewPS,ItalicMT,Italic*",
     "CourierNew,Italic", 629, -157},
    {5, "Helvetica*Arial*HelveticaNeue-Roman*HelveticaNeue-UltraLight*Arial,BoldMT,Bold*", "Arial", 718, -207},
    {6, "Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-Bold*HelveticaNeue,Bold*", "Arial,Bold", 718,
     -207},
    {7, "Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*",
     "Arial,BoldItalic", 718, -207},
    {8, "Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*", "Arial,Italic", 718, -207},
    {9, "Times-Roman*TimesNewRoman*TimesNewRomanPS*", "TimesNewRoman", 683, -217},
    {10, "Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS,Bold*",
     "TimesNewRoman,Bold", 676, -205},
    {11, "Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*", "TimesNewRoman,Italic",
     683, -205},
    {12, "Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*",
     "TimesNewRoman,BoldItalic", 699, -205},
    {13, "Symbol*", "Symbol", 699, -205},
    {14, "ZapfDingbats*", "ZapfDingbats", 699, -205},
}};

constexpr int kMissingGlyphWidth = 750;

const TPDFLatinGlyph* FindLatinGlyph(std::string_view Name) {
  const auto* End = std::end(kLatinGlyphs);
  // lower_bound requires kLatinGlyphs sorted ascending by name; the equality test then rejects the
  // next larger name.
  const auto* It = std::lower_bound(std::begin(kLatinGlyphs), End, Name,
                                    [](const TPDFLatinGlyph& G, std::string_view N) { return std::string_view(G.Name) < N; });
  return It != End && Name == It->Name ? It : nullptr;
}

std::optional<int> KnownGlyphWidth(int Row, std::string_view GlyphName) {
  if (Row >= 1 && Row <= 12) {
    const auto* G = FindLatinGlyph(GlyphName);
    // A negative width marks a glyph the font lacks; rows 1-12 index width slots 0-11.
    if (G && G->Widths[Row - 1] >= 0) return G->Widths[Row - 1];
  } else if (Row == kStandardSymbolRow) {
    const auto G = FindSymbolGlyph(GlyphName);
    if (G.Code >= 0 && G.Width >= 0) return G.Width;
  }
  return std::nullopt;
}

}  // namespace

const std::array<TPDFStandardFontRow, 14>& StandardFontRows() { return kRows; }

std::string StripStandardFontMT(std::string_view BaseFont) {
  std::string Name(BaseFont);
  // "ArialMT" becomes "Arial", and "Arial-BoldMT" becomes "Arial-Bold".
  if (Name.ends_with("MT")) Name.resize(Name.size() - 2);
  if (const auto Pos = Name.find("MT-"); Pos != std::string::npos) Name.erase(Pos, 3);
  return Name;
}

int FindStandardFontRow(std::string_view Name) {
  // An empty name would give the needle "*", which every row contains.
  if (Name.empty()) return 0;
  std::string Needle(Name);
  Needle.push_back('*');
  int Found = 0;
  for (const auto& R : kRows)
    if (R.Aliases.find(Needle) != std::string_view::npos) Found = R.Row;
  return Found;
}

const TPDFStandardFontRow* StandardFontRow(int Row) {
  return Row >= 1 && Row <= static_cast<int>(kRows.size()) ? &kRows[static_cast<std::size_t>(Row - 1)] : nullptr;
}

int StandardFontGlyphWidth(int Row, std::string_view GlyphName) {
  return KnownGlyphWidth(Row, GlyphName).value_or(kMissingGlyphWidth);
}

// kDingbatsWidths is indexed directly by code.
int DingbatsWidth(int Code) { return Code >= 32 && Code <= 254 ? kDingbatsWidths[Code] : 0; }

void FillStandardFontWidths(int Row, const TPDFGlyphNames& Names, std::array<double, 256>& Widths) {
  if (Row == kStandardDingbatsRow) {
    for (int Code = 32; Code <= 254; ++Code) Widths[static_cast<std::size_t>(Code)] = DingbatsWidth(Code);
    return;
  }
  if (!StandardFontRow(Row)) return;
  // Row 13 also reaches this loop and is filled by Symbol glyph name.
  for (std::size_t Code = 0; Code < Widths.size(); ++Code) Widths[Code] = StandardFontGlyphWidth(Row, Names[Code]);
  // Producers that strip the word space (Differences mapping 32 to .notdef or to a name the
  // font lacks) still mean a word gap there, and readers draw one: code 32 keeps the space's
  // width rather than the wide missing-glyph advance that runs words apart.
  if (!KnownGlyphWidth(Row, Names[32])) Widths[32] = StandardFontGlyphWidth(Row, "space");
}

void FillHeiseiKakuGoW5Widths(TPDFCIDWidths& Widths) {
  Widths.SetRange(1, 95, 500);
  Widths.SetRange(231, 632, 500);
}

}  // namespace rastelle
