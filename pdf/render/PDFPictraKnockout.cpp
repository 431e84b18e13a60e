// Knockout groups on the anti-aliasing back end: each object of the group is drawn on a
// picture of its own, composited with the group's initial backdrop and knocked out of
// what the group painted before, by the object's shape.
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "pdf/render/PDFCanvasImage.h"
#include "pdf/render/PDFPictraTransparency.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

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
