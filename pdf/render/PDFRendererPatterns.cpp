// The renderer's part in patterns: finding them by name, keeping one per source
// dictionary, and drawing a tiling cell into its picture with a second renderer.
#include <algorithm>
#include <cmath>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFRenderer.h"
#include "platform/Limits.h"

namespace rastelle {

TFPLPattern* TPDFRenderer::FindPattern(TPDFDictionary* Resources, const std::string& Name) {
  if (!Resources) return nullptr;
  TPDFObject* found = nullptr;
  for (const char* category : {"Pattern", "Shading"}) {
    if (auto* cat = Resources->ValueAs<TPDFDictionary>(category)) found = cat->FindValueByKeyName(Name, false);
    if (found) break;
  }
  TPDFObject* resolved = PDFResolve(found);
  TPDFStream* stream = PDFAs<TPDFStream>(resolved);
  TPDFDictionary* source = stream ? stream->Dictionary() : PDFAs<TPDFDictionary>(resolved);
  if (!source) return nullptr;
  // A pattern lies in the default space of the content that uses it (the page's, a
  // form's or an appearance's), so one used by two forms is two patterns. A shading
  // painted by 'sh' lies in the user space of the moment and is one for all.
  auto sameBase = [&](const TFPLPattern& P) {
    const TPDFXForm& a = P.FBaseMatrix;
    const TPDFXForm& b = FContentBase;
    return P.FShadingResource ||
           (a.eM11 == b.eM11 && a.eM12 == b.eM12 && a.eM21 == b.eM21 && a.eM22 == b.eM22 && a.eDx == b.eDx && a.eDy == b.eDy);
  };
  for (const auto& p : FPatterns)
    if (p->FSource == source && sameBase(*p)) return p.get();
  auto pattern = std::make_unique<TFPLPattern>(FColorManager);
  pattern->Populate(source, stream);
  pattern->FBaseMatrix = pattern->FShadingResource ? StartMatrix : FContentBase;
  if (FDevice && FDevice->UsesTilePictures() && stream && pattern->FPatternType == ptColorTile)
    RenderCellPicture(*pattern, *stream);
  FPatterns.push_back(std::move(pattern));
  return FPatterns.back().get();
}

void TPDFRenderer::RenderCellPicture(TFPLPattern& Pattern, TPDFStream& Cell) {
  // A cell that shows its own pattern (directly or through others) gets no picture on
  // the inner level; so do cells nested too deep or past the page's pixel budget.
  if (FPatternChain.size() >= static_cast<std::size_t>(limits::kMaxPatternNesting) ||
      std::find(FPatternChain.begin(), FPatternChain.end(), Pattern.FSource) != FPatternChain.end())
    return;
  const auto box = Pattern.CellBox();
  const double width = box[2], height = box[3];
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  // A form that enlarges (or shrinks) its content does the same to the cells in it:
  // the picture's resolution follows, so that cells stay as sharp as on the page.
  const double pageArea = std::fabs(StartMatrix.eM11 * StartMatrix.eM22 - StartMatrix.eM12 * StartMatrix.eM21);
  const double baseArea = std::fabs(FContentBase.eM11 * FContentBase.eM22 - FContentBase.eM12 * FContentBase.eM21);
  const double formScale = pageArea > 0 && baseArea > 0 ? std::clamp(std::sqrt(baseArea / pageArea), 1e-3, 1e3) : 1.0;
  const double dpi = FSettings.DPI * formScale;
  // Tiny cells are drawn ten times finer, so that the texture stays sharp; no side of
  // the picture exceeds the cell picture limit.
  const double side = limits::kMaxCellPictureSide;
  double a = dpi;
  if (width * a / 72 < 10 && height * a / 72 < 10) a = 10 * dpi;
  const double aw = width * a / 72 > side ? side / (width * a / 72) * dpi : a;
  if (height * a / 72 > side) a = dpi * side / (height * a / 72);
  a = std::min(a, aw);
  if (!(a > 0) || !std::isfinite(a)) return;
  const std::uint64_t pixels = static_cast<std::uint64_t>(PixelsFor(width, a)) * static_cast<std::uint64_t>(PixelsFor(height, a));
  if (!FCellPixelBudget) FCellPixelBudget = std::make_shared<std::uint64_t>(limits::kMaxCellPixelsPerPage);
  if (pixels > *FCellPixelBudget) return;
  *FCellPixelBudget -= pixels;

  TPDFRenderer cell(*FDocument);
  cell.FSettings = FSettings;
  cell.FSettings.Destination = rdBitmap;
  cell.FSettings.DPI = a;
  cell.FontSelector = FontSelector;
  cell.FPageDict = FPageDict;
  cell.FPatternChain = FPatternChain;
  cell.FPatternChain.push_back(Pattern.FSource);
  cell.FCellPixelBudget = FCellPixelBudget;
  Pattern.FTileScale = dpi / a;
  // An uncoloured cell is a shape: drawn black, whatever colours its content sets, it
  // tells the brush where the pattern's colour covers.
  TPDFGraphicsState shape;
  shape.Knockout = true;
  Pattern.FTileImageData = cell.RenderCell(Cell, box[0], box[1], width, height, Pattern.IsUncoloured() ? &shape : nullptr);
  FWarnings.Merge(cell.FWarnings);
}

TCellPicture TPDFRenderer::RenderCell(TPDFStream& Source, double PageLeft, double PageBottom, double PageWidth,
                                      double PageHeight, const TPDFGraphicsState* Initial) {
  FColorManager.FFixedGamma = FSettings.Drawing.UseGammaCorrection;
  double& dpi = FSettings.DPI;
  if (dpi == 0) dpi = 1.0;
  CanvasMat = TPDFXForm{};
  if (!(PageWidth > 0) || !(PageHeight > 0) || !std::isfinite(PageLeft) || !std::isfinite(PageBottom) ||
      !std::isfinite(dpi) || dpi < 0)
    return {};
  const double exactW = PageWidth * dpi / 72, exactH = PageHeight * dpi / 72;
  const double limit = static_cast<double>(limits::kMaxBitmapPixels);
  if (!(exactW < limit) || !(exactH < limit) || (exactW + 1) * (exactH + 1) > limit) {
    FErrorDesc = "Picture too large to render";
    return {};
  }
  const auto w = PixelsFor(PageWidth, dpi), h = PixelsFor(PageHeight, dpi);
  FMaxX = static_cast<int>(w);
  FMaxY = static_cast<int>(h);
  // The box fills the bitmap exactly, y growing downwards.
  CanvasMat = Multiply(TPDFXForm{1, 0, 0, 1, -PageLeft, -PageBottom},
                       TPDFXForm{static_cast<double>(w) / PageWidth, 0, 0, -static_cast<double>(h) / PageHeight, 0,
                                 static_cast<double>(h)});
  auto canvas = std::make_unique<TPDFPictra>();
  canvas->BeginBlankPage(FMaxX, FMaxY, FSettings.Drawing, PageHeight, TPDFPictra::bpTransparent);
  TPDFPictra& picture = *canvas;
  FOwnDevice = std::move(canvas);
  FDevice = FOwnDevice.get();
  StartMatrix = CanvasMat;
  FLastProgress = -1;
  TPDFDictionary* dict = Source.Dictionary();
  TPDFDictionary* resources = dict ? dict->ValueAs<TPDFDictionary>("Resources") : nullptr;
  FDevice->BeginTile(PageWidth, PageHeight);
  RunContent(Source.GetDecodedStream(), resources, &Source, Initial);
  FDevice->EndTile();
  TCellPicture result(picture.TakeSurface());
  FDevice = nullptr;
  FOwnDevice.reset();
  return result;
}

}  // namespace rastelle
