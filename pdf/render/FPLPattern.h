#pragma once
// TFPLPattern: what the anti-aliasing canvas needs to paint a pattern or a shading in
// place of a plain colour. An axial shading becomes a list of colour stops along an
// axis; a tiling pattern becomes a picture of one cell (rendered by the renderer, which
// owns the pattern). Everything else stays ptUnknown, and the canvas then fills with
// its solid colour.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFCanvasPattern.h"
#include "platform/Bitmap.h"

namespace rastelle {

class TPDFDictionary;

// Only external-renderer destinations use pmLPLR; scoped to keep clear of the canvas models.
enum class TFPLPatternModel { pmUnknown, pmLPLR };
enum TFPLPatternType { ptUnknown, ptAxial, ptRadial, ptColorTile };
enum TFPLPDFPatternType { ptNone, ptTiling, ptShading };

class TFPLPattern final : public TPDFCanvasPattern {
 public:
  explicit TFPLPattern(TPDFSimpleColorManager& ColorManager) : FColorManager(&ColorManager) {}

  // Reads the pattern dictionary (a pattern stream's dictionary) or a shading
  // dictionary. A pattern stream's content is read when its cell picture is drawn.
  void Populate(TPDFDictionary* Source);

  // --- what the canvas reads; out-of-range indexes give 0 (false) ---------------------
  double GetBBox(int Index) const;
  double GetCoords(int Index) const;
  bool GetExtend(int Index) const;
  double GetDomain(int Index) const;
  double GetMatrix(int Index) const;
  // XStep for 0, YStep for 1, 1.0 otherwise.
  double GetStep(int Index) const;
  // Component Index (0..2: R, G, B in 0..1) of stop Part.
  double GetRGB(int Part, int Index) const;
  int GetRGBCount() const noexcept { return static_cast<int>(FRGBList.size()); }
  int GetTilingType() const noexcept { return FTilingType; }
  int GetPaintType() const noexcept { return FPaintType; }

  // --- TPDFCanvasPattern -------------------------------------------------------------
  bool IsKnownType() const override { return FPatternType != ptUnknown; }
  TPDFBrush CreateBrush(const TPDFPictra& Canvas) const override;

  // The cell box in pattern space (left, bottom, width, height): the box cut to one
  // step in each direction. Width or height ≤ 0 means an empty cell.
  std::array<double, 4> CellBox() const;

  TFPLPatternModel FModel = TFPLPatternModel::pmUnknown;
  TPDFDictionary* FSource = nullptr;  // the cache key
  TFPLPatternType FPatternType = ptUnknown;
  TFPLPDFPatternType FPDFPatternType = ptNone;
  TPDFXForm FPatternMatrix;
  TPDFSimpleColorManager* FColorManager;
  // The cell picture; empty until rendered (and when it could not be). Set once, before
  // the first fill: the texture made from it at that fill serves every later one.
  TPDFBitmap FTileImageData;
  std::array<double, 6> FCoords{};
  std::array<double, 4> FDomain{0, 1, 0, 0};
  std::array<bool, 2> FExtend{false, false};
  std::vector<std::array<double, 3>> FRGBList;
  std::array<double, 4> FBBox{};
  double FXStep = 0, FYStep = 0;
  double FTileScale = 1.0;
  int FTilingType = 0, FPaintType = 0;
  // Default space of the content the pattern is used in (the page's, or the cell's for a
  // pattern inside a cell) to device pixels. A pattern's Matrix maps into that space, so
  // the transformation in force at the fill does not move a pattern.
  TPDFXForm FBaseMatrix;
  // A shading resource painted by 'sh' (no pattern dictionary around it): its axis lies
  // in the user space in force at the fill.
  bool FShadingResource = false;

 private:
  void TilingSetup(TPDFDictionary& Dict);
  void ShadingSetup(TPDFDictionary& Dict);
  TPDFBrush AxialBrush(const TPDFPictra& Canvas) const;
  TPDFBrush TileBrush() const;

  struct TSurfaceRelease {
    void operator()(_cairo_surface* S) const noexcept;
  };
  // FTileImageData as a cairo texture, padded for steps beyond the box; made by the
  // first tile brush and shared by all, so a fill does not copy the cell.
  mutable std::unique_ptr<_cairo_surface, TSurfaceRelease> FTileSurface;
};

}  // namespace rastelle
