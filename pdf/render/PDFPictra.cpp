#include "pdf/render/PDFPictra.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pdf/render/CairoSurface.h"
#include "pdf/render/ImageReduction.h"
#include "platform/Bitmap.h"
#include "platform/Limits.h"

namespace rastelle {

// One path of the clip, intersected with everything its parent chain clips to.
struct TPDFPictra::TClipNode {
  std::vector<TPDFPointF> Points;
  std::vector<std::uint8_t> Types;
  TPDFFillMode Rule = pfWinding;
  bool Aliased = false;
  TClipChain Parent;
};

namespace {

// A path whose points go beyond this many device pixels still paints, but it is not
// taken as a clip when it is ended without painting.
constexpr double kClipCoordinateBound = 100000;

// The graphics library's enumeration numbers for the drawing modes.
enum { smHighQuality = 2, smNone = 3, smAntiAlias = 4 };
enum {
  imHighQuality = 2, imBilinear = 3, imBicubic = 4, imNearestNeighbor = 5, imHighQualityBilinear = 6,
  imHighQualityBicubic = 7
};
enum { poHighQuality = 2, poNone = 3, poHalf = 4 };

// The opacity is kept in eight bits, as the library colour has it.
void SetSourceColor(cairo_t* Cr, std::uint32_t Color, double Alpha) {
  const std::uint32_t ARGB = ColorToARGB(Color, Alpha);
  auto Unit = [ARGB](int Shift) { return ((ARGB >> Shift) & 0xFF) / 255.0; };
  cairo_set_source_rgba(Cr, Unit(16), Unit(8), Unit(0), Unit(24));
}

float ToSingle(double V) {
  return static_cast<float>(std::clamp(V, -limits::kMaxDeviceCoordinate, limits::kMaxDeviceCoordinate));
}

double Finite(double V, double Fallback) { return std::isfinite(V) ? V : Fallback; }

cairo_line_cap_t CapFor(int Code) {
  switch (Code) {
    case 1: return CAIRO_LINE_CAP_ROUND;
    case 2: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t JoinFor(int Code) {
  switch (Code) {
    case 1: return CAIRO_LINE_JOIN_ROUND;
    case 2: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

cairo_filter_t FilterFor(int InterpolationMode) {
  switch (InterpolationMode) {
    case imNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case imHighQuality:
    case imBicubic:
    case imHighQualityBilinear:
    case imHighQualityBicubic: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
  }
}

// Calls Edge(A, B) for every straight edge of the path's polygon: lines, the control
// polygons of Béziers and the closing lines of closed figures.
template <class F>
void ForEachEdge(std::span<const TPDFPointF> Points, std::span<const std::uint8_t> Types, F Edge) {
  std::size_t Start = 0;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    if ((Types[i] & kPathPointTypeMask) == kPathPointStart || i == 0)
      Start = i;
    else
      Edge(Points[i - 1], Points[i]);
    if (Types[i] & kPathPointCloseFlag) Edge(Points[i], Points[Start]);
  }
}

// An upper bound of the stroked length, used to keep dash counts bounded.
double PolylineLength(std::span<const TPDFPointF> Points, std::span<const std::uint8_t> Types) {
  double L = 0;
  ForEachEdge(Points, Types, [&L](TPDFPointF A, TPDFPointF B) { L += std::hypot(double{A.X} - B.X, double{A.Y} - B.Y); });
  return L;
}

// Scan-conversion work of a path: the device rows that its edges cross, each edge
// widened by Extra rows (the pen) and cut to the surface height. Coverage computation
// costs about this many row steps times the anti-aliasing grid.
double EdgeRows(std::span<const TPDFPointF> Points, std::span<const std::uint8_t> Types, double Extra,
                double Height) {
  double R = 0;
  ForEachEdge(Points, Types,
              [&](TPDFPointF A, TPDFPointF B) { R += std::min(std::fabs(double{B.Y} - A.Y), Height) + Extra; });
  return R;
}

// Anti-aliasing for one paint: a path whose edges are so long and many that full
// coverage sampling would take seconds is sampled on a coarser grid, and beyond that
// without anti-aliasing; at such densities the difference does not show.
cairo_antialias_t AntialiasFor(cairo_antialias_t Current, double Rows) {
  if (Current == CAIRO_ANTIALIAS_NONE || Rows <= limits::kFullAntiAliasEdgeRows) return Current;
  return Rows <= 4 * limits::kFullAntiAliasEdgeRows ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE;
}

// Sets the anti-aliasing for one paint and puts the previous one back afterwards.
class TAntialiasScope {
 public:
  TAntialiasScope(cairo_t* Cr, double Rows) : FCr(Cr), FSaved(cairo_get_antialias(Cr)) {
    cairo_set_antialias(Cr, AntialiasFor(FSaved, Rows));
  }
  ~TAntialiasScope() { cairo_set_antialias(FCr, FSaved); }
  TAntialiasScope(const TAntialiasScope&) = delete;
  TAntialiasScope& operator=(const TAntialiasScope&) = delete;

 private:
  cairo_t* FCr;
  cairo_antialias_t FSaved;
};

}  // namespace

TPDFPictra::TPDFPictra() { FClipRegions.reserve(100); }

TPDFPictra::~TPDFPictra() {
  Flush();
  ReleaseSurface();
}

// --- set-up -------------------------------------------------------------------------

bool TPDFPictra::AntiAliasingUsable() const {
  // Anti-aliased fills with even-odd and nonzero rules and tight clip intersections
  // need cairo 1.12 or later.
  return cairo_version() >= CAIRO_VERSION_ENCODE(1, 12, 0);
}

void TPDFPictra::ReleaseSurface() noexcept {
  if (FGraphics) cairo_destroy(FGraphics);
  if (FSurface) cairo_surface_destroy(FSurface);
  FGraphics = nullptr;
  FSurface = nullptr;
  FBitmap = nullptr;
}

void TPDFPictra::AttachSurface(TPDFBitmap* Bitmap, int Width, int Height, TBlankPageStart Start) {
  Flush();
  ReleaseSurface();
  FBitmap = Bitmap;
  FSurface = Bitmap                      ? CreateSurfaceFromBitmap(*Bitmap)
             : Start == bpWhitePaper ? CreateWhiteSurface(Width, Height)
                                     : CreateClearSurface(Width, Height);
  if (!FSurface) return;  // empty or too large: the canvas draws nothing
  FGraphics = cairo_create(FSurface);
  ApplyClipChain();
  ApplyOperator();
}

void TPDFPictra::UseModel(TPDFPictraModel Model, TPDFBitmap* Bitmap, int Width, int Height, TBlankPageStart Start) {
  FModel = Model;
  AttachSurface(Bitmap, Width, Height, Start);
  SetGDIPlusTextMode();
}

void TPDFPictra::UseGDIModel(TPDFBitmap& Bitmap) { UseModel(pmGDI, &Bitmap); }

void TPDFPictra::UseGDIPlusModel(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings) {
  FSettings = Settings;
  UseModel(AntiAliasingUsable() ? pmGDIPlus : pmGDI, &Bitmap);
}

void TPDFPictra::BeginBlankPage(int Width, int Height, const TGDIPlusSettings& Settings, double PageHeight,
                                TBlankPageStart Start) {
  if (Settings.UseGDIPlus) FSettings = Settings;
  UseModel(Settings.UseGDIPlus && AntiAliasingUsable() ? pmGDIPlus : pmGDI, nullptr, Width, Height, Start);
  SetPathCombineMode(Settings.PathCombineMode);
  SetPageHeight(PageHeight);
}

cairo_surface_t* TPDFPictra::TakeSurface() noexcept {
  cairo_surface_t* surface = FSurface ? cairo_surface_reference(FSurface) : nullptr;
  ReleaseSurface();
  if (surface) cairo_surface_flush(surface);
  return surface;
}

void TPDFPictra::Flush() {
  if (FSurface && FBitmap) CopySurfaceToBitmap(FSurface, *FBitmap);
}

void TPDFPictra::SetGDIPlusTextMode() {
  if (FModel != pmGDIPlus) {
    ApplyModes(smNone, imNearestNeighbor, poHalf);
    return;
  }
  int S, I, P;
  if (FSettings.IsPrinting) {
    S = smHighQuality, I = imHighQuality, P = poHighQuality;
  } else if (FSettings.Smoothing) {
    S = smAntiAlias, I = imBicubic, P = poHalf;
  } else {
    S = smNone, I = imNearestNeighbor, P = poHalf;
  }
  if (!FSettings.IsPrinting) {
    if (FSettings.SmoothingMode > 0) S = FSettings.SmoothingMode;
    if (FSettings.InterpolationMode > 0) I = FSettings.InterpolationMode;
    if (FSettings.PixelOffsetMode > 0) P = FSettings.PixelOffsetMode;
  }
  ApplyModes(S, I, P);
}

void TPDFPictra::SetGDIPlusImageMode() {
  if (FModel != pmGDIPlus) {
    ApplyModes(smNone, imNearestNeighbor, poHalf);
    return;
  }
  if (FSettings.IsPrinting) return;  // printing keeps its modes for images
  int S, I, P;
  if (FSettings.SmoothImages) {
    S = smHighQuality, I = imHighQualityBilinear, P = poHighQuality;
  } else if (FSettings.Smoothing) {
    S = smNone, I = imNearestNeighbor, P = poHalf;
  } else {
    S = smHighQuality, I = imBicubic, P = poHighQuality;
  }
  if (FSettings.SmoothingMode > 0) S = FSettings.SmoothingMode;
  if (FSettings.InterpolationMode > 0) I = FSettings.InterpolationMode;
  if (FSettings.PixelOffsetMode > 0) P = FSettings.PixelOffsetMode;
  ApplyModes(S, I, P);
}

void TPDFPictra::ApplyModes(int Smoothing, int Interpolation, int PixelOffset) {
  FSmoothingMode = Smoothing;
  FInterpolationMode = Interpolation;
  FPixelOffsetMode = PixelOffset;
  if (!FGraphics) return;
  const bool AA = FModel == pmGDIPlus && (Smoothing == smAntiAlias || Smoothing == smHighQuality);
  cairo_set_antialias(FGraphics, AA ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_identity_matrix(FGraphics);
  cairo_translate(FGraphics, PixelEdgeOffset(), PixelEdgeOffset());
}

double TPDFPictra::PixelEdgeOffset() const {
  // cairo samples pixel centres at half-integer coordinates, which is the "half" offset
  // mode; the other modes put centres on integers, half a pixel further on.
  return (FPixelOffsetMode == poHalf || FPixelOffsetMode == poHighQuality) ? 0.0 : 0.5;
}

void TPDFPictra::WidenToWholePixels(TPDFPoint& TopLeft, TPDFPoint& TopRight, TPDFPoint& BottomLeft) const {
  const bool upright = TopRight.Y == TopLeft.Y && BottomLeft.X == TopLeft.X;
  const bool turned = TopRight.X == TopLeft.X && BottomLeft.Y == TopLeft.Y;
  if (!upright && !turned) return;
  // A hundredth of a pixel is rounding, not a pixel touched.
  constexpr double kTouch = 0.01;
  const double off = PixelEdgeOffset();
  auto widen = [&](double& A, double& B) {
    double& low = A <= B ? A : B;
    double& high = A <= B ? B : A;
    const double from = std::floor(low + off + kTouch), to = std::max(std::ceil(high + off - kTouch), from + 1);
    low = from - off;
    high = to - off;
  };
  TPDFPoint bottomRight{TopRight.X + BottomLeft.X - TopLeft.X, TopRight.Y + BottomLeft.Y - TopLeft.Y};
  double x0 = TopLeft.X, x1 = bottomRight.X, y0 = TopLeft.Y, y1 = bottomRight.Y;
  widen(x0, x1);
  widen(y0, y1);
  TopLeft = {x0, y0};
  TopRight = upright ? TPDFPoint{x1, y0} : TPDFPoint{x0, y1};
  BottomLeft = upright ? TPDFPoint{x0, y1} : TPDFPoint{x1, y0};
}

void TPDFPictra::ResetContextIfBroken() {
  // A cairo context that met an error refuses every later call; start a fresh one on
  // the same surface so that one bad element does not blank the rest of the page.
  if (!FGraphics || cairo_status(FGraphics) == CAIRO_STATUS_SUCCESS) return;
  cairo_destroy(FGraphics);
  FGraphics = cairo_create(FSurface);
  // The pictures of open groups went with the context: their content goes on directly.
  for (TGroupFrame& Frame : FGroups) {
    ReleaseGroupPicture(Frame);
    Frame.Knockout = false;
  }
  ApplyModes(FSmoothingMode, FInterpolationMode, FPixelOffsetMode);
  ApplyClipChain();
  ApplyOperator();
}

// --- drawing state --------------------------------------------------------------------

void TPDFPictra::SetFillColor(std::uint32_t Color) {
  FFillColor = Color & 0xFFFFFF;
  FFillPattern = nullptr;
}

void TPDFPictra::SetFillColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  SetFillColor(Red | (std::uint32_t{Green} << 8) | (std::uint32_t{Blue} << 16));
}

void TPDFPictra::SetStrokeColor(std::uint32_t Color) {
  FStrokeColor = Color & 0xFFFFFF;
  FStrokePattern = nullptr;
}

void TPDFPictra::SetStrokeColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  SetStrokeColor(Red | (std::uint32_t{Green} << 8) | (std::uint32_t{Blue} << 16));
}

void TPDFPictra::SetFillAlpha(double Alpha) { FFillAlpha = std::clamp(Finite(Alpha, 1.0), 0.0, 1.0); }
void TPDFPictra::SetStrokeAlpha(double Alpha) { FStrokeAlpha = std::clamp(Finite(Alpha, 1.0), 0.0, 1.0); }

void TPDFPictra::SetLineWidth(double Width) {
  FLineWidth = Width;
  if (FModel == pmGDIPlus && FSettings.EnhanceThinLines != 0 && Width <= 1.0)
    FLineWidth = FSettings.EnhanceThinLines;
}

void TPDFPictra::SetLineDash(std::span<const float> Dashes, double Phase) {
  FLineDashArray.assign(Dashes.begin(), Dashes.end());
  FLineDashPhase = Phase;
}

void TPDFPictra::SetFillMode(TPDFFillMode Mode) {
  FFillMode = Mode;
  if (FPathOpen && Mode != pfUnknown) FPathFillMode = Mode;
}

// --- path building --------------------------------------------------------------------

void TPDFPictra::BeginPath() {
  FValidPath = true;
  FPathOpen = true;
  FPathPoints.clear();
  FPathPointTypes.clear();
  if (FPathCombineMode == cmCombinePaths) {
    FPathPoints.reserve(32);
    FPathPointTypes.reserve(32);
  }
  FFigurePending = true;
  FFigureX = FX;
  FFigureY = FY;
  FPathFillMode = FFillMode == pfWinding ? pfWinding : pfAlternate;
}

bool TPDFPictra::AcceptPoint(double X, double Y) {
  if (!std::isfinite(X) || !std::isfinite(Y)) {
    FValidPath = false;
    return false;
  }
  if (X > kClipCoordinateBound || X < -kClipCoordinateBound || Y > kClipCoordinateBound ||
      Y < -kClipCoordinateBound)
    FValidPath = false;
  return true;
}

void TPDFPictra::AddPoint(double X, double Y, std::uint8_t Type) {
  FPathPoints.push_back({ToSingle(X), ToSingle(Y)});
  FPathPointTypes.push_back(Type);
}

// Opens the figure at the current point when the segment is the first after a move;
// false when the segment cannot be added (no path, or an unusable start point).
bool TPDFPictra::StartSegment() {
  if (!FPathOpen) return false;
  if (!FFigurePending) return true;
  if (!AcceptPoint(FX, FY)) return false;
  AddPoint(FX, FY, kPathPointStart);
  FFigurePending = false;
  FFigureX = FX;
  FFigureY = FY;
  return true;
}

void TPDFPictra::MoveTo(double X, double Y) {
  FX = X;
  FY = Y;
  FFigurePending = true;
}

void TPDFPictra::AddLineToPath(double X, double Y) {
  if (AcceptPoint(X, Y) && StartSegment()) AddPoint(X, Y, kPathPointLine);
  FX = X;
  FY = Y;
}

void TPDFPictra::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  // Every point is checked, so that each far one marks the path.
  const bool A = AcceptPoint(AX, AY), B = AcceptPoint(BX, BY), E = AcceptPoint(EX, EY);
  if (A && B && E && StartSegment()) {
    AddPoint(AX, AY, kPathPointBezier);
    AddPoint(BX, BY, kPathPointBezier);
    AddPoint(EX, EY, kPathPointBezier);
  }
  FX = EX;
  FY = EY;
}

void TPDFPictra::AddQBezierToPath(double QX, double QY, double EX, double EY) {
  // The cubic with the same curve: controls at P + 2/3 (Q − P) and Q + 1/3 (E − Q).
  const double PX = FX, PY = FY;
  AddBezierToPath(PX + 2.0 / 3.0 * (QX - PX), PY + 2.0 / 3.0 * (QY - PY), QX + (EX - QX) / 3.0,
                  QY + (EY - QY) / 3.0, EX, EY);
}

void TPDFPictra::ClosePath() {
  if (!FPathOpen || FFigurePending || FPathPointTypes.empty()) return;
  FPathPointTypes.back() |= kPathPointCloseFlag;
  // The next segment starts a new figure where this one began.
  FFigurePending = true;
  FX = FFigureX;
  FY = FFigureY;
}

TPDFRectF TPDFPictra::GetPathBounds() const {
  if (FPathPoints.empty()) return {};
  float L = FPathPoints[0].X, R = L, T = FPathPoints[0].Y, B = T;
  for (const TPDFPointF& P : FPathPoints) {
    L = std::min(L, P.X), R = std::max(R, P.X);
    T = std::min(T, P.Y), B = std::max(B, P.Y);
  }
  return {L, T, R - L, B - T};
}

void TPDFPictra::CompletePath() {
  if (FPathCombineMode == cmCombinePaths) FPathFillMode = FFillMode == pfWinding ? pfWinding : pfAlternate;
  // A lone segment gets a zero-length line at its end, so that caps are drawn on it.
  if (FPathOpen && FPathPoints.size() == 2 && AcceptPoint(FX, FY)) AddPoint(FX, FY, kPathPointLine);
}

void TPDFPictra::EndPath() noexcept {
  FPathOpen = false;
  FPathPoints.clear();
  FPathPointTypes.clear();
  FFigurePending = true;
}

void TPDFPictra::AppendPathToContext(std::span<const TPDFPointF> Points, std::span<const std::uint8_t> Types,
                                     bool Round, double Offset) const {
  cairo_t* Cr = FGraphics;
  auto Coord = [Round, Offset](float V) { return (Round ? std::nearbyint(double{V}) : double{V}) + Offset; };
  cairo_new_path(Cr);
  const std::size_t N = Points.size();
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t Type = Types[i];
    switch (Type & kPathPointTypeMask) {
      case kPathPointStart: cairo_move_to(Cr, Coord(Points[i].X), Coord(Points[i].Y)); break;
      case kPathPointBezier:
        if (i + 2 < N) {
          cairo_curve_to(Cr, Coord(Points[i].X), Coord(Points[i].Y), Coord(Points[i + 1].X), Coord(Points[i + 1].Y),
                         Coord(Points[i + 2].X), Coord(Points[i + 2].Y));
          i += 2;
        }
        break;
      default: cairo_line_to(Cr, Coord(Points[i].X), Coord(Points[i].Y)); break;
    }
    if (Types[i] & kPathPointCloseFlag) cairo_close_path(Cr);
  }
}

// --- painting ---------------------------------------------------------------------------

TPDFDeviceRect TPDFPictra::FillArea() const {
  const TPDFRectF path = GetPathBounds();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(FGraphics, &x0, &y0, &x1, &y1);
  // A pixel around for anti-aliased edges.
  return {std::max<double>(path.X, x0) - 1, std::max<double>(path.Y, y0) - 1,
          std::min<double>(path.X + path.Width, x1) + 1, std::min<double>(path.Y + path.Height, y1) + 1};
}

void TPDFPictra::PaintFill() {
  if (!FGraphics || FPathPoints.empty()) return;
  const bool Plain = FModel == pmGDI;
  cairo_t* Cr = FGraphics;
  if (!Plain && FFillPattern && FFillPattern->IsKnownType() && FFillPattern->IsShading()) {
    PaintShadedFill(*FFillPattern);
    return;
  }
  if (!Plain && FFillPattern && FFillPattern->IsKnownType()) {
    const TPDFDeviceRect Area = FillArea();
    const TPDFBrush Brush = FFillPattern->CreateBrushIn(*this, FFillPatternColor, &Area);
    if (Brush.Empty()) return;
    cairo_set_source(Cr, Brush.Native());
  } else {
    SetSourceColor(Cr, FFillColor, Plain ? 1.0 : FFillAlpha);
  }
  AppendPathToContext(FPathPoints, FPathPointTypes, Plain, 0);
  cairo_set_fill_rule(Cr, FPathFillMode == pfWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  {  // the scope ends before a broken context is replaced
    const TAntialiasScope Scope(Cr, EdgeRows(FPathPoints, FPathPointTypes, 1, cairo_image_surface_get_height(FSurface)));
    cairo_fill(Cr);
  }
  ResetContextIfBroken();
}

void TPDFPictra::PaintShadedFill(const TPDFCanvasPattern& Shading) {
  cairo_t* Cr = FGraphics;
  cairo_save(Cr);
  AppendPathToContext(FPathPoints, FPathPointTypes, false, 0);
  cairo_set_fill_rule(Cr, FPathFillMode == pfWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  {
    const TAntialiasScope Scope(Cr, EdgeRows(FPathPoints, FPathPointTypes, 1, cairo_image_surface_get_height(FSurface)));
    cairo_clip(Cr);
  }
  Shading.PaintShading(Cr, *this, (ColorToARGB(0, FFillAlpha) >> 24) / 255.0);
  cairo_restore(Cr);
  ResetContextIfBroken();
}

cairo_pattern_t* TPDFPictra::ShadedStrokeSource(const TPDFCanvasPattern& Shading) {
  // The shading is painted into a picture of the stroke's extent, which becomes the
  // stroke's source, with the stroke alpha in it.
  cairo_t* Cr = FGraphics;
  double X1, Y1, X2, Y2;
  AppendPathToContext(FPathPoints, FPathPointTypes, false, 0);
  StrokeExtentsWithPen(Cr, &X1, &Y1, &X2, &Y2);
  cairo_new_path(Cr);
  cairo_save(Cr);
  cairo_rectangle(Cr, X1, Y1, X2 - X1, Y2 - Y1);
  cairo_clip(Cr);
  cairo_push_group(Cr);
  cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
  Shading.PaintShading(Cr, *this, (ColorToARGB(0, FStrokeAlpha) >> 24) / 255.0);
  cairo_pattern_t* Picture = cairo_pop_group(Cr);
  cairo_restore(Cr);
  return Picture;
}

void TPDFPictra::PaintStroke() {
  if (!FGraphics || FPathPoints.empty()) return;
  const bool Plain = FModel == pmGDI;
  cairo_t* Cr = FGraphics;
  double Width = std::clamp(Finite(FLineWidth, 0.0), 0.0, limits::kMaxStrokeWidth);
  // The plain back end draws with whole-pixel pens; a pen of odd width is centred on
  // the pixel that the rounded coordinate names.
  double Offset = 0;
  if (Plain) {
    Width = std::max(1.0, std::nearbyint(Width));
    if (std::fmod(Width, 2.0) == 1.0) Offset = 0.5;
  }
  if (Width <= 0) return;
  // A shading carries the stroke alpha in its picture.
  const bool Shaded = !Plain && FStrokePattern && FStrokePattern->IsKnownType() && FStrokePattern->IsShading();
  const double Alpha = Plain || Shaded ? 1.0 : FStrokeAlpha;
  SetSourceColor(Cr, FStrokeColor, Alpha);
  cairo_set_line_width(Cr, Width);
  cairo_set_line_join(Cr, JoinFor(FLineJoinStyle));
  cairo_set_miter_limit(Cr, std::max(1.0, Finite(FMiterLimit, 10.0)));

  // Dashes in pen widths become device lengths. Invalid arrays (negative, non-finite,
  // all zero) stroke solid; so does a pattern so fine that the path would be cut into
  // more dashes than the limit allows.
  std::vector<double> Dashes;
  double Period = 0;
  if (!Plain && !FLineDashArray.empty()) {
    for (float D : FLineDashArray) {
      const double V = double{D} * Width;
      if (!std::isfinite(V) || V < 0) {
        Period = 0;
        break;
      }
      Dashes.push_back(V);
      Period += V;
    }
    if (Dashes.size() % 2 == 1) Period *= 2;  // an odd array repeats with roles swapped
    if (!(Period > 0) || PolylineLength(FPathPoints, FPathPointTypes) / Period > limits::kMaxDashesPerStroke)
      Dashes.clear();
  }
  if (!Dashes.empty()) {
    cairo_set_dash(Cr, Dashes.data(), static_cast<int>(Dashes.size()), Finite(FLineDashPhase * Width, 0.0));
    // Dashes end flat except with round caps, whatever the caps of the path's ends.
    cairo_set_line_cap(Cr, FLineCapStyle == 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  } else {
    cairo_set_dash(Cr, nullptr, 0, 0);
    cairo_set_line_cap(Cr, CapFor(FLineCapStyle));
  }
  if (Shaded) {
    cairo_pattern_t* Source = ShadedStrokeSource(*FStrokePattern);
    cairo_set_source(Cr, Source);
    cairo_pattern_destroy(Source);
  }
  // A tiling pattern strokes through its brush, opaque as it fills.
  const bool Tiled = !Plain && !Shaded && FStrokePattern && FStrokePattern->IsKnownType();
  TPDFBrush TileBrush;
  if (Tiled) {
    TileBrush = FStrokePattern->CreateBrushIn(*this, FStrokeColor, nullptr);
    if (TileBrush.Empty()) return;
    cairo_set_source(Cr, TileBrush.Native());
  }
  {
    // The scope ends before a broken context is replaced.
    const double Height = cairo_image_surface_get_height(FSurface);
    const TAntialiasScope Scope(Cr, EdgeRows(FPathPoints, FPathPointTypes, std::min(Width, Height) + 1, Height));
    if (!Dashes.empty() || FPathPoints.size() <= FStrokePieceSegments) {
      AppendPathToContext(FPathPoints, FPathPointTypes, Plain, Offset);
      StrokeWithPen(Cr);
    } else if (Alpha >= 1.0 || Tiled) {
      StrokeInPieces(Plain, Offset);
    } else {
      // Pieces overlap where they meet; painted opaque into a group and laid on the
      // page with the alpha, the overlap does not show.
      cairo_push_group(Cr);
      cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
      SetSourceColor(Cr, FStrokeColor, 1.0);
      StrokeInPieces(Plain, Offset);
      cairo_pop_group_to_source(Cr);
      LayDown((ColorToARGB(0, FStrokeAlpha) >> 24) / 255.0, false);
    }
  }
  ResetContextIfBroken();
}

// Coverage computation slows down with the square of the edges that cross one row, so a
// long stroke is painted as consecutive pieces. Pieces end flat: each piece after the
// first repeats the last segment of the one before, so that the join between them is
// drawn, and a figure cut into pieces is closed by a line to its start followed by its
// first segment again. The caps of open figures are painted last as short stubs.
void TPDFPictra::StrokeInPieces(bool Round, double Offset) {
  cairo_t* Cr = FGraphics;
  const std::span<const TPDFPointF> P = FPathPoints;
  const std::span<const std::uint8_t> T = FPathPointTypes;
  const std::size_t N = P.size();
  auto Kind = [&](std::size_t i) { return T[i] & kPathPointTypeMask; };
  auto Coord = [Round, Offset](double V) { return (Round ? std::nearbyint(V) : V) + Offset; };
  auto MoveTo = [&](TPDFPointF A) { cairo_move_to(Cr, Coord(A.X), Coord(A.Y)); };
  // Emits the segment whose first point is i; gives the index after it.
  auto Segment = [&](std::size_t i) {
    if (Kind(i) == kPathPointBezier && i + 2 < N) {
      cairo_curve_to(Cr, Coord(P[i].X), Coord(P[i].Y), Coord(P[i + 1].X), Coord(P[i + 1].Y), Coord(P[i + 2].X),
                     Coord(P[i + 2].Y));
      return i + 3;
    }
    cairo_line_to(Cr, Coord(P[i].X), Coord(P[i].Y));
    return i + 1;
  };
  // A point one pixel from End towards the first point of [From, To) (stepping by Step)
  // that differs from it: the direction in which a cap at End points away.
  auto Inward = [&](std::size_t End, std::ptrdiff_t From, std::ptrdiff_t To, std::ptrdiff_t Step) {
    for (std::ptrdiff_t k = From; k != To; k += Step) {
      const double DX = double{P[k].X} - P[End].X, DY = double{P[k].Y} - P[End].Y, L = std::hypot(DX, DY);
      if (L > 0) return TPDFPointF{float(P[End].X + DX / L), float(P[End].Y + DY / L)};
    }
    return P[End];
  };

  const cairo_line_cap_t Cap = cairo_get_line_cap(Cr);
  cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
  std::vector<std::pair<TPDFPointF, TPDFPointF>> Stubs;
  std::size_t Count = 0;
  auto Full = [&] {
    if (Count < FStrokePieceSegments) return false;
    StrokeWithPen(Cr);
    Count = 0;
    return true;
  };
  cairo_new_path(Cr);
  for (std::size_t Start = 0; Start < N;) {
    std::size_t End = Start + 1;  // the figure is [Start, End)
    while (End < N && Kind(End) != kPathPointStart && !(T[End - 1] & kPathPointCloseFlag)) ++End;
    Full();
    MoveTo(P[Start]);
    bool Split = false;
    std::size_t PrevSegment = 0;
    for (std::size_t j = Start + 1; j < End;) {
      if (Full()) {
        Split = true;
        MoveTo(P[PrevSegment - 1]);
        Segment(PrevSegment);
        ++Count;
      }
      PrevSegment = j;
      j = Segment(j);
      ++Count;
    }
    if (T[End - 1] & kPathPointCloseFlag) {
      if (Split) {
        cairo_line_to(Cr, Coord(P[Start].X), Coord(P[Start].Y));
        if (Start + 1 < End) Segment(Start + 1);
      } else {
        cairo_close_path(Cr);
      }
    } else if (Cap != CAIRO_LINE_CAP_BUTT) {
      Stubs.push_back({P[Start], Inward(Start, std::ptrdiff_t(Start) + 1, std::ptrdiff_t(End), 1)});
      Stubs.push_back({P[End - 1], Inward(End - 1, std::ptrdiff_t(End) - 2, std::ptrdiff_t(Start) - 1, -1)});
    }
    Start = End;
  }
  StrokeWithPen(Cr);
  cairo_set_line_cap(Cr, Cap);
  if (Stubs.empty()) return;
  for (const auto& [A, B] : Stubs) {
    MoveTo(A);
    cairo_line_to(Cr, Coord(B.X), Coord(B.Y));
  }
  StrokeWithPen(Cr);
}

namespace {

bool IsIdentityLinear(const TPDFXForm& M) { return M.eM11 == 1 && M.eM12 == 0 && M.eM21 == 0 && M.eM22 == 1; }

// cairo keeps line widths and dashes in user space and takes them through its matrix at
// the stroke; the path itself is already in device space, so only the pen changes.
template <class F>
void WithPenMatrix(cairo_t* Cr, const TPDFXForm& Pen, F Draw) {
  if (IsIdentityLinear(Pen)) return Draw();
  cairo_matrix_t Saved, Shape, M;
  cairo_get_matrix(Cr, &Saved);
  cairo_matrix_init(&Shape, Pen.eM11, Pen.eM12, Pen.eM21, Pen.eM22, 0, 0);
  cairo_matrix_multiply(&M, &Shape, &Saved);
  cairo_set_matrix(Cr, &M);
  Draw();
  cairo_set_matrix(Cr, &Saved);
}

}  // namespace

void TPDFPictra::StrokeWithPen(cairo_t* Cr) const {
  WithPenMatrix(Cr, FPenShape, [Cr] { cairo_stroke(Cr); });
}

void TPDFPictra::StrokeExtentsWithPen(cairo_t* Cr, double* X1, double* Y1, double* X2, double* Y2) const {
  if (IsIdentityLinear(FPenShape)) return cairo_stroke_extents(Cr, X1, Y1, X2, Y2);
  // The extents come in pen space: their corners go through the pen to device space and
  // back to the context's own space, where the box around them is the answer.
  double XS[4], YS[4];
  WithPenMatrix(Cr, FPenShape, [&] {
    double L, T, R, B;
    cairo_stroke_extents(Cr, &L, &T, &R, &B);
    XS[0] = L, YS[0] = T, XS[1] = R, YS[1] = T, XS[2] = L, YS[2] = B, XS[3] = R, YS[3] = B;
    for (int i = 0; i < 4; ++i) cairo_user_to_device(Cr, &XS[i], &YS[i]);
  });
  for (int i = 0; i < 4; ++i) cairo_device_to_user(Cr, &XS[i], &YS[i]);
  *X1 = *std::min_element(XS, XS + 4), *X2 = *std::max_element(XS, XS + 4);
  *Y1 = *std::min_element(YS, YS + 4), *Y2 = *std::max_element(YS, YS + 4);
}

void TPDFPictra::FillPath() {
  CompletePath();
  const TPaintScope Scope = BeginPaint(GetPathBounds(), &FFillAlpha);
  PaintFill();
  EndPaint(Scope);
  if (FIsClippingPath) IntersectClip();
  FIsClippingPath = false;
  EndPath();
}

void TPDFPictra::StrokePath() {
  CompletePath();
  const TPaintScope Scope = BeginPaint(StrokeBounds(), &FStrokeAlpha);
  PaintStroke();
  EndPaint(Scope);
  if (FIsClippingPath) IntersectClip();
  FIsClippingPath = false;
  EndPath();
}

void TPDFPictra::StrokeAndFillPath() {
  CompletePath();
  if (InKnockoutGroup()) {
    // The fill and the stroke are two objects: the stroke knocks out the fill under it.
    const TPaintScope Fill = BeginPaint(GetPathBounds(), &FFillAlpha);
    PaintFill();
    EndPaint(Fill);
    const TPaintScope Stroke = BeginPaint(StrokeBounds(), &FStrokeAlpha);
    PaintStroke();
    EndPaint(Stroke);
  } else {
    const TPaintScope Scope = BeginPaint(StrokeBounds(), nullptr);
    PaintFill();
    PaintStroke();
    EndPaint(Scope);
  }
  if (FIsClippingPath) IntersectClip();
  FIsClippingPath = false;
  EndPath();
}

void TPDFPictra::NullPath() {
  if (FIsClippingPath) {
    CompletePath();
    if (FSettings.ProcessNullPath && FValidPath) IntersectClip();
    FLastClipRegion = 0;
    FIsClippingPath = false;
  }
  EndPath();
}

void TPDFPictra::SetClippingPath(TPDFFillMode Mode) {
  SetFillMode(Mode);
  FIsClippingPath = true;
  FNeedClipRegion = true;
}

void TPDFPictra::FillClippingPath() {
  double X1, Y1, X2, Y2;
  if (FGraphics) {
    // Both the clip extents and the surface corners in user space, which carries the
    // pixel offset; the rectangle is drawn in that space too.
    cairo_clip_extents(FGraphics, &X1, &Y1, &X2, &Y2);
    double SX1 = 0, SY1 = 0;
    double SX2 = cairo_image_surface_get_width(FSurface), SY2 = cairo_image_surface_get_height(FSurface);
    cairo_device_to_user(FGraphics, &SX1, &SY1);
    cairo_device_to_user(FGraphics, &SX2, &SY2);
    X1 = std::max(X1, SX1), Y1 = std::max(Y1, SY1), X2 = std::min(X2, SX2), Y2 = std::min(Y2, SY2);
  } else {
    // Without a surface the bounds come from the clip paths alone.
    if (!FClip) return;
    X1 = Y1 = -limits::kMaxDeviceCoordinate;
    X2 = Y2 = limits::kMaxDeviceCoordinate;
    for (const TClipNode* N = FClip.get(); N; N = N->Parent.get()) {
      if (N->Points.empty()) return;
      double L = N->Points[0].X, R = L, T = N->Points[0].Y, B = T;
      for (const TPDFPointF& P : N->Points) L = std::min<double>(L, P.X), R = std::max<double>(R, P.X),
                                            T = std::min<double>(T, P.Y), B = std::max<double>(B, P.Y);
      X1 = std::max(X1, L), Y1 = std::max(Y1, T), X2 = std::min(X2, R), Y2 = std::min(Y2, B);
    }
  }
  if (!(X2 > X1) || !(Y2 > Y1)) return;
  BeginPath();
  MoveTo(X1, Y1);
  AddLineToPath(X2, Y1);
  AddLineToPath(X2, Y2);
  AddLineToPath(X1, Y2);
  ClosePath();
  FillPath();
}

// --- clip -------------------------------------------------------------------------------

void TPDFPictra::IntersectClip() {
  auto Node = std::make_shared<TClipNode>();
  Node->Points = FPathPoints;
  Node->Types = FPathPointTypes;
  Node->Rule = FPathFillMode == pfWinding ? pfWinding : pfAlternate;
  Node->Aliased = !FGraphics || cairo_get_antialias(FGraphics) == CAIRO_ANTIALIAS_NONE;
  Node->Parent = FClip;
  FClip = std::move(Node);
  FLastClipRegion = 0;
  FNeedClipRegion = true;
  if (!FGraphics) return;
  cairo_t* Cr = FGraphics;
  AppendPathToContext(FClip->Points, FClip->Types, FModel == pmGDI, 0);
  cairo_set_fill_rule(Cr, FClip->Rule == pfWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(Cr);
  ResetContextIfBroken();
}

void TPDFPictra::ApplyClipChain() {
  if (!FGraphics) return;
  cairo_t* Cr = FGraphics;
  cairo_reset_clip(Cr);
  std::vector<const TClipNode*> Chain;
  for (const TClipNode* N = FClip.get(); N; N = N->Parent.get()) Chain.push_back(N);
  const cairo_antialias_t Saved = cairo_get_antialias(Cr);
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    const TClipNode& N = **It;
    AppendPathToContext(N.Points, N.Types, FModel == pmGDI, 0);
    cairo_set_fill_rule(Cr, N.Rule == pfWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(Cr, N.Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(Cr);
  }
  cairo_set_antialias(Cr, Saved);
}

TPDFClipRegion TPDFPictra::GetCurrentClipRegion() {
  if (!FNeedClipRegion && FLastClipRegion != 0) return FLastClipRegion;
  FClipRegions.push_back(FClip);
  FLastClipRegion = static_cast<TPDFClipRegion>(FClipRegions.size());
  FNeedClipRegion = false;
  return FLastClipRegion;
}

void TPDFPictra::SetClippingRegion(TPDFClipRegion Region) {
  if (Region == FLastClipRegion || Region == 0 || Region > FClipRegions.size()) return;
  FClip = FClipRegions[Region - 1];
  FLastClipRegion = Region;
  FNeedClipRegion = false;
  ApplyClipChain();
  ResetContextIfBroken();
}

// --- images -----------------------------------------------------------------------------

namespace {

// The filter a picture is sampled with, for its pixel-to-device matrix.
cairo_filter_t ImageFilter(int InterpolationMode, const cairo_matrix_t& PixelToDevice, bool Interpolate) {
  const cairo_filter_t Mode = FilterFor(InterpolationMode);
  if (Mode != CAIRO_FILTER_NEAREST) return Mode;
  // Drawn smaller, several picture pixels share a device pixel and are averaged (cairo's
  // "good" filter is a box filter there), so that fine patterns and thin lines do not
  // break into noise. Drawn less than twice as large, or larger when the image asks for
  // interpolation, they are blended; beyond that they stay sharp blocks, as scans and
  // pixel art want. Drawn one to one they are copied.
  const double SX = std::hypot(PixelToDevice.xx, PixelToDevice.yx), SY = std::hypot(PixelToDevice.xy, PixelToDevice.yy);
  constexpr double kSame = 1e-6, kBlendedEnlargement = 2;
  if (SX < 1 - kSame || SY < 1 - kSame) return CAIRO_FILTER_GOOD;
  if (SX <= 1 + kSame && SY <= 1 + kSame) return CAIRO_FILTER_NEAREST;
  return Interpolate || (SX < kBlendedEnlargement && SY < kBlendedEnlargement) ? CAIRO_FILTER_BILINEAR
                                                                                 : CAIRO_FILTER_NEAREST;
}

}  // namespace

void TPDFPictra::ReduceForDrawing(cairo_surface_t*& Source, cairo_matrix_t& PixelToDevice, cairo_matrix_t& Inverse) {
  if (ImageFilter(FInterpolationMode, PixelToDevice, false) != CAIRO_FILTER_GOOD) return;
  const TReductionFactors factors = ReductionFor(std::hypot(PixelToDevice.xx, PixelToDevice.yx),
                                                 std::hypot(PixelToDevice.xy, PixelToDevice.yy));
  if (!factors.Any()) return;
  cairo_surface_t* reduced = ReduceSurface(Source, factors);
  if (!reduced) return;
  // Each reduced pixel is a block, where the block lies; a partial block at the right or
  // bottom edge reaches past the parallelogram, which the fill leaves out.
  const double sx = factors.X, sy = factors.Y;
  cairo_matrix_t m = PixelToDevice;
  m.xx *= sx, m.yx *= sx, m.xy *= sy, m.yy *= sy;
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(reduced);
    return;
  }
  cairo_surface_destroy(Source);
  Source = reduced;
  PixelToDevice = m;
  Inverse = inverse;
}

void TPDFPictra::DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                            TPDFPoint BottomLeft) {
  if (!FGraphics) return;
  for (const TPDFPoint& P : {TopLeft, TopRight, BottomLeft})
    if (!std::isfinite(P.X) || !std::isfinite(P.Y) || std::fabs(P.X) > limits::kMaxDeviceCoordinate ||
        std::fabs(P.Y) > limits::kMaxDeviceCoordinate)
      return;
  // Readers stretch an upright picture over every pixel it touches: pictures laid side by
  // side meet without a seam, and a picture thinner than a pixel still shows.
  if (FModel != pmGDI) WidenToWholePixels(TopLeft, TopRight, BottomLeft);
  // Picture pixels to device: the unit steps along a row and down a column.
  cairo_matrix_t M;
  cairo_matrix_init(&M, (TopRight.X - TopLeft.X) / std::max(Image.Width, 1), (TopRight.Y - TopLeft.Y) / std::max(Image.Width, 1),
                    (BottomLeft.X - TopLeft.X) / std::max(Image.Height, 1), (BottomLeft.Y - TopLeft.Y) / std::max(Image.Height, 1),
                    TopLeft.X, TopLeft.Y);
  cairo_matrix_t Inverse = M;
  if (cairo_matrix_invert(&Inverse) != CAIRO_STATUS_SUCCESS) return;  // a flat parallelogram shows nothing
  cairo_surface_t* Source = SurfaceForImage(Image);
  if (!Source) return;
  if (FModel != pmGDI) ReduceForDrawing(Source, M, Inverse);

  const double BRX = TopRight.X + BottomLeft.X - TopLeft.X, BRY = TopRight.Y + BottomLeft.Y - TopLeft.Y;
  const double Left = std::min({TopLeft.X, TopRight.X, BottomLeft.X, BRX});
  const double Top = std::min({TopLeft.Y, TopRight.Y, BottomLeft.Y, BRY});
  const TPaintScope Scope =
      BeginPaint({float(Left), float(Top), float(std::max({TopLeft.X, TopRight.X, BottomLeft.X, BRX}) - Left),
                  float(std::max({TopLeft.Y, TopRight.Y, BottomLeft.Y, BRY}) - Top)},
                 nullptr);
  SetGDIPlusImageMode();
  cairo_t* Cr = FGraphics;
  cairo_pattern_t* P = cairo_pattern_create_for_surface(Source);
  cairo_surface_destroy(Source);
  cairo_pattern_set_filter(P, FModel == pmGDI ? CAIRO_FILTER_NEAREST : ImageFilter(FInterpolationMode, M, Image.Interpolate));
  cairo_pattern_set_extend(P, CAIRO_EXTEND_PAD);  // edge pixels stay opaque under bilinear sampling
  // Path and pattern both live in user space, so the pattern matrix is the inverse.
  cairo_pattern_set_matrix(P, &Inverse);
  cairo_set_source(Cr, P);
  cairo_pattern_destroy(P);
  cairo_new_path(Cr);
  cairo_move_to(Cr, TopLeft.X, TopLeft.Y);
  cairo_line_to(Cr, TopRight.X, TopRight.Y);
  cairo_line_to(Cr, BRX, BRY);
  cairo_line_to(Cr, BottomLeft.X, BottomLeft.Y);
  cairo_close_path(Cr);
  cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(Cr);
  // The source may show the caller's pixels in place: the context lets go of it now,
  // before the caller can free them.
  cairo_set_source_rgb(Cr, 0, 0, 0);
  EndPaint(Scope);
  ResetContextIfBroken();
  SetGDIPlusTextMode();
}

// --- the device ---------------------------------------------------------------------------

void TPDFPictra::BeginPage(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings, double PageHeight) {
  if (Settings.UseGDIPlus) UseGDIPlusModel(Bitmap, Settings);
  else UseGDIModel(Bitmap);
  SetPathCombineMode(Settings.PathCombineMode);
  SetPageHeight(PageHeight);
}

void TPDFPictra::ApplyFill(const TPDFFillStyle& Style) {
  SetFillAlpha(Style.Alpha);
  SetFillMode(Style.Rule);
  SetCurrentXForm(Style.Matrix);
  if (Style.Pattern) {
    SetFillPattern(Style.Pattern);
    FFillPatternColor = Style.Color;
  } else {
    SetFillColor(Style.Color);
  }
}

namespace {

// The pen of a stroke in user space, as a map of the device pen (a circle as wide as the
// line width along the user y axis, which is how the width was scaled) onto its true
// ellipse. Transformations that keep circles round get the plain circle; so do pens
// whose ellipse would be thinner than a pixel, which stay as visible as before.
TPDFXForm PenShapeFor(const TPDFXForm& M, double Width) {
  const double A = M.eM11, B = M.eM12, C = M.eM21, D = M.eM22;
  const double X = A * A + B * B, Y = C * C + D * D;
  if (!std::isfinite(X) || !std::isfinite(Y) || !(Y > 0)) return {};
  if (std::fabs(X - Y) <= 1e-9 * (X + Y) && std::fabs(A * C + B * D) <= 1e-9 * (X + Y)) return {};
  const double S = std::sqrt(Y);
  const TPDFXForm Pen{A / S, B / S, C / S, D / S, 0, 0};
  // The smaller singular value of the pen map: the ellipse's thinnest diameter per unit.
  const double E = (X + Y) / Y, Det = std::fabs(A * D - B * C) / Y;
  const double Minor = std::sqrt(std::max(0.0, (E - std::sqrt(std::max(0.0, E * E - 4 * Det * Det))) / 2));
  if (!(Width * Minor >= 1.0) || !std::isfinite(Width * Minor)) return {};
  return Pen;
}

}  // namespace

void TPDFPictra::ApplyStroke(const TPDFStrokeStyle& Style) {
  SetStrokeAlpha(Style.Alpha);
  SetCurrentXForm(Style.Matrix);
  SetStrokeColor(Style.Color);
  if (Style.Pattern) SetStrokePattern(Style.Pattern);
  SetLineWidth(Style.Width);
  FPenShape = FModel == pmGDIPlus ? PenShapeFor(Style.Matrix, FLineWidth) : TPDFXForm{};
  SetLineDash(Style.Dashes, Style.DashPhase);
  SetLineJoinStyle(Style.Join);
  SetLineCapStyle(Style.Cap);
  SetMiterLimit(Style.MiterLimit);
}

void TPDFPictra::Fill(const TPDFFillStyle& Style) {
  ApplyFill(Style);
  FillPath();
}

void TPDFPictra::Stroke(const TPDFStrokeStyle& Style) {
  ApplyStroke(Style);
  StrokePath();
  FPenShape = TPDFXForm{};
}

void TPDFPictra::FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) {
  ApplyStroke(Stroke);
  ApplyFill(Fill);
  StrokeAndFillPath();
  FPenShape = TPDFXForm{};
}

void TPDFPictra::FillShading(const TPDFFillStyle& Style) {
  ApplyFill(Style);
  FillClippingPath();
}

}  // namespace rastelle
