#pragma once
// The end of every fuzz target that draws a whole document: open it leniently and render
// its first page, if it has one, at a small resolution, in two bands of a US Letter page.
#include <string>

#include "pdf/codecs/PNGWriter.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"

namespace rastelle::fuzzing {

inline void RenderFirstPage(const std::string& Pdf, double Dpi = 72) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  auto* page = doc.PageTree().GetPage(1);
  if (!page) return;
  TPDFRenderer renderer(doc);
  renderer.FSettings.DPI = Dpi;
  renderer.FSettings.BandBytes = 612 * 4 * 400;
  renderer.FPageDict = page;
  TPNGBandWriter png;
  if (renderer.RenderInBands(png)) {
    std::string file;
    png.Finish(file);
  }
}

}  // namespace rastelle::fuzzing
