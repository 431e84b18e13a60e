#pragma once
// What the content interpreter hands to image drawing: image XObjects ("Do") and inline
// images ("BI … ID … EI"), with the parts of the graphics state that images use.
#include <cstddef>
#include <string>
#include <string_view>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"

namespace rastelle {

class TPDFDevice;
class TPDFImageCache;
class TPDFStream;
class TPDFStructure;
class TPDFDictionary;
class TPDFWarnings;

struct TPDFImageDrawState {
  TPDFXForm CTM;                 // user space (the unit square of the image) to device
  TPDFColorValue FillColor = 0;  // paints stencil masks
  double FillAlpha = 1;
  TPDFDictionary* Resources = nullptr;  // for named colour spaces of inline images
};

// Decodes (once for the page, through Cache) and draws an image XObject on Device. An
// image whose bitmap cannot be set up is skipped with "Error rendering image" in Error;
// an exception raised while decoding image data propagates and ends the content run.
// What decoding stepped over or skipped goes to Warnings.
void DrawPDFImage(TPDFImageCache& Cache, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                  TPDFStream& Image, const TPDFImageDrawState& State, std::string& Error, TPDFWarnings& Warnings);

// Reads the inline image whose dictionary starts at Pos (0-based, just after "BI") of
// Content, draws it, and returns the position just after its "EI".
std::size_t DrawPDFInlineImage(TPDFStructure& Structure, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                               std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                               std::string& Error, TPDFWarnings& Warnings);

}  // namespace rastelle
