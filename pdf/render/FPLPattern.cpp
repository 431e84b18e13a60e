#include "pdf/render/FPLPattern.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/CairoSurface.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFFunctionFactory.h"
#include "pdf/render/PDFPictra.h"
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

std::array<double, 3> SplitColor(TPDFColorValue C) {
  return {(C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0};
}

// How the outputs of a shading function become a stop colour.
enum TStopSpace { ssNone, ssRGB, ssCMYK, ssSeparation, ssDeviceN };

struct TStopConverter {
  TStopSpace Space = ssNone;
  int Components = 0;
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;

  std::array<double, 3> Convert(const TDoubles& Out, TPDFSimpleColorManager& Manager) const {
    auto at = [&](std::size_t i) { return i < Out.size() ? Out[i] : 0.0; };
    switch (Space) {
      case ssRGB: return {at(0), at(1), at(2)};
      case ssCMYK: {
        const TPDFRGBColor c = Manager.CMYK2RGB({at(0), at(1), at(2), at(3)});
        return {c.Red, c.Green, c.Blue};
      }
      case ssSeparation: return SplitColor(Separation->GetColor(at(0), true));
      case ssDeviceN: return SplitColor(DeviceN->GetColor(Out, true));
      default: return {0, 0, 0};
    }
  }
};

// Classifies a shading's colour space; Space stays ssNone for spaces that are not drawn.
TStopConverter ClassifyColorSpace(TPDFObject* Value, TPDFSimpleColorManager& Manager) {
  TStopConverter c;
  Value = PDFResolve(Value);
  if (auto* name = PDFAs<TPDFName>(Value)) {
    if (name->Value() == "DeviceRGB") c.Space = ssRGB, c.Components = 3;
    else if (name->Value() == "DeviceCMYK") c.Space = ssCMYK, c.Components = 4;
    return c;
  }
  auto* arr = PDFAs<TPDFArray>(Value);
  if (!arr || arr->Count() < 2) return c;
  auto* first = PDFResolveAs<TPDFName>(arr->Items(0));
  if (!first) return c;
  const std::string& family = first->Value();
  if (family == "CalRGB") {
    c.Space = ssRGB, c.Components = 3;
  } else if (family == "ICCBased") {
    auto* stream = PDFResolveAs<TPDFStream>(arr->Items(1));
    TPDFDictionary* dict = stream ? stream->Dictionary() : nullptr;
    if (!dict) return c;
    if (TPDFObject* alt = dict->FindValueByKeyName("Alternate", true)) {
      auto* altName = PDFAs<TPDFName>(alt);
      if (altName && altName->Value() == "DeviceRGB") c.Space = ssRGB, c.Components = 3;
      else if (altName && altName->Value() == "DeviceCMYK") c.Space = ssCMYK, c.Components = 4;
    } else if (auto* n = dict->ValueAs<TPDFNumeric>("N"); n && n->AsDouble() == 3) {
      c.Space = ssRGB, c.Components = 3;
    }
  } else if (family == "Separation") {
    c.Separation = std::make_unique<TPDFSeparationColorSpace>(Manager);
    c.Separation->LoadFromArray(arr, "");
    c.Space = ssSeparation, c.Components = 1;
  } else if (family == "DeviceN") {
    c.DeviceN = std::make_unique<TPDFDeviceNColorSpace>(Manager);
    c.DeviceN->LoadFromArray(arr, "");
    c.Space = ssDeviceN, c.Components = c.DeviceN->ComponentCount();
  }
  return c;
}

// Colour arithmetic of a stop: 0..1 expected, anything else (an exponential function is
// not clipped to its range) is clamped; halves round to even.
std::uint32_t StopByte(double V) {
  if (!std::isfinite(V)) V = 0;
  return static_cast<std::uint32_t>(std::nearbyint(std::clamp(V, 0.0, 1.0) * 255));
}

}  // namespace

// --- reading ---------------------------------------------------------------------------

