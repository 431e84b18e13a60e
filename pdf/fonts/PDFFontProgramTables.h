#pragma once
// Published glyph-name tables that font programs refer to by number: the 258 standard
// Macintosh glyph names of TrueType post tables, Adobe StandardEncoding, the 391 CFF
// standard strings and the predefined CFF charsets.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace rastelle {

inline constexpr int kMacGlyphNameCount = 258;
inline constexpr int kCFFStandardStringCount = 391;

// Standard Macintosh glyph name by index (0..257); empty outside.
std::string_view MacGlyphName(int Index);
// Index of a name in the standard Macintosh order, -1 when absent.
int MacGlyphIndex(std::string_view Name);
// The Mac Roman code of the standard Macintosh glyph at Index, -1 for the three
// glyphs (.notdef, .null, nonmarkingreturn) and the 32 extras that have none.
int MacRomanCodeOfGlyphIndex(int Index);

// StandardEncoding glyph name for a code; empty for unassigned codes.
std::string_view StandardEncodingName(int Code);
// CFF standard string by SID (0..390); empty outside.
std::string_view CFFStandardString(int SID);
// SIDs of the predefined Expert and ExpertSubset charsets, .notdef first.
std::span<const std::uint16_t> CFFExpertCharset();
std::span<const std::uint16_t> CFFExpertSubsetCharset();

}  // namespace rastelle
