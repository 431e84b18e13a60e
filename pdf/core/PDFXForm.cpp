/*
 * Inverts affine matrices; a zero or non-finite determinant gives the identity.
 */
#include "pdf/core/PDFXForm.h"

#include <cmath>

namespace rastelle {

TPDFXForm Invert(const TPDFXForm& M) {
  const double det = M.eM11 * M.eM22 - M.eM12 * M.eM21;
  if (det == 0 || !std::isfinite(det)) return {};
  const double a = M.eM22 / det, b = -M.eM12 / det, c = -M.eM21 / det, d = M.eM11 / det;
  // The new offset is the old one mapped through the inverse linear part, then negated.
  return {a, b, c, d, -(M.eDx * a + M.eDy * c), -(M.eDx * b + M.eDy * d)};
}

}  // namespace rastelle
