#include "pdf/render/FPLPattern.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/CairoSurface.h"
#include "pdf/render/PDFCanvasImage.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFShadingPainter.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

template <std::size_t N>
double At(const std::array<double, N>& A, int Index) {
  return Index >= 0 && static_cast<std::size_t>(Index) < N ? A[static_cast<std::size_t>(Index)] : 0.0;
}

TPDFNumeric* FiniteNumber(TPDFObject* O) {
  auto* n = PDFResolveAs<TPDFNumeric>(O);
  return n && std::isfinite(n->AsDouble()) ? n : nullptr;
}

// Exactly Count finite numbers.
template <std::size_t N>
bool ReadNumbers(TPDFObject* Value, std::size_t Count, std::array<double, N>& Out) {
  auto* a = PDFResolveAs<TPDFArray>(Value);
  if (!a || a->Count() != Count || Count > N) return false;
  std::array<double, N> v{};
  for (std::size_t i = 0; i < Count; ++i) {
    auto* n = FiniteNumber(a->Items(static_cast<std::int64_t>(i)));
    if (!n) return false;
    v[i] = n->AsDouble();
  }
  Out = v;
  return true;
}

}  // namespace

// --- reading ---------------------------------------------------------------------------

void TFPLPattern::Populate(TPDFDictionary* Source, TPDFStream* Stream) {
  FSource = Source;
  FPatternType = ptUnknown;
  FPatternMatrix = TPDFXForm{};
  if (!Source) return;
  if (auto* type = Source->ValueAs<TPDFNumeric>("PatternType")) {
    // A shading resource's own Matrix (function-based shadings) is no pattern matrix.
    std::array<double, 6> m{};
    if (ReadNumbers(Source->FindValueByKeyName("Matrix", true), 6, m)) FPatternMatrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
    const double t = type->AsDouble();
    if (t == 1) {
      FPDFPatternType = ptTiling;
      TilingSetup(*Source);
    } else if (t == 2) {
      FPDFPatternType = ptShading;
      TPDFObject* shading = Source->FindValueByKeyName("Shading", true);
      if (auto* dict = PDFAs<TPDFDictionary>(shading)) ShadingSetup(*dict, nullptr);
      else if (auto* stream = PDFAs<TPDFStream>(shading); stream && stream->Dictionary())
        ShadingSetup(*stream->Dictionary(), stream);
    }
  } else if (Source->ValueAs<TPDFNumeric>("ShadingType")) {
    FPDFPatternType = ptShading;
    FShadingResource = true;
    ShadingSetup(*Source, Stream);
  }
}

void TFPLPattern::TilingSetup(TPDFDictionary& Dict) {
  auto* tiling = FiniteNumber(Dict.FindValueByKeyName("TilingType", true));
  if (!tiling) return;
  const double t = tiling->AsDouble();
  if (t != 1 && t != 2 && t != 3) return;
  FTilingType = static_cast<int>(t);
  if (auto* paint = FiniteNumber(Dict.FindValueByKeyName("PaintType", true)))
    FPaintType = static_cast<int>(std::clamp(paint->AsDouble(), -limits::kMaxIntegerValue, limits::kMaxIntegerValue));
  std::array<double, 4> box{};
  if (!ReadNumbers(Dict.FindValueByKeyName("BBox", true), 4, box)) return;
  FPatternType = ptColorTile;
  FBBox = {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]), std::max(box[1], box[3])};
  auto* xstep = FiniteNumber(Dict.FindValueByKeyName("XStep", true));
  auto* ystep = FiniteNumber(Dict.FindValueByKeyName("YStep", true));
  FXStep = xstep ? xstep->AsDouble() : FBBox[2] - FBBox[0];
  FYStep = ystep ? ystep->AsDouble() : FBBox[3] - FBBox[1];
}

