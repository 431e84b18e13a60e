#pragma once
// A device that draws nothing and gathers the bounds of what would be painted: fills,
// strokes (widened by half the pen), glyphs, images and shadings, each cut to the clip in
// force. Clips are kept as their bounding rectangles, so the bounds may be larger than
// the painted pixels but never smaller.
#include <vector>

#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFDeviceRect.h"

namespace rastelle {

class TPDFBBoxDevice final : public TPDFDevice {
 public:
  // The bounds of everything painted so far in device coordinates; Empty() when nothing.
  const TPDFDeviceRect& Bounds() const noexcept { return FBounds; }

  // The page bitmap bounds the clip (and so the shadings); without a page it is open.
  void BeginPage(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings, double PageHeight) override;
  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) override;
  void ClosePath() override {}
  bool PathEmpty() const override { return !FHasSegments; }
  void Fill(const TPDFFillStyle& Style) override { PaintPath(0); }
  void Stroke(const TPDFStrokeStyle& Style) override { PaintPath(Style.Width / 2); }
  void FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) override { PaintPath(Stroke.Width / 2); }
  void SetClippingPath(TPDFFillMode Mode) override { FClipPending = true; }
  void NullPath() override { PaintPath(-1); }
  void FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight, TPDFPoint BottomLeft) override;
  void FillShading(const TPDFFillStyle& Style) override { Add(FClip); }
  TPDFClipRegion GetCurrentClipRegion() override;
  void SetClippingRegion(TPDFClipRegion Region) override;

 private:
  void Include(double X, double Y);
  // Adds the path widened by Margin (no paint when negative), then applies a pending clip.
  void PaintPath(double Margin);
  void Add(const TPDFDeviceRect& Rect);

  TPDFDeviceRect FBounds;
  TPDFDeviceRect FPath;
  bool FPathOpen = false, FHasSegments = false, FClipPending = false;
  double FX = 0, FY = 0;
  TPDFDeviceRect FClip{-1e300, -1e300, 1e300, 1e300};
  std::vector<TPDFDeviceRect> FSnapshots;  // by handle − 1
};

}  // namespace rastelle
