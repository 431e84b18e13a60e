/*
 * Reads a four-number array as a box whose corner pointers point into the array's own items, so
 * every getter and setter reads or writes the array itself; a rejected array leaves all four null
 * and every getter returns 0.
 */
#include "pdf/core/PDFRectangle.h"

#include <utility>

namespace rastelle {

TPDFRectangle::TPDFRectangle(TPDFArray* Box) noexcept {
  if (!Box || Box->Count() != 4 || !Box->AllItemsNumeric()) return;
  FLLX = PDFAs<TPDFNumeric>(Box->Items(0));
  FLLY = PDFAs<TPDFNumeric>(Box->Items(1));
  FURX = PDFAs<TPDFNumeric>(Box->Items(2));
  FURY = PDFAs<TPDFNumeric>(Box->Items(3));
  // Pointers are swapped, not values: [10 0 0 20] stays as stored, but Left reads item 2 (0) and
  // Right item 0 (10).
  if (FLLX->AsDouble() > FURX->AsDouble()) std::swap(FLLX, FURX);
  if (FLLY->AsDouble() > FURY->AsDouble()) std::swap(FLLY, FURY);
}

double TPDFRectangle::GetDimension(TPDFDimension D) const noexcept {
  switch (D) {
    case pdLeft: return Left();
    case pdTop: return Top();
    case pdWidth: return Width();
    case pdHeight: return Height();
    case pdRight: return Right();
    case pdBottom: return Bottom();
  }
  return 0;
}

}  // namespace rastelle
