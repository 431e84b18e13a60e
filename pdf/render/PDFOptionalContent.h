#pragma once
// The optional-content visibility list a render starts from.
#include <vector>

#include "pdf/render/PDFRenderer.h"

namespace rastelle {

class TPDFDocument;

// One entry per group of the catalog's OCProperties /OCGs, shown unless the default
// configuration /D hides it: /BaseState /OFF hides every group not listed in /ON,
// otherwise the groups listed in /OFF are hidden. Empty without optional content.
std::vector<TFPLOCGState> DefaultOCGStates(TPDFDocument& Document);

}  // namespace rastelle
