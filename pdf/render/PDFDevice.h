#pragma once
// The drawing device under the content interpreter. The interpreter, the pattern cells,
// the Type 3 glyph procedures, the images and the annotations draw through this interface
// only; what a destination does with the drawing is its device's business:
//  - TPDFPictra: the raster device, cairo on the page bitmap;
//  - TPDFTraceCanvas: the raster device that also writes a line per painting call;
//  - TPDFEPSCanvas: PostScript text for the EPS destination;
//  - TPDFBBoxDevice: the bounds of everything painted.
//
// A path is built with BeginPath … ClosePath and then painted, made the next clip, or
// dropped; each paint ends the path. Coordinates are device pixels, or the device's own
// user space when it keeps one (KeepsUserSpace). Glyph outlines arrive as paths too; the
// text operations paint them, so that a device may treat text apart from other shapes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/GDIPlusSettings.h"
#include "pdf/render/PDFCanvasImage.h"
#include "pdf/render/PDFColorSpaceHandle.h"

namespace rastelle {

class TPDFBitmap;
class TPDFCanvasPattern;

enum TPDFFillMode { pfUnknown, pfWinding, pfAlternate };

// How a paint mixes with what lies below it: the separable modes first, then the four
// that mix hue, saturation and luminosity.
enum TPDFBlendMode {
  bmNormal, bmMultiply, bmScreen, bmOverlay, bmDarken, bmLighten, bmColorDodge, bmColorBurn,
  bmHardLight, bmSoftLight, bmDifference, bmExclusion, bmHue, bmSaturation, bmColor, bmLuminosity
};

// A transparency group as it is painted: its own flags, and the alpha it is laid down with
// (the blend mode and soft mask in force when it began apply to it as a whole).
struct TPDFGroupStyle {
  bool Isolated = false;
  bool Knockout = false;
  double Alpha = 1;
};

// How the picture of a soft mask's group becomes coverage.
struct TPDFSoftMaskStyle {
  bool Luminosity = false;   // else the group's alpha
  std::uint32_t Backdrop = 0;  // 0x00BBGGRR under a luminosity group
  // Coverage 0..255 to coverage; empty: unchanged.
  std::vector<std::uint8_t> Transfer;
};

// A soft mask a device made; the graphics states that hold it keep it alive.
class TPDFDeviceMask {
 public:
  virtual ~TPDFDeviceMask() = default;
};
using TPDFSoftMask = std::shared_ptr<const TPDFDeviceMask>;

// Names a clip snapshot of one device; 0 names none.
using TPDFClipRegion = std::uint32_t;

// How a fill paints. Colours are 0x00BBGGRR.
struct TPDFFillStyle {
  std::uint32_t Color = 0;
  // Paints instead of Color when set (borrowed); where the device cannot paint it, the
  // last solid colour it was given stays.
  const TPDFCanvasPattern* Pattern = nullptr;
  double Alpha = 1;
  TPDFFillMode Rule = pfWinding;
  // User space to device, for patterns that follow the user space.
  TPDFXForm Matrix;
  // The colour as the content gave it, for a device that writes colour commands
  // (WritesColorCommands). Without a value the command given last stays in force while
  // the colour is the same.
  std::optional<TPDFGivenColor> GivenColor;
};

struct TPDFStrokeStyle {
  std::uint32_t Color = 0;
  const TPDFCanvasPattern* Pattern = nullptr;  // raster devices stroke a shading with it; otherwise Color
  double Alpha = 1;
  double Width = 1;  // device pixels
  int Cap = 0, Join = 0;
  double MiterLimit = 10;
  std::vector<float> Dashes;  // dash and gap lengths in pen widths; empty: solid
  double DashPhase = 0;       // in pen widths
  TPDFXForm Matrix;
  std::optional<TPDFGivenColor> GivenColor;  // as in TPDFFillStyle
};

class TPDFDevice {
 public:
  virtual ~TPDFDevice() = default;

  // --- the page ---------------------------------------------------------------------------
  // Raster devices draw on Bitmap (which outlives the page) with Settings; PageHeight is
  // the height of the rotated page in points.
  virtual void BeginPage(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings, double PageHeight) {}
  // Completes the drawing (a raster device copies it into the bitmap).
  virtual void EndPage() {}

  // --- building a path ----------------------------------------------------------------------
  virtual void BeginPath() = 0;
  virtual void MoveTo(double X, double Y) = 0;
  virtual void AddLineToPath(double X, double Y) = 0;
  // Cubic Bézier from the current point through control points A and B to the end.
  virtual void AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) = 0;
  virtual void ClosePath() = 0;
  // No segment since BeginPath.
  virtual bool PathEmpty() const = 0;

