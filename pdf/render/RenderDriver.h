#pragma once
// The render entry of a document: one page, rendered and handed to the writer that the
// options code names.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/codecs/RenderOption.h"
#include "pdf/render/PDFRenderSettings.h"
#include "pdf/render/PDFRenderer.h"

namespace rastelle {

class TPDFDocument;
class TPDFWarnings;

struct TRenderRequest {
  TRenderRequest() { Render.DPI = 110; }
  int PageNum = 1;
  TRenderOption Options = roPNG;
  // Handed to the renderer whole; its destination follows from Options.
  TPDFRenderSettings Render;
  int JPEGQuality = 75;
  std::function<void(int Percent)> OnProgress;
  // The document's fonts, kept by a caller that renders several pages on one thread;
  // nullptr: the render reads the fonts it needs itself.
  std::shared_ptr<TPDFDocumentFonts> Fonts;
};

// Renders the page and appends the encoded file to Out. RenderError receives the text
// of the first rendering failure (empty when none). False when nothing usable was
// written (an output format that is not built, a page too large to hold, an encoder
// failure); a failure inside the page content still writes the partial picture.
// Warnings, when given, receives what the render repaired, skipped or substituted.
bool RenderPageToStream(TPDFDocument& Document, const TRenderRequest& Request, std::string& RenderError,
                        std::string& Out, TPDFWarnings* Warnings = nullptr);

}  // namespace rastelle
