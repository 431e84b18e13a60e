// Transparency on the anti-aliasing back end: blend modes become cairo operators, groups
// are drawn on pictures of their clip area (cairo groups) and laid down with their alpha,
// soft masks are pictures of coverage that paints are laid down through, and each object
// of a knockout group is drawn on a picture of its own and knocked out of the group.
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "pdf/render/PDFPictra.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

// Coverage in device pixels: the pixel (i, j) of the A8 surface covers device pixel
// (X + i, Y + j).
class TPDFPictra::TMask final : public TPDFDeviceMask {
 public:
  TMask(cairo_surface_t* Surface, int X, int Y, std::shared_ptr<std::uint64_t> Counter, std::uint64_t Bytes)
      : FSurface(Surface), FX(X), FY(Y), FCounter(std::move(Counter)), FBytes(Bytes) {}
  ~TMask() override {
    cairo_surface_destroy(FSurface);
    *FCounter -= FBytes;
  }
  TMask(const TMask&) = delete;
  TMask& operator=(const TMask&) = delete;

  cairo_surface_t* FSurface;
  int FX, FY;

 private:
  std::shared_ptr<std::uint64_t> FCounter;
  std::uint64_t FBytes;
};

namespace {

cairo_operator_t OperatorFor(TPDFBlendMode Mode) {
  switch (Mode) {
    case bmMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case bmScreen: return CAIRO_OPERATOR_SCREEN;
    case bmOverlay: return CAIRO_OPERATOR_OVERLAY;
    case bmDarken: return CAIRO_OPERATOR_DARKEN;
    case bmLighten: return CAIRO_OPERATOR_LIGHTEN;
    case bmColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case bmColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case bmHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case bmSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case bmDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case bmExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case bmHue: return CAIRO_OPERATOR_HSL_HUE;
    case bmSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case bmColor: return CAIRO_OPERATOR_HSL_COLOR;
    case bmLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    default: return CAIRO_OPERATOR_OVER;
  }
}

// The clip area in whole device pixels, cut to the surface; empty when nothing is visible.
struct TPixelBox {
  int X = 0, Y = 0, W = 0, H = 0;
  std::uint64_t Bytes(int PerPixel) const { return std::uint64_t(W) * std::uint64_t(H) * std::uint64_t(PerPixel); }
};

TPixelBox ClipBox(cairo_t* Cr, cairo_surface_t* Surface) {
  double X1, Y1, X2, Y2;
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_clip_extents(Cr, &X1, &Y1, &X2, &Y2);
  cairo_restore(Cr);
  const double W = cairo_image_surface_get_width(Surface), H = cairo_image_surface_get_height(Surface);
  X1 = std::clamp(std::floor(X1), 0.0, W), Y1 = std::clamp(std::floor(Y1), 0.0, H);
  X2 = std::clamp(std::ceil(X2), 0.0, W), Y2 = std::clamp(std::ceil(Y2), 0.0, H);
  if (!(X2 > X1) || !(Y2 > Y1)) return {};
  return {int(X1), int(Y1), int(X2 - X1), int(Y2 - Y1)};
}

// Luminosity of a premultiplied pixel, by the weights 0.30, 0.59, 0.11.
std::uint8_t Luminosity(std::uint32_t ARGB) {
  const std::uint32_t R = ARGB >> 16 & 0xFF, G = ARGB >> 8 & 0xFF, B = ARGB & 0xFF;
  return static_cast<std::uint8_t>((77 * R + 151 * G + 28 * B + 128) >> 8);
}

}  // namespace

void TPDFPictra::SetBlendMode(TPDFBlendMode Mode) {
  FBlendMode = Mode;
  ApplyOperator();
}

void TPDFPictra::ApplyOperator() {
  if (!FGraphics || FModel != pmGDIPlus) return;
  // A knockout group's objects are drawn on pictures of their own, plainly; their blend
  // mode applies when they are knocked out of the group.
  cairo_set_operator(FGraphics, InKnockoutGroup() ? CAIRO_OPERATOR_OVER : OperatorFor(FBlendMode));
}

