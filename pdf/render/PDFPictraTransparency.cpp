// Transparency on the anti-aliasing back end: blend modes become cairo operators, groups
// are drawn on pictures of their clip area (cairo groups) and laid down with their alpha,
// and soft masks are pictures of coverage that paints are laid down through. Knockout
// groups have a file of their own.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pdf/render/PDFPictraTransparency.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

// The clip area in whole device pixels, cut to the surface; empty when nothing is visible.
struct TPixelBox {
  // Whole device pixels; an empty box has W and H of zero, so Bytes gives zero for it.
  int X = 0, Y = 0, W = 0, H = 0;
  // The sizes are widened to 64 bits before multiplying, so a large box cannot overflow.
  // PushGroupPicture asks for 4 bytes a pixel.
  std::uint64_t Bytes(int PerPixel) const { return std::uint64_t(W) * std::uint64_t(H) * std::uint64_t(PerPixel); }
};

// The clip extents are read in device space (identity matrix, undone by the restore), rounded
// outwards and cut to the surface. For example, extents 10.4..20.2 on a surface 15 pixels wide
// give X 10 and W 5.
TPixelBox ClipBox(cairo_t* Cr, cairo_surface_t* Surface) {
  double X1, Y1, X2, Y2;
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_clip_extents(Cr, &X1, &Y1, &X2, &Y2);
  cairo_restore(Cr);
  const double W = cairo_image_surface_get_width(Surface), H = cairo_image_surface_get_height(Surface);
  X1 = std::clamp(std::floor(X1), 0.0, W), Y1 = std::clamp(std::floor(Y1), 0.0, H);
  X2 = std::clamp(std::ceil(X2), 0.0, W), Y2 = std::clamp(std::ceil(Y2), 0.0, H);
  // The negated comparisons also give an empty box when an extent is NaN.
  if (!(X2 > X1) || !(Y2 > Y1)) return {};
  return {int(X1), int(Y1), int(X2 - X1), int(Y2 - Y1)};
}

// Luminosity of a premultiplied pixel, by the weights 0.30, 0.59, 0.11.
std::uint8_t Luminosity(std::uint32_t ARGB) {
  // The channels are premultiplied, so a half-transparent pixel gives about half the luminosity of
  // its colour.
  const std::uint32_t R = ARGB >> 16 & 0xFF, G = ARGB >> 8 & 0xFF, B = ARGB & 0xFF;
  // 77, 151 and 28 are the weights scaled by 256 (they sum to 256), and the 128 rounds. White
  // 255,255,255 gives (65280 + 128) >> 8 = 255.
  return static_cast<std::uint8_t>((77 * R + 151 * G + 28 * B + 128) >> 8);
}

}  // namespace

// Each mode maps to the cairo operator of the same name; bmNormal and any unlisted mode become
// OVER.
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

// Paints the current source with Alpha, through the A8 mask whose first pixel lies at device pixel
// (MaskX, MaskY) when one is given.
void PaintThrough(cairo_t* Cr, double Alpha, cairo_surface_t* Mask, int MaskX, int MaskY) {
  if (!Mask) {
    // Alpha of 1 or more paints plainly.
    if (Alpha >= 1) cairo_paint(Cr);
    else cairo_paint_with_alpha(Cr, Alpha);
    return;
  }
  if (Alpha < 1) {  // the group keeps the operator for the mask
    // cairo_mask_surface takes no alpha. So the source is first painted with Alpha into a group,
    // which then becomes the source; the pop undoes the OVER set inside it.
    cairo_push_group(Cr);
    cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(Cr, Alpha);
    cairo_pop_group_to_source(Cr);
  }
  cairo_save(Cr);
  // Under the identity matrix the mask's offset is read in device pixels, whatever the caller's
  // matrix is.
  cairo_identity_matrix(Cr);
  cairo_mask_surface(Cr, Mask, MaskX, MaskY);
  cairo_restore(Cr);
}

void TPDFPictra::SetBlendMode(TPDFBlendMode Mode) {
  // The mode is always stored; it reaches cairo only when ApplyOperator finds an anti-aliasing
  // context.
  FBlendMode = Mode;
  ApplyOperator();
}

