/*
 * Draws one PDF page, either onto a bitmap through a drawing device or as EPS. It first picks the
 * visible box from the page boxes, checks and charges the pixel size against the limits, and
 * builds CanvasMat, the matrix from page space to device pixels. RunPage then draws highlight
 * annotations, the page content and the other annotations, in that order. RunContent is the single
 * entry for page content, forms, glyph procedures and annotation appearances; it guards nesting
 * depth, re-entry of the same source object and a shared byte budget for nested runs.
 * RenderInBands repeats the whole run once per band, shifting the matrix and rewinding memory
 * between bands.
 */
#include "pdf/render/PDFRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include <cairo.h>

#include "pdf/codecs/BandWriter.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFSharedStreams.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFCollectionTextFont.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFContentRun.h"
#include "pdf/render/PDFEPSCanvas.h"
#include "pdf/render/PDFEPSExport.h"
#include "pdf/render/PDFImageCache.h"
#include "pdf/render/PDFImageDraw.h"
#include "pdf/render/PDFInlineImage.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFAnnotationAppearance.h"
#include "pdf/render/PDFStampDrawings.h"
#include "pdf/core/StreamFilters.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

// Indexed by crop type, so entry 0 is never looked up once the type is clamped to 1..5.
constexpr const char* kBoxNames[] = {"", "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// A box when the value is an array of four numbers enclosing some area, corners ordered.
bool ReadBox(TPDFObject* Value, TPDFBox& Out) {
  auto* a = PDFAs<TPDFArray>(Value);
  // Items past the fourth are ignored; fewer than four fail.
  if (!a || a->Count() < 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto* n = PDFAs<TPDFNumeric>(PDFResolve(a->Items(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    v[i] = n->AsDouble();
  }
  // Corners may come in any order: [10 20 0 5] gives Left 0, Bottom 5, Right 10, Top 20.
  const TPDFBox box{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  // A box with no width or height is refused, and Out keeps whatever the caller put there.
  if (!(box.Right > box.Left) || !(box.Top > box.Bottom)) return false;
  Out = box;
  return true;
}

}  // namespace

// An EPS export exists from the start; RenderEPS replaces it when a page needs a raster fallback.
TPDFRenderer::TPDFRenderer(TPDFDocument& Document)
    : FDocument(&Document), FEPS(std::make_unique<TPDFEPSExport>()) {}


TPDFBox TPDFRenderer::VisibleBox(TPDFDictionary* Page, int CropType) {
  TPDFBox media, chosen;
  if (!Page) return media;
  // When MediaBox cannot be read, media keeps TPDFBox's default value.
  ReadBox(InheritedPageValue(Page, "MediaBox"), media);
  // Clamping keeps kBoxNames in range: 0 reads the media box and 9 reads the art box.
  CropType = std::clamp(CropType, 1, 5);
  // Bleed, trim and art boxes fall back to the crop box, every box to the media box.
  bool found = ReadBox(InheritedPageValue(Page, kBoxNames[CropType]), chosen);
  if (!found && CropType >= ctBleedBox) found = ReadBox(InheritedPageValue(Page, "CropBox"), chosen);
  if (!found) chosen = media;
  // The chosen box is cut to the media box. For example, a crop box of 0 0 700 900 inside a media
  // box of 0 0 612 792 shows 0 0 612 792.
  const TPDFBox visible{std::max(chosen.Left, media.Left), std::max(chosen.Bottom, media.Bottom),
                        std::min(chosen.Right, media.Right), std::min(chosen.Top, media.Top)};
  // A box that misses the media box shows nothing of the page: show the media box instead.
  if (!(visible.Right > visible.Left) || !(visible.Top > visible.Bottom)) return media;
  return visible;
}

// Rotate is read in whole quarter turns: the value is truncated towards zero, taken mod 4 and made
// non-negative.
int TPDFRenderer::NormalizedRotation(TPDFDictionary* Page) {
  auto* n = Page ? PDFAs<TPDFNumeric>(InheritedPageValue(Page, "Rotate")) : nullptr;
  if (!n || !std::isfinite(n->AsDouble())) return 0;
  const auto quarter =
      static_cast<std::int64_t>(std::clamp(n->AsDouble(), -limits::kMaxIntegralDouble, limits::kMaxIntegralDouble)) / 90 % 4;
  return static_cast<int>(quarter < 0 ? quarter * 90 + 360 : quarter * 90);
}

// Returns the ceiling of Points·DPI/72. The comparison multiplies instead of dividing, so an exact
// product is not bumped by rounding error. For example, 100 pt at 150 dpi is 208.33, which rounds
// to 208; 208·72 = 14976 < 15000, so the result is 209.
std::int64_t TPDFRenderer::PixelsFor(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  auto pixels = static_cast<std::int64_t>(std::nearbyint(exact));
  if (static_cast<double>(pixels) * 72 < Points * DPI) ++pixels;
  return pixels;
}

// Width and height in points of the box as shown, with the sides swapped for quarter turns.
void TPDFRenderer::TurnedSize(const TPDFBox& Box, int Rotation, double& Width, double& Height) {
  Width = Box.Right - Box.Left;
  Height = Box.Top - Box.Bottom;
  if (Rotation == 90 || Rotation == 270) std::swap(Width, Height);
}

bool TPDFRenderer::PagePixels(const TPDFBox& Box, int Rotation, std::int64_t& Width, std::int64_t& Height) {
  double w = 0, h = 0;
  TurnedSize(Box, Rotation, w, h);
  const double limit = static_cast<double>(limits::kMaxBitmapPixels);
  const double dpi = FSettings.DPI;
  const double exactW = w * dpi / 72, exactH = h * dpi / 72;
  // The limit is checked on the exact doubles before any integer conversion, so a huge or NaN size
  // never reaches the int64 cast. The negated comparisons also catch NaN.
  if (!(exactW < limit) || !(exactH < limit) || exactW * exactH > limit) {
    FErrorDesc = "Page too large to render: " + std::to_string(std::llround(std::min(exactW, limit))) + " x " +
                 std::to_string(std::llround(std::min(exactH, limit))) + " pixels exceed the limit of " +
                 std::to_string(limits::kMaxBitmapPixels) + " pixels";
    return false;
  }
  const auto pw = std::max<std::int64_t>(1, PixelsFor(w, dpi));
  const auto ph = std::max<std::int64_t>(1, PixelsFor(h, dpi));
  // Checked again after rounding up, because the ceilings of two sides just under the limit can
  // together pass it.
  if (static_cast<std::uint64_t>(pw) * static_cast<std::uint64_t>(ph) > limits::kMaxBitmapPixels) {
    FErrorDesc = "Page too large to render";
    return false;
  }
  if (pw > limits::kMaxBitmapSide || ph > limits::kMaxBitmapSide) {
    FErrorDesc = "Page too large to render: " + std::to_string(pw) + " x " + std::to_string(ph) +
                 " pixels exceed the limit of " + std::to_string(limits::kMaxBitmapSide) + " pixels a side";
    return false;
  }
  Width = pw;
  Height = ph;
  return true;
}

// Charges the page budget for a surface of Width × Height pixels. It returns false with FErrorDesc
// set when this page is too large, and passes on a shortage caused by other work.
bool TPDFRenderer::ChargeSurface(std::int64_t Width, std::int64_t Height) {
  try {
    // The 24-bit bitmap and the 32-bit drawing surface live through the whole page (band).
    ChargePageBytes(static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) * 7, "the page surface");
  } catch (const EMemoryTakenByOthers&) {
    throw;  // not this page's fault: it may be rendered again when memory is free
  } catch (const EPageTooLarge& E) {
    FErrorDesc = std::string(E.what()) + " (" + std::to_string(Width) + " x " + std::to_string(Height) + " pixels)";
    return false;
  }
  return true;
}

// The size is checked and charged before the bitmap is allocated, so a refused page allocates
// nothing. FMaxX and FMaxY then bound drawing to the bitmap.
bool TPDFRenderer::PrepareBitmap(const TPDFBox& Box, int Rotation) {
  std::int64_t pw = 0, ph = 0;
  if (!PagePixels(Box, Rotation, pw, ph) || !ChargeSurface(pw, ph)) return false;
  FBitmap = TPDFBitmap(static_cast<int>(pw), static_cast<int>(ph));
  FMaxX = FBitmap.Width();
  FMaxY = FBitmap.Height();
  double w = 0, h = 0;
  TurnedSize(Box, Rotation, w, h);
  BuildCanvasMatrix(Box, Rotation, w, h);
  return true;
}

// Builds CanvasMat in three steps. It moves the box's lower-left corner to the origin, turns the
// box into a W × H area, then scales by DPI/72 and flips y so that page-top is row 0.
void TPDFRenderer::BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H, std::int64_t Top) {
  TPDFXForm m{1, 0, 0, 1, -Box.Left, -Box.Bottom};
  switch (Rotation) {
    case 90: m = Multiply(m, {0, -1, 1, 0, 0, H}); break;    // (x, y) → (y, H − x)
    case 180: m = Multiply(m, {-1, 0, 0, -1, W, H}); break;  // (x, y) → (W − x, H − y)
    case 270: m = Multiply(m, {0, 1, -1, 0, W, 0}); break;   // (x, y) → (W − y, x)
    default: break;
  }
  const double s = FSettings.DPI / 72;
  // The page's top edge lies on the first row, as other readers place it; when the height is
  // not a whole number of pixels, the spare part of the last row stays white below the page.
  // A band starting at row Top sees the page moved up by that many rows.
  CanvasMat = Multiply(m, {s, 0, 0, -s, 0, s * H - static_cast<double>(Top)});
}

bool TPDFRenderer::StartRender(TPDFBox& Visible) {
  // Per-render state is reset here, so every render and every band-set starts with no error, no
  // warnings and an empty nested budget.
  FErrorDesc.clear();
  FWarnings.Clear();
  FNestedContentBytes = 0;
  FBand = 0;
  FBands = 1;
  FColorManager.FFixedGamma = FSettings.Drawing.UseGammaCorrection;
  double& dpi = FSettings.DPI;
  // A resolution of 0 is drawn at 1 dpi instead of failing.
  if (dpi == 0) dpi = 1.0;
  if (!std::isfinite(dpi) || dpi < 0) {
    FErrorDesc = "Invalid resolution";
    return false;
  }
  // Only bitmap and EPS output are drawn; any other destination fails here.
  if (FSettings.Destination != rdBitmap && FSettings.Destination != rdEPS) {
    FErrorDesc = "This output is not available";
    return false;
  }
  Visible = VisibleBox(FPageDict, FSettings.CropType);
  // A box of no width or height is drawn one point wide.
  if (Visible.Right - Visible.Left == 0) Visible.Right = Visible.Left + 1;
  if (Visible.Top - Visible.Bottom == 0) Visible.Top = Visible.Bottom + 1;
  // A reversed box becomes a one-point square at its lower-left corner.
  if (Visible.Right < Visible.Left || Visible.Top < Visible.Bottom) Visible = {Visible.Left, Visible.Bottom, Visible.Left + 1, Visible.Bottom + 1};
  // Every destination shows text through the font collection.
  if (!FontSelector) {
    if (!FFonts) FFonts = std::make_shared<TPDFDocumentFonts>();
    FontSelector = MakeDocumentFontSelector(FFonts);
  }
  return true;
}

bool TPDFRenderer::Render() {
  TPDFBox visible;
  if (!StartRender(visible)) return false;
  // EPS ignores the page rotation and always reports success; any problem is left in FErrorDesc.
  if (FSettings.Destination == rdEPS) {
    RenderEPS(visible);
    return true;
  }
  const int rotation = NormalizedRotation(FPageDict);
  if (!PrepareBitmap(visible, rotation)) return false;
  DrawOnBitmap(visible, rotation);
  return true;
}

bool TPDFRenderer::RenderInBands(TBandWriter& Writer) {
  // Bands are always bitmaps, whatever destination the settings asked for.
  FSettings.Destination = rdBitmap;
  TPDFBox visible;
  if (!StartRender(visible)) return false;
  const int rotation = NormalizedRotation(FPageDict);
  std::int64_t pw = 0, ph = 0;
  // The whole page must fit the pixel limits, but only each band's surface is charged.
  if (!PagePixels(visible, rotation, pw, ph)) return false;
  Writer.Start(static_cast<int>(pw), static_cast<int>(ph), FSettings.DPI);
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(pw) * 4;
  // Rows per band come from the byte cap on the 32-bit surface, clamped to 1..ph. For example, pw
  // = 2000 gives rowBytes 8000; BandBytes 80000 gives 10 rows, and ph = 25 then makes 3 bands of
  // 10, 10 and 5 rows.
  const auto rows = static_cast<std::int64_t>(std::clamp<std::uint64_t>(FSettings.BandBytes / rowBytes, 1, ph));
  double w = 0, h = 0;
  TurnedSize(visible, rotation, w, h);
  FBands = static_cast<int>((ph + rows - 1) / rows);
  for (int i = 0; i < FBands; ++i) {
    FBand = i;
    // A bottom-up writer receives the last band of the page first.
    const std::int64_t band = Writer.BottomUp() ? FBands - 1 - i : i;
    const std::int64_t top = band * rows, height = std::min(rows, ph - top);
    // Everything a band decodes and draws is freed before the next band is made.
    const TPageBudgetRewind bandMemory;
    if (!ChargeSurface(pw, height)) return false;
    FMaxX = static_cast<int>(pw);
    FMaxY = static_cast<int>(height);
    BuildCanvasMatrix(visible, rotation, w, h, top);
    // Each band rereads the whole content, so the nested-run and cell-pixel allowances start fresh
    // for every band.
    FNestedContentBytes = 0;
    FCellPixelBudget.reset();
    if (FExternalDevice) {
      // The last band's bitmap goes before this one is made: two never live at once.
      FBitmap = TPDFBitmap();
      FBitmap = TPDFBitmap(FMaxX, FMaxY);
      DrawOnBitmap(visible, rotation);
      Writer.Write(FBitmap);
    } else {
      DrawBandForWriter(h, Writer);
    }
    // Cached patterns, colour spaces and images are dropped before the band's budget rewinds, so
    // nothing charged to a band outlives it.
    ClearCachedResources();
  }
  return true;
}

namespace {

// Deleter that lets a unique_ptr own a cairo surface.
struct TSurfaceRelease {
  void operator()(cairo_surface_t* S) const noexcept { cairo_surface_destroy(S); }
};

}  // namespace

// The band is drawn on the canvas's own surface, which the writer reads as it is: a
// bitmap beside it would cost a copy each way and fresh memory to fault in.
void TPDFRenderer::DrawBandForWriter(double PageHeight, TBandWriter& Writer) {
  auto canvas = std::make_unique<TPDFPictra>();
  // Kept because ownership of the canvas moves into FOwnDevice before the surface is taken from
  // it.
  TPDFPictra& picture = *canvas;
  picture.BeginBlankPage(FMaxX, FMaxY, FSettings.Drawing, PageHeight, TPDFPictra::bpWhitePaper);
  FOwnDevice = std::move(canvas);
  FDevice = FOwnDevice.get();
  StartMatrix = CanvasMat;
  RunPage();
  FDevice->EndPage();
  // The surface is taken before the device is destroyed, and it is freed once the writer has read
  // it.
  const std::unique_ptr<cairo_surface_t, TSurfaceRelease> surface(picture.TakeSurface());
  FDevice = nullptr;
  FOwnDevice.reset();
  if (!surface) {  // too large for cairo: the band stays white, as an undrawn bitmap
    Writer.Write(TPDFBitmap(FMaxX, FMaxY));
    return;
  }
  // The writer reads the surface's rows in place, using cairo's stride, which may exceed FMaxX ×
  // 4.
  Writer.WriteWords({cairo_image_surface_get_data(surface.get()),
                     static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())), FMaxX, FMaxY});
}