  // --- painting and clipping with the path ------------------------------------------------
  virtual void Fill(const TPDFFillStyle& Style) = 0;
  virtual void Stroke(const TPDFStrokeStyle& Style) = 0;
  virtual void FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) = 0;
  // Marks the path as the next clip, which takes effect when the path is painted or ended.
  virtual void SetClippingPath(TPDFFillMode Mode) = 0;
  // Ends the path without painting.
  virtual void NullPath() = 0;

  // --- glyphs: their outlines are the path -------------------------------------------------
  virtual void FillText(const TPDFFillStyle& Style) { Fill(Style); }
  virtual void StrokeText(const TPDFStrokeStyle& Style) { Stroke(Style); }
  virtual void FillAndStrokeText(const TPDFFillStyle& F, const TPDFStrokeStyle& S) { FillAndStroke(F, S); }
  virtual void ClipText(TPDFFillMode Mode) { SetClippingPath(Mode); }

  // --- images and shadings -----------------------------------------------------------------
  // Draws the picture into the parallelogram whose corners receive the picture's top-left,
  // top-right and bottom-left pixels.
  virtual void FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                         TPDFPoint BottomLeft) = 0;
  // A stencil mask already painted in Color (shown where its alpha is); a device that
  // paints masks itself may use the colour instead.
  virtual void FillImageMask(const TPDFCanvasImage& Mask, std::uint32_t Color, TPDFPoint TopLeft,
                             TPDFPoint TopRight, TPDFPoint BottomLeft) {
    FillImage(Mask, TopLeft, TopRight, BottomLeft);
  }
  // Paints the whole clip area with the style (the shading operator).
  virtual void FillShading(const TPDFFillStyle& Style) = 0;
  // Whether pictures with alpha are best handed over premultiplied (ipfARGB32).
  virtual bool PrefersPremultipliedImages() const { return false; }

  // --- state ----------------------------------------------------------------------------------
  // Clip snapshots: an unchanged clip gives the same handle again; restoring a snapshot
  // pops every clip added since.
  virtual TPDFClipRegion GetCurrentClipRegion() = 0;
  virtual void SetClippingRegion(TPDFClipRegion Region) = 0;
  // q and Q of the interpreter, for devices that keep a graphics state of their own.
  virtual void SaveState() {}
  virtual void RestoreState() {}
  virtual void SetBlendMode(TPDFBlendMode Mode) {}

  // --- transparency ---------------------------------------------------------------------
  // A group brackets the content of a transparency group; inside it the blend mode is
  // normal and no soft mask applies until the content sets them.
  virtual void BeginGroup(const TPDFGroupStyle& Style) {}
  virtual void EndGroup() {}
  // The drawing between BeginSoftMask and EndSoftMask is a soft mask's group; a device
  // that makes no masks (RendersSoftMasks false) is told of the mask only, and the group
  // is not drawn. EndSoftMask gives the mask (none: unmasked).
  virtual bool RendersSoftMasks() const { return false; }
  virtual void BeginSoftMask(const TPDFSoftMaskStyle& Style) {}
  virtual TPDFSoftMask EndSoftMask() { return nullptr; }
  // The mask everything painted from now on is shown through; nullptr: none.
  virtual void SetSoftMask(const TPDFSoftMask& Mask) {}
  // The drawing that follows, up to EndTile, is one cell of a tiling pattern.
  virtual void BeginTile(double Width, double Height) {}
  virtual void EndTile() {}

  // --- what the device is --------------------------------------------------------------------
  // A device that keeps a user space of its own (PostScript) takes each matrix with
  // ConcatUserSpace and then receives points in that space; the others receive device
  // pixels and ignore ConcatUserSpace.
  virtual bool KeepsUserSpace() const { return false; }
  virtual void ConcatUserSpace(const TPDFXForm& M) {}
  // Bracket one content run drawn under Matrix; a device with a user space of its own
  // takes Matrix into it (the run then starts at the identity), and one with a graphics
  // state of its own restores at the end whatever the run left saved.
  virtual void BeginRun(const TPDFXForm& Matrix) {}
  virtual void EndRun() {}
  // Whether the device wants the colour commands of TPDFFillStyle and exact tints.
  virtual bool WritesColorCommands() const { return false; }
  // Whether tiling patterns are painted from a picture of their cell.
  virtual bool UsesTilePictures() const { return false; }
};

}  // namespace rastelle