void TFPLPattern::Populate(TPDFDictionary* Source) {
  FSource = Source;
  FPatternType = ptUnknown;
  FPatternMatrix = TPDFXForm{};
  if (!Source) return;
  std::array<double, 6> m{};
  if (ReadNumbers(Source->FindValueByKeyName("Matrix", true), 6, m)) FPatternMatrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  if (auto* type = Source->ValueAs<TPDFNumeric>("PatternType")) {
    const double t = type->AsDouble();
    if (t == 1) {
      FPDFPatternType = ptTiling;
      TilingSetup(*Source);
    } else if (t == 2) {
      FPDFPatternType = ptShading;
      TPDFObject* shading = Source->FindValueByKeyName("Shading", true);
      if (auto* dict = PDFAs<TPDFDictionary>(shading)) ShadingSetup(*dict);
      else if (auto* stream = PDFAs<TPDFStream>(shading); stream && stream->Dictionary()) ShadingSetup(*stream->Dictionary());
    }
  } else if (Source->ValueAs<TPDFNumeric>("ShadingType")) {
    FPDFPatternType = ptShading;
    FShadingResource = true;
    ShadingSetup(*Source);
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

void TFPLPattern::ShadingSetup(TPDFDictionary& Dict) {
  auto* type = Dict.ValueAs<TPDFNumeric>("ShadingType");
  if (!type || type->AsDouble() != 2) return;
  const TStopConverter stops = ClassifyColorSpace(Dict.FindValueByKeyName("ColorSpace", true), *FColorManager);
  if (stops.Space == ssNone) return;
  // A missing or shorter Coords leaves the degenerate axis (0, 0)–(0, 0), which paints
  // nothing; four entries must all be numbers.
  if (auto* coords = Dict.ValueAs<TPDFArray>("Coords"); coords && coords->Count() == 4) {
    std::array<double, 6> c{};
    if (!ReadNumbers(coords, 4, c)) return;
    FCoords = c;
  }
  FDomain = {0, 1, 0, 0};
  std::array<double, 4> domain{};
  if (ReadNumbers(Dict.FindValueByKeyName("Domain", true), 2, domain)) FDomain = {domain[0], domain[1], 0, 0};
  FExtend = {false, false};
  if (auto* extend = Dict.ValueAs<TPDFArray>("Extend"); extend && extend->Count() == 2) {
    if (auto* e0 = PDFResolveAs<TPDFBoolean>(extend->Items(0))) {
      FExtend[0] = e0->AsBoolean();
      if (auto* e1 = PDFResolveAs<TPDFBoolean>(extend->Items(1))) FExtend[1] = e1->AsBoolean();
    }
  }
  const std::unique_ptr<TPDFFunction> fn = FunctionFactory(Dict.FindValueByKeyName("Function", true));
  if (!fn || fn->InputValueCount() != 1) return;
  int outputs = fn->OutputValueCount();
  if (outputs == 0) outputs = static_cast<int>(fn->RunFunction({0.0}).size());
  if (outputs != stops.Components) return;
  FPatternType = ptAxial;
  // Fewer than two stops cannot make a gradient; more than the limit add nothing a
  // device pixel could show.
  const int n = std::clamp(fn->Steps(), 2, limits::kMaxShadingStops);
  FRGBList.clear();
  FRGBList.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    FRGBList.push_back(stops.Convert(fn->RunFunction({static_cast<double>(i) / (n - 1)}), *FColorManager));
}

// --- accessors -------------------------------------------------------------------------

double TFPLPattern::GetBBox(int Index) const { return At(FBBox, Index); }
double TFPLPattern::GetCoords(int Index) const { return At(FCoords, Index); }
bool TFPLPattern::GetExtend(int Index) const { return Index == 0 || Index == 1 ? FExtend[static_cast<std::size_t>(Index)] : false; }
double TFPLPattern::GetDomain(int Index) const { return At(FDomain, Index); }
double TFPLPattern::GetMatrix(int Index) const {
  const std::array<double, 6> m{FPatternMatrix.eM11, FPatternMatrix.eM12, FPatternMatrix.eM21,
                                FPatternMatrix.eM22, FPatternMatrix.eDx,  FPatternMatrix.eDy};
  return At(m, Index);
}
double TFPLPattern::GetStep(int Index) const { return Index == 0 ? FXStep : Index == 1 ? FYStep : 1.0; }
double TFPLPattern::GetRGB(int Part, int Index) const {
  if (Part < 0 || static_cast<std::size_t>(Part) >= FRGBList.size()) return 0;
  return At(FRGBList[static_cast<std::size_t>(Part)], Index);
}

std::array<double, 4> TFPLPattern::CellBox() const {
  return {FBBox[0], FBBox[1], std::min(FXStep, FBBox[2] - FBBox[0]), std::min(FYStep, FBBox[3] - FBBox[1])};
}

// --- brushes ---------------------------------------------------------------------------

void TFPLPattern::TSurfaceRelease::operator()(_cairo_surface* S) const noexcept { cairo_surface_destroy(S); }

TPDFBrush TFPLPattern::CreateBrush(const TPDFPictra& Canvas) const {
  if (FPatternType == ptAxial) return AxialBrush(Canvas);
  if (FPatternType == ptColorTile) return TileBrush();
  return {};
}

TPDFBrush TFPLPattern::AxialBrush(const TPDFPictra& Canvas) const {
  // A shading painted by 'sh' lies in the user space of the moment; a shading pattern in
  // the default space of the content that uses it.
  const TPDFXForm toDevice = Multiply(FPatternMatrix, FShadingResource ? Canvas.GetCurrentXForm() : FBaseMatrix);
  const TPDFPoint p0 = Transform(toDevice, {FCoords[0], FCoords[1]});
  const TPDFPoint p1 = Transform(toDevice, {FCoords[2], FCoords[3]});
  const std::size_t n = FRGBList.size();
  std::vector<std::uint32_t> colors;
  std::vector<float> positions;
  colors.reserve(n);
  positions.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& c = FRGBList[i];
    colors.push_back(0xFF000000u + StopByte(c[0]) * 65536 + StopByte(c[1]) * 256 + StopByte(c[2]));
    positions.push_back(n > 1 ? static_cast<float>(static_cast<double>(i) / static_cast<double>(n - 1)) : 0.0f);
  }
  const auto single = [](double V) { return static_cast<double>(static_cast<float>(V)); };
  return TPDFBrush::LinearGradient({single(p0.X), single(p0.Y)}, {single(p1.X), single(p1.Y)}, colors, positions);
}

TPDFBrush TFPLPattern::TileBrush() const {
  if (FTileImageData.Empty()) return {};
  const auto cell = CellBox();
  const int w = FTileImageData.Width(), h = FTileImageData.Height();
  // Cells repeat every XStep and YStep. A step beyond the box leaves a gap, which the
  // texture carries as white padding right of and above the picture (within a bound:
  // a step that large shows one cell on any page anyway).
  const double wantW = std::nearbyint(FXStep * w / cell[2]), wantH = std::nearbyint(FYStep * h / cell[3]);
  const bool pad = (wantW > w || wantH > h) && wantW * std::max<double>(wantH, h) <= limits::kMaxTilePeriodPixels &&
                   std::max<double>(wantW, w) * wantH <= limits::kMaxTilePeriodPixels;
  const int pw = pad ? std::max(w, static_cast<int>(wantW)) : w;
  const int ph = pad ? std::max(h, static_cast<int>(wantH)) : h;
  const double periodW = pw > w ? FXStep : cell[2], periodH = ph > h ? FYStep : cell[3];
  if (!FTileSurface) {
    TPDFBitmap padded;
    if (pw > w || ph > h) {
      padded = TPDFBitmap(pw, ph);
      for (int y = 0; y < h; ++y)
        std::copy_n(FTileImageData.Row(y), 3 * static_cast<std::size_t>(w), padded.Row(ph - h + y));
    }
    FTileSurface.reset(CreateSurfaceFromBitmap(padded.Empty() ? FTileImageData : padded));
  }
  TPDFBrush brush = TPDFBrush::Texture(FTileSurface.get());
  // Texture pixels to pattern space (top row first), then to the default space of the
  // content and to device pixels.
  const TPDFXForm pixelToPattern{periodW / pw, 0, 0, -periodH / ph, cell[0], cell[1] + periodH};
  brush.SetTransform(Multiply(Multiply(pixelToPattern, FPatternMatrix), FBaseMatrix));
  return brush;
}

}  // namespace rastelle
