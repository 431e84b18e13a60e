/*
 * Builds cairo patterns for the three brush kinds and keeps each in a unique_ptr whose deleter
 * destroys the pattern, so a moved or dropped brush releases it once. Colours arrive as 0xAARRGGBB
 * words and are unpacked into cairo's 0–1 channels. SetTransform stores the inverse as the pattern
 * matrix and records the forward transform, which ScaleTransform builds on.
 */
#include "pdf/render/PDFBrush.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pdf/render/CairoSurface.h"

namespace rastelle {

namespace {

void AddStop(cairo_pattern_t* P, double Offset, std::uint32_t ARGB) {
  auto C = [ARGB](int Shift) { return ((ARGB >> Shift) & 0xFF) / 255.0; };
  cairo_pattern_add_color_stop_rgba(P, Offset, C(16), C(8), C(0), C(24));
}

// A NaN or infinite entry is refused before it reaches cairo's matrix inversion.
bool Finite(const TPDFXForm& M) {
  return std::isfinite(M.eM11) && std::isfinite(M.eM12) && std::isfinite(M.eM21) && std::isfinite(M.eM22) &&
         std::isfinite(M.eDx) && std::isfinite(M.eDy);
}

}  // namespace

std::uint32_t ColorToARGB(std::uint32_t Color, double Alpha) {
  // A non-finite alpha counts as opaque. For example, Color 0x00336699 with Alpha 0.5 gives 127.5,
  // which rounds to 128, so the result is 0x80996633.
  const double A = std::isfinite(Alpha) ? std::clamp(Alpha, 0.0, 1.0) : 1.0;
  const auto AA = static_cast<std::uint32_t>(std::nearbyint(A * 255.0));
  return (AA << 24) | ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

void TPDFBrush::TRelease::operator()(_cairo_pattern* P) const noexcept { cairo_pattern_destroy(P); }

TPDFBrush TPDFBrush::Solid(std::uint32_t ARGB) {
  TPDFBrush B;
  auto C = [ARGB](int Shift) { return ((ARGB >> Shift) & 0xFF) / 255.0; };
  B.FPattern.reset(cairo_pattern_create_rgba(C(16), C(8), C(0), C(24)));
  return B;
}

TPDFBrush TPDFBrush::LinearGradient(TPDFPoint P0, TPDFPoint P1, std::span<const std::uint32_t> ARGBColors,
                                    std::span<const float> Positions) {
  TPDFBrush B;
  const std::size_t N = std::min(ARGBColors.size(), Positions.size());
  if (N < 2 || !std::isfinite(P0.X) || !std::isfinite(P0.Y) || !std::isfinite(P1.X) || !std::isfinite(P1.Y) ||
      (P0.X == P1.X && P0.Y == P1.Y))
    return B;
  cairo_pattern_t* P = cairo_pattern_create_linear(P0.X, P0.Y, P1.X, P1.Y);
  // cairo wants offsets in [0, 1] and non-decreasing; anything else is clamped to keep
  // the stops in order.
  double Last = 0;
  // For example, positions {0.2, NaN, 0.1, 1.5} become offsets 0.2, 0.2, 0.2 and 1.0, and a
  // non-finite first position takes 0. Colours or positions past the end of the shorter span are
  // ignored.
  for (std::size_t i = 0; i < N; ++i) {
    double Offset = std::isfinite(Positions[i]) ? std::clamp<double>(Positions[i], 0.0, 1.0) : Last;
    Offset = std::max(Offset, Last);
    AddStop(P, Offset, ARGBColors[i]);
    Last = Offset;
  }
  cairo_pattern_set_extend(P, CAIRO_EXTEND_REPEAT);
  B.FPattern.reset(P);
  return B;
}

TPDFBrush TPDFBrush::Texture(const TPDFCanvasImage& Image) {
  cairo_surface_t* S = CreateSurfaceFromImage(Image);
  TPDFBrush B = Texture(S);
  if (S) cairo_surface_destroy(S);  // the pattern holds its own reference
  return B;
}

TPDFBrush TPDFBrush::Texture(cairo_surface_t* Surface, TTextureExtent Extent) {
  TPDFBrush B;
  // A null or failed surface yields an empty brush, which is also what the Image overload returns
  // when no surface could be made.
  if (!Surface || cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS) return B;
  cairo_pattern_t* P = cairo_pattern_create_for_surface(Surface);
  cairo_pattern_set_extend(P, Extent == teRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
  cairo_pattern_set_filter(P, CAIRO_FILTER_GOOD);
  B.FPattern.reset(P);
  return B;
}

void TPDFBrush::SetTransform(const TPDFXForm& XForm) {
  if (!FPattern || !Finite(XForm)) return;
  // The pattern matrix of cairo maps device space to brush space: the inverse.
  cairo_matrix_t M;
  cairo_matrix_init(&M, XForm.eM11, XForm.eM12, XForm.eM21, XForm.eM22, XForm.eDx, XForm.eDy);
  // FTransform is written only after the inverse succeeds, so GetTransform always matches the
  // pattern's matrix.
  if (cairo_matrix_invert(&M) != CAIRO_STATUS_SUCCESS) return;
  cairo_pattern_set_matrix(FPattern.get(), &M);
  FTransform = XForm;
}

void TPDFBrush::ScaleTransform(double SX, double SY) {
  SetTransform(Multiply(TPDFXForm{SX, 0, 0, SY, 0, 0}, FTransform));
}

}  // namespace rastelle