const TPDFPictra::TMask* TPDFPictra::CurrentMask() const {
  if (!FSoftMask || FModel != pmGDIPlus) return nullptr;
  return dynamic_cast<const TMask*>(FSoftMask.get());
}

bool TPDFPictra::PushGroupPicture(TGroupFrame& Frame) {
  if (!FGraphics || FModel != pmGDIPlus) return false;
  const std::uint64_t Bytes = ClipBox(FGraphics, FSurface).Bytes(4);
  const std::uint64_t Left = PageBytesLeft();
  if (Bytes == 0 || Bytes > Left || *FTransparencyBytes > Left - Bytes) return false;
  *FTransparencyBytes += Bytes;
  Frame.Bytes = Bytes;
  Frame.Pushed = true;
  cairo_push_group_with_content(FGraphics, CAIRO_CONTENT_COLOR_ALPHA);
  return true;
}

void TPDFPictra::ReleaseGroupPicture(TGroupFrame& Frame) noexcept {
  *FTransparencyBytes -= Frame.Bytes;
  Frame.Bytes = 0;
  Frame.Pushed = false;
  Frame.Backdrop.reset();
  Frame.OwnAlpha = {};
}

namespace {

// Paints the source with Alpha, through Mask when there is one, by the operator set.
void PaintThrough(cairo_t* Cr, double Alpha, cairo_surface_t* Mask, int MaskX, int MaskY) {
  if (!Mask) {
    if (Alpha >= 1) cairo_paint(Cr);
    else cairo_paint_with_alpha(Cr, Alpha);
    return;
  }
  if (Alpha < 1) {  // the group keeps the operator for the mask
    cairo_push_group(Cr);
    cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(Cr, Alpha);
    cairo_pop_group_to_source(Cr);
  }
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_mask_surface(Cr, Mask, MaskX, MaskY);
  cairo_restore(Cr);
}

// A picture's place in device pixels: its surface and the device pixel of its first one.
struct TPlaced {
  cairo_surface_t* Surface = nullptr;
  int X = 0, Y = 0, W = 0, H = 0;
  std::uint8_t* Row(int DeviceY) const {
    return cairo_image_surface_get_data(Surface) + std::size_t(DeviceY - Y) * std::size_t(cairo_image_surface_get_stride(Surface));
  }
};

// The ARGB32 image surface and its place, or an empty place for any other surface.
TPlaced PlaceOf(cairo_surface_t* Surface) {
  if (!Surface || cairo_surface_get_type(Surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Surface) != CAIRO_FORMAT_ARGB32)
    return {};
  double DX = 0, DY = 0;
  cairo_surface_get_device_offset(Surface, &DX, &DY);
  return {Surface, static_cast<int>(std::lround(-DX)), static_cast<int>(std::lround(-DY)),
          cairo_image_surface_get_width(Surface), cairo_image_surface_get_height(Surface)};
}

// A new surface at the place (X, Y, W, H) holding From's pixels where the two meet and
// transparent ones elsewhere; null when it cannot be made.
cairo_surface_t* CopyAt(const TPlaced& From, int X, int Y, int W, int H) {
  cairo_surface_t* Copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  if (cairo_surface_status(Copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Copy);
    return nullptr;
  }
  cairo_surface_flush(Copy);
  const TPlaced To{Copy, X, Y, W, H};
  const int X0 = std::max(X, From.X), X1 = std::min(X + W, From.X + From.W);
  if (From.Surface && X1 > X0)
    for (int Row = std::max(Y, From.Y); Row < std::min(Y + H, From.Y + From.H); ++Row)
      std::memcpy(To.Row(Row) + std::size_t(X0 - X) * 4, From.Row(Row) + std::size_t(X0 - From.X) * 4, std::size_t(X1 - X0) * 4);
  cairo_surface_mark_dirty(Copy);
  cairo_surface_set_device_offset(Copy, -X, -Y);
  return Copy;
}

// From + Weight/255 of Difference, rounded to the nearest.
int Plus(int From, int Weight, int Difference) {
  return From + (Weight * Difference + (Difference >= 0 ? 127 : -127)) / 255;
}

// An A8 mask surface whose first pixel covers device pixel (X, Y); empty without one.
TPlaced MaskPlace(cairo_surface_t* Surface, int X, int Y) {
  if (!Surface) return {};
  return {Surface, X, Y, cairo_image_surface_get_width(Surface), cairo_image_surface_get_height(Surface)};
}

// The coverage a mask gives device pixel (X, Y): full without a mask, none beyond it.
int CoverageAt(const TPlaced& Mask, int X, int Y) {
  if (!Mask.Surface) return 255;
  if (X < Mask.X || Y < Mask.Y || X >= Mask.X + Mask.W || Y >= Mask.Y + Mask.H) return 0;
  return Mask.Row(Y)[X - Mask.X];
}

// What a non-isolated group painted itself, from its picture (Group, which began as
// Backdrop) and the alpha of its own paints: the backdrop's colour is taken back out.
void RemoveBackdrop(const TPlaced& Group, const TPlaced& Backdrop, const std::vector<std::uint8_t>& OwnAlpha) {
  constexpr int AlphaByte = std::endian::native == std::endian::little ? 3 : 0;
  for (int Y = Group.Y; Y < Group.Y + Group.H; ++Y) {
    std::uint8_t* Into = Group.Row(Y);
    const std::uint8_t* Under = Backdrop.Row(Y);
    const std::uint8_t* Own = &OwnAlpha[std::size_t(Y - Group.Y) * std::size_t(Group.W)];
    for (int X = 0; X < Group.W; ++X) {
      std::uint8_t* G = Into + std::size_t(X) * 4;
      const std::uint8_t* B = Under + std::size_t(X) * 4;
      const double AG = Own[X] / 255.0, AN = G[AlphaByte] / 255.0, A0 = B[AlphaByte] / 255.0;
      for (int C = 0; C < 4; ++C) {
        if (C == AlphaByte) continue;
        const double CN = AN > 0 ? G[C] / 255.0 / AN : 0, C0 = A0 > 0 ? B[C] / 255.0 / A0 : 0;
        const double Colour = AG > 0 ? std::clamp(CN + (CN - C0) * (A0 / AG - A0), 0.0, 1.0) : 0;
        G[C] = static_cast<std::uint8_t>(std::lround(Colour * AG * 255));
      }
      G[AlphaByte] = Own[X];
    }
  }
}

}  // namespace

