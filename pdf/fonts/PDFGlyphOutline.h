#pragma once
// The outline of one glyph as the font programs hand it to a rasterizer: moves, lines,
// cubic curves and closes. TrueType outlines are in 1000-unit glyph space; Type 1 and
// CFF outlines are in font units, to be scaled by the decoder's FontMatrixScaling.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastelle {

enum TPDFOutlineOp : std::uint8_t { ooMoveTo, ooLineTo, ooCurveTo, ooClosePath };

struct TPDFOutlinePoint {
  double X = 0;
  double Y = 0;
};

// MoveTo and LineTo use P[0]; CurveTo uses P[0], P[1] (controls) and P[2] (end).
struct TPDFOutlineCommand {
  TPDFOutlineOp Op = ooMoveTo;
  TPDFOutlinePoint P[3];
};

struct TPDFOutlineBounds {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

class TPDFGlyphOutline {
 public:
  // Starting a new contour closes an open one first, so every drawn contour is closed.
  void MoveTo(double X, double Y);
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // A quadratic segment, stored as the cubic that traces the same curve.
  void QuadTo(double CX, double CY, double X, double Y);
  void ClosePath();
  // Closes the open contour and drops a trailing move that drew nothing.
  void Finish();
  void Reserve(std::size_t Commands) { FCommands.reserve(Commands); }

  bool Empty() const { return FCommands.empty(); }
  std::size_t Count() const { return FCommands.size(); }
  const std::vector<TPDFOutlineCommand>& Commands() const { return FCommands; }
  TPDFOutlinePoint CurrentPoint() const { return FCurrent; }
  // The box around every point, control points included; false for an empty outline.
  bool Bounds(TPDFOutlineBounds& B) const;
  // Number of closed contours (ClosePath commands).
  std::size_t ContourCount() const;
  // True once the command budget is spent; further commands are dropped.
  bool Overflowed() const { return FOverflow; }

 private:
  bool Add(const TPDFOutlineCommand& C);
  std::vector<TPDFOutlineCommand> FCommands;
  TPDFOutlinePoint FCurrent;
  bool FOpen = false;
  bool FOverflow = false;
};

}  // namespace rastelle
