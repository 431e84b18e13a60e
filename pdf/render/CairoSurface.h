#pragma once
// Moving pixels between the engine's pictures and cairo image surfaces.
#include <cairo.h>

#include "pdf/render/PDFCanvasImage.h"

namespace rastelle {

class TPDFBitmap;

// A new RGB24 surface of the bitmap's size holding its pixels, or nullptr when cairo
// cannot make a surface that large.
cairo_surface_t* CreateSurfaceFromBitmap(const TPDFBitmap& Bitmap);

// A new transparent ARGB32 surface, or nullptr when cairo cannot make a surface that large.
cairo_surface_t* CreateClearSurface(int Width, int Height);
// A new white RGB24 surface, or nullptr as above.
cairo_surface_t* CreateWhiteSurface(int Width, int Height);

// Copies an RGB24 surface of the bitmap's size into the bitmap (24-bit BGR rows).
void CopySurfaceToBitmap(cairo_surface_t* Surface, TPDFBitmap& Bitmap) noexcept;

// A new surface holding a copy of the picture, premultiplied, colour key applied;
// nullptr when the picture is invalid or too large for cairo.
cairo_surface_t* CreateSurfaceFromImage(const TPDFCanvasImage& Image);

// A surface showing the picture for one drawing: a picture already in a cairo layout
// (ipfRGB24, ipfARGB32, 4-byte aligned, no colour key) is shown in place, so its pixels
// must stay alive and unchanged until the surface is destroyed; any other picture is
// copied as by CreateSurfaceFromImage. nullptr as there.
cairo_surface_t* SurfaceForImage(const TPDFCanvasImage& Image);

}  // namespace rastelle
