#pragma once
// TPDFRenderer: renders one page once. It chooses the page box, the rotation and the
// scale, prepares the white page bitmap and the canvas, runs the content interpreter
// over the page and leaves the picture in FBitmap for a writer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/GDIPlusSettings.h"
#include "pdf/render/PDFGraphicsState.h"
#include "pdf/render/PDFTextFont.h"
#include "platform/Bitmap.h"

namespace rastelle {

class TPDFDocument;
class TPDFDictionary;
class TPDFPictra;
class TPDFObject;
class TPDFArray;
class TPDFStream;
class TPDFContentRun;
class TPDFSeparationColorSpace;
class TPDFDeviceNColorSpace;
class TPDFIndexedColorSpace;
class TPDFLabColorSpace;
class TPDFImageCache;
class TFPLPattern;
class TPDFDocumentFonts;
class TPDFEPSExport;
class TPDFEPSCanvas;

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
  // The PostScript target of rdEPS: after Render it holds the finished document.
  std::unique_ptr<TPDFEPSExport> FEPS;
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
  // When set, Render draws on this canvas (set up on the page bitmap) instead of its
  // own; tests pass a TPDFTraceCanvas. It stays attached to FBitmap, so the caller
  // destroys it before the renderer.
  TPDFPictra* FExternalCanvas = nullptr;
  // Chooses fonts for text showing. When unset, Render selects from FFonts (made on
  // first use when not given), so text shows through the font collection.
  TPDFFontSelector FontSelector;
  // The fonts of the document for this render; a caller that renders several pages of
  // one document on one thread passes the same object to each renderer, so that font
  // programs are read once.
  std::shared_ptr<TPDFDocumentFonts> FFonts;
  // Forms and glyph procedures start from this state when FUseInitialState is set.
  TPDFGraphicsState FInitialState;
  bool FUseInitialState = false;

  // The canvas being drawn on during Render.
  TPDFPictra* Canvas() const noexcept { return FCanvas; }
  // The canvas during an rdEPS Render, nullptr otherwise: the interpreter keeps its
  // matrix at the identity and hands "cm" and the colour commands to it.
  TPDFEPSCanvas* EPSCanvas() const noexcept { return FEPSCanvas; }
  // Interprets Content on the canvas with Resources; Source is the page, form or
  // appearance the content belongs to (for nesting checks). An exception ends this run
  // only and is recorded in FErrorDesc.
  void RunContent(std::string_view Content, TPDFDictionary* Resources, TPDFObject* Source = nullptr);
  // Decoded image XObjects of the page being drawn (made on the first image).
  std::shared_ptr<TPDFImageCache> FImageCollection;

  // Patterns and shadings made for this page, in creation order; one per source
  // dictionary.
  std::vector<std::unique_ptr<TFPLPattern>> FPatterns;
  // The pattern or shading that Name (without its slash) names in Resources' "Pattern"
  // dictionary, else its "Shading" dictionary; made on first use (a tiling pattern's
  // cell picture is rendered then) and reused for the same dictionary. nullptr when
  // there is no such stream or dictionary.
  TFPLPattern* FindPattern(TPDFDictionary* Resources, const std::string& Name);
  // Interprets Source (its own resources) onto a fresh bitmap that shows exactly the
  // box PageLeft, PageBottom, PageWidth × PageHeight at FDPI. False when the box gives
  // no bitmap (empty, or too large; the reason is in FErrorDesc).
  bool RenderSource(TPDFStream& Source, double PageLeft, double PageBottom, double PageWidth, double PageHeight);
  // Frees the colour-space, pattern and decoded-image caches.
  void ClearCachedResources();

 private:
  bool PrepareBitmap(const TPDFBox& Box, int Rotation);
  // Render for rdEPS: page space as it is, the box as the bounding box, every drawing
  // operation into FEPS.
  void RenderEPS(const TPDFBox& Box);
  void BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H);
  // Runs the page content and its annotations on the prepared canvas.
  void RunPage();
  // One pass over the page's annotations: the Highlight ones, or all the others.
  void DrawAnnotations(bool HighlightPass);
  void DrawAnnotation(TPDFDictionary& Annot);
  void DrawLinkBorder(TPDFDictionary& Annot, const TPDFBox& Rect);
  void DrawStamp(TPDFDictionary& Annot, const TPDFBox& Rect);
  void DrawSynthesizedAppearance(TPDFDictionary& Annot);
  // Runs content made by the renderer itself (stamp drawings, synthesized appearances).
  void RunAnnotationContent(const std::string& Content);
  // Runs an appearance or form stream mapped by Mat with a clip to BBox (device).
  void RunAppearance(TPDFStream& Stream, const TPDFXForm& Mat, TPDFDictionary* Resources);

  // Colour-space objects by the handle in their descriptor ("Separation3"): an array
  // already loaded keeps its handle. nullptr when the descriptor names another kind.
  int ColorSpaceHandle(const std::string& Family, const std::string& ResName, TPDFArray* Space);
  TPDFSeparationColorSpace* SeparationSpace(std::string_view Descriptor);
  TPDFDeviceNColorSpace* DeviceNSpace(std::string_view Descriptor);
  TPDFIndexedColorSpace* IndexedSpace(std::string_view Descriptor);
  TPDFLabColorSpace* LabSpace(std::string_view Descriptor);
  // Renders the cell of a tiling pattern into its FTileImageData and sets FTileScale.
  void RenderCellPicture(TFPLPattern& Pattern, TPDFStream& Cell);

  struct TCachedSpace;
  std::vector<std::unique_ptr<TCachedSpace>> FColorSpaces;  // handle − 1
  std::vector<const TPDFObject*> FColorSpaceSources;

  friend class TPDFContentRun;
  TPDFPictra* FCanvas = nullptr;
  TPDFEPSCanvas* FEPSCanvas = nullptr;
  int FNesting = 0;
  int FLastProgress = -1;
  TPDFDictionary* FAnnotationResources = nullptr;  // Helvetica for stamps and synthesized appearances
  std::vector<const TPDFObject*> FActiveSources;  // forms being run, to stop self-drawing
  // Patterns whose cells are being drawn around this renderer, outermost first, and the
  // cell pixels the page may still spend; shared by every cell renderer of the page.
  std::vector<const TPDFDictionary*> FPatternChain;
  std::shared_ptr<std::uint64_t> FCellPixelBudget;
  std::size_t FNestedContentBytes = 0;  // nested content run on this page so far
  int FGlyphNesting = 0;                // Type 3 glyph procedures being run
  bool FCollectGlyphPaths = false;      // the next glyph run gathers paths only
};

}  // namespace rastelle
