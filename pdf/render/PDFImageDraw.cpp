#include "pdf/render/PDFImageDraw.h"

#include <memory>

#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFImageCache.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFInlineImage.h"

namespace rastelle {
namespace {

constexpr const char* kImageError = "Error rendering image";

void DrawDecoded(TPDFDevice& Device, TPDFImageDecoder& Decoder, const TPDFImageDrawState& State, std::string& Error) {
  Decoder.Draw(Device, State.CTM, State.FillColor);
  if (Decoder.FLoadException) Error = kImageError;
}

}  // namespace

void DrawPDFImage(TPDFImageCache& Cache, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                  TPDFStream& Image, const TPDFImageDrawState& State, std::string& Error) {
  TPDFImageDecoder* decoder = Cache.Find(Image);
  if (!decoder) {
    auto fresh = std::make_unique<TPDFImageDecoder>(ColorManager);
    fresh->LoadFromPDFStream(Image);
    if (fresh->FLoadException) {
      Error = kImageError;
      return;
    }
    decoder = Cache.Add(Image, std::move(fresh));
  }
  DrawDecoded(Device, *decoder, State, Error);
}

std::size_t DrawPDFInlineImage(TPDFStructure& Structure, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                               std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                               std::string& Error) {
  const TPDFInlineImage inlineImage = ReadInlineImage(Structure, Content, Pos);
  TPDFImageDecoder decoder(ColorManager);
  decoder.LoadFromInlineImage(*inlineImage.Dict, inlineImage.Data, State.Resources);
  if (decoder.FLoadException) Error = kImageError;
  else DrawDecoded(Device, decoder, State, Error);
  return inlineImage.End;
}

}  // namespace rastelle
