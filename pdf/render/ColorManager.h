#pragma once
// Colour conversion to the canvas's 0x00BBGGRR values. There is no ICC colour
// management: calibrated and ICC-based spaces are treated as the device space with the
// same number of components.
#include <cstdint>

namespace rastelle {

using TPDFColorValue = std::uint32_t;  // 0x00BBGGRR, red in the low byte; white 0xFFFFFF

struct TPDFRGBColor { double Red = 0, Green = 0, Blue = 0; };
struct TPDFCMYKColor { double Cyan = 0, Magenta = 0, Yellow = 0, Black = 0; };
struct TPDFLabColor { double L = 0, a = 0, b = 0; };
struct TPDFXYZColor { double X = 0, Y = 0, Z = 0; };

// Packs 0..1 components without clamping (callers that need clamping use RGB2Color).
TPDFColorValue PackRGB(double R, double G, double B);

class TPDFColorManager {
 public:
  virtual ~TPDFColorManager() = default;
  virtual TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C) const = 0;
  virtual TPDFColorValue RGB2Color(const TPDFRGBColor& C) const = 0;
  virtual TPDFRGBColor Lab2RGB(const TPDFLabColor& C) const = 0;
};

// The white of the display's RGB (D65), the default white point of a Lab space.
inline constexpr TPDFXYZColor kDisplayWhite{0.9505, 1.0, 1.089};

class TPDFSimpleColorManager final : public TPDFColorManager {
 public:
  TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C) const override;
  TPDFColorValue RGB2Color(const TPDFRGBColor& C) const override;
  TPDFRGBColor Lab2RGB(const TPDFLabColor& C) const override;

  TPDFXYZColor Lab2XYZ(const TPDFLabColor& C) const;
  TPDFRGBColor XYZ2RGB(const TPDFXYZColor& C) const;
  // Accepted when WX > 0, WY = 1 and WZ > 0; otherwise the default returns and false.
  bool SetWhitePoint(double WX, double WY, double WZ);
  void SetLabRange(double AMin, double AMax, double BMin, double BMax);

  // True: CMYK through the 16-corner table of a printing press; false: the naive rule.
  bool FFixedGamma = true;
  TPDFXYZColor WhitePoint = kDisplayWhite;
  struct { double aMin = -128, aMax = 127, bMin = -128, bMax = 127; } LabRange;
};

}  // namespace rastelle
