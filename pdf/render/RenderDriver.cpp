/*
 * Renders one page and encodes it for the output named by the request's options code. The renderer
 * takes the request's settings, progress callback and fonts, and its destination comes from the
 * options. The picture then goes to the EPS exporter, to a band writer filled while rendering, or
 * to the raster writer once the whole bitmap exists.
 */
#include "pdf/render/RenderDriver.h"

#include "pdf/codecs/BandWriter.h"
#include "pdf/codecs/RasterWriters.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFEPSExport.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

TPDFRenderDest DestinationFor(TRenderOption Options) {
  switch (Options) {
    case roWMF: return rdWMF;
    case roEMF: return rdEMF;
    case roEPS: return rdEPS;
    case roEMFPlus: return rdEMFPlus;
    case roHTML5: return rdHTML5;
    // Every other option, the raster formats among them, renders to the bitmap.
    default: return rdBitmap;
  }
}

}  // namespace

bool RenderPageToStream(TPDFDocument& Document, const TRenderRequest& Request, std::string& RenderError,
                        std::string& Out, TPDFWarnings* Warnings) {
  TPageBudget budget;
  TPDFRenderer renderer(Document);
  renderer.FSettings = Request.Render;
  // The destination always follows the options, whatever Request.Render set.
  renderer.FSettings.Destination = DestinationFor(Request.Options);
  renderer.OnProgress = Request.OnProgress;
  renderer.FFonts = Request.Fonts;
  renderer.FPageDict = Document.PageTree().GetPage(Request.PageNum);
  // Writers that take rows as they come get the page in bands; the others the whole.
  const auto bands = renderer.FSettings.Destination == rdBitmap
                         ? MakeBandWriter(Request.Options, Request.Render.Drawing.MonoThreshold)
                         : nullptr;
  const bool rendered = bands ? renderer.RenderInBands(*bands) : renderer.Render();
  // Error text and warnings are passed on even when rendering failed.
  RenderError = renderer.FErrorDesc;
  if (Warnings) *Warnings = renderer.FWarnings;
  if (!rendered) return false;
  if (renderer.FSettings.Destination == rdEPS) {
    renderer.FEPS->SaveToStream(Out);
    return true;
  }
  std::string file;
  const bool written = bands ? bands->Finish(file)
                             : WriteRasterImage(Request.Options, renderer.FBitmap, renderer.FSettings.DPI,
                                                Request.JPEGQuality, Request.Render.Drawing.MonoThreshold, file);
  if (!written) {
    if (RenderError.empty()) RenderError = "The page could not be written in output format " + std::to_string(Request.Options);
    return false;
  }
  // Out is moved into when empty and appended to otherwise, so several pages can collect in one
  // string.
  if (Out.empty()) Out = std::move(file);
  else Out += file;
  return true;
}

}  // namespace rastelle
