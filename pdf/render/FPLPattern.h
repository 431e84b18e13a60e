#pragma once
// TFPLPattern: what the anti-aliasing canvas needs to paint a pattern or a shading in
// place of a plain colour. A shading is read into a TPDFShading that paints itself; a
// tiling pattern becomes a picture of one cell (rendered by the renderer, which owns the
// pattern). Everything else stays ptUnknown, and the canvas then fills with its solid
// colour.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/ImageReduction.h"
#include "pdf/render/PDFCanvasPattern.h"
#include "pdf/render/PDFShading.h"

namespace rastelle {

class TPDFDictionary;
class TPDFStream;

// Only external-renderer destinations use pmLPLR; scoped to keep clear of the canvas models.
enum class TFPLPatternModel { pmUnknown, pmLPLR };
// ptMeshShading covers every shading that is neither axial nor radial.
enum TFPLPatternType { ptUnknown, ptAxial, ptRadial, ptColorTile, ptMeshShading };
enum TFPLPDFPatternType { ptNone, ptTiling, ptShading };

// A rendered pattern cell: a premultiplied ARGB32 cairo surface, transparent where the
// cell's content paints nothing, which the textures made from it share.
class TCellPicture {
 public:
  TCellPicture() = default;
  // Takes over the caller's reference to Surface.
  explicit TCellPicture(_cairo_surface* Surface) : FSurface(Surface) {}
  // An opaque white picture (for tools that need a cell without rendering one).
  static TCellPicture White(int Width, int Height);
  bool Empty() const noexcept { return Width() <= 0 || Height() <= 0; }
  int Width() const noexcept;
  int Height() const noexcept;
  _cairo_surface* Surface() const noexcept { return FSurface.get(); }

 private:
  struct TRelease {
    void operator()(_cairo_surface* S) const noexcept;
  };
  std::unique_ptr<_cairo_surface, TRelease> FSurface;
};

class TFPLPattern final : public TPDFCanvasPattern {
 public:
  explicit TFPLPattern(TPDFSimpleColorManager& ColorManager) : FColorManager(&ColorManager) {}

  // Reads the pattern dictionary (a pattern stream's dictionary) or a shading
  // dictionary; Stream is the stream Source belongs to, if any (the data of a mesh
  // shading used by 'sh'). A pattern stream's content is read when its cell picture is
  // drawn.
  void Populate(TPDFDictionary* Source, TPDFStream* Stream = nullptr);

  // --- what the canvas reads; out-of-range indexes give 0 (false) ---------------------
  double GetBBox(int Index) const;
  double GetMatrix(int Index) const;
  // XStep for 0, YStep for 1, 1.0 otherwise.
  double GetStep(int Index) const;
  int GetTilingType() const noexcept { return FTilingType; }
  int GetPaintType() const noexcept { return FPaintType; }

  // --- TPDFCanvasPattern -------------------------------------------------------------
  bool IsKnownType() const override { return FPatternType != ptUnknown; }
  TPDFBrush CreateBrush(const TPDFPictra& Canvas) const override;
  TPDFBrush CreateBrushIn(const TPDFPictra& Canvas, std::uint32_t Color, const TPDFDeviceRect* Area) const override;
  // An uncoloured tiling pattern: its cell is a shape painted in the colour given with it.
  bool IsUncoloured() const noexcept { return FPDFPatternType == ptTiling && FPaintType == 2; }
  bool IsShading() const override { return FShading != nullptr; }
  void PaintShading(_cairo* Cr, const TPDFPictra& Canvas, double Alpha) const override;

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
  TCellPicture FTileImageData;
  // The shading of a shading pattern or of a shading resource; null otherwise.
  std::unique_ptr<TPDFShading> FShading;
  std::array<double, 4> FBBox{};
  double FXStep = 0, FYStep = 0;
  double FTileScale = 1.0;
  int FTilingType = 0, FPaintType = 0;
  // Default space of the content the pattern is used in to device pixels: the form's,
  // appearance's, cell's or page's. A pattern's Matrix maps into that space, so the
  // transformation in force at the fill does not move a pattern.
  TPDFXForm FBaseMatrix;
  // A shading resource painted by 'sh' (no pattern dictionary around it): it lies in the
  // user space in force at the fill, and its Background is not painted.
  bool FShadingResource = false;

 private:
  void TilingSetup(TPDFDictionary& Dict);
  void ShadingSetup(TPDFDictionary& Dict, TPDFStream* Stream);
  TPDFBrush TileBrush(std::uint32_t Color, const TPDFDeviceRect* Area) const;
  // The cell instances of the tiling that Area meets: none, one (with its column and row,
  // counted in steps from the cell at the pattern's origin) or several (Count 2, also when
  // the steps are not positive or the area cannot be placed).
  struct TCellsMet {
    int Count = 2;
    long long Column = 0, Row = 0;
  };
  TCellsMet CellsMetBy(const TPDFDeviceRect& Area) const;
  TPDFBrush SingleCellBrush(std::uint32_t Color, const TCellsMet& Cell) const;

  struct TSurfaceRelease {
    void operator()(_cairo_surface* S) const noexcept;
  };
  using TSurfacePtr = std::unique_ptr<_cairo_surface, TSurfaceRelease>;
  // A texture made from FTileImageData by the first brush that needs it and shared by
  // all later ones, so that a fill does not copy the cell: the colour it shows an
  // uncoloured cell in, and its block averages for brushes that draw it much smaller.
  struct TCellTexture {
    TSurfacePtr Surface;
    std::uint32_t Color = 0;
    TSurfacePtr Reduced;
    TReductionFactors Factors;
  };
  // A brush showing Texture (made by Make when it is missing or in another colour) with
  // PixelToDevice as its transform.
  template <typename F>
  TPDFBrush CellBrush(TCellTexture& Texture, std::uint32_t Color, F Make, const TPDFXForm& PixelToDevice,
                      TPDFBrush::TTextureExtent Extent) const;
  // FTileImageData, padded for steps beyond the box; and unpadded, for fills that meet a
  // single cell.
  mutable TCellTexture FTileTexture, FCellTexture;
};

}  // namespace rastelle
