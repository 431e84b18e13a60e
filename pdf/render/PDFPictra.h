#pragma once
// The drawing canvas of the renderer. It receives device-pixel coordinates, keeps the
// fill and stroke parameters, builds one path at a time, paints and clips with it, and
// hands the pixel work to one of two back ends on the page bitmap:
//  - pmGDIPlus, anti-aliased: cairo on an RGB24 image surface; pixel centres lie at
//    half-integer coordinates, so a rectangle on integer edges covers whole pixels;
//  - pmGDI, plain: the same surface with anti-aliasing off, coordinates rounded to
//    integers, and no constant alpha, dashes or patterns.
// Drawing goes to the surface; Flush (and the destructor) copy it into the bitmap.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/GDIPlusSettings.h"
#include "pdf/render/PDFCanvasPattern.h"
#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFGenericCanvas.h"
#include "platform/Limits.h"

struct _cairo;
struct _cairo_surface;
struct _cairo_pattern;
struct _cairo_matrix;

namespace rastelle {

class TPDFBitmap;

enum TPDFPictraModel { pmUnknown, pmGDI, pmGDIPlus, pmHTML5, pmCairo, pmLPLR };

struct TPDFPointF {
  float X = 0, Y = 0;
};

struct TPDFRectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// Point types of a path, as the graphics library numbers them.
inline constexpr std::uint8_t kPathPointStart = 0;
inline constexpr std::uint8_t kPathPointLine = 1;
inline constexpr std::uint8_t kPathPointBezier = 3;
inline constexpr std::uint8_t kPathPointTypeMask = 0x07;
inline constexpr std::uint8_t kPathPointCloseFlag = 0x80;

class TPDFPictra : public TPDFGenericCanvas, public TPDFDevice {
 public:
  TPDFPictra();
  ~TPDFPictra() override;
  TPDFPictra(const TPDFPictra&) = delete;
  TPDFPictra& operator=(const TPDFPictra&) = delete;

  // --- set-up -----------------------------------------------------------------------
  // The bitmap must outlive the canvas (or the next Use…Model call). Its pixels are
  // taken as the starting picture.
  void UseGDIModel(TPDFBitmap& Bitmap);
  // Anti-aliased drawing; when that back end cannot be used the canvas falls back to
  // the plain back end on the same bitmap, silently.
  void UseGDIPlusModel(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings);
  // Switch the drawing modes between vector/text drawing and image drawing.
  void SetGDIPlusTextMode();
  void SetGDIPlusImageMode();
  // Copies the drawing into the bitmap (24-bit BGR). Cheap enough to call once per page.
  void Flush();
  // A picture of the canvas's own, never copied into a bitmap: Width x Height pixels of
  // white paper, or transparent (a pattern cell, whose unpainted parts let the backdrop
  // show), drawn as BeginPage would draw on a bitmap. TakeSurface hands it out.
  enum TBlankPageStart { bpWhitePaper, bpTransparent };
  void BeginBlankPage(int Width, int Height, const TGDIPlusSettings& Settings, double PageHeight,
                      TBlankPageStart Start);
  // The surface drawn on (the caller releases it; nullptr when there is none): RGB24 for
  // a bitmap or white paper, premultiplied ARGB32 for a transparent page. The canvas draws nothing after,
  // until the next page.
  _cairo_surface* TakeSurface() noexcept;

  TPDFPictraModel Model() const noexcept { return FModel; }
  const TGDIPlusSettings& Settings() const noexcept { return FSettings; }
  void SetPathCombineMode(TLPLPathCombineMode Mode) noexcept { FPathCombineMode = Mode; }
  TLPLPathCombineMode PathCombineMode() const noexcept { return FPathCombineMode; }
  void SetPageHeight(double Height) noexcept { FPageHeight = Height; }
  double PageHeight() const noexcept { return FPageHeight; }
  // The drawing modes in force, by the graphics library's enumeration numbers.
  int SmoothingMode() const noexcept { return FSmoothingMode; }
  int InterpolationMode() const noexcept { return FInterpolationMode; }
  int PixelOffsetMode() const noexcept { return FPixelOffsetMode; }