void TPDFRenderer::DrawOnBitmap(const TPDFBox& Box, int Rotation) {
  // An external device is reused across calls; otherwise a fresh anti-aliasing canvas lives only
  // for this page.
  if (!FExternalDevice) FOwnDevice = std::make_unique<TPDFPictra>();
  FDevice = FExternalDevice ? FExternalDevice : FOwnDevice.get();
  double w = 0, h = 0;
  TurnedSize(Box, Rotation, w, h);
  // The page height in points, after rotation, goes to the device along with the bitmap.
  FDevice->BeginPage(FBitmap, FSettings.Drawing, h);
  StartMatrix = CanvasMat;
  RunPage();
  FDevice->EndPage();
  FDevice = nullptr;
  FOwnDevice.reset();
}

void TPDFRenderer::RenderEPS(const TPDFBox& Box) {
  // Page space stays as it is: no rotation and no scale, and the resolution plays no part.
  CanvasMat = TPDFXForm{};
  // Clamped to the integer range before rounding, so the cast stays defined for any box.
  auto round = [](double V) {
    return static_cast<int>(std::nearbyint(std::clamp(V, -limits::kMaxIntegerValue, limits::kMaxIntegerValue)));
  };
  // FMaxX and FMaxY hold the box's right and top edges in page units plus one, because EPS keeps
  // page space.
  FMaxX = round(Box.Right) + 1;
  FMaxY = round(Box.Top) + 1;
  FEPS->StartDocument(Box.Top, Box.Right, Box.Bottom, Box.Left);
  auto canvas = std::make_unique<TPDFEPSCanvas>(*FEPS);
  // Kept so the transparency flag can be read after RunPage but before the canvas is freed.
  const TPDFEPSCanvas& eps = *canvas;
  FOwnDevice = std::move(canvas);
  FDevice = FOwnDevice.get();
  StartMatrix = CanvasMat;
  RunPage();
  const bool transparent = eps.MetTransparency();
  FDevice = nullptr;
  FOwnDevice.reset();
  // A page that used transparency throws away the vector export and starts a new one. The new
  // export holds only a raster of the page, drawn unrotated at the set resolution.
  if (transparent) {
    FEPS = std::make_unique<TPDFEPSExport>();
    FEPS->StartDocument(Box.Top, Box.Right, Box.Bottom, Box.Left);
    DrawEPSPicture(Box);
  }
  FEPS->FinishDocument();
}

