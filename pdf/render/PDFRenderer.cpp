#include "pdf/render/PDFRenderer.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFPictra.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

constexpr const char* kBoxNames[] = {"", "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// A box when the value is an array of four numbers, corners ordered.
bool ReadBox(TPDFObject* Value, TPDFBox& Out) {
  auto* a = PDFAs<TPDFArray>(Value);
  if (!a || a->Count() < 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto* n = PDFAs<TPDFNumeric>(PDFResolve(a->Items(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    v[i] = n->AsDouble();
  }
  Out = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  return true;
}

}  // namespace

TPDFRenderer::TPDFRenderer(TPDFDocument& Document) : FDocument(&Document) {}

TPDFRenderer::~TPDFRenderer() = default;

TPDFBox TPDFRenderer::VisibleBox(TPDFDictionary* Page, int CropType) {
  TPDFBox media, chosen;
  if (!Page) return media;
  ReadBox(InheritedPageValue(Page, "MediaBox"), media);
  CropType = std::clamp(CropType, 1, 5);
  // Bleed, trim and art boxes fall back to the crop box, every box to the media box.
  bool found = ReadBox(InheritedPageValue(Page, kBoxNames[CropType]), chosen);
  if (!found && CropType >= ctBleedBox) found = ReadBox(InheritedPageValue(Page, "CropBox"), chosen);
  if (!found) chosen = media;
  return {std::max(chosen.Left, media.Left), std::max(chosen.Bottom, media.Bottom),
          std::min(chosen.Right, media.Right), std::min(chosen.Top, media.Top)};
}

int TPDFRenderer::NormalizedRotation(TPDFDictionary* Page) {
  auto* n = Page ? PDFAs<TPDFNumeric>(InheritedPageValue(Page, "Rotate")) : nullptr;
  if (!n || !std::isfinite(n->AsDouble())) return 0;
  const auto quarter = static_cast<std::int64_t>(std::clamp(n->AsDouble(), -1e15, 1e15)) / 90 % 4;
  return static_cast<int>(quarter < 0 ? quarter * 90 + 360 : quarter * 90);
}

std::int64_t TPDFRenderer::PixelsFor(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  auto pixels = static_cast<std::int64_t>(std::nearbyint(exact));
  if (static_cast<double>(pixels) * 72 < Points * DPI) ++pixels;
  return pixels;
}

bool TPDFRenderer::PrepareBitmap(const TPDFBox& Box, int Rotation) {
  double w = Box.Right - Box.Left, h = Box.Top - Box.Bottom;
  if (Rotation == 90 || Rotation == 270) std::swap(w, h);
  const double limit = static_cast<double>(limits::kMaxBitmapPixels);
  const double exactW = w * FDPI / 72, exactH = h * FDPI / 72;
  if (!(exactW < limit) || !(exactH < limit) || exactW * exactH > limit) {
    FErrorDesc = "Page too large to render: " + std::to_string(std::llround(std::min(exactW, limit))) + " x " +
                 std::to_string(std::llround(std::min(exactH, limit))) + " pixels exceed the limit of " +
                 std::to_string(limits::kMaxBitmapPixels) + " pixels";
    return false;
  }
  const auto pw = std::max<std::int64_t>(1, PixelsFor(w, FDPI));
  const auto ph = std::max<std::int64_t>(1, PixelsFor(h, FDPI));
  if (static_cast<std::uint64_t>(pw) * static_cast<std::uint64_t>(ph) > limits::kMaxBitmapPixels) {
    FErrorDesc = "Page too large to render";
    return false;
  }
  FBitmap = TPDFBitmap(static_cast<int>(pw), static_cast<int>(ph));
  FMaxX = FBitmap.Width();
  FMaxY = FBitmap.Height();
  BuildCanvasMatrix(Box, Rotation, w, h);
  return true;
}

void TPDFRenderer::BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H) {
  TPDFXForm m{1, 0, 0, 1, -Box.Left, -Box.Bottom};
  switch (Rotation) {
    case 90: m = Multiply(m, {0, -1, 1, 0, 0, H}); break;    // (x, y) → (y, H − x)
    case 180: m = Multiply(m, {-1, 0, 0, -1, W, H}); break;  // (x, y) → (W − x, H − y)
    case 270: m = Multiply(m, {0, 1, -1, 0, W, 0}); break;   // (x, y) → (W − y, x)
    default: break;
  }
  const double s = FDPI / 72;
  CanvasMat = Multiply(m, {s, 0, 0, -s, 0, static_cast<double>(FBitmap.Height())});
}

bool TPDFRenderer::Render() {
  FErrorDesc.clear();
  FColorManager.FFixedGamma = FGDIPlusSettings.UseGammaCorrection;
  if (FDPI == 0) FDPI = 1.0;
  if (!std::isfinite(FDPI) || FDPI < 0) {
    FErrorDesc = "Invalid resolution";
    return false;
  }
  if (FDestination != rdBitmap) {
    FErrorDesc = "This output is not available";
    return false;
  }
  const TPDFBox box = VisibleBox(FPageDict, FCropType);
  TPDFBox visible = box;
  // A box of no width or height is drawn one point wide.
  if (visible.Right - visible.Left == 0) visible.Right = visible.Left + 1;
  if (visible.Top - visible.Bottom == 0) visible.Top = visible.Bottom + 1;
  if (visible.Right < visible.Left || visible.Top < visible.Bottom) visible = {visible.Left, visible.Bottom, visible.Left + 1, visible.Bottom + 1};
  const int rotation = NormalizedRotation(FPageDict);
  if (!PrepareBitmap(visible, rotation)) return false;

  Pictra = std::make_unique<TPDFPictra>();
  if (FGDIPlusSettings.UseGDIPlus) Pictra->UseGDIPlusModel(FBitmap, FGDIPlusSettings);
  else Pictra->UseGDIModel(FBitmap);
  Pictra->SetPathCombineMode(FGDIPlusSettings.PathCombineMode);
  Pictra->SetPageHeight(rotation == 90 || rotation == 270 ? visible.Right - visible.Left : visible.Top - visible.Bottom);
  StartMatrix = CanvasMat;
  RunPage();
  Pictra->Flush();
  Pictra.reset();
  return true;
}

void TPDFRenderer::RunPage() {
  // The content interpreter draws here.
}

}  // namespace rastelle
