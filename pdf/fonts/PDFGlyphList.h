#pragma once
// Glyph name -> Unicode through the Adobe Glyph List built into the engine. The list is
// decompressed once per process on first use (thread-safe).
#include <string_view>

namespace rastelle {

// The Unicode value of a glyph name: 0 for an empty or unknown name. "C" followed only by
// decimal digits gives the number the digits spell (C65 -> 0x41), whatever the list says;
// "uniXXXX" names are not in the list and give 0.
int GlyphNameToUnicode(std::string_view Name);

}  // namespace rastelle
