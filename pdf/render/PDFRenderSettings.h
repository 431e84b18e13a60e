#pragma once
// What one render is asked to make: the destination, the resolution, the page box, the
// drawing settings and the visibility of optional content. The driver fills it once and
// hands it to the page renderer whole; the renderer hands it on to the renderers of its
// pattern cells, changing only what a cell draws differently.
#include <cstdint>
#include <vector>

#include "pdf/render/GDIPlusSettings.h"
#include "platform/Limits.h"

namespace rastelle {

enum TPDFRenderDest : std::uint8_t {
  rdBitmap, rdWMF, rdEMF, rdEPS, rdPrinter, rdTextFunnel, rdImageList, rdEMFPlus, rdDeviceContext,
  rdHTML5, rdCairo, rdCairoBitmap, rdLPLR, rdLPLRBitmap, rdLPLRPrinter, rdLPLRMemory,
};

// Visibility of one optional content group, by its object number.
struct TFPLOCGState {
  std::int32_t OCGObjNum = 0;
  std::int32_t OCGGenNum = 0;
  bool Show = true;
};

// The page box that bounds the picture, by crop type 1..5.
enum TPDFCropType { ctMediaBox = 1, ctCropBox = 2, ctBleedBox = 3, ctTrimBox = 4, ctArtBox = 5 };

struct TPDFRenderSettings {
  TPDFRenderDest Destination = rdBitmap;
  double DPI = 72;
  int CropType = ctCropBox;
  TGDIPlusSettings Drawing;
  std::vector<TFPLOCGState> OCGStates;
  // A page drawn for a band writer whose surface would be larger than this is drawn in
  // bands of at most this many bytes (one row at least).
  std::uint64_t BandBytes = limits::kMaxBandSurfaceBytes;
};

}  // namespace rastelle
