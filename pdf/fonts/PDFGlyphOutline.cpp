/*
 * Collects a glyph outline as a list of move, line, curve and close commands, capped at
 * kMaxGlyphCommands. The outline tracks the current point and whether a contour is open. Segments
 * that arrive with no contour open start one at the current point, and each MoveTo closes the
 * contour before it. Finish must follow the last segment: it closes the final contour and drops a
 * dangling move before Bounds or ContourCount read the list.
 */
#include "pdf/fonts/PDFGlyphOutline.h"

#include <algorithm>

#include "platform/Limits.h"

namespace rastelle {

bool TPDFGlyphOutline::Add(const TPDFOutlineCommand& C) {
  // Once full, further commands are dropped and FOverflow is set, so the outline stays a prefix of
  // what was drawn.
  if (FCommands.size() >= limits::kMaxGlyphCommands) {
    FOverflow = true;
    return false;
  }
  FCommands.push_back(C);
  return true;
}

void TPDFGlyphOutline::MoveTo(double X, double Y) {
  ClosePath();
  FCurrent = {X, Y};
  // Consecutive moves collapse: only the last one starts the contour.
  if (!FCommands.empty() && FCommands.back().Op == ooMoveTo) {
    FCommands.back().P[0] = FCurrent;
    return;
  }
  TPDFOutlineCommand C;
  C.Op = ooMoveTo;
  C.P[0] = FCurrent;
  Add(C);
}

void TPDFGlyphOutline::LineTo(double X, double Y) {
  // After a ClosePath, a segment starts a new contour at the last drawn point, not at the closed
  // contour's start.
  if (!FOpen && (FCommands.empty() || FCommands.back().Op != ooMoveTo)) MoveTo(FCurrent.X, FCurrent.Y);
  TPDFOutlineCommand C;
  C.Op = ooLineTo;
  C.P[0] = {X, Y};
  if (Add(C)) FOpen = true;
  FCurrent = {X, Y};
}

void TPDFGlyphOutline::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  if (!FOpen && (FCommands.empty() || FCommands.back().Op != ooMoveTo)) MoveTo(FCurrent.X, FCurrent.Y);
  TPDFOutlineCommand C;
  C.Op = ooCurveTo;
  C.P[0] = {X1, Y1};
  C.P[1] = {X2, Y2};
  C.P[2] = {X3, Y3};
  if (Add(C)) FOpen = true;
  FCurrent = {X3, Y3};
}

void TPDFGlyphOutline::QuadTo(double CX, double CY, double X, double Y) {
  const double X0 = FCurrent.X, Y0 = FCurrent.Y;
  // Raises the quadratic to a cubic with control points two thirds of the way toward CX, CY. From
  // (0,0) with control (30,60) to (90,0) this gives (20,40) and (50,40).
  CurveTo(X0 + 2.0 / 3.0 * (CX - X0), Y0 + 2.0 / 3.0 * (CY - Y0), X + 2.0 / 3.0 * (CX - X),
          Y + 2.0 / 3.0 * (CY - Y), X, Y);
}

void TPDFGlyphOutline::ClosePath() {
  if (!FOpen) return;
  TPDFOutlineCommand C;
  C.Op = ooClosePath;
  Add(C);
  FOpen = false;
}

void TPDFGlyphOutline::Finish() {
  ClosePath();
  // A move left with no segment after it would otherwise count as an empty contour in Bounds.
  if (!FCommands.empty() && FCommands.back().Op == ooMoveTo) FCommands.pop_back();
}

// Uses curve control points, so the box can be larger than the drawn curve. It returns false when
// there are no commands.
bool TPDFGlyphOutline::Bounds(TPDFOutlineBounds& B) const {
  bool Any = false;
  auto Take = [&](const TPDFOutlinePoint& P) {
    if (!Any) {
      B = {P.X, P.Y, P.X, P.Y};
      Any = true;
      return;
    }
    B.XMin = std::min(B.XMin, P.X);
    B.YMin = std::min(B.YMin, P.Y);
    B.XMax = std::max(B.XMax, P.X);
    B.YMax = std::max(B.YMax, P.Y);
  };
  for (const TPDFOutlineCommand& C : FCommands) {
    switch (C.Op) {
      case ooMoveTo:
      case ooLineTo: Take(C.P[0]); break;
      case ooCurveTo: Take(C.P[0]); Take(C.P[1]); Take(C.P[2]); break;
      case ooClosePath: break;
    }
  }
  return Any;
}

// Counts ClosePath commands, so a contour is counted only once it is closed, for example by
// Finish.
std::size_t TPDFGlyphOutline::ContourCount() const {
  return static_cast<std::size_t>(
      std::count_if(FCommands.begin(), FCommands.end(), [](const TPDFOutlineCommand& C) { return C.Op == ooClosePath; }));
}

}  // namespace rastelle