// Draws the page unrotated onto FBitmap and places it in the EPS export over the box, by its
// top-left, top-right and bottom-left corners. If the bitmap cannot be made, nothing is placed and
// FErrorDesc says why.
void TPDFRenderer::DrawEPSPicture(const TPDFBox& Box) {
  // Mixing paints needs the anti-aliasing back end.
  const TGDIPlusSettings drawing = FSettings.Drawing;
  FSettings.Drawing.UseGDIPlus = true;
  if (PrepareBitmap(Box, 0)) {
    auto raster = std::make_unique<TPDFPictra>();
    FDevice = raster.get();
    raster->BeginPage(FBitmap, FSettings.Drawing, Box.Top - Box.Bottom);
    StartMatrix = CanvasMat;
    RunPage();
    raster->EndPage();
    FDevice = nullptr;
    TPDFEPSCanvas(*FEPS).FillImage(TPDFCanvasImage::FromBitmap(FBitmap), {Box.Left, Box.Top}, {Box.Right, Box.Top},
                                   {Box.Left, Box.Bottom});
  }
  // The drawing settings are restored, and both matrices go back to the identity page space that
  // RenderEPS uses.
  FSettings.Drawing = drawing;
  CanvasMat = StartMatrix = TPDFXForm{};
}

namespace {

// The page's content text: one stream, or the streams of an array each followed by a
// space. Streams other pages use too are decoded once for all of them.
std::shared_ptr<const std::string> PageContent(TPDFDocument& Document, TPDFDictionary& Page) {
  // A single stream is shared as decoded; an array builds a fresh string on each call.
  TPDFObject* contents = Page.FindValueByKeyName("Contents", true);
  if (auto* s = PDFAs<TPDFStream>(contents)) return Document.SharedStreams().Decoded(*s);
  std::string text;
  if (auto* a = PDFAs<TPDFArray>(contents)) {
    for (auto* item : a->ItemList()) {
      if (auto* s = PDFResolveAs<TPDFStream>(item)) {
        text += *Document.SharedStreams().Decoded(*s);
        // The space keeps the last token of one stream from joining the first token of the next.
        text += ' ';
      }
    }
  }
  return std::make_shared<const std::string>(std::move(text));
}

// Whether an ExtGState reachable from the resources (through forms, each looked at once)
// sets a blend mode other than normal.
bool UsesBlendModes(TPDFDictionary* Resources) {
  // An explicit stack with a seen set walks the resources, so cycles of forms that share resources
  // end.
  std::vector<TPDFDictionary*> pending{Resources};
  std::unordered_set<const TPDFDictionary*> seen;
  while (!pending.empty()) {
    TPDFDictionary* res = pending.back();
    pending.pop_back();
    if (!res || !seen.insert(res).second) continue;
    if (auto* states = res->ValueAs<TPDFDictionary>("ExtGState")) {
      for (std::size_t i = 0; i < states->Count(); ++i) {
        auto* gs = PDFResolveAs<TPDFDictionary>(states->ValueAt(static_cast<std::int64_t>(i)));
        TPDFObject* bm = gs ? gs->FindValueByKeyName("BM", true) : nullptr;
        auto* name = PDFAs<TPDFName>(bm);
        // An array of blend modes counts as non-normal whatever it holds.
        if (PDFAs<TPDFArray>(bm) || (name && name->Value() != "Normal" && name->Value() != "Compatible")) return true;
      }
    }
    if (auto* forms = res->ValueAs<TPDFDictionary>("XObject")) {
      for (std::size_t i = 0; i < forms->Count(); ++i) {
        auto* form = PDFResolveAs<TPDFStream>(forms->ValueAt(static_cast<std::int64_t>(i)));
        // Any XObject stream with a dictionary is followed through its own Resources.
        if (form && form->Dictionary()) pending.push_back(form->Dictionary()->ValueAs<TPDFDictionary>("Resources"));
      }
    }
  }
  return false;
}

// Reads exactly Count finite numbers from an array, resolving each item. It fails on a wrong
// length or any non-number, leaving Out partly written.
bool ReadNumbers(TPDFObject* Value, int Count, double* Out) {
  auto* a = PDFResolveAs<TPDFArray>(Value);
  if (!a || a->Count() != static_cast<std::size_t>(Count)) return false;
  for (int i = 0; i < Count; ++i) {
    auto* n = PDFResolveAs<TPDFNumeric>(a->Items(i));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    Out[i] = n->AsDouble();
  }
  return true;
}

}  // namespace

