#pragma once
// Glyph keys: the text by which glyphs are named to the font programs. A key is a glyph
// name, "U+" with four hex digits, "PS:" with a glyph name, or "GID:"/"CID:" with a
// decimal number.
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle {

enum TPDFGlyphKeyKind { gkName, gkUnicode, gkPostName, gkGID, gkCID };

struct TPDFGlyphKey {
  TPDFGlyphKeyKind Kind = gkName;
  std::string_view Name;   // the glyph name (gkName, gkPostName)
  std::uint32_t Number = 0;  // the code point or glyph number (gkUnicode, gkGID, gkCID)
};

// Splits a key into its form. A prefixed key with a malformed number is a plain name.
TPDFGlyphKey ParseGlyphKey(std::string_view Key);
// "GID:12", "CID:7": keys built the way the text layer builds them.
std::string MakeGlyphKey(std::string_view Prefix, std::uint32_t Number);
// The code point of "uniXXXX" (four hex digits) or "uXXXX" to "uXXXXXX"; -1 otherwise.
int UnicodeOfUniName(std::string_view Name);

// Name knowledge that belongs to the text layer (glyph list, dingbats list). The font
// programs ask through this interface; the default only understands "uniXXXX" names.
class TPDFGlyphNameMap {
 public:
  virtual ~TPDFGlyphNameMap() = default;
  // Unicode value of a glyph name, -1 when unknown.
  virtual int NameToUnicode(std::string_view Name) const { return UnicodeOfUniName(Name); }
  // A Latin glyph name for a Unicode value, empty when none.
  virtual std::string UnicodeToName(int) const { return {}; }
  // Unicode value of a ZapfDingbats glyph name ("a1" … "a191"), -1 when none.
  virtual int DingbatsUnicode(std::string_view) const { return -1; }
};

// The default name map (uniXXXX names only).
const TPDFGlyphNameMap& DefaultGlyphNameMap();

}  // namespace rastelle
