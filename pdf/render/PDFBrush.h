#pragma once
// A paint that replaces the solid colour of a fill: a solid ARGB colour, a linear
// gradient with colour stops, or a texture tiled from a picture, each with a transform
// from brush space to device pixels. Shadings and patterns build brushes through these
// entry points; the canvas fills with them. An empty brush paints nothing.
#include <cstdint>
#include <memory>
#include <span>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/PDFCanvasImage.h"

struct _cairo_pattern;
struct _cairo_surface;

namespace rastelle {

// A canvas colour (0x00BBGGRR) with an opacity as the library's 0xAARRGGBB:
// AA = Round(alpha × 255), halves to even; red and blue change places.
std::uint32_t ColorToARGB(std::uint32_t Color, double Alpha);

class TPDFBrush {
 public:
  TPDFBrush() = default;

  // Colours here are 0xAARRGGBB, as the graphics library takes them.
  static TPDFBrush Solid(std::uint32_t ARGB);
  // Runs from P0 (position 0) to P1 (position 1) and repeats beyond both ends. Colours
  // and positions pair up; positions rise from 0 to 1. Fewer than two stops, a
  // zero-length axis or non-finite values give an empty brush.
  static TPDFBrush LinearGradient(TPDFPoint P0, TPDFPoint P1, std::span<const std::uint32_t> ARGBColors,
                                  std::span<const float> Positions);
  // The picture repeated in both directions; brush space is the picture's pixel grid.
  static TPDFBrush Texture(const TPDFCanvasImage& Image);
  // The same from a cairo image surface, which the brush shares rather than copies;
  // tePaintOnce shows the picture once and paints nothing around it.
  enum TTextureExtent { teRepeat, tePaintOnce };
  static TPDFBrush Texture(_cairo_surface* Surface, TTextureExtent Extent = teRepeat);

  bool Empty() const noexcept { return !FPattern; }
  // Replaces the brush-to-device transform. A singular or non-finite matrix is refused
  // and the transform stays as it was.
  void SetTransform(const TPDFXForm& XForm);
  // Applies a scale before the current transform.
  void ScaleTransform(double SX, double SY);
  const TPDFXForm& GetTransform() const noexcept { return FTransform; }

  _cairo_pattern* Native() const noexcept { return FPattern.get(); }

 private:
  struct TRelease { void operator()(_cairo_pattern* P) const noexcept; };
  std::unique_ptr<_cairo_pattern, TRelease> FPattern;
  TPDFXForm FTransform;
};

}  // namespace rastelle
