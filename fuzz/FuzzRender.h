#pragma once
// The end of every fuzz target that draws a whole document: open it leniently and render
// its first page, if it has one, at a small resolution.
#include <string>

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
  renderer.FPageDict = page;
  renderer.Render();
}

}  // namespace rastelle::fuzzing
