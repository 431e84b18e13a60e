#pragma once
// Shrinking a picture by whole factors before it is drawn much smaller than its size:
// averaging blocks of pixels costs one addition per channel and pixel, where sampling
// the whole picture through the graphics library's box filter costs many times that.
#include <cairo.h>

namespace rastelle {

struct TReductionFactors {
  int X = 1, Y = 1;
  bool Any() const noexcept { return X > 1 || Y > 1; }
};

// The whole factors by which a picture drawn at ScaleX × ScaleY device pixels per picture
// pixel can be averaged down and still have at least one picture pixel per device pixel
// left for the final sampling (1 where the picture is not drawn smaller).
TReductionFactors ReductionFor(double ScaleX, double ScaleY);

// A new surface of Source's format (RGB24 or ARGB32, premultiplied alpha averages as it
// must) whose pixel (x, y) is the mean of Source's block of Factors.X × Factors.Y pixels
// at (x Factors.X, y Factors.Y); blocks at the right and bottom edges average the pixels
// they have. nullptr for other formats or when the surface cannot be made.
cairo_surface_t* ReduceSurface(cairo_surface_t* Source, TReductionFactors Factors);

}  // namespace rastelle
