#pragma once
// Appearances for markup annotations that come without an appearance stream: drawn from
// the annotation's own entries (colours, border, geometry, default appearance text) the
// way viewers show them.
#include <string>

namespace rastelle {

class TPDFDictionary;

// The resources synthesized content refers to: the font /Helv, and the graphics state
// /Opacity that gives an annotation's constant opacity when it is below 1.
std::string AnnotationResources(double Opacity = 1);

// The annotation's constant opacity (CA) in 0..1; 1 when it gives none.
double AnnotationOpacity(const TPDFDictionary& Annot);

// A content stream in page space that draws the annotation, or nothing for the kinds that
// are not drawn this way and for annotations that give nothing to draw.
std::string SynthesizedAppearance(const TPDFDictionary& Annot);

}  // namespace rastelle
