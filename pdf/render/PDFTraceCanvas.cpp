/*
 * Records each painting call of the raster device as one text line in FLines, then forwards the
 * call to TPDFPictra, so pixels and clip handles come out as they would without tracing. Fill,
 * stroke, clip and bitmap calls are always recorded; path building is recorded only when
 * FTraceSegments is set. Each paint line is built from the path and state as they stand before the
 * base call runs. Num, Color and Points give every line the same number and colour format.
 */
#include "pdf/render/PDFTraceCanvas.h"

#include <charconv>

#include "pdf/core/PDFChars.h"

namespace rastelle {

namespace {

// Six significant digits in general form: 0.1234567 becomes "0.123457" and 0.0000001 becomes
// "1e-07". A negative zero is written "0" so that it reads like zero.
std::string Num(double V) {
  char Buf[32];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::general, 6);
  std::string S(Buf, R.ptr);
  return S == "-0" ? "0" : S;
}

std::string Color(std::uint32_t C) {
  std::string S = "#";
  for (int Shift : {0, 8, 16}) {  // red is the low byte
    // Each byte goes out as two hex digits, high nibble first, so 0xFF0000 (blue in bits 16 to 23)
    // is written "#0000FF".
    const unsigned B = (C >> Shift) & 0xFF;
    S += PDFHexDigit(B >> 4);
    S += PDFHexDigit(B);
  }
  return S;
}

std::string Points(std::initializer_list<double> Values) {
  std::string S;
  // Each value gets a leading space, so "MoveTo" + Points({1, 2}) gives "MoveTo 1 2".
  for (double V : Values) S += " " + Num(V);
  return S;
}

}  // namespace

std::string TPDFTraceCanvas::Text() const {
  std::string S;
  for (const std::string& L : FLines) S += L + '\n';
  return S;
}

std::string TPDFTraceCanvas::PathSummary() const {
  // The rule the path will be painted with: combine mode takes the current fill mode.
  const TPDFFillMode Rule = PathCombineMode() == cmCombinePaths ? (FillMode() == pfWinding ? pfWinding : pfAlternate)
                                                                : PathFillMode();
  // Any rule other than pfWinding is written "eo". The count is the number of path points.
  return std::string(Rule == pfWinding ? "nz " : "eo ") + std::to_string(PathPoints().size()) + "pts";
}

std::string TPDFTraceCanvas::FillPart() const {
  // A pattern of unknown type is reported by the fill colour and alpha instead.
  if (FillPattern() && FillPattern()->IsKnownType()) return "pattern";
  return Color(FillColor()) + " a" + Num(FillAlpha());
}

std::string TPDFTraceCanvas::StrokePart() const {
  std::string S = Color(StrokeColor()) + " a" + Num(StrokeAlpha()) + " w" + Num(LineWidth()) + " cap" +
                  std::to_string(LineCapStyle()) + " join" + std::to_string(LineJoinStyle()) + " ml" + Num(MiterLimit());
  // The dash part appears only for a non-empty array: {3, 1} with phase 0 adds " dash[3 1]@0".
  if (!LineDashArray().empty()) {
    S += " dash[";
    for (std::size_t i = 0; i < LineDashArray().size(); ++i) S += (i ? " " : "") + Num(LineDashArray()[i]);
    S += "]@" + Num(LineDashPhase());
  }
  return S;
}

void TPDFTraceCanvas::BeginPath() {
  if (FTraceSegments) Add("BeginPath");
  TPDFPictra::BeginPath();
}

void TPDFTraceCanvas::MoveTo(double X, double Y) {
  if (FTraceSegments) Add("MoveTo" + Points({X, Y}));
  TPDFPictra::MoveTo(X, Y);
}

void TPDFTraceCanvas::AddLineToPath(double X, double Y) {
  if (FTraceSegments) Add("LineTo" + Points({X, Y}));
  TPDFPictra::AddLineToPath(X, Y);
}

void TPDFTraceCanvas::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  if (FTraceSegments) Add("CurveTo" + Points({AX, AY, BX, BY, EX, EY}));
  TPDFPictra::AddBezierToPath(AX, AY, BX, BY, EX, EY);
}

void TPDFTraceCanvas::AddQBezierToPath(double QX, double QY, double EX, double EY) {
  if (FTraceSegments) Add("QCurveTo" + Points({QX, QY, EX, EY}));
  // Record the cubic it becomes only once, not a second CurveTo line.
  const bool Saved = FTraceSegments;
  FTraceSegments = false;
  TPDFPictra::AddQBezierToPath(QX, QY, EX, EY);
  // The flag is restored rather than set to true, so a canvas built without segment tracing stays
  // silent.
  FTraceSegments = Saved;
}

void TPDFTraceCanvas::ClosePath() {
  if (FTraceSegments) Add("ClosePath");
  TPDFPictra::ClosePath();
}

void TPDFTraceCanvas::FillPath() {
  Add("FillPath " + PathSummary() + " " + FillPart() + (IsClippingPath() ? " clip" : ""));
  TPDFPictra::FillPath();
}

void TPDFTraceCanvas::StrokePath() {
  Add("StrokePath " + std::to_string(PathPoints().size()) + "pts " + StrokePart() + (IsClippingPath() ? " clip" : ""));
  TPDFPictra::StrokePath();
}

void TPDFTraceCanvas::StrokeAndFillPath() {
  Add("StrokeAndFillPath " + PathSummary() + " " + FillPart() + " " + StrokePart() +
      (IsClippingPath() ? " clip" : ""));
  TPDFPictra::StrokeAndFillPath();
}

void TPDFTraceCanvas::NullPath() {
  std::string L = "NullPath " + std::to_string(PathPoints().size()) + "pts";
  if (IsClippingPath()) {
    // A clipping null path is reported as applied only when the settings process null paths and
    // the path is valid; otherwise the line says "clip-ignored".
    const bool Applied = Settings().ProcessNullPath && ValidPath();
    L += Applied ? (PathFillMode() == pfWinding ? " clip nz" : " clip eo") : " clip-ignored";
  }
  Add(std::move(L));
  TPDFPictra::NullPath();
}

void TPDFTraceCanvas::FillClippingPath() {
  Add("FillClippingPath");
  TPDFPictra::FillClippingPath();
}

TPDFClipRegion TPDFTraceCanvas::GetCurrentClipRegion() {
  // The handle is logged after the base call returns it, so the line shows the handle actually in
  // use.
  const TPDFClipRegion R = TPDFPictra::GetCurrentClipRegion();
  Add("GetCurrentClipRegion " + std::to_string(R));
  return R;
}

void TPDFTraceCanvas::SetClippingRegion(TPDFClipRegion Region) {
  Add("SetClippingRegion " + std::to_string(Region));
  TPDFPictra::SetClippingRegion(Region);
}

void TPDFTraceCanvas::DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                                 TPDFPoint BottomLeft) {
  Add("DrawBitmap " + std::to_string(Image.Width) + "x" + std::to_string(Image.Height) + " (" + Num(TopLeft.X) +
      "," + Num(TopLeft.Y) + ") (" + Num(TopRight.X) + "," + Num(TopRight.Y) + ") (" + Num(BottomLeft.X) + "," +
      Num(BottomLeft.Y) + ")");
  TPDFPictra::DrawBitmap(Image, TopLeft, TopRight, BottomLeft);
}

}  // namespace rastelle
