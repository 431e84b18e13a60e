#pragma once
// TPDFEPSExport: the PostScript target of the EPS destination. Every drawing operation
// becomes one line of PostScript text in a buffer (coordinates in PDF user space, the
// matrix travels as "cm" lines); SaveToStream writes the lines ended by CR LF.
//
// The document frame: StartDocument writes the header comments with the bounding box and
// the one-letter abbreviations the lines use; FinishDocument adds the custom-colour
// comments and "%%EOF".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/PDFEPSEncoding.h"
#include "pdf/render/PDFGenericCanvas.h"

namespace rastelle {

class TPDFEPSExport : public TPDFGenericCanvas {
 public:
  // Page box in PDF points.
  void StartDocument(double Top, double Right, double Bottom, double Left);
  void FinishDocument();
  // Appends every line followed by CR LF.
  void SaveToStream(std::string& Out) const;
  const std::vector<std::string>& Lines() const noexcept { return FBuffer; }

  // --- PostScript operations ---------------------------------------------------------
  void PSMoveTo(double X, double Y);
  void PSLineTo(double X, double Y);
  void PSCurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // The current point is the first control point.
  void PSCurveToV(double X2, double Y2, double X3, double Y3);
  // The end point is the second control point.
  void PSCurveToY(double X1, double Y1, double X3, double Y3);
  void PSNewPath();
  void PSClosePath();
  void PSFill(bool EvenOdd);
  void PSStroke();
  void PSClip(bool EvenOdd);
  // Fills the whole clip area with the current colour; the path being built is kept.
  void PSFillClip();
  void PSConcat(double A, double B, double C, double D, double E, double F);
  void PSConcat(const TPDFXForm& M) { PSConcat(M.eM11, M.eM12, M.eM21, M.eM22, M.eDx, M.eDy); }
  // q and Q; the colour in force is saved and restored with them.
  void PSSaveGraphicsState();
  void PSRestoreGraphicsState();
  // A width above 1000 is written as 1.
  void PSSetLineWidth(double Width);
  void PSSetLineCap(int Cap);
  void PSSetLineJoin(int Join);
  void PSSetMiterLimit(double Limit);
  // Dash and gap lengths in user space; empty is solid.
  void PSSetLineDash(const std::vector<double>& Dashes, double Phase);
  // A colour command ("0.5 setgray", "1 0 0 setrgbcolor", …), written only when it
  // differs from the last one written.
  void PSSetColor(const std::string& Command);
  // Draws Bitmap into the unit square of the current user space, its first row at the
  // top. Mask (nullptr for none) is reduced to a 1-bit mask at twice its size: where it is
  // white the image shows. Name becomes part of the PostScript names of this image.
  void PSImageFromBitmap(const TPDFEPSBitmap& Bitmap, const TPDFEPSBitmap* Mask, bool Stencil,
                         std::string_view Name);

  // --- the drawing canvas (glyph outlines arrive here) ---------------------------------
  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) override;
  void AddQBezierToPath(double QX, double QY, double EX, double EY) override;
  void ClosePath() override;
  void StrokePath() override;
  void FillPath() override;
  // Fills, then strokes the same path (the fill runs inside q … Q, which keeps the path).
  void StrokeAndFillPath() override;
  void DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                  TPDFPoint BottomLeft) override {}

  // The number format of every coordinate, width and matrix entry: at most four decimals,
  // rounded half to even, without trailing zeros ("0.5", "-0.25", "12.5", "100", "0").
  static std::string FormatNumber(double Value);

  const std::vector<std::string>& CustomColors() const noexcept { return FCustomColors; }
  const std::vector<std::string>& Images() const noexcept { return FImages; }
  const std::string& LastColor() const noexcept { return FLastColor; }

 private:
  void Add(std::string Line);
  std::string Point(double X, double Y) const { return FormatNumber(X) + " " + FormatNumber(Y); }
  void SetCurrentPoint(double X, double Y) { FX = X, FY = Y; }

  std::vector<std::string> FBuffer;
  std::vector<std::string> FImages;
  std::vector<std::string> FCustomColors;
  std::vector<std::string> FColorStack;
  std::string FLastColor;
  double FX = 0, FY = 0;
  double FStartX = 0, FStartY = 0;  // where the figure began: ClosePath returns there
};

}  // namespace rastelle