void TPDFPictra::LayDown(double Alpha, bool ThroughMask) {
  cairo_t* Cr = FGraphics;
  const TMask* Mask = ThroughMask ? CurrentMask() : nullptr;
  PaintThrough(Cr, Alpha, Mask ? Mask->FSurface : nullptr, Mask ? Mask->FX : 0, Mask ? Mask->FY : 0);
  cairo_set_source_rgb(Cr, 0, 0, 0);
  ApplyOperator();
}

void TPDFPictra::KnockOut(cairo_pattern_t* Picture, double Opacity, TPDFBlendMode Mode) {
  cairo_surface_t* ObjectSurface = nullptr;
  if (cairo_pattern_get_surface(Picture, &ObjectSurface) != CAIRO_STATUS_SUCCESS) return;
  const TPlaced Object = PlaceOf(ObjectSurface);
  const TPlaced Group = PlaceOf(cairo_get_group_target(FGraphics));
  TGroupFrame& Frame = FGroups.back();
  const TPlaced Backdrop = PlaceOf(Frame.Backdrop.get());
  if (!Object.Surface || !Group.Surface) return;
  // The picture is placed by its device offset alone.
  cairo_matrix_t Identity;
  cairo_matrix_init_identity(&Identity);
  cairo_pattern_set_matrix(Picture, &Identity);
  // The object composited with the initial backdrop, at the shape it has: compositing
  // is linear in the source's alpha, so this is Backdrop + Shape (Object on Backdrop -
  // Backdrop).
  cairo_surface_t* Composited = CopyAt(Backdrop, Object.X, Object.Y, Object.W, Object.H);
  if (!Composited) return;
  cairo_t* Cr = cairo_create(Composited);
  cairo_set_operator(Cr, OperatorFor(Mode));
  cairo_set_source(Cr, Picture);
  const TMask* Mask = CurrentMask();
  Opacity = std::clamp(Opacity, 0.0, 1.0);
  PaintThrough(Cr, Opacity, Mask ? Mask->FSurface : nullptr, Mask ? Mask->FX : 0, Mask ? Mask->FY : 0);
  cairo_destroy(Cr);
  cairo_surface_flush(Composited);
  cairo_surface_flush(Group.Surface);
  cairo_surface_flush(Object.Surface);
  // The group becomes Composited + (1 - Shape) (Group - Backdrop): what the group painted
  // before stays only where the object does not cover.
  constexpr int AlphaByte = std::endian::native == std::endian::little ? 3 : 0;
  const TPlaced New = PlaceOf(Composited);
  const int X0 = std::max(Object.X, Group.X), X1 = std::min(Object.X + Object.W, Group.X + Group.W);
  const int Y0 = std::max(Object.Y, Group.Y), Y1 = std::min(Object.Y + Object.H, Group.Y + Group.H);
  const bool TrackOwn = Frame.OwnAlpha.size() == std::size_t(Group.W) * std::size_t(Group.H);
  const TPlaced Coverage = Mask ? MaskPlace(Mask->FSurface, Mask->FX, Mask->FY) : TPlaced{};
  const int Alpha = static_cast<int>(std::lround(Opacity * 255));
  for (int Y = Y0; Y < Y1 && New.Surface; ++Y) {
    const std::uint8_t* Shape = Object.Row(Y);
    const std::uint8_t* Under = Backdrop.Surface ? Backdrop.Row(Y) : nullptr;
    const std::uint8_t* Over = New.Row(Y);
    std::uint8_t* Into = Group.Row(Y);
    for (int X = X0; X < X1; ++X) {
      const int Keep = 255 - static_cast<int>(LoadPixelWord(Shape + std::size_t(X - Object.X) * 4) >> 24);
      if (Keep == 255) continue;
      const std::uint8_t* R = Over + std::size_t(X - Object.X) * 4;
      std::uint8_t* G = Into + std::size_t(X - Group.X) * 4;
      int Out[4];
      for (int C = 0; C < 4; ++C) {
        const int D = G[C] - (Under ? Under[std::size_t(X - Backdrop.X) * 4 + C] : 0);
        Out[C] = std::clamp(Plus(R[C], Keep, D), 0, 255);
      }
      for (int C = 0; C < 4; ++C)
        G[C] = static_cast<std::uint8_t>(C == AlphaByte ? Out[C] : std::min(Out[C], Out[AlphaByte]));
      if (TrackOwn) {  // the same knockout, over nothing
        std::uint8_t& Own = Frame.OwnAlpha[std::size_t(Y - Group.Y) * std::size_t(Group.W) + std::size_t(X - Group.X)];
        const int Painted = Plus(0, Plus(0, Alpha, CoverageAt(Coverage, X, Y)), 255 - Keep);
        Own = static_cast<std::uint8_t>(std::clamp(Plus(Painted, Keep, Own), 0, 255));
      }
    }
  }
  cairo_surface_mark_dirty(Group.Surface);
  cairo_surface_destroy(Composited);
}

