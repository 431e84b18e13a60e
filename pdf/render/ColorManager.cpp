#include "pdf/render/ColorManager.h"

#include <algorithm>
#include <cmath>

namespace rastelle {

namespace {

double Clamp01(double V) { return std::isnan(V) ? 0 : std::clamp(V, 0.0, 1.0); }

int Byte(double V) { return static_cast<int>(std::nearbyint(V * 255)); }  // halves to even

// RGB of the sixteen corners of the CMYK unit hypercube, indexed by C·8 + M·4 + Y·2 + K.
constexpr double kCorners[16][3] = {
    {1, 1, 1},                {0.1373, 0.1216, 0.1255}, {1, 0.949, 0},           {0.1098, 0.102, 0},
    {0.9255, 0, 0.549},       {0.1412, 0, 0},           {0.9294, 0.1098, 0},     {0.1333, 0, 0},
    {0, 0.6784, 0.9373},      {0, 0.0588, 0.1412},      {0, 0.651, 0.4549},      {0, 0.0745, 0},
    {0.1804, 0.1922, 0.5725}, {0, 0, 0.0078},           {0.2118, 0.2119, 0.2235}, {0, 0, 0},
};

}  // namespace

TPDFColorValue PackRGB(double R, double G, double B) {
  return static_cast<TPDFColorValue>(Byte(B) * 65536 + Byte(G) * 256 + Byte(R));
}

TPDFRGBColor TPDFSimpleColorManager::CMYK2RGB(const TPDFCMYKColor& C) const {
  if (!FFixedGamma) {
    const double k = C.Black;
    return {1 - std::min(1.0, k + (1 - k) * C.Cyan), 1 - std::min(1.0, k + (1 - k) * C.Magenta),
            1 - std::min(1.0, k + (1 - k) * C.Yellow)};
  }
  const double w[4][2] = {{1 - C.Cyan, C.Cyan}, {1 - C.Magenta, C.Magenta}, {1 - C.Yellow, C.Yellow}, {1 - C.Black, C.Black}};
  double rgb[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    const double weight = w[0][(corner >> 3) & 1] * w[1][(corner >> 2) & 1] * w[2][(corner >> 1) & 1] * w[3][corner & 1];
    for (int i = 0; i < 3; ++i) rgb[i] += weight * kCorners[corner][i];
  }
  return {rgb[0], rgb[1], rgb[2]};
}

TPDFColorValue TPDFSimpleColorManager::RGB2Color(const TPDFRGBColor& C) const {
  return PackRGB(Clamp01(C.Red), Clamp01(C.Green), Clamp01(C.Blue));
}

TPDFXYZColor TPDFSimpleColorManager::Lab2XYZ(const TPDFLabColor& C) const {
  const double l = std::clamp(C.L, 0.0, 100.0);
  const double a = std::clamp(C.a, LabRange.aMin, LabRange.aMax);
  const double b = std::clamp(C.b, LabRange.bMin, LabRange.bMax);
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto g = [](double t) { return t >= 6.0 / 29 ? t * t * t : (t - 4.0 / 29) * 108.0 / 841; };
  return {WhitePoint.X * g(fx), WhitePoint.Y * g(fy), WhitePoint.Z * g(fz)};
}

TPDFRGBColor TPDFSimpleColorManager::XYZ2RGB(const TPDFXYZColor& C) const {
  auto gamma = [](double v) {
    v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return Clamp01(v);
  };
  // The sRGB primaries, to go with the sRGB curve above: the page is written as sRGB.
  return {gamma(3.2406 * C.X - 1.5372 * C.Y - 0.4986 * C.Z), gamma(-0.9689 * C.X + 1.8758 * C.Y + 0.0415 * C.Z),
          gamma(0.0557 * C.X - 0.2040 * C.Y + 1.0570 * C.Z)};
}

TPDFRGBColor TPDFSimpleColorManager::Lab2RGB(const TPDFLabColor& C) const {
  // Lab is relative to the space's white point and the display's white is D65: scaling each
  // coordinate by the ratio of the two (von Kries) shows the medium's white as white, as
  // readers do. Taken unadapted, the usual D50 white would come out cream.
  const TPDFXYZColor xyz = Lab2XYZ(C);
  return XYZ2RGB({xyz.X * kDisplayWhite.X / WhitePoint.X, xyz.Y * kDisplayWhite.Y / WhitePoint.Y,
                  xyz.Z * kDisplayWhite.Z / WhitePoint.Z});
}

bool TPDFSimpleColorManager::SetWhitePoint(double WX, double WY, double WZ) {
  if (WX > 0 && WY == 1 && WZ > 0) {
    WhitePoint = {WX, 1, WZ};
    return true;
  }
  WhitePoint = kDisplayWhite;
  return false;
}

void TPDFSimpleColorManager::SetLabRange(double AMin, double AMax, double BMin, double BMax) {
  LabRange.aMin = AMin;
  LabRange.aMax = AMax;
  LabRange.bMin = BMin;
  LabRange.bMax = BMax;
}

}  // namespace rastelle
