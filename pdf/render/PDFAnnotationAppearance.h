#pragma once
// Appearances for markup annotations that come without an appearance stream: drawn from
// the annotation's own entries (colours, border, geometry, default appearance text) the
// way viewers show them.
#include <string>

namespace rastelle {

class TPDFDictionary;

// Font resources the synthesized content refers to (/Helv).
inline constexpr const char* kAnnotationResources =
    "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>";

// A content stream in page space that draws the annotation, or nothing for the kinds that
// are not drawn this way and for annotations that give nothing to draw.
std::string SynthesizedAppearance(const TPDFDictionary& Annot);

}  // namespace rastelle
