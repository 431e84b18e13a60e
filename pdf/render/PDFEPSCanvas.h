#pragma once
// The canvas of the EPS destination: it has no pixels and hands every path, paint,
// clip and image to a TPDFEPSExport. Coordinates reaching it are those of the current
// PostScript user space (the interpreter keeps its own matrix at the identity and sends
// each "cm" on with Concat), so points are written as they come.
//
// PostScript has one current colour and writes line parameters into the graphics state,
// so each paint sets what it needs first: the colour command of the fill or the stroke,
// and the line width, cap, join, miter limit and dashes when they differ from those in
// force. SaveState and RestoreState are q and Q; they also save and restore what this
// canvas knows to be in force.
#include <string>
#include <vector>

#include "pdf/render/PDFEPSExport.h"
#include "pdf/render/PDFPictra.h"

namespace rastelle {

inline bool IsIdentity(const TPDFXForm& M) noexcept {
  return M.eM11 == 1 && M.eM12 == 0 && M.eM21 == 0 && M.eM22 == 1 && M.eDx == 0 && M.eDy == 0;
}

class TPDFEPSCanvas : public TPDFPictra {
 public:
  // Export must outlive the canvas.
  explicit TPDFEPSCanvas(TPDFEPSExport& Export) : FExport(Export) {}

  // The PostScript colour command for the fill (stroke) colour set last; it is used
  // while the canvas colour stays the one set with it. Without a command (or once the
  // colour has changed) the colour is written as "r g b setrgbcolor".
  void SetFillColorCommand(const std::string& Command) { FFill = {Command, FillColor()}; }
  void SetStrokeColorCommand(const std::string& Command) { FStroke = {Command, StrokeColor()}; }
  // Appends M to the PostScript matrix.
  void Concat(const TPDFXForm& M) { FExport.PSConcat(M); }
  // Saved states not yet restored (q without its Q).
  std::size_t SaveDepth() const noexcept { return FSaved.size(); }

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
  void SetClippingPath(TPDFFillMode Mode) override;
  void FillClippingPath() override;
  void SaveState() override;
  void RestoreState() override;
  void DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                  TPDFPoint BottomLeft) override;
  // The PostScript image takes colours and mask apart.
  bool PrefersPremultipliedImages() const override { return false; }

 private:
  struct TColorCommand {
    std::string Command;
    std::uint32_t Color = 0;
  };
  // What the PostScript graphics state holds for strokes.
  struct TLineState {
    double Width = 1;
    int Cap = 0, Join = 0;
    double MiterLimit = 10;
    std::vector<double> Dashes;
    double Phase = 0;
    bool operator==(const TLineState&) const = default;
  };

  std::string ColorCommand(const TColorCommand& Given, std::uint32_t Color) const;
  void PrepareFill();
  void PrepareStroke();
  void EndPathState();

  TPDFEPSExport& FExport;
  TColorCommand FFill, FStroke;
  TLineState FLine;
  std::vector<TLineState> FSaved;
  int FImageCount = 0;
};

}  // namespace rastelle