void TFPLPattern::ShadingSetup(TPDFDictionary& Dict, TPDFStream* Stream) {
  FShading = ReadShading(Dict, Stream, *FColorManager);
  if (!FShading) return;
  FPatternType = FShading->Type == 2 ? ptAxial : FShading->Type == 3 ? ptRadial : ptMeshShading;
}

// --- accessors -------------------------------------------------------------------------

double TFPLPattern::GetBBox(int Index) const { return At(FBBox, Index); }
double TFPLPattern::GetMatrix(int Index) const {
  const std::array<double, 6> m{FPatternMatrix.eM11, FPatternMatrix.eM12, FPatternMatrix.eM21,
                                FPatternMatrix.eM22, FPatternMatrix.eDx,  FPatternMatrix.eDy};
  return At(m, Index);
}
double TFPLPattern::GetStep(int Index) const { return Index == 0 ? FXStep : Index == 1 ? FYStep : 1.0; }
std::array<double, 4> TFPLPattern::CellBox() const {
  return {FBBox[0], FBBox[1], std::min(FXStep, FBBox[2] - FBBox[0]), std::min(FYStep, FBBox[3] - FBBox[1])};
}

// --- brushes ---------------------------------------------------------------------------

namespace {


// The cell picture as a texture of W × H pixels, the picture at its bottom left and
// transparent padding right of and above it: the gaps between cells show the backdrop.
cairo_surface_t* PaddedSurface(const TCellPicture& Cell, int W, int H) {
  const int w = Cell.Width(), h = Cell.Height();
  if (W <= w && H <= h) return cairo_surface_reference(Cell.Surface());
  cairo_surface_t* padded = CreateClearSurface(W, H);
  if (!padded) return nullptr;
  const std::uint8_t* in = cairo_image_surface_get_data(Cell.Surface());
  const int inStride = cairo_image_surface_get_stride(Cell.Surface());
  std::uint8_t* out = cairo_image_surface_get_data(padded);
  const int outStride = cairo_image_surface_get_stride(padded);
  for (int y = 0; y < h; ++y)
    std::copy_n(in + static_cast<std::size_t>(y) * inStride, 4 * static_cast<std::size_t>(w),
                out + static_cast<std::size_t>(H - h + y) * outStride);
  cairo_surface_mark_dirty(padded);
  return padded;
}

// An uncoloured cell is drawn black on a transparent picture: its alpha is how much of
// Color covers each pixel, and the rest of the texture (padding included) is transparent.
cairo_surface_t* ShapeSurface(const TCellPicture& Cell, int W, int H, std::uint32_t Color) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint32_t r = Color & 0xFF, g = (Color >> 8) & 0xFF, b = (Color >> 16) & 0xFF;
  const int w = Cell.Width(), h = Cell.Height();
  const std::uint8_t* cellData = cairo_image_surface_get_data(Cell.Surface());
  const int cellStride = cairo_image_surface_get_stride(Cell.Surface());
  for (int y = 0; y < H; ++y) {
    std::uint8_t* out = data + static_cast<std::size_t>(y) * stride;
    std::fill_n(out, 4 * static_cast<std::size_t>(W), 0);
    const int cy = y - (H - h);
    if (cy < 0) continue;
    const std::uint8_t* in = cellData + static_cast<std::size_t>(cy) * cellStride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t cover = LoadPixelWord(in + 4 * x) >> 24;
      StorePixelWord(out + 4 * x, PremultipliedWord(b, g, r, cover));
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

void TFPLPattern::TSurfaceRelease::operator()(_cairo_surface* S) const noexcept { cairo_surface_destroy(S); }

void TCellPicture::TRelease::operator()(_cairo_surface* S) const noexcept { cairo_surface_destroy(S); }

TCellPicture TCellPicture::White(int Width, int Height) {
  cairo_surface_t* surface = CreateClearSurface(Width, Height);
  if (!surface) return {};
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0xFF,
              static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(Height));
  cairo_surface_mark_dirty(surface);
  return TCellPicture(surface);
}

int TCellPicture::Width() const noexcept { return FSurface ? cairo_image_surface_get_width(FSurface.get()) : 0; }

int TCellPicture::Height() const noexcept { return FSurface ? cairo_image_surface_get_height(FSurface.get()) : 0; }

TPDFBrush TFPLPattern::CreateBrush(const TPDFPictra& Canvas) const { return CreateBrushIn(Canvas, 0, nullptr); }

TPDFBrush TFPLPattern::CreateBrushIn(const TPDFPictra&, std::uint32_t Color, const TPDFDeviceRect* Area) const {
  return FPatternType == ptColorTile ? TileBrush(Color & 0xFFFFFF, Area) : TPDFBrush{};
}

void TFPLPattern::PaintShading(_cairo* Cr, const TPDFPictra& Canvas, double Alpha) const {
  if (!FShading) return;
  // A shading painted by 'sh' lies in the user space of the moment; a shading pattern in
  // the default space of the content that uses it.
  const TPDFXForm toDevice = Multiply(FPatternMatrix, FShadingResource ? Canvas.GetCurrentXForm() : FBaseMatrix);
  rastelle::PaintShading(Cr, *FShading, toDevice, Alpha, !FShadingResource);
}

TFPLPattern::TCellsMet TFPLPattern::CellsMetBy(const TPDFDeviceRect& Area) const {
  const auto cell = CellBox();
  TCellsMet met;
  if (!(FXStep > 0) || !(FYStep > 0) || Area.Empty()) return met;
  // The area's corners in pattern space bound what the fill covers there.
  const TPDFXForm toPattern = Invert(Multiply(FPatternMatrix, FBaseMatrix));
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const TPDFPoint corner : {TPDFPoint{Area.Left, Area.Top}, TPDFPoint{Area.Right, Area.Top},
                                 TPDFPoint{Area.Left, Area.Bottom}, TPDFPoint{Area.Right, Area.Bottom}}) {
    const TPDFPoint p = Transform(toPattern, corner);
    x0 = std::min(x0, p.X), x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
  }
  // Instance (i, j) covers [cell[0] + i XStep, ... + cell[2]] across and the same upwards.
  const double iFirst = std::floor((x0 - cell[0] - cell[2]) / FXStep) + 1, iLast = std::ceil((x1 - cell[0]) / FXStep) - 1;
  const double jFirst = std::floor((y0 - cell[1] - cell[3]) / FYStep) + 1, jLast = std::ceil((y1 - cell[1]) / FYStep) - 1;
  const double bound = 1e9;
  if (!(std::fabs(iFirst) < bound && std::fabs(iLast) < bound && std::fabs(jFirst) < bound && std::fabs(jLast) < bound))
    return met;
  if (iFirst > iLast || jFirst > jLast) met.Count = 0;
  else if (iFirst == iLast && jFirst == jLast) met = {1, static_cast<long long>(iFirst), static_cast<long long>(jFirst)};
  return met;
}

