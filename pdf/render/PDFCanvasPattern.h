#pragma once
// What the canvas asks of a pattern or shading that replaces a fill colour. The pattern
// classes implement it; the canvas only borrows them for as long as they are set.
#include <cstdint>

#include "pdf/render/PDFBrush.h"
#include "pdf/render/PDFDeviceRect.h"

struct _cairo;

namespace rastelle {

class TPDFPictra;

class TPDFCanvasPattern {
 public:
  virtual ~TPDFCanvasPattern() = default;
  // False while the pattern's type is unknown: the canvas then fills with its solid
  // colour and fill alpha, as if no pattern were set.
  virtual bool IsKnownType() const = 0;
  // A brush for one fill, made from the canvas's current matrix (GetCurrentXForm) and
  // page height as the pattern needs. An empty brush paints nothing.
  virtual TPDFBrush CreateBrush(const TPDFPictra& Canvas) const = 0;
  // The brush for painting in Color (0x00BBGGRR, the colour given with the pattern):
  // patterns that carry their own colours ignore it. Area, when known, bounds the pixels
  // the brush will paint; a pattern may then make a brush that is right only there.
  virtual TPDFBrush CreateBrushIn(const TPDFPictra& Canvas, std::uint32_t /*Color*/,
                                  const TPDFDeviceRect* /*Area*/) const {
    return CreateBrush(Canvas);
  }
  // Shadings paint themselves rather than through a brush: PaintShading covers Cr's
  // clip area (the canvas clips it to what is filled or stroked) with the shading, at
  // the constant opacity Alpha.
  virtual bool IsShading() const { return false; }
  virtual void PaintShading(_cairo* /*Cr*/, const TPDFPictra& /*Canvas*/, double /*Alpha*/) const {}
};

}  // namespace rastelle
