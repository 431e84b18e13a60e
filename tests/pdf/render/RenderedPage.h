#pragma once
// A one-page document rendered at 72 dpi, one pixel per point, kept for probing pixels.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"

namespace rastelle::testing {

using TRGB = std::array<int, 3>;

struct TRenderedPage {
  TPDFDocument Doc;
  std::unique_ptr<TPDFRenderer> R;
  bool Rendered = false;

  explicit TRenderedPage(const std::string& Pdf) {
    Doc.LoadFromString(Pdf, "");
    R = std::make_unique<TPDFRenderer>(Doc);
    R->FSettings.DPI = 72;
    R->FPageDict = Doc.PageTree().GetPage(1);
    Rendered = R->Render();
  }
  // The pixel at page point (X, Y), y counted from the bottom.
  TRGB At(int X, int Y) const {
    const std::uint8_t* p = R->FBitmap.Row(R->FBitmap.Height() - 1 - Y) + 3 * X;
    return {p[2], p[1], p[0]};
  }
};

}  // namespace rastelle::testing
