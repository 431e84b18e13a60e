// Images are not drawn yet: image XObjects are passed over and inline images skipped.
#include "pdf/render/PDFImageDraw.h"

namespace rastelle {

void DrawPDFImage(TPDFRenderer&, TPDFStream&, const TPDFImageDrawState&) {}

std::size_t DrawPDFInlineImage(TPDFRenderer&, std::string_view Content, std::size_t Pos, const TPDFImageDrawState&) {
  const std::size_t ei = Content.find("EI", Pos);
  return ei == std::string_view::npos ? Content.size() : ei + 2;
}

}  // namespace rastelle