void TPDFPictra::ApplyOperator() {
  // Without a context, or on the plain back end, the context's operator is left as it is.
  if (!FGraphics || FModel != pmGDIPlus) return;
  // A knockout group's objects are drawn on pictures of their own, plainly; their blend
  // mode applies when they are knocked out of the group.
  cairo_set_operator(FGraphics, InKnockoutGroup() ? CAIRO_OPERATOR_OVER : OperatorFor(FBlendMode));
}

const TPDFPictra::TMask* TPDFPictra::CurrentMask() const {
  // Only a TMask, as MaskFromPicture makes, is used; a mask of another type gives null through the
  // cast, and the paint goes unmasked.
  if (!FSoftMask || FModel != pmGDIPlus) return nullptr;
  return dynamic_cast<const TMask*>(FSoftMask.get());
}

bool TPDFPictra::PushGroupPicture(TGroupFrame& Frame) {
  if (!FGraphics || FModel != pmGDIPlus) return false;
  // The picture covers the clip area at 4 bytes a pixel. For example, a 200 x 100 box costs 80000
  // bytes.
  const std::uint64_t Bytes = ClipBox(FGraphics, FSurface).Bytes(4);
  const std::uint64_t Left = PageBytesLeft();
  // Bytes > Left is tested first, so Left − Bytes cannot wrap. An empty clip or no room leaves the
  // frame unpushed, and the group is then painted directly.
  if (Bytes == 0 || Bytes > Left || *FTransparencyBytes > Left - Bytes) return false;
  *FTransparencyBytes += Bytes;
  Frame.Bytes = Bytes;
  Frame.Pushed = true;
  // The push keeps the context's state (clip, operator) until the matching pop.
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

// Expects the picture as the current source. Afterwards the source becomes black, which drops the
// popped picture, and the operator is set again.
void TPDFPictra::LayDown(double Alpha, bool ThroughMask) {
  cairo_t* Cr = FGraphics;
  const TMask* Mask = ThroughMask ? CurrentMask() : nullptr;
  PaintThrough(Cr, Alpha, Mask ? Mask->FSurface : nullptr, Mask ? Mask->FX : 0, Mask ? Mask->FY : 0);
  cairo_set_source_rgb(Cr, 0, 0, 0);
  ApplyOperator();
}

void TPDFPictra::PopPicture(double Alpha) {
  // Inside a knockout group the picture is knocked out in the current blend mode instead of being
  // laid down; Alpha is then the object's opacity.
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
  // A non-finite alpha counts as opaque; any other is clamped, so 1.5 gives 1.
  Frame.Alpha = std::isfinite(Style.Alpha) ? std::clamp(Style.Alpha, 0.0, 1.0) : 1.0;
  Frame.BlendMode = FBlendMode;
  Frame.SoftMask = FSoftMask;
  const bool InKnockout = !FGroups.empty() && FGroups.back().Knockout;
  // A group inside a knockout group always matters, because it must be knocked out as one object.
  const bool Matters = Style.Isolated || Style.Knockout || Frame.Alpha < 1 || FBlendMode != bmNormal ||
                       CurrentMask() || InKnockout;
  // Read before the push, so this is the surface the group lies over.
  cairo_surface_t* Under = FGraphics ? cairo_get_group_target(FGraphics) : nullptr;
  if (Matters && PushGroupPicture(Frame)) {
    Frame.Knockout = Style.Knockout;
    // Knockout is set only on a pushed frame; an unpushed knockout group paints its objects
    // directly.
    if (Style.Knockout && !Style.Isolated) TakeBackdrop(Frame, Under);
  }
  FGroups.push_back(std::move(Frame));
  // The contents start in normal mode with no mask; EndGroup takes the outer mode and mask back
  // from the frame.
  FBlendMode = bmNormal;
  FSoftMask = nullptr;
  ApplyOperator();
}

void TPDFPictra::EndGroup() {
  // A soft-mask frame on top is left for EndSoftMask, and an unmatched call does nothing.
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
  // Also reached by unpushed frames, whose zero Bytes leave the total unchanged.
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
  // Even without the back end or room, the frame is stacked so EndSoftMask pairs with it; that
  // call then returns null.
  if (RendersSoftMasks() && PushGroupPicture(Frame)) {
    cairo_set_operator(FGraphics, CAIRO_OPERATOR_OVER);
    if (Style.Luminosity) {
      // The group is drawn over its backdrop colour, which shows where it paints nothing.
      const std::uint32_t C = Style.Backdrop;
      // The backdrop colour is 0x00BBGGRR, so the low byte is red.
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
  // A mismatched call returns null and leaves the stack untouched.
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

// Yields null when the picture is not an ARGB32 image, when it is empty, or when the budget has no
// room for the mask.
TPDFSoftMask TPDFPictra::MaskFromPicture(cairo_pattern_t* Picture, const TPDFSoftMaskStyle& Style) {
  cairo_surface_t* Group = nullptr;
  if (cairo_pattern_get_surface(Picture, &Group) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(Group) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Group) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  cairo_surface_flush(Group);
  const int W = cairo_image_surface_get_width(Group), H = cairo_image_surface_get_height(Group);
  // The budget counts cairo's padded A8 stride: width 10 takes 12 bytes a row.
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
  // A transfer table of any other size is ignored.
  const bool Transfer = Style.Transfer.size() == 256;
  for (int Y = 0; Y < H; ++Y) {
    const unsigned char* Row = Src + std::size_t(Y) * std::size_t(SrcStride);
    unsigned char* Out = Dst + std::size_t(Y) * std::size_t(DstStride);
    for (int X = 0; X < W; ++X) {
      const std::uint32_t Pixel = LoadPixelWord(Row + std::size_t(X) * 4);
      // The top byte of the ARGB32 word is alpha.
      const std::uint8_t V = Style.Luminosity ? Luminosity(Pixel) : static_cast<std::uint8_t>(Pixel >> 24);
      Out[X] = Transfer ? Style.Transfer[V] : V;
    }
  }
  cairo_surface_mark_dirty(Coverage);
  double DX = 0, DY = 0;
  // The group surface's device offset places it on the page, so the mask's first pixel sits where
  // the picture's did.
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

// Only a paint in a knockout group or under a mask opens a picture; otherwise the scope stays
// empty and EndPaint does nothing.
TPDFPictra::TPaintScope TPDFPictra::BeginPaint(TPDFRectF Bounds, double* Alpha) {
  TPaintScope Scope;
  if (!FGraphics) return Scope;
  Scope.Knockout = InKnockoutGroup();
  // A knockout paint meets the mask in KnockOut, so it is not masked here as well.
  Scope.Masked = !Scope.Knockout && CurrentMask();
  if (!Scope.Knockout && !Scope.Masked) return Scope;
  if (Scope.Knockout && Alpha) {
    Scope.Alpha = Alpha;
    Scope.Opacity = *Alpha;
    *Alpha = 1;
  }
  cairo_t* Cr = FGraphics;
  // Two saves: the inner one keeps the matrix, and the outer one keeps the clip, which EndPaint
  // restores after the pop.
  cairo_save(Cr);
  cairo_save(Cr);
  cairo_identity_matrix(Cr);
  cairo_new_path(Cr);
  // Bounds are rounded outwards and padded: X 10.5 and width 5.2 give a rectangle from 9, 9 wide.
  cairo_rectangle(Cr, std::floor(Bounds.X) - 1, std::floor(Bounds.Y) - 1, std::ceil(Bounds.Width) + 3,
                  std::ceil(Bounds.Height) + 3);
  cairo_restore(Cr);
  cairo_clip(Cr);
  // The picture is pushed inside the narrowed clip, so it covers only the rectangle.
  cairo_push_group_with_content(Cr, CAIRO_CONTENT_COLOR_ALPHA);
  cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
  return Scope;
}

void TPDFPictra::EndPaint(const TPaintScope& Scope) {
  // The paint's alpha is put back first, even when no picture was opened.
  if (Scope.Alpha) *Scope.Alpha = Scope.Opacity;
  if ((!Scope.Masked && !Scope.Knockout) || !FGraphics) return;
  // A masked paint is laid down at 1, since it kept its own alpha; a knockout paint gets its
  // opacity back here.
  PopPicture(Scope.Knockout ? Scope.Opacity : 1);
  cairo_restore(FGraphics);
  ResetContextIfBroken();
}

}  // namespace rastelle
