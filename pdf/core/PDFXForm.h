#pragma once
// Affine matrices in the engine's row-vector convention:
//   x' = x·eM11 + y·eM21 + eDx,   y' = x·eM12 + y·eM22 + eDy.
// A product applies the left matrix first.
namespace rastelle {

struct TPDFXForm {
  double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

struct TPDFPoint {
  double X = 0, Y = 0;
};

inline constexpr TPDFXForm IdentityXForm() { return {}; }

// The transform that applies L first, then R.
inline constexpr TPDFXForm Multiply(const TPDFXForm& L, const TPDFXForm& R) {
  return {L.eM11 * R.eM11 + L.eM12 * R.eM21,
          L.eM11 * R.eM12 + L.eM12 * R.eM22,
          L.eM21 * R.eM11 + L.eM22 * R.eM21,
          L.eM21 * R.eM12 + L.eM22 * R.eM22,
          L.eDx * R.eM11 + L.eDy * R.eM21 + R.eDx,
          L.eDx * R.eM12 + L.eDy * R.eM22 + R.eDy};
}

inline constexpr TPDFPoint Transform(const TPDFXForm& M, TPDFPoint P) {
  return {P.X * M.eM11 + P.Y * M.eM21 + M.eDx, P.X * M.eM12 + P.Y * M.eM22 + M.eDy};
}

// Inverse of M; a singular matrix yields the identity, which draws something harmless
// where a division by zero would spread NaNs through the page.
TPDFXForm Invert(const TPDFXForm& M);

}  // namespace rastelle
