#pragma once
// Paints a shading (PDFShading.h) into a cairo context: axial shadings, radial shadings
// with both ends alike and meshes through cairo's gradients and mesh patterns, whose
// results match the shading's definition there; function-based shadings and radial
// shadings with one end extended are sampled per device pixel.
#include "pdf/core/PDFXForm.h"
#include "pdf/render/PDFShading.h"

struct _cairo;

namespace rastelle {

// Paints Shading under the context's current clip, where ToUser maps shading space to
// the context's user space. Alpha is the constant opacity of the whole shading. The
// Background colour is painted first only when WithBackground is set (shading patterns;
// 'sh' ignores it). A singular or non-finite matrix paints nothing.
void PaintShading(_cairo* Cr, const TPDFShading& Shading, const TPDFXForm& ToUser, double Alpha, bool WithBackground);

}  // namespace rastelle