void TPDFRenderer::RunPage() {
  // Progress restarts only with the first band, so the percent keeps rising across the bands of
  // one page.
  if (FBand == 0) FLastProgress = -1;
  FNesting = 0;
  FActiveSources.clear();
  if (!FPageDict) return;
  auto* resources = PDFResolveAs<TPDFDictionary>(InheritedPageValue(FPageDict, "Resources"));
  // The page is an isolated group laid on the paper: a blend mode mixes with what the
  // page painted, and where it painted nothing the paint shows as it is.
  const bool isolated = UsesBlendModes(resources);
  // Only pages whose resources reach a non-normal blend mode pay for the page-wide group.
  if (isolated) FDevice->BeginGroup({true, false, 1});
  // Highlight annotations are drawn before the content, so the content lies over them.
  DrawAnnotations(true);
  if (!FSettings.Drawing.RenderFormFieldsOnly) {
    // Cleared here so that FErrorDesc afterwards reflects the content run alone.
    FErrorDesc.clear();
    const auto content = PageContent(*FDocument, *FPageDict);
    RunContent(*content, resources, FPageDict);
  }
  // A content error skips the remaining annotations.
  if (FErrorDesc.empty()) DrawAnnotations(false);
  if (isolated) FDevice->EndGroup();
}

void TPDFRenderer::RunContent(std::string_view Content, TPDFDictionary* Resources, TPDFObject* Source,
                              const TPDFGraphicsState* Initial, bool CollectPaths) {
  // Runs one content stream on the device with matrix and source bookkeeping. Too deep a nesting,
  // or a source already being run higher up, draws nothing.
  if (!FDevice || FNesting >= limits::kMaxContentNesting) return;
  if (Source && std::find(FActiveSources.begin(), FActiveSources.end(), Source) != FActiveSources.end()) return;
  if (FNesting > 0) {
    // Nested runs share one byte budget: each costs its length, capped, plus a fixed charge. The
    // page's own content, at nesting 0, is free.
    const std::size_t cost = std::min(Content.size(), limits::kMaxNestedContentBytes) + limits::kNestedRunCost;
    // Written as a subtraction because FNestedContentBytes never exceeds the maximum, so the test
    // cannot overflow.
    if (cost > limits::kMaxNestedContentBytes - FNestedContentBytes) return;
    FNestedContentBytes += cost;
  }
  ++FNesting;
  FActiveSources.push_back(Source);
  // Saved here and restored after the run, so a cm inside a form or appearance does not reach the
  // caller.
  const TPDFXForm savedMat = CanvasMat, savedBase = FContentBase;
  // Devices that keep user space receive the current matrix in BeginRun, and the run then
  // continues from identity.
  FContentBase = FDevice->KeepsUserSpace() ? StartMatrix : CanvasMat;
  FDevice->BeginRun(CanvasMat);
  if (FDevice->KeepsUserSpace()) CanvasMat = TPDFXForm{};
  TPDFContentRun run(*this, Content, Resources, Initial, CollectPaths);
  try {
    run.Execute();
  } catch (const std::bad_alloc&) {
    throw;  // the page cannot be drawn: it fails instead of showing a part
  } catch (const EPageTooLarge&) {
    throw;
  } catch (const std::exception& E) {
    FErrorDesc = std::string("Rendering exception: ") + E.what() + "\r\nToken position " + std::to_string(run.TokenPosition());
  }
  FDevice->EndRun();
  CanvasMat = savedMat;
  FContentBase = savedBase;
  FActiveSources.pop_back();
  --FNesting;
}