void TPDFPictra::PopPicture(double Alpha) {
  if (InKnockoutGroup()) {
    cairo_pattern_t* Picture = cairo_pop_group(FGraphics);
    KnockOut(Picture, Alpha, FBlendMode);
    cairo_pattern_destroy(Picture);
  } else {
    cairo_pop_group_to_source(FGraphics);
    ApplyOperator();
    LayDown(Alpha);
  }
}

void TPDFPictra::BeginGroup(const TPDFGroupStyle& Style) {
  TGroupFrame Frame;
  Frame.Alpha = std::isfinite(Style.Alpha) ? std::clamp(Style.Alpha, 0.0, 1.0) : 1.0;
  Frame.BlendMode = FBlendMode;
  Frame.SoftMask = FSoftMask;
  const bool InKnockout = !FGroups.empty() && FGroups.back().Knockout;
  const bool Matters = Style.Isolated || Style.Knockout || Frame.Alpha < 1 || FBlendMode != bmNormal ||
                       CurrentMask() || InKnockout;
  cairo_surface_t* Under = FGraphics ? cairo_get_group_target(FGraphics) : nullptr;
  if (Matters && PushGroupPicture(Frame)) {
    Frame.Knockout = Style.Knockout;
    if (Style.Knockout && !Style.Isolated) TakeBackdrop(Frame, Under);
  }
  FGroups.push_back(std::move(Frame));
  FBlendMode = bmNormal;
  FSoftMask = nullptr;
  ApplyOperator();
}