template <typename F>
TPDFBrush TFPLPattern::CellBrush(TCellTexture& Texture, std::uint32_t Color, F Make, const TPDFXForm& PixelToDevice,
                                 TPDFBrush::TTextureExtent Extent) const {
  if (IsUncoloured() && Texture.Surface && Texture.Color != Color) Texture.Surface.reset();
  if (!Texture.Surface) {
    Texture.Surface.reset(Make());
    Texture.Color = Color;
    Texture.Reduced.reset();
  }
  _cairo_surface* shown = Texture.Surface.get();
  TPDFXForm transform = PixelToDevice;
  // A cell picture drawn finer than the page (tiny cells are) is averaged down once
  // rather than sampled through a wide filter at every pixel the fill covers.
  const TReductionFactors factors = ReductionFor(std::hypot(transform.eM11, transform.eM12),
                                                 std::hypot(transform.eM21, transform.eM22));
  if (factors.Any() && shown) {
    if (!Texture.Reduced || Texture.Factors.X != factors.X || Texture.Factors.Y != factors.Y) {
      Texture.Reduced.reset(ReduceSurface(shown, factors));
      Texture.Factors = factors;
    }
    if (Texture.Reduced) {
      // A repeated texture must keep its period, so its reduced pixels stretch to fill it;
      // a cell painted once keeps its blocks where they lie.
      const bool repeat = Extent == TPDFBrush::teRepeat;
      const double sx = repeat ? static_cast<double>(cairo_image_surface_get_width(shown)) /
                                     cairo_image_surface_get_width(Texture.Reduced.get())
                               : factors.X;
      const double sy = repeat ? static_cast<double>(cairo_image_surface_get_height(shown)) /
                                     cairo_image_surface_get_height(Texture.Reduced.get())
                               : factors.Y;
      transform = Multiply(TPDFXForm{sx, 0, 0, sy, 0, 0}, transform);
      shown = Texture.Reduced.get();
    }
  }
  TPDFBrush brush = TPDFBrush::Texture(shown, Extent);
  brush.SetTransform(transform);
  return brush;
}

