#pragma once
// What the transparency parts of the anti-aliasing back end share: soft masks, blend
// operators, and painting a picture through a mask.
#include <cairo.h>

#include <cstdint>
#include <memory>

#include "pdf/render/PDFPictra.h"

namespace rastelle {

// Coverage in device pixels: the pixel (i, j) of the A8 surface covers device pixel
// (X + i, Y + j).
class TPDFPictra::TMask final : public TPDFDeviceMask {
 public:
  TMask(cairo_surface_t* Surface, int X, int Y, std::shared_ptr<std::uint64_t> Counter, std::uint64_t Bytes)
      : FSurface(Surface), FX(X), FY(Y), FCounter(std::move(Counter)), FBytes(Bytes) {}
  ~TMask() override {
    cairo_surface_destroy(FSurface);
    *FCounter -= FBytes;
  }
  TMask(const TMask&) = delete;
  TMask& operator=(const TMask&) = delete;

  cairo_surface_t* FSurface;
  int FX, FY;

 private:
  std::shared_ptr<std::uint64_t> FCounter;
  std::uint64_t FBytes;
};

// The cairo operator of a blend mode; OVER for Normal and any unknown mode.
cairo_operator_t OperatorFor(TPDFBlendMode Mode);

// Paints the source with Alpha, through Mask (placed at MaskX, MaskY in device pixels)
// when there is one, by the operator set.
void PaintThrough(cairo_t* Cr, double Alpha, cairo_surface_t* Mask, int MaskX, int MaskY);

}  // namespace rastelle
