#pragma once
// An axis-aligned box in device pixels, y growing downwards.

namespace rastelle {

struct TPDFDeviceRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const noexcept { return !(Right > Left) || !(Bottom > Top); }
};

}  // namespace rastelle
