/*
 * Image drawing for the content interpreter, built on TPDFImageDecoder. An image XObject is looked
 * up in the page's cache, and it is loaded and added only on a miss, so later uses of the same
 * stream draw without decoding again. An inline image gets a new decoder each time and is never
 * cached. A decoder with FLoadException set reports the error text and is neither drawn nor
 * cached.
 */
#include "pdf/render/PDFImageDraw.h"

#include <memory>

#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFWarnings.h"
#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFImageCache.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFInlineImage.h"

namespace rastelle {
namespace {

constexpr const char* kImageError = "Error rendering image";

// The decoder's notes, and the error of an image that could not be set up.
void Report(const TPDFImageDecoder& Decoder, std::string& Error, TPDFWarnings& Warnings) {
  // Each note the decoder collected is passed on with a prefix that says it came from image data.
  for (const std::string& note : Decoder.FWarnings) Warnings.Add("image data: " + note);
  if (!Decoder.FLoadException) return;
  Error = kImageError;
  Warnings.Add("an image could not be decoded and was skipped");
}

void DrawDecoded(TPDFDevice& Device, TPDFImageDecoder& Decoder, const TPDFImageDrawState& State, std::string& Error,
                 TPDFWarnings& Warnings) {
  Decoder.Draw(Device, State.CTM, State.FillColor);
  // The flag is checked again after drawing, so a failure flagged during Draw also reaches Error
  // and Warnings.
  if (Decoder.FLoadException) Report(Decoder, Error, Warnings);
}

}  // namespace

void DrawPDFImage(TPDFImageCache& Cache, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                  TPDFStream& Image, const TPDFImageDrawState& State, std::string& Error, TPDFWarnings& Warnings) {
  TPDFImageDecoder* decoder = Cache.Find(Image);
  if (!decoder) {
    auto fresh = std::make_unique<TPDFImageDecoder>(ColorManager);
    fresh->LoadFromPDFStream(Image);
    Report(*fresh, Error, Warnings);
    // The failed decoder is freed here without entering the cache, so the next use of the same
    // stream tries to load it again.
    if (fresh->FLoadException) return;
    decoder = Cache.Add(Image, std::move(fresh));
  }
  DrawDecoded(Device, *decoder, State, Error, Warnings);
}

std::size_t DrawPDFInlineImage(TPDFStructure& Structure, TPDFSimpleColorManager& ColorManager, TPDFDevice& Device,
                               std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                               std::string& Error, TPDFWarnings& Warnings) {
  const TPDFInlineImage inlineImage = ReadInlineImage(Structure, Content, Pos);
  TPDFImageDecoder decoder(ColorManager);
  decoder.LoadFromInlineImage(*inlineImage.Dict, inlineImage.Data, State.Resources);
  Report(decoder, Error, Warnings);
  if (!decoder.FLoadException) DrawDecoded(Device, decoder, State, Error, Warnings);
  // The end position is returned even when loading failed, so the interpreter still resumes after
  // "EI".
  return inlineImage.End;
}

}  // namespace rastelle