void TPDFPictra::EndGroup() {
  if (FGroups.empty() || FGroups.back().SoftMaskGroup) return;
  TGroupFrame Frame = std::move(FGroups.back());
  FGroups.pop_back();
  FBlendMode = Frame.BlendMode;
  FSoftMask = Frame.SoftMask;
  if (Frame.Pushed && FGraphics) {
    // The pop puts back the clip the group began with, which is the one it is laid down
    // in; the clip the content left is taken up again afterwards. A group inside a
    // knockout group is one of its objects.
    if (Frame.Backdrop) LayDownOverBackdrop(Frame);
    else PopPicture(Frame.Alpha);
    ApplyClipChain();
    ResetContextIfBroken();
  }
  ReleaseGroupPicture(Frame);
  ApplyOperator();
}

bool TPDFPictra::RendersSoftMasks() const { return FGraphics && FModel == pmGDIPlus; }

void TPDFPictra::BeginSoftMask(const TPDFSoftMaskStyle& Style) {
  TGroupFrame Frame;
  Frame.SoftMaskGroup = true;
  Frame.MaskStyle = Style;
  Frame.BlendMode = FBlendMode;
  Frame.SoftMask = FSoftMask;
  if (RendersSoftMasks() && PushGroupPicture(Frame)) {
    cairo_set_operator(FGraphics, CAIRO_OPERATOR_OVER);
    if (Style.Luminosity) {
      // The group is drawn over its backdrop colour, which shows where it paints nothing.
      const std::uint32_t C = Style.Backdrop;
      cairo_set_source_rgb(FGraphics, (C & 0xFF) / 255.0, (C >> 8 & 0xFF) / 255.0, (C >> 16 & 0xFF) / 255.0);
      cairo_paint(FGraphics);
    }
  }
  FGroups.push_back(std::move(Frame));
  FBlendMode = bmNormal;
  FSoftMask = nullptr;
  ApplyOperator();
}

TPDFSoftMask TPDFPictra::EndSoftMask() {
  if (FGroups.empty() || !FGroups.back().SoftMaskGroup) return nullptr;
  TGroupFrame Frame = std::move(FGroups.back());
  FGroups.pop_back();
  FBlendMode = Frame.BlendMode;
  FSoftMask = Frame.SoftMask;
  TPDFSoftMask Mask;
  if (Frame.Pushed && FGraphics) {
    cairo_pattern_t* Picture = cairo_pop_group(FGraphics);
    Mask = MaskFromPicture(Picture, Frame.MaskStyle);
    cairo_pattern_destroy(Picture);
    ApplyClipChain();
    ResetContextIfBroken();
  }
  ReleaseGroupPicture(Frame);
  ApplyOperator();
  return Mask;
}