// --- the context of content runs ------------------------------------------------------------

std::shared_ptr<TPDFTextFont> TPDFRenderer::SelectFont(TPDFObject* FontResource) {
  // Without a selector, text gets a default-constructed font.
  return FontSelector ? FontSelector(FontResource) : std::make_shared<TPDFTextFont>();
}

void TPDFRenderer::ContentProgress(std::size_t Position, std::size_t Size) {
  // Offsets at or past kMaxProgressOffset count as 100%, which keeps Position·100 from
  // overflowing.
  const int read = Size == 0 ? 0 : Position >= limits::kMaxProgressOffset ? 100 : static_cast<int>(Position * 100 / Size);
  // A page drawn in bands reads its content once per band.
  const int percent = (FBand * 100 + read) / FBands;
  // Only increases are reported, so rereading in later bands never moves progress back.
  if (percent > FLastProgress) {
    FLastProgress = percent;
    OnProgress(percent);
  }
}

void TPDFRenderer::RunNested(const TPDFNestedRun& Run) {
  RunContent(Run.Content, Run.Resources, Run.Source, Run.Initial, Run.CollectPaths);
}

void TPDFRenderer::RunGlyphProcedure(const TPDFNestedRun& Run) {
  // Glyph procedures are skipped when GlyphProcedureAllowed refuses; otherwise FGlyphNesting
  // counts the depth around the nested run.
  if (!GlyphProcedureAllowed()) return;
  ++FGlyphNesting;
  RunNested(Run);
  --FGlyphNesting;
}