  // --- drawing state (colours are 0x00BBGGRR) ----------------------------------------
  // Setting a colour clears the pattern of the same kind.
  void SetFillColor(std::uint32_t Color);
  void SetFillColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);
  void SetStrokeColor(std::uint32_t Color);
  void SetStrokeColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);
  void SetFillAlpha(double Alpha);
  void SetStrokeAlpha(double Alpha);
  // Borrowed; the caller keeps the pattern alive while it is set.
  void SetFillPattern(const TPDFCanvasPattern* Pattern) noexcept { FFillPattern = Pattern; }
  void SetStrokePattern(const TPDFCanvasPattern* Pattern) noexcept { FStrokePattern = Pattern; }
  // With the anti-aliasing back end and EnhanceThinLines set, widths up to 1 pixel
  // become EnhanceThinLines pixels.
  void SetLineWidth(double Width);
  void SetLineCapStyle(int Cap) noexcept { FLineCapStyle = Cap; }
  void SetLineJoinStyle(int Join) noexcept { FLineJoinStyle = Join; }
  void SetMiterLimit(double Limit) noexcept { FMiterLimit = Limit; }
  // Dash and gap lengths and the phase, all in multiples of the pen width; empty = solid.
  void SetLineDash(std::span<const float> Dashes, double Phase);
  // With the anti-aliasing back end every paint mixes by the mode; the plain back end
  // paints in normal mode.
  void SetBlendMode(TPDFBlendMode Mode) override;
  void SetFillMode(TPDFFillMode Mode);

  std::uint32_t FillColor() const noexcept { return FFillColor; }
  std::uint32_t StrokeColor() const noexcept { return FStrokeColor; }
  double FillAlpha() const noexcept { return FFillAlpha; }
  double StrokeAlpha() const noexcept { return FStrokeAlpha; }
  const TPDFCanvasPattern* FillPattern() const noexcept { return FFillPattern; }
  const TPDFCanvasPattern* StrokePattern() const noexcept { return FStrokePattern; }
  double LineWidth() const noexcept { return FLineWidth; }
  int LineCapStyle() const noexcept { return FLineCapStyle; }
  int LineJoinStyle() const noexcept { return FLineJoinStyle; }
  double MiterLimit() const noexcept { return FMiterLimit; }
  const std::vector<float>& LineDashArray() const noexcept { return FLineDashArray; }
  double LineDashPhase() const noexcept { return FLineDashPhase; }
  TPDFBlendMode BlendMode() const noexcept { return FBlendMode; }
  TPDFFillMode FillMode() const noexcept { return FFillMode; }

  // --- paths (device pixels) ------------------------------------------------------
  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) override;
  void AddQBezierToPath(double QX, double QY, double EX, double EY) override;
  void ClosePath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  // Ends the path without painting; a pending clip is applied only when
  // ProcessNullPath is set and no point of the path lay beyond ±100000 pixels.
  void NullPath() override;
  // Marks the path being built as the next clip; it takes effect when the path is
  // painted or ended.
  void SetClippingPath(TPDFFillMode Mode) override;
  // Fills the bounds of the visible clip area (shadings painted with 'sh').
  virtual void FillClippingPath();
  TPDFRectF GetPathBounds() const;

  double CurrentX() const noexcept { return FX; }
  double CurrentY() const noexcept { return FY; }
  bool PathOpen() const noexcept { return FPathOpen; }
  bool ValidPath() const noexcept { return FValidPath; }
  bool IsClippingPath() const noexcept { return FIsClippingPath; }
  // The rule the path carries: the last fill mode set while it was open.
  TPDFFillMode PathFillMode() const noexcept { return FPathFillMode; }
  std::span<const TPDFPointF> PathPoints() const noexcept { return FPathPoints; }
  std::span<const std::uint8_t> PathPointTypes() const noexcept { return FPathPointTypes; }

  // --- clip snapshots (save and restore of the interpreter) ------------------------
  // An unchanged clip gives the same handle again; handles live as long as the canvas.
  TPDFClipRegion GetCurrentClipRegion() override;
  // Makes the snapshot the clip; the handle already current and unknown handles are
  // ignored.
  void SetClippingRegion(TPDFClipRegion Region) override;
  std::size_t ClipRegionCount() const noexcept { return FClipRegions.size(); }
  // Both back ends restore the clip through the snapshots.
  void SaveState() override {}
  void RestoreState() override {}

  // --- the device: styles applied, then the canvas operations above ------------------------
  void BeginPage(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings, double PageHeight) override;
  void EndPage() override { Flush(); }
  bool PathEmpty() const override { return FPathPoints.empty(); }
  void Fill(const TPDFFillStyle& Style) override;
  void Stroke(const TPDFStrokeStyle& Style) override;
  void FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) override;
  void FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                 TPDFPoint BottomLeft) override {
    DrawBitmap(Image, TopLeft, TopRight, BottomLeft);
  }
  void FillShading(const TPDFFillStyle& Style) override;
  // Cell pictures need the anti-aliasing back end's brushes.
  bool UsesTilePictures() const override { return FModel == pmGDIPlus; }

  // --- transparency (anti-aliasing back end; the plain one paints groups directly and
  // makes no masks) --------------------------------------------------------------------------
  // A group that changes nothing when laid down (non-isolated, no knockout, alpha 1,
  // normal mode, no mask) is painted directly; any other is drawn on a picture of the clip
  // area of its own. Pictures and masks that the page budget cannot hold any more are
  // not made: their content is then painted directly, unmasked.
  void BeginGroup(const TPDFGroupStyle& Style) override;
  void EndGroup() override;
  bool RendersSoftMasks() const override;
  void BeginSoftMask(const TPDFSoftMaskStyle& Style) override;
  TPDFSoftMask EndSoftMask() override;
  void SetSoftMask(const TPDFSoftMask& Mask) override { FSoftMask = Mask; }
  // Open groups and mask groups.
  std::size_t GroupDepth() const noexcept { return FGroups.size(); }
  // Bytes of the group pictures and masks alive now.
  std::uint64_t TransparencyBytes() const noexcept { return *FTransparencyBytes; }

  // --- images and matrix --------------------------------------------------------------
  void DrawBitmap(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                  TPDFPoint BottomLeft) override;
  // A picture in a cairo layout (ipfRGB24, ipfARGB32) is drawn from its own pixels.
  bool PrefersPremultipliedImages() const override { return true; }
  void SetCurrentXForm(const TPDFXForm& XForm) override { FCurrentXForm = XForm; }
  TPDFXForm GetCurrentXForm() const override { return FCurrentXForm; }

 protected:
  // Whether the anti-aliasing rasteriser can be used. A linked cairo always can; tests
  // override this to exercise the fall-back to the plain back end.
  virtual bool AntiAliasingUsable() const;
  // Strokes of more points than this are painted in pieces (see StrokeInPieces).
  std::size_t FStrokePieceSegments = limits::kStrokePieceSegments;

 private:
  struct TClipNode;
  using TClipChain = std::shared_ptr<const TClipNode>;
  class TMask;
  // An open group: how it began and how it is laid down.
  struct TGroupFrame {
    bool Pushed = false;  // drawn on a picture of its own; else directly
    bool Knockout = false;
    // A non-isolated knockout group's initial backdrop: what lay under the group's
    // picture when it began, at the picture's place; null for any other group.
    std::shared_ptr<_cairo_surface> Backdrop;
    // With a backdrop and a blend mode to be laid down in: the alpha of what the group
    // painted itself (the backdrop left out), a byte per pixel of its picture.
    std::vector<std::uint8_t> OwnAlpha;
    bool SoftMaskGroup = false;
    double Alpha = 1;
    TPDFSoftMaskStyle MaskStyle;
    TPDFBlendMode BlendMode = bmNormal;  // in force before the group, and again after it
    TPDFSoftMask SoftMask;
    std::uint64_t Bytes = 0;  // the picture's share of FTransparencyBytes
  };

  void ApplyFill(const TPDFFillStyle& Style);
  void ApplyStroke(const TPDFStrokeStyle& Style);
  // Draws on the bitmap's picture, or on a transparent surface of its own when Bitmap is null.
  void AttachSurface(TPDFBitmap* Bitmap, int Width = 0, int Height = 0, TBlankPageStart Start = bpWhitePaper);
  void UseModel(TPDFPictraModel Model, TPDFBitmap* Bitmap, int Width = 0, int Height = 0,
                TBlankPageStart Start = bpWhitePaper);
  void ReleaseSurface() noexcept;
  void ApplyModes(int Smoothing, int Interpolation, int PixelOffset);
  // Where device pixel edges lie in the context's coordinates: 0 or a half.
  double PixelEdgeOffset() const;
  // An upright or quarter-turned parallelogram widened outwards to whole pixels.
  void WidenToWholePixels(TPDFPoint& TopLeft, TPDFPoint& TopRight, TPDFPoint& BottomLeft) const;
  void ResetContextIfBroken();
  // Transparency (PDFPictraTransparency.cpp).
  void ApplyOperator();
  const TMask* CurrentMask() const;
  // Opens a picture of the clip area for a group frame, when the budget allows.
  bool PushGroupPicture(TGroupFrame& Frame);
  void ReleaseGroupPicture(TGroupFrame& Frame) noexcept;
  // Lays the current source down with Alpha, through the soft mask in force when
  // ThroughMask.
  void LayDown(double Alpha, bool ThroughMask = true);
  // A paint under a soft mask is drawn on a picture of Bounds and laid down through the
  // mask; a paint in a knockout group on a picture of Bounds at full opacity (Alpha, the
  // paint's own, is set to 1 meanwhile) and then knocked out of the group.
  struct TPaintScope {
    bool Masked = false, Knockout = false;
    double* Alpha = nullptr;
    double Opacity = 1;
  };
  TPaintScope BeginPaint(TPDFRectF Bounds, double* Alpha);
  void EndPaint(const TPaintScope& Scope);
  bool InKnockoutGroup() const noexcept { return !FGroups.empty() && FGroups.back().Knockout; }
  // Composites the object drawn on Picture into the knockout group being drawn: with the
  // group's initial backdrop instead of what the group painted before, with Opacity, the
  // blend mode and the soft mask in force, and weighted by the object's shape (the
  // picture's alpha).
  void KnockOut(_cairo_pattern* Picture, double Opacity, TPDFBlendMode Mode);
  // Ends the picture being drawn: knocks it out of the knockout group it lies in, or lays
  // it down with Alpha.
  void PopPicture(double Alpha);
  // Starts a non-isolated knockout group's picture as a copy of what lies under it.
  void TakeBackdrop(TGroupFrame& Frame, _cairo_surface* Under);
  // Lays a non-isolated knockout group's picture down: its pixels replace what lay under
  // it, mixed with that by the group's alpha and soft mask; in a blend mode, what the
  // group painted itself is laid down in that mode.
  void LayDownOverBackdrop(const TGroupFrame& Frame);
  TPDFRectF StrokeBounds() const;
  TPDFSoftMask MaskFromPicture(_cairo_pattern* Picture, const TPDFSoftMaskStyle& Style);
  bool AcceptPoint(double X, double Y);
  void AddPoint(double X, double Y, std::uint8_t Type);
  bool StartSegment();
  void CompletePath();
  void EndPath() noexcept;
  void PaintFill();
  // Replaces a picture drawn much smaller than its size by its block averages, adjusting
  // its pixel-to-device matrix and the inverse; leaves them when that does not apply.
  void ReduceForDrawing(_cairo_surface*& Source, _cairo_matrix& PixelToDevice, _cairo_matrix& Inverse);
  // What the pending fill can cover: its path's box within the clip, a pixel wider.
  TPDFDeviceRect FillArea() const;
  void PaintShadedFill(const TPDFCanvasPattern& Shading);
  // The source for a stroke with a shading; the caller releases it.
  _cairo_pattern* ShadedStrokeSource(const TPDFCanvasPattern& Shading);
  void PaintStroke();
  void StrokeInPieces(bool Round, double Offset);
  // cairo_stroke (or the stroke's extents) with the pen drawn through FPenShape.
  void StrokeWithPen(_cairo* Cr) const;
  void StrokeExtentsWithPen(_cairo* Cr, double* X1, double* Y1, double* X2, double* Y2) const;
  void IntersectClip();
  void ApplyClipChain();
  void AppendPathToContext(std::span<const TPDFPointF> Points, std::span<const std::uint8_t> Types,
                           bool Round, double Offset) const;

  double FX = 0, FY = 0;
  TGDIPlusSettings FSettings;
  std::uint32_t FFillColor = 0;
  std::uint32_t FStrokeColor = 0;
  double FLineWidth = 1.0;
  // The pen's shape for the stroke being painted: a circle of FLineWidth pixels drawn
  // through this linear map (no translation). Set from the user space of a stroke whose
  // transformation stretches one direction more than another, identity otherwise.
  TPDFXForm FPenShape;
  // The colour given with the fill pattern, for patterns painted in it.
  std::uint32_t FFillPatternColor = 0;
  int FLineCapStyle = 0;
  int FLineJoinStyle = 0;
  double FMiterLimit = 10.0;
  std::vector<float> FLineDashArray;
  double FLineDashPhase = 0;
  TPDFPictraModel FModel = pmUnknown;
  TPDFBitmap* FBitmap = nullptr;  // the page bitmap, borrowed
  double FStrokeAlpha = 1.0, FFillAlpha = 1.0;
  TPDFBlendMode FBlendMode = bmNormal;
  TPDFFillMode FFillMode = pfUnknown;
  bool FIsClippingPath = false;
  bool FNeedClipRegion = true;
  TPDFClipRegion FLastClipRegion = 0;
  const TPDFCanvasPattern* FFillPattern = nullptr;
  const TPDFCanvasPattern* FStrokePattern = nullptr;
  double FPageHeight = 0;
  TPDFXForm FCurrentXForm;
  bool FValidPath = true;
  _cairo_surface* FSurface = nullptr;
  _cairo* FGraphics = nullptr;
  // Every snapshot taken, by handle − 1; a null chain is "no clip".
  std::vector<TClipChain> FClipRegions;
  TClipChain FClip;  // the clip in force: an intersection of paths
  TLPLPathCombineMode FPathCombineMode = cmNormalPaths;
  // The path being built, in both combine modes: single-precision points and their
  // type bytes. In combine mode it is only handed to the rasteriser when painted; in
  // normal mode too, which paints the same pixels with fewer library calls.
  std::vector<TPDFPointF> FPathPoints;
  std::vector<std::uint8_t> FPathPointTypes;
  bool FPathOpen = false;
  bool FFigurePending = true;  // the next segment starts a new figure at (FX, FY)
  double FFigureX = 0, FFigureY = 0;
  TPDFFillMode FPathFillMode = pfAlternate;
  int FSmoothingMode = 0, FInterpolationMode = 0, FPixelOffsetMode = 0;
  std::vector<TGroupFrame> FGroups;
  TPDFSoftMask FSoftMask;
  // Shared with the masks, which may outlive a page's canvas and give their bytes back.
  std::shared_ptr<std::uint64_t> FTransparencyBytes = std::make_shared<std::uint64_t>(0);
};

}  // namespace rastelle