TPDFSoftMask TPDFPictra::MaskFromPicture(cairo_pattern_t* Picture, const TPDFSoftMaskStyle& Style) {
  cairo_surface_t* Group = nullptr;
  if (cairo_pattern_get_surface(Picture, &Group) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(Group) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Group) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  cairo_surface_flush(Group);
  const int W = cairo_image_surface_get_width(Group), H = cairo_image_surface_get_height(Group);
  const std::uint64_t Bytes = std::uint64_t(cairo_format_stride_for_width(CAIRO_FORMAT_A8, W)) * std::uint64_t(H);
  const std::uint64_t Left = PageBytesLeft();
  if (W <= 0 || H <= 0 || Bytes > Left || *FTransparencyBytes > Left - Bytes) return nullptr;
  cairo_surface_t* Coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
  if (cairo_surface_status(Coverage) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Coverage);
    return nullptr;
  }
  cairo_surface_flush(Coverage);
  const unsigned char* Src = cairo_image_surface_get_data(Group);
  unsigned char* Dst = cairo_image_surface_get_data(Coverage);
  const int SrcStride = cairo_image_surface_get_stride(Group), DstStride = cairo_image_surface_get_stride(Coverage);
  const bool Transfer = Style.Transfer.size() == 256;
  for (int Y = 0; Y < H; ++Y) {
    const unsigned char* Row = Src + std::size_t(Y) * std::size_t(SrcStride);
    unsigned char* Out = Dst + std::size_t(Y) * std::size_t(DstStride);
    for (int X = 0; X < W; ++X) {
      const std::uint32_t Pixel = LoadPixelWord(Row + std::size_t(X) * 4);
      const std::uint8_t V = Style.Luminosity ? Luminosity(Pixel) : static_cast<std::uint8_t>(Pixel >> 24);
      Out[X] = Transfer ? Style.Transfer[V] : V;
    }
  }
  cairo_surface_mark_dirty(Coverage);
  double DX = 0, DY = 0;
  cairo_surface_get_device_offset(Group, &DX, &DY);
  *FTransparencyBytes += Bytes;
  return std::make_shared<const TMask>(Coverage, static_cast<int>(std::lround(-DX)), static_cast<int>(std::lround(-DY)),
                                       FTransparencyBytes, Bytes);
}

TPDFRectF TPDFPictra::StrokeBounds() const {
  TPDFRectF B = GetPathBounds();
  // Miter joins reach furthest: the limit times half the pen beyond the path.
  const float Reach = static_cast<float>(std::clamp(FLineWidth, 1.0, limits::kMaxStrokeWidth) *
                                         std::clamp(FMiterLimit, 1.0, 10.0)) / 2 + 2;
  return {B.X - Reach, B.Y - Reach, B.Width + 2 * Reach, B.Height + 2 * Reach};
}

TPDFPictra::TPaintScope TPDFPictra::BeginPaint(TPDFRectF Bounds, double* Alpha) {
  TPaintScope Scope;
  if (!FGraphics) return Scope;
  Scope.Knockout = InKnockoutGroup();
  Scope.Masked = !Scope.Knockout && CurrentMask();
  if (!Scope.Knockout && !Scope.Masked) return Scope;
  if (Scope.Knockout && Alpha) {
    Scope.Alpha = Alpha;
    Scope.Opacity = *Alpha;
    *Alpha = 1;
  }
  cairo_t* Cr = FGraphics;
  cairo_save(Cr);
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_new_path(Cr);
  cairo_rectangle(Cr, std::floor(Bounds.X) - 1, std::floor(Bounds.Y) - 1, std::ceil(Bounds.Width) + 3,
                  std::ceil(Bounds.Height) + 3);
  cairo_restore(Cr);
  cairo_clip(Cr);
  cairo_push_group_with_content(Cr, CAIRO_CONTENT_COLOR_ALPHA);
  cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
  return Scope;
}