void TPDFRenderer::DrawImage(TPDFStream& Image, const TPDFImageDrawState& State) {
  if (!FImageCollection) FImageCollection = std::make_shared<TPDFImageCache>();
  // The cache is made lazily and kept across pages, so it is told the current page on each draw.
  FImageCollection->SetPage(FPageDict);
  DrawPDFImage(*FImageCollection, FColorManager, *FDevice, Image, State, FErrorDesc, FWarnings);
}

std::size_t TPDFRenderer::DrawInlineImage(std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                                          bool Draw) {
  // When not drawing, the image is only parsed to find where it ends, so the content run can step
  // past it.
  if (!Draw) return ReadInlineImage(FDocument->Structure(), Content, Pos).End;
  return DrawPDFInlineImage(FDocument->Structure(), FColorManager, *FDevice, Content, Pos, State, FErrorDesc, FWarnings);
}

// --- annotations ---------------------------------------------------------------------------

void TPDFRenderer::DrawAnnotations(bool HighlightPass) {
  auto* annots = FPageDict->ValueAs<TPDFArray>("Annots");
  if (!annots) return;
  // At most kMaxAnnotationsPerPage entries are looked at.
  for (std::size_t i = 0; i < annots->Count() && i < limits::kMaxAnnotationsPerPage; ++i) {
    TPDFObject* item = annots->Items(static_cast<std::int64_t>(i));
    // Only annotations given by indirect reference are drawn; inline dictionaries are skipped.
    if (!PDFAs<TPDFIndRef>(item)) continue;
    auto* annot = PDFResolveAs<TPDFDictionary>(item);
    if (!annot) continue;
    auto* subtype = annot->ValueAs<TPDFName>("Subtype");
    const bool highlight = subtype && subtype->Value() == "Highlight";
    // Each pass draws only its own kind: highlights in the first pass, everything else in the
    // second.
    if (highlight != HighlightPass) continue;
    // A dictionary with FT is treated as a form field and follows the form-field settings.
    const bool field = annot->FindValueByKeyName("FT") != nullptr;
    const TGDIPlusSettings& drawing = FSettings.Drawing;
    if (field && !drawing.RenderFormFields) continue;
    if (!field && (!drawing.RenderAnnotations || drawing.RenderFormFieldsOnly)) continue;
    // Bits 2 (Hidden) and 32 (NoView) of the annotation flags hide it.
    if (annot->IntValue("F", 0) & (2 | 32)) continue;
    DrawAnnotation(*annot);
  }
}

