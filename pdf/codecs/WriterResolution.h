#pragma once
// How each output format stores the resolution that travels beside the page bitmap.
// The formats disagree on units and rounding; every writer takes its value from here so
// the conversions stay exactly as the formats' readers expect them, whatever the DPI.
#include <cstdint>

namespace rastelle {

// Round to nearest, halves to even; NaN gives 0 and the result saturates at the int range.
int RoundHalfEven(double Value) noexcept;

// BMP (and the TIFF writers): Trunc(DPI × 1000 / 25.4) pixels per metre; 110 dpi gives
// 4330. The header field is a signed 32-bit value, so NaN and negative DPI give 0 and
// huge DPI saturates at INT32_MAX instead of wrapping.
std::int32_t BMPPixelsPerMetre(double DPI) noexcept;

// PNG: R × 10000 div 254 + 1 for the integer resolution R, with R ≤ 0 replaced by 96;
// 110 gives 4331. R is capped so the value stays inside the 31 bits PNG allows.
std::uint32_t PNGPixelsPerMetre(int R) noexcept;

// The largest integer resolution PNGPixelsPerMetre accepts without capping.
inline constexpr int kMaxPNGResolution = 54'546'084;

// JPEG: the rounded DPI as a 16-bit density, or 0 when the DPI gives no usable density
// (NaN, below 0.5); huge values saturate at 65535.
std::uint16_t JPEGDensity(double DPI) noexcept;

// TIFF: the DPI itself, with 96 for a value that is not a positive finite number, and
// capped where the BMP field caps it.
double TIFFResolution(double DPI) noexcept;

}  // namespace rastelle
