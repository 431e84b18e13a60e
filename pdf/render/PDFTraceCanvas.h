#pragma once
// The raster device that also writes one text line per painting call, so that operator
// sequences can be checked without looking at pixels. Lines look like
//   FillPath nz 4pts #0000FF a1
//   StrokePath 2pts #000000 a1 w1 cap0 join0 ml10 dash[3 1]@0
//   NullPath 4pts clip eo
// Colours are written #RRGGBB, numbers with up to six significant digits. Path building
// is written too ("MoveTo 1 2", "LineTo …", "CurveTo …", "ClosePath") when asked for.
// State and clip bookkeeping are those of TPDFPictra, so snapshot handles are real.
#include <string>
#include <vector>

#include "pdf/render/PDFPictra.h"

namespace rastelle {

class TPDFTraceCanvas : public TPDFPictra {
 public:
  explicit TPDFTraceCanvas(bool TraceSegments = false) : FTraceSegments(TraceSegments) {}

  const std::vector<std::string>& Lines() const noexcept { return FLines; }
  std::string Text() const;  // the lines, each ended by '\n'
  void Clear() noexcept { FLines.clear(); }

  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) override;
  void AddQBezierToPath(double QX, double QY, double EX, double EY) override;
  void ClosePath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void NullPath() override;
  void FillClippingPath() override;
  TPDFClipRegion GetCurrentClipRegion() override;
  void SetClippingRegion(TPDFClipRegion Region) override;
  void DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                  TPDFPoint BottomLeft) override;

 private:
  std::string PathSummary() const;  // "nz 4pts"
  std::string FillPart() const;     // "#0000FF a1" or "pattern"
  std::string StrokePart() const;   // "#000000 a1 w1 cap0 join0 ml10 [dash…]"
  void Add(std::string Line) { FLines.push_back(std::move(Line)); }

  bool FTraceSegments;
  std::vector<std::string> FLines;
};

}  // namespace rastelle