void TPDFRenderer::DrawAnnotation(TPDFDictionary& Annot) {
  double r[4];
  if (!ReadNumbers(Annot.FindValueByKeyName("Rect", true), 4, r)) return;
  const TPDFBox rect{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
  TPDFStream* appearance = nullptr;
  if (auto* ap = Annot.ValueAs<TPDFDictionary>("AP")) {
    TPDFObject* n = ap->FindValueByKeyName("N", true);
    // N may be one stream or a dictionary of states picked by AS. A state dictionary without AS
    // leaves no appearance.
    appearance = PDFAs<TPDFStream>(n);
    if (auto* states = PDFAs<TPDFDictionary>(n)) {
      auto* as = Annot.ValueAs<TPDFName>("AS");
      if (as) appearance = states->ValueAs<TPDFStream>(as->Value());
    }
  }
  auto* subtype = Annot.ValueAs<TPDFName>("Subtype");
  const std::string kind = subtype ? subtype->Value() : std::string();
  if (!appearance) {
    // Without an appearance, links get a border, stamps a built-in drawing, and other kinds a
    // synthesized appearance.
    if (kind == "Link") DrawLinkBorder(Annot, rect);
    else if (kind == "Stamp") DrawStamp(Annot, rect);
    else DrawSynthesizedAppearance(Annot);
    return;
  }
  TPDFDictionary* dict = appearance->Dictionary();
  double b[4], m[6];
  // BBox is required; Matrix is optional and otherwise stays the default transform.
  if (!dict || !ReadNumbers(dict->FindValueByKeyName("BBox", true), 4, b)) return;
  TPDFXForm matrix;
  if (ReadNumbers(dict->FindValueByKeyName("Matrix", true), 6, m)) matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  // The transformed box's bounds are fitted onto Rect.
  const TPDFPoint corners[4] = {Transform(matrix, {b[0], b[1]}), Transform(matrix, {b[2], b[1]}),
                                Transform(matrix, {b[2], b[3]}), Transform(matrix, {b[0], b[3]})};
  double x0 = corners[0].X, x1 = x0, y0 = corners[0].Y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.X); x1 = std::max(x1, c.X);
    y0 = std::min(y0, c.Y); y1 = std::max(y1, c.Y);
  }
  if (!(x1 > x0) || !(y1 > y0)) return;
  // The transformed BBox is stretched onto Rect. BBox 0 0 100 50 with Rect 10 10 60 35 gives sx =
  // sy = 0.5 and an offset of 10, 10.
  const double sx = (rect.Right - rect.Left) / (x1 - x0), sy = (rect.Top - rect.Bottom) / (y1 - y0);
  const TPDFXForm fit{sx, 0, 0, sy, rect.Left - x0 * sx, rect.Bottom - y0 * sy};
  const TPDFXForm saved = CanvasMat;
  // The clip region is saved apart from SaveState and put back explicitly after the run.
  const TPDFClipRegion clip = FDevice->GetCurrentClipRegion();
  FDevice->SaveState();
  // The clip is Rect's corners taken into device space through the caller's matrix.
  const TPDFPoint p[4] = {Transform(saved, {rect.Left, rect.Bottom}), Transform(saved, {rect.Right, rect.Bottom}),
                          Transform(saved, {rect.Right, rect.Top}), Transform(saved, {rect.Left, rect.Top})};
  FDevice->BeginPath();
  FDevice->MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FDevice->AddLineToPath(p[i].X, p[i].Y);
  FDevice->ClosePath();
  FDevice->SetClippingPath(pfAlternate);
  FDevice->NullPath();
  // Appearance space goes through Matrix, then the fit onto Rect, then the page's current matrix.
  CanvasMat = Multiply(Multiply(matrix, fit), saved);
  auto* pageRes = PDFResolveAs<TPDFDictionary>(InheritedPageValue(FPageDict, "Resources"));
  auto* res = dict->ValueAs<TPDFDictionary>("Resources");
  FDrawingAnnot = true;
  // The appearance's own resources are used when it has them, otherwise the page's.
  RunContent(appearance->GetDecodedStream(), res ? res : pageRes, appearance);
  FDrawingAnnot = false;
  CanvasMat = saved;
  FDevice->SetClippingRegion(clip);
  FDevice->RestoreState();
}

