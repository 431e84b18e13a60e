#pragma once
// The abstract drawing canvas and the recorded outlines that are replayed onto it: the
// glyph rasterizers and the EPS exporter draw through it. The content interpreter draws
// through TPDFDevice (PDFDevice.h), which TPDFPictra implements as well. All coordinates
// reaching a canvas are device pixels (doubles).
#include <cstdint>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/PDFCanvasImage.h"

namespace rastelle {

class TPDFGenericShape;

class TPDFGenericCanvas {
 public:
  virtual ~TPDFGenericCanvas() = default;

  virtual void BeginPath() = 0;
  virtual void MoveTo(double X, double Y) = 0;
  virtual void AddLineToPath(double X, double Y) = 0;
  // Cubic Bézier from the current point through control points A and B to the end.
  virtual void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) = 0;
  // Quadratic Bézier from the current point with control point Q to the end E.
  virtual void AddQBezierToPath(double QX, double QY, double EX, double EY) = 0;
  virtual void ClosePath() = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokeAndFillPath() = 0;
  // Draws the picture into the parallelogram whose corners receive the picture's
  // top-left, top-right and bottom-left pixels.
  virtual void DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                          TPDFPoint BottomLeft) = 0;
  // Whether pictures with alpha are best handed over premultiplied (ipfARGB32): a canvas
  // that composites in that form draws an image prepared once that way without another
  // conversion; one that writes the colours out wants them straight (ipfBGRA32).
  virtual bool PrefersPremultipliedImages() const { return false; }
  // The base keeps no matrix: it ignores the one given and answers all zeros.
  virtual void SetCurrentXForm(const TPDFXForm& XForm) {}
  virtual TPDFXForm GetCurrentXForm() const { return TPDFXForm{0, 0, 0, 0, 0, 0}; }

  // Replays the shape's commands on this canvas with every point mapped by Mat.
  void DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat);
};

enum TPDFGenericShapeCommandType {
  ctBegin, ctMove, ctLine, ctBezier, ctQBezier, ctClose, ctStroke, ctFill, ctStrokeAndFill
};

struct TPDFGenericShapeCommand {
  TPDFGenericShapeCommandType CommandType = ctBegin;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

// An outline recorded once (a glyph) and replayed many times with DrawShape. It is a
// plain container, not a canvas: nothing is drawn when commands are added.
class TPDFGenericShape {
 public:
  TPDFGenericShape();

  void MoveTo(double X, double Y);
  void AddLineToPath(double X, double Y);
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY);
  void AddQBezierToPath(double QX, double QY, double EX, double EY);
  void ClosePath();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();

  int CommandCount() const noexcept { return FCommandCount; }
  int CommandSize() const noexcept { return FCommandSize; }
  const TPDFGenericShapeCommand& Command(int Index) const { return FCommands[static_cast<std::size_t>(Index)]; }

 private:
  void Append(const TPDFGenericShapeCommand& Command);

  std::vector<TPDFGenericShapeCommand> FCommands;  // FCommandSize entries, FCommandCount used
  int FCommandSize = 0;
  int FCommandCount = 0;
};

}  // namespace rastelle