void TPDFPictra::EndPaint(const TPaintScope& Scope) {
  if (Scope.Alpha) *Scope.Alpha = Scope.Opacity;
  if ((!Scope.Masked && !Scope.Knockout) || !FGraphics) return;
  PopPicture(Scope.Knockout ? Scope.Opacity : 1);
  cairo_restore(FGraphics);
  ResetContextIfBroken();
}

void TPDFPictra::TakeBackdrop(TGroupFrame& Frame, cairo_surface_t* Under) {
  cairo_t* Cr = FGraphics;
  const TPlaced Group = PlaceOf(cairo_get_group_target(Cr));
  const std::uint64_t Bytes = Group.Surface ? std::uint64_t(Group.W) * std::uint64_t(Group.H) * 4 : 0;
  const std::uint64_t Left = PageBytesLeft();
  // Without room for the backdrop the group is drawn as an isolated one.
  if (!Under || Bytes == 0 || Bytes > Left || *FTransparencyBytes > Left - Bytes) return;
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(Cr, Under, 0, 0);
  cairo_paint(Cr);
  cairo_restore(Cr);
  cairo_surface_flush(Group.Surface);
  cairo_surface_t* Copy = CopyAt(Group, Group.X, Group.Y, Group.W, Group.H);
  if (!Copy) return;
  Frame.Backdrop.reset(Copy, cairo_surface_destroy);
  *FTransparencyBytes += Bytes;
  Frame.Bytes += Bytes;
  // A group laid down in a blend mode shows what it painted itself, which its alpha tells.
  const std::uint64_t AlphaBytes = Bytes / 4;
  if (Frame.BlendMode == bmNormal || *FTransparencyBytes > Left - AlphaBytes) return;
  Frame.OwnAlpha.assign(AlphaBytes, 0);
  *FTransparencyBytes += AlphaBytes;
  Frame.Bytes += AlphaBytes;
}

void TPDFPictra::LayDownOverBackdrop(const TGroupFrame& Frame) {
  cairo_t* Cr = FGraphics;
  const TPlaced Group = PlaceOf(cairo_get_group_target(Cr));
  const TPlaced Backdrop = PlaceOf(Frame.Backdrop.get());
  const TMask* Mask = CurrentMask();
  const bool SamePlace = Group.Surface && Backdrop.Surface && Group.X == Backdrop.X && Group.Y == Backdrop.Y &&
                         Group.W == Backdrop.W && Group.H == Backdrop.H;
  if (SamePlace && Frame.OwnAlpha.size() == std::size_t(Group.W) * std::size_t(Group.H)) {
    cairo_surface_flush(Group.Surface);
    RemoveBackdrop(Group, Backdrop, Frame.OwnAlpha);
    cairo_surface_mark_dirty(Group.Surface);
    PopPicture(Frame.Alpha);
    return;
  }
  if (SamePlace && (Frame.Alpha < 1 || Mask)) {
    // The group's alpha and mask weigh its picture against the backdrop it started from.
    cairo_surface_flush(Group.Surface);
    const TPlaced Coverage = Mask ? MaskPlace(Mask->FSurface, Mask->FX, Mask->FY) : TPlaced{};
    const int Alpha = static_cast<int>(std::lround(Frame.Alpha * 255));
    for (int Y = Group.Y; Y < Group.Y + Group.H; ++Y) {
      std::uint8_t* Into = Group.Row(Y);
      const std::uint8_t* Under = Backdrop.Row(Y);
      for (int X = Group.X; X < Group.X + Group.W; ++X) {
        const int Weight = Plus(0, Alpha, CoverageAt(Coverage, X, Y));
        for (std::size_t I = std::size_t(X - Group.X) * 4, End = I + 4; I < End; ++I)
          Into[I] = static_cast<std::uint8_t>(Plus(Under[I], Weight, Into[I] - Under[I]));
      }
    }
    cairo_surface_mark_dirty(Group.Surface);
  }
  cairo_pop_group_to_source(Cr);
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(Cr);
  cairo_set_source_rgb(Cr, 0, 0, 0);
  ApplyOperator();
}

}  // namespace rastelle