void TPDFRenderer::DrawLinkBorder(TPDFDictionary& Annot, const TPDFBox& Rect) {
  TPDFColorValue color = 0;
  if (auto* c = Annot.ValueAs<TPDFArray>("C")) {
    double v[4];
    const int n = static_cast<int>(c->Count());
    // An empty colour array means no border at all. Counts other than 1, 3 or 4, or unreadable
    // numbers, keep colour 0.
    if (n == 0) return;
    if (n == 1 && ReadNumbers(c, 1, v)) color = PackRGB(v[0], v[0], v[0]);
    else if (n == 3 && ReadNumbers(c, 3, v)) color = FColorManager.RGB2Color({v[0], v[1], v[2]});
    else if (n == 4 && ReadNumbers(c, 4, v)) color = FColorManager.RGB2Color(FColorManager.CMYK2RGB({v[0], v[1], v[2], v[3]}));
  }
  double width = 1;
  std::vector<double> dashes;
  auto* bs = Annot.ValueAs<TPDFDictionary>("BS");
  auto* border = Annot.ValueAs<TPDFArray>("Border");
  TPDFArray* dashArray = nullptr;
  // Width comes from BS/W, then from Border[2], and is otherwise 1. The dash pattern comes from
  // BS/D, then from Border[3].
  if (bs && bs->ValueAs<TPDFNumeric>("W")) width = bs->ValueAs<TPDFNumeric>("W")->AsDouble();
  else if (border && border->Count() >= 3 && PDFResolveAs<TPDFNumeric>(border->Items(2)))
    width = PDFResolveAs<TPDFNumeric>(border->Items(2))->AsDouble();
  if (bs) dashArray = bs->ValueAs<TPDFArray>("D");
  if (!dashArray && border && border->Count() >= 4) dashArray = PDFResolveAs<TPDFArray>(border->Items(3));
  if (dashArray) {
    for (auto* item : dashArray->ItemList())
      if (auto* n = PDFResolveAs<TPDFNumeric>(item); n && dashes.size() < 64) dashes.push_back(std::max(0.0, n->AsDouble()));
    // An odd number of dashes has each entry repeated, so on and off lengths pair up.
    if (dashes.size() % 2 == 1) {
      std::vector<double> doubled;
      for (double d : dashes) doubled.insert(doubled.end(), {d, d});
      dashes = doubled;
    }
  }
  // A zero, negative or non-finite width draws nothing.
  if (!(width > 0) || !std::isfinite(width)) return;
  const TPDFPoint a = Transform(CanvasMat, {0, 0}), b = Transform(CanvasMat, {0, width});
  // The width becomes device units through the length of the vector (0, width) under CanvasMat,
  // capped at kMaxStrokeWidth.
  const double w = std::min(std::hypot(b.X - a.X, b.Y - a.Y), limits::kMaxStrokeWidth);
  // The border keeps the joins, caps and matrix of the last stroke, and its colour has no
  // command of its own.
  TPDFStrokeStyle& style = FStrokeStyle;
  style.Dashes.clear();
  // Dashes are stored in multiples of the pen width, each capped.
  for (double d : dashes) style.Dashes.push_back(static_cast<float>(std::min(d / width, limits::kMaxBorderDashPens)));
  // All-zero dashes would draw nothing, so the border is drawn solid instead.
  if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; })) style.Dashes.clear();
  style.DashPhase = 0;
  style.Color = color;
  style.Pattern = nullptr;
  style.GivenColor.reset();
  style.Alpha = 1;
  style.Width = w;
  // The border lies inside the rectangle.
  const double h = width / 2;
  const TPDFPoint p[4] = {Transform(CanvasMat, {Rect.Left + h, Rect.Bottom + h}), Transform(CanvasMat, {Rect.Right - h, Rect.Bottom + h}),
                          Transform(CanvasMat, {Rect.Right - h, Rect.Top - h}), Transform(CanvasMat, {Rect.Left + h, Rect.Top - h})};
  FDevice->BeginPath();
  FDevice->MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FDevice->AddLineToPath(p[i].X, p[i].Y);
  FDevice->ClosePath();
  FDevice->Stroke(style);
}

TPDFRenderer::~TPDFRenderer() = default;

void TPDFRenderer::ClearCachedResources() {
  // Drops per-page caches; RenderInBands calls it after each band.
  FPatterns.clear();
  FColorSpaces.Clear();
  FImageCollection.reset();
}

void TPDFRenderer::DrawStamp(TPDFDictionary& Annot, const TPDFBox& Rect) {
  auto* name = Annot.ValueAs<TPDFName>("Name");
  const TPDFStampDrawing* drawing = nullptr;
  // Draft is the fallback drawing; a Name that matches a known drawing replaces it.
  for (const auto& d : kStampDrawings)
    if (d.Name == "Draft") drawing = &d;
  if (name)
    for (const auto& d : kStampDrawings)
      if (d.Name == name->Value()) drawing = &d;
  // Every drawing is made for the same box; it is stretched onto the annotation's rectangle so
  // that it fills it whatever the rectangle's proportions.
  const double sx = (Rect.Right - Rect.Left) / kStampDrawingWidth, sy = (Rect.Top - Rect.Bottom) / kStampDrawingHeight;
  if (!drawing || !(sx > 0) || !(sy > 0)) return;
  const TPDFXForm saved = CanvasMat;
  // The drawing's box is stretched onto Rect: a Rect twice as wide as the drawing gives sx = 2.
  CanvasMat = Multiply({sx, 0, 0, sy, Rect.Left, Rect.Bottom}, saved);
  // The stored hex text is decoded and inflated into content, then run like an appearance.
  RunAnnotationContent(FlateDecode(ASCIIHexDecode(drawing->Hex)));
  CanvasMat = saved;
}

void TPDFRenderer::DrawSynthesizedAppearance(TPDFDictionary& Annot) {
  const std::string content = SynthesizedAppearance(Annot);
  // An annotation without a synthesized appearance is skipped.
  if (!content.empty()) RunAnnotationContent(content, AnnotationOpacity(Annot));
}

void TPDFRenderer::RunAnnotationContent(const std::string& Content, double Opacity) {
  // Resources are decoded once per opacity value and kept in a map keyed by that value.
  TPDFDictionary*& resources = FAnnotationResources[Opacity];
  if (!resources) resources = PDFAs<TPDFDictionary>(FDocument->Structure().Decode(AnnotationResources(Opacity)));
  // The device state is saved around the run, so the annotation's graphics state does not reach
  // later drawing.
  FDevice->SaveState();
  FDrawingAnnot = true;
  RunContent(Content, resources, nullptr);
  FDrawingAnnot = false;
  FDevice->RestoreState();
}

}  // namespace rastelle
