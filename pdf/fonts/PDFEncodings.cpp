/*
 * Builds the 256-name glyph tables of the simple-font base encodings from shared glyph tables,
 * walks Differences arrays over such a table, and answers lookups in the fixed code-to-Unicode
 * tables for PDFDocEncoding, ZapfDingbats, Symbol and the Adobe CID collections. LatinEncoding
 * takes one column of kLatinGlyphs per base encoding and then fills the codes left open.
 * CodedEncoding fills a table from a list of code and name pairs over a default name.
 */
#include "pdf/fonts/PDFEncodings.h"

#include "pdf/core/PDFChars.h"
#include "pdf/fonts/PDFFontTables.h"

namespace rastelle {

int BaseEncodingFromName(std::string_view Name) {
  if (Name == "MacRomanEncoding") return beMacRoman;
  if (Name == "WinAnsiEncoding") return beWinAnsi;
  if (Name == "PDFDocEncoding") return bePDFDoc;
  if (Name == "MacExpertEncoding") return beMacExpert;
  return beStandard;
}

namespace {

// Column is a base-encoding number, used as the index into every glyph's Codes. A value outside
// 0-255 in that column leaves the code unset, so the glyph is not in this encoding. The second
// loop then names only the codes that the first loop left empty.
TPDFGlyphNames LatinEncoding(int Column) {
  TPDFGlyphNames Names;
  for (const auto& G : kLatinGlyphs)
    if (const int Code = G.Codes[Column]; Code >= 0 && Code <= 255) Names[static_cast<std::size_t>(Code)] = G.Name;
  for (std::size_t Code = 0; Code < Names.size(); ++Code) {
    if (!Names[Code].empty()) continue;
    if (Column == beWinAnsi)
      Names[Code] = Code <= 32 ? ".notdef" : Code == 160 ? "space" : Code == 173 ? "hyphen" : "bullet";
    else if (Column == beMacRoman && Code == 202)
      Names[Code] = "space";
    else
      Names[Code] = ".notdef";
  }
  return Names;
}

// Every slot gets Unassigned first and the entries of Glyphs overwrite it. Where two entries give
// the same code, the later one wins.
TPDFGlyphNames CodedEncoding(std::span<const TPDFCodedGlyph> Glyphs, const char* Unassigned) {
  TPDFGlyphNames Names;
  Names.fill(Unassigned);
  for (const auto& G : Glyphs)
    if (G.Code >= 0 && G.Code <= 255) Names[static_cast<std::size_t>(G.Code)] = G.Name;
  return Names;
}

}  // namespace

TPDFGlyphNames BuildBaseEncoding(int Base) {
  switch (Base) {
    case beMacRoman:
    case beWinAnsi:
    case bePDFDoc:
      return LatinEncoding(Base);
    case beMacExpert:
      return CodedEncoding(kMacExpertGlyphs, ".notdef");
    case beSymbol:
      return CodedEncoding(kSymbolGlyphs, "");
    default:
      return LatinEncoding(beStandard);
  }
}

void ApplyDifferences(TPDFGlyphNames& Names, std::span<const TPDFDifferenceItem> Items) {
  // Code starts at 0, so names that come before any code fill codes 0, 1, 2 and so on. A code
  // outside 0-255 is skipped but still advances. For example, [254 /a /b /c] sets 254 and 255 and
  // drops /c at 256.
  long long Code = 0;
  for (const auto& Item : Items) {
    if (Item.IsCode) {
      Code = Item.Code;
      continue;
    }
    if (Code >= 0 && Code <= 255) Names[static_cast<std::size_t>(Code)] = std::string(Item.Name);
    ++Code;
  }
}

std::uint16_t PDFDocEncodingToUnicode(std::uint8_t Code) { return kPDFDocToUnicode[Code]; }

std::string_view DingbatsGlyphName(std::uint8_t Code) {
  const char* Name = kDingbatsEncoding[Code];
  return Name ? std::string_view(Name) : std::string_view();
}

std::uint16_t DingbatsToUnicode(std::uint8_t Code) { return kDingbatsToUnicode[Code]; }

TPDFSymbolGlyph FindSymbolGlyph(std::string_view Name) {
  for (const auto& G : kSymbolGlyphs)
    if (Name == G.Name) return {G.Code, G.Unicode, G.Width};
  return {};
}

int AdobeCIDUnicode(int CID) {
  // CID 1 is stored at index 0.
  if (CID < 1 || CID > kAdobeCIDUnicodeCount) return -1;
  return kAdobeCIDUnicode[CID - 1];
}

TPDFGlyphNames SymbolUnicodeGlyphKeys() {
  TPDFGlyphNames Keys;
  for (const auto& G : kSymbolGlyphs) {
    if (G.Code < 0 || G.Code > 255) continue;
    std::string Key = "U+";
    // The shifts 12, 8, 4 and 0 take the digits from the highest nibble to the lowest, so the key
    // always has exactly four digits.
    for (int Shift = 12; Shift >= 0; Shift -= 4) Key.push_back(PDFHexDigit(G.Unicode >> Shift));
    Keys[static_cast<std::size_t>(G.Code)] = std::move(Key);
  }
  return Keys;
}

}  // namespace rastelle
