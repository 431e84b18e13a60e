#include "pdf/render/PDFImageDraw.h"

#include <memory>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFImageCache.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFInlineImage.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFRenderer.h"

namespace rastelle {
namespace {

constexpr const char* kImageError = "Error rendering image";

void DrawDecoded(TPDFRenderer& Renderer, TPDFImageDecoder& Decoder, const TPDFImageDrawState& State) {
  if (TPDFPictra* canvas = Renderer.Canvas()) Decoder.Draw(*canvas, State.CTM, State.FillColor);
  if (Decoder.FLoadException) Renderer.FErrorDesc = kImageError;
}

}  // namespace

void DrawPDFImage(TPDFRenderer& Renderer, TPDFStream& Image, const TPDFImageDrawState& State) {
  if (!Renderer.FImageCollection) Renderer.FImageCollection = std::make_shared<TPDFImageCache>();
  TPDFImageCache& cache = *Renderer.FImageCollection;
  cache.SetPage(Renderer.FPageDict);
  TPDFImageDecoder* decoder = cache.Find(Image);
  if (!decoder) {
    auto fresh = std::make_unique<TPDFImageDecoder>(Renderer.FColorManager);
    fresh->LoadFromPDFStream(Image);
    if (fresh->FLoadException) {
      Renderer.FErrorDesc = kImageError;
      return;
    }
    decoder = cache.Add(Image, std::move(fresh));
  }
  DrawDecoded(Renderer, *decoder, State);
}

std::size_t DrawPDFInlineImage(TPDFRenderer& Renderer, std::string_view Content, std::size_t Pos,
                               const TPDFImageDrawState& State) {
  const TPDFInlineImage inlineImage = ReadInlineImage(Renderer.FDocument->Structure(), Content, Pos);
  TPDFImageDecoder decoder(Renderer.FColorManager);
  decoder.LoadFromInlineImage(*inlineImage.Dict, inlineImage.Data, State.Resources);
  if (decoder.FLoadException) Renderer.FErrorDesc = kImageError;
  else DrawDecoded(Renderer, decoder, State);
  return inlineImage.End;
}

}  // namespace rastelle
