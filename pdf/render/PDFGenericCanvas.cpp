/*
 * Records outlines as a list of commands and replays them onto any canvas. Each path method of
 * TPDFGenericShape packs its points into one TPDFGenericShapeCommand and hands it to Append, which
 * stores it by index in a pre-sized array. DrawShape walks the first CommandCount entries in
 * order, maps every stored point through the matrix, and calls the matching virtual method of the
 * canvas. A glyph recorded once can therefore be drawn at any transform.
 */
#include "pdf/render/PDFGenericCanvas.h"

namespace rastelle {

namespace {
// Slots added at each growth step; a new shape also starts with this many slots.
constexpr int kShapeGrowth = 20;
}

void TPDFGenericCanvas::DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat) {
  // Only points are mapped; close, stroke and fill commands carry no coordinates, so a shape
  // recorded in its own space reaches the canvas in device pixels.
  auto Map = [&Mat](double X, double Y) { return Transform(Mat, {X, Y}); };
  for (int i = 0; i < Shape.CommandCount(); ++i) {
    const TPDFGenericShapeCommand& C = Shape.Command(i);
    switch (C.CommandType) {
      case ctBegin: BeginPath(); break;
      case ctMove: { const auto P = Map(C.X1, C.Y1); MoveTo(P.X, P.Y); break; }
      case ctLine: { const auto P = Map(C.X1, C.Y1); AddLineToPath(P.X, P.Y); break; }
      case ctBezier: {
        const auto A = Map(C.X1, C.Y1), B = Map(C.X2, C.Y2), E = Map(C.X3, C.Y3);
        AddBezierToPath(A.X, A.Y, B.X, B.Y, E.X, E.Y);
        break;
      }
      case ctQBezier: {
        const auto Q = Map(C.X1, C.Y1), E = Map(C.X2, C.Y2);
        AddQBezierToPath(Q.X, Q.Y, E.X, E.Y);
        break;
      }
      case ctClose: ClosePath(); break;
      case ctStroke: StrokePath(); break;
      case ctFill: FillPath(); break;
      case ctStrokeAndFill: StrokeAndFillPath(); break;
    }
  }
}

// FCommands is sized up front, so Append writes by index rather than pushing; FCommandSize follows
// its length.
TPDFGenericShape::TPDFGenericShape() : FCommands(kShapeGrowth), FCommandSize(kShapeGrowth) {}

void TPDFGenericShape::Append(const TPDFGenericShapeCommand& Command) {
  FCommands[static_cast<std::size_t>(FCommandCount)] = Command;
  ++FCommandCount;
  // The array always keeps one free slot: it grows as soon as it is full.
  if (FCommandCount == FCommandSize) {
    // Example: the 20th append brings the count to 20, the size grows to 40, and slot 20 is ready
    // for the next command.
    FCommandSize += kShapeGrowth;
    FCommands.resize(static_cast<std::size_t>(FCommandSize));
  }
}

// Fields left out of the brace initialiser stay 0: a move fills only X1 and Y1, a quadratic curve
// fills X1 to Y2, and close, stroke and fill commands fill none.
void TPDFGenericShape::MoveTo(double X, double Y) { Append({ctMove, X, Y}); }
void TPDFGenericShape::AddLineToPath(double X, double Y) { Append({ctLine, X, Y}); }
void TPDFGenericShape::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  Append({ctBezier, AX, AY, BX, BY, EX, EY});
}
void TPDFGenericShape::AddQBezierToPath(double QX, double QY, double EX, double EY) {
  Append({ctQBezier, QX, QY, EX, EY});
}
void TPDFGenericShape::ClosePath() { Append({ctClose}); }
void TPDFGenericShape::StrokePath() { Append({ctStroke}); }
void TPDFGenericShape::FillPath() { Append({ctFill}); }
void TPDFGenericShape::StrokeAndFillPath() { Append({ctStrokeAndFill}); }

}  // namespace rastelle
