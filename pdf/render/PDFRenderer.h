#pragma once
// TPDFRenderer: renders one page once. It chooses the page box, the rotation and the
// scale, prepares the white page bitmap and the canvas, runs the content interpreter
// over the page and leaves the picture in FBitmap for a writer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/GDIPlusSettings.h"
#include "platform/Bitmap.h"

namespace rastelle {

class TPDFDocument;
class TPDFDictionary;
class TPDFPictra;
class TPDFImageCache;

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

struct TPDFBox {
  double Left = 0, Bottom = 0, Right = 612, Top = 792;
};

class TPDFRenderer {
 public:
  explicit TPDFRenderer(TPDFDocument& Document);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Renders FPageDict (a missing page renders as a blank default page). False when no
  // picture could be made at all (the reason is in FErrorDesc); an error inside the
  // content still gives true with the text in FErrorDesc and the partial picture.
  bool Render();

  // The visible box of a page for a crop type: the chosen box (with its fall-backs)
  // cut to the media box, corners ordered.
  static TPDFBox VisibleBox(TPDFDictionary* Page, int CropType);
  // The page's Rotate as 0, 90, 180 or 270.
  static int NormalizedRotation(TPDFDictionary* Page);
  // Pixels for a length in points: rounded, plus one when rounding lost part of it.
  static std::int64_t PixelsFor(double Points, double DPI);

  TPDFDocument* FDocument;
  TPDFBitmap FBitmap;
  double FDPI = 72;
  TPDFDictionary* FPageDict = nullptr;
  TPDFRenderDest FDestination = rdBitmap;
  TGDIPlusSettings FGDIPlusSettings;
  TPDFSimpleColorManager FColorManager;
  int FMaxX = 0, FMaxY = 0;
  TPDFXForm CanvasMat;
  TPDFXForm StartMatrix;
  std::unique_ptr<TPDFPictra> Pictra;
  TPDFDictionary* ParentResources = nullptr;
  std::string FErrorDesc;
  int FCropType = ctCropBox;
  std::vector<TFPLOCGState> FOCGStateList;
  bool FDrawingAnnot = false;
  // Called with the percentage of the page content read, each time it grows.
  std::function<void(int Percent)> OnProgress;
  // Decoded image XObjects of the page being drawn (made on the first image).
  std::shared_ptr<TPDFImageCache> FImageCollection;

 private:
  bool PrepareBitmap(const TPDFBox& Box, int Rotation);
  void BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H);
  // Runs the page content and its annotations on the prepared canvas.
  void RunPage();
};

}  // namespace rastelle
