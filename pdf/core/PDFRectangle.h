#pragma once
// TPDFRectangle: a view of a four-number array as a box (MediaBox, CropBox, BBox...).
#include "pdf/core/PDFArray.h"

namespace rastelle {

enum TPDFDimension { pdLeft, pdTop, pdWidth, pdHeight, pdRight, pdBottom };

class TPDFRectangle {
 public:
  // Box may be nullptr or malformed; the view is then simply not a rectangle.
  explicit TPDFRectangle(TPDFArray* Box) noexcept;

  // The array has exactly four numeric items.
  bool IsRectangle() const noexcept { return FLLX != nullptr; }
  // The corners, ordered so that Left <= Right and Bottom <= Top; 0 when not a rectangle.
  double Left() const noexcept { return Get(FLLX); }
  double Bottom() const noexcept { return Get(FLLY); }
  double Right() const noexcept { return Get(FURX); }
  double Top() const noexcept { return Get(FURY); }
  void SetLeft(double V) noexcept { Set(FLLX, V); }
  void SetBottom(double V) noexcept { Set(FLLY, V); }
  void SetRight(double V) noexcept { Set(FURX, V); }
  void SetTop(double V) noexcept { Set(FURY, V); }
  double Width() const noexcept { return Right() - Left(); }
  double Height() const noexcept { return Top() - Bottom(); }
  double GetDimension(TPDFDimension D) const noexcept;

 private:
  static double Get(const TPDFNumeric* N) noexcept { return N ? N->AsDouble() : 0; }
  static void Set(TPDFNumeric* N, double V) noexcept {
    if (N) N->SetTo(V);
  }
  TPDFNumeric* FLLX = nullptr;
  TPDFNumeric* FLLY = nullptr;
  TPDFNumeric* FURX = nullptr;
  TPDFNumeric* FURY = nullptr;
};

}  // namespace rastelle
