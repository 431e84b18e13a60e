#include "pdf/codecs/WriterResolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rastelle {

namespace {

constexpr double kMaxPixelsPerMetre = std::numeric_limits<std::int32_t>::max();
constexpr double kMetresPerInch = 0.0254;

}  // namespace

int RoundHalfEven(double Value) noexcept {
  if (std::isnan(Value)) return 0;
  if (Value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (Value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  // nearbyint follows the current rounding mode, which is to-nearest-even unless someone
  // changed it; do it by hand so no floating-point environment can change the answer.
  double Floor = std::floor(Value);
  double Frac = Value - Floor;
  if (Frac > 0.5 || (Frac == 0.5 && std::fmod(Floor, 2.0) != 0.0)) Floor += 1.0;
  return static_cast<int>(Floor);
}

std::int32_t BMPPixelsPerMetre(double DPI) noexcept {
  if (!(DPI > 0)) return 0;
  // long double keeps 4330.708… from slipping to the wrong side for DPIs whose product is
  // an exact integer in decimal but not in binary.
  long double PPM = static_cast<long double>(DPI) * 1000.0L / 25.4L;
  if (PPM >= kMaxPixelsPerMetre) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(PPM);
}

std::uint32_t PNGPixelsPerMetre(int R) noexcept {
  if (R <= 0) R = 96;
  if (R > kMaxPNGResolution) R = kMaxPNGResolution;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(R) * 10000 / 254 + 1);
}

std::uint16_t JPEGDensity(double DPI) noexcept {
  if (!(DPI >= 0.5)) return 0;
  if (DPI >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(RoundHalfEven(DPI));
}

double TIFFResolution(double DPI) noexcept {
  if (!(DPI > 0) || std::isinf(DPI)) return 96.0;
  return std::min(DPI, kMaxPixelsPerMetre * kMetresPerInch);
}

}  // namespace rastelle
