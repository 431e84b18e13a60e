#pragma once
// The device of the EPS destination: it has no pixels and hands every path, paint, clip
// and image to a TPDFEPSExport. It keeps the user space in PostScript (the interpreter
// sends each matrix on with ConcatUserSpace and keeps its own at the identity), so points
// are written as they come; glyph outlines arrive as paths and are filled like any other.
//
// PostScript has one current colour and writes line parameters into the graphics state,
// so each paint sets what it needs first: the colour command of the fill or the stroke,
// and the line width, cap, join, miter limit and dashes when they differ from those in
// force. SaveState and RestoreState are q and Q; they also save and restore what this
// device knows to be in force. Each content run draws inside q … Q of its own.
#include <string>
#include <vector>

#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFEPSExport.h"

namespace rastelle {

class TPDFEPSCanvas final : public TPDFDevice {
 public:
  // Export must outlive the device.
  explicit TPDFEPSCanvas(TPDFEPSExport& Export) : FExport(Export) {}

  // Saved states not yet restored (q without its Q).
  std::size_t SaveDepth() const noexcept { return FSaved.size(); }

  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) override;
  void ClosePath() override;
  bool PathEmpty() const override { return !FHasSegments; }
  void Fill(const TPDFFillStyle& Style) override;
  void Stroke(const TPDFStrokeStyle& Style) override;
  void FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) override;
  void SetClippingPath(TPDFFillMode Mode) override;
  void NullPath() override;
  void FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                 TPDFPoint BottomLeft) override;
  void FillShading(const TPDFFillStyle& Style) override;
  // PostScript restores the clip with Q: snapshots have nothing to do.
  TPDFClipRegion GetCurrentClipRegion() override { return 0; }
  void SetClippingRegion(TPDFClipRegion Region) override {}
  void SaveState() override;
  void RestoreState() override;
  bool KeepsUserSpace() const override { return true; }
  void ConcatUserSpace(const TPDFXForm& M) override { FExport.PSConcat(M); }
  void BeginRun(const TPDFXForm& Matrix) override;
  void EndRun() override;
  bool WritesColorCommands() const override { return true; }

  // PostScript cannot mix paints: whether the drawing asked for anything but opaque
  // painting in normal mode (an alpha below 1, a blend mode, a soft mask, a group laid
  // down with alpha). Such a page is then better shown as a picture of its raster render.
  bool MetTransparency() const noexcept { return FMetTransparency; }
  void SetBlendMode(TPDFBlendMode Mode) override { FMetTransparency = FMetTransparency || Mode != bmNormal; }
  void BeginGroup(const TPDFGroupStyle& Style) override { FMetTransparency = FMetTransparency || Style.Alpha < 1; }
  void BeginSoftMask(const TPDFSoftMaskStyle&) override { FMetTransparency = true; }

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

  // The command for Color: the one given with it, else "r g b setrgbcolor".
  static std::string ColorCommand(const TColorCommand& Given, std::uint32_t Color);
  void PrepareFill(const TPDFFillStyle& Style);
  void PrepareStroke(const TPDFStrokeStyle& Style);
  void EndPath() noexcept { FPathOpen = FHasSegments = false; }

  TPDFEPSExport& FExport;
  TColorCommand FFill, FStroke;  // the commands given last, with their colours
  std::uint32_t FFillColor = 0;  // the last solid fill colour: patterns paint in it
  TLineState FLine;
  std::vector<TLineState> FSaved;
  std::vector<std::size_t> FRunDepths;  // SaveDepth at the start of each open run
  bool FPathOpen = false, FHasSegments = false;
  int FImageCount = 0;
  bool FMetTransparency = false;
};

}  // namespace rastelle