TPDFBrush TFPLPattern::SingleCellBrush(std::uint32_t Color, const TCellsMet& Cell) const {
  const int w = FTileImageData.Width(), h = FTileImageData.Height();
  const auto cell = CellBox();
  const TPDFXForm pixelToPattern{cell[2] / w, 0, 0, -cell[3] / h, cell[0] + static_cast<double>(Cell.Column) * FXStep,
                                 cell[1] + cell[3] + static_cast<double>(Cell.Row) * FYStep};
  auto make = [&] {
    return IsUncoloured() ? ShapeSurface(FTileImageData, w, h, Color) : cairo_surface_reference(FTileImageData.Surface());
  };
  return CellBrush(FCellTexture, Color, make, Multiply(Multiply(pixelToPattern, FPatternMatrix), FBaseMatrix),
                   TPDFBrush::tePaintOnce);
}

TPDFBrush TFPLPattern::TileBrush(std::uint32_t Color, const TPDFDeviceRect* Area) const {
  if (FTileImageData.Empty()) return {};
  const auto cell = CellBox();
  const int w = FTileImageData.Width(), h = FTileImageData.Height();
  // Cells repeat every XStep and YStep. A step beyond the box leaves a gap, which the
  // texture carries as padding right of and above the picture (within a bound:
  // a step that large shows one cell on any page anyway).
  const double wantW = std::nearbyint(FXStep * w / cell[2]), wantH = std::nearbyint(FYStep * h / cell[3]);
  // A fill that meets one cell or none needs no padded texture, which for a large step
  // would be many times the cell's size: the cell is painted once, or nothing is.
  if (Area && (wantW > w || wantH > h)) {
    const TCellsMet met = CellsMetBy(*Area);
    if (met.Count == 0) return {};
    if (met.Count == 1) return SingleCellBrush(Color, met);
  }
  const bool pad = (wantW > w || wantH > h) && wantW * std::max<double>(wantH, h) <= limits::kMaxTilePeriodPixels &&
                   std::max<double>(wantW, w) * wantH <= limits::kMaxTilePeriodPixels;
  const int pw = pad ? std::max(w, static_cast<int>(wantW)) : w;
  const int ph = pad ? std::max(h, static_cast<int>(wantH)) : h;
  const double periodW = pw > w ? FXStep : cell[2], periodH = ph > h ? FYStep : cell[3];
  auto make = [&] {
    return IsUncoloured() ? ShapeSurface(FTileImageData, pw, ph, Color) : PaddedSurface(FTileImageData, pw, ph);
  };
  // Texture pixels to pattern space (top row first), then to the default space of the
  // content and to device pixels.
  const TPDFXForm pixelToPattern{periodW / pw, 0, 0, -periodH / ph, cell[0], cell[1] + periodH};
  return CellBrush(FTileTexture, Color, make, Multiply(Multiply(pixelToPattern, FPatternMatrix), FBaseMatrix),
                   TPDFBrush::teRepeat);
}

}  // namespace rastelle
