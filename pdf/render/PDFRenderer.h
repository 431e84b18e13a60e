#pragma once
// TPDFRenderer: renders one page once. It chooses the page box, the rotation and the
// scale, prepares the white page bitmap and the device, runs the content interpreter
// over the page and leaves the picture in FBitmap (or the PostScript in FEPS) for a
// writer. It is the context of every content run of the page.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFWarnings.h"
#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFColorSpaceCache.h"
#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFGraphicsState.h"
#include "pdf/render/PDFRenderSettings.h"
#include "pdf/render/PDFRunContext.h"
#include "pdf/render/PDFTextFont.h"
#include "platform/Bitmap.h"
#include "platform/Limits.h"

namespace rastelle {

// The document, dictionary, stream and pattern classes come declared with the run context.
class TCellPicture;
class TPDFImageCache;
class TPDFDocumentFonts;
class TPDFEPSExport;
class TBandWriter;

struct TPDFBox {
  double Left = 0, Bottom = 0, Right = 612, Top = 792;
};

class TPDFRenderer final : private TPDFRunContext {
 public:
  explicit TPDFRenderer(TPDFDocument& Document);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Renders FPageDict (a missing page renders as a blank default page). False when no
  // picture could be made at all (the reason is in FErrorDesc); an error inside the
  // content still gives true with the text in FErrorDesc and the partial picture.
  bool Render();
  // Renders FPageDict as Render does for rdBitmap, handing the picture to Writer: a page
  // whose surface would pass FSettings.BandBytes in horizontal bands, each drawn on its
  // own surface by the page content run again and written before the next is made, in
  // the order the writer asks for (FBitmap holds the last band afterwards). The pixels
  // are the ones Render gives. False as for Render, nothing then written.
  bool RenderInBands(TBandWriter& Writer);

  // The visible box of a page for a crop type: the chosen box (with its fall-backs)
  // cut to the media box, corners ordered.
  static TPDFBox VisibleBox(TPDFDictionary* Page, int CropType);
  // The page's Rotate as 0, 90, 180 or 270.
  static int NormalizedRotation(TPDFDictionary* Page);
  // Pixels for a length in points: rounded, plus one when rounding lost part of it.
  static std::int64_t PixelsFor(double Points, double DPI);

  TPDFDocument* FDocument;
  // What to make; set before Render.
  TPDFRenderSettings FSettings;
  TPDFDictionary* FPageDict = nullptr;
  TPDFBitmap FBitmap;
  // The PostScript target of rdEPS: after Render it holds the finished document.
  std::unique_ptr<TPDFEPSExport> FEPS;
  TPDFSimpleColorManager FColorManager;
  int FMaxX = 0, FMaxY = 0;
  // Page space to device pixels (points in PostScript output) of the page being drawn.
  TPDFXForm CanvasMat;
  TPDFXForm StartMatrix;
  // Default space of the content being run (a form's, an appearance's, or the page's), in
  // device pixels: where the shading patterns it uses are placed.
  TPDFXForm FContentBase;
  std::string FErrorDesc;
  // What this render repaired, skipped or substituted; the document keeps its own.
  TPDFWarnings FWarnings;
  bool FDrawingAnnot = false;
  // Called with the percentage of the page content read, each time it grows.
  std::function<void(int Percent)> OnProgress;
  // When set, Render draws on this device (set up on the page bitmap) instead of its
  // own; tests pass a TPDFTraceCanvas. It stays attached to FBitmap, so the caller
  // destroys it before the renderer.
  TPDFDevice* FExternalDevice = nullptr;
  // Chooses fonts for text showing. When unset, Render selects from FFonts (made on
  // first use when not given), so text shows through the font collection.
  TPDFFontSelector FontSelector;
  // The fonts of the document for this render; a caller that renders several pages of
  // one document on one thread passes the same object to each renderer, so that font
  // programs are read once.
  std::shared_ptr<TPDFDocumentFonts> FFonts;

  // Interprets Content on the device with Resources; Source is the page, form or
  // appearance the content belongs to (for nesting checks); the run starts from Initial
  // when given. An exception ends this run only and is recorded in FErrorDesc.
  void RunContent(std::string_view Content, TPDFDictionary* Resources, TPDFObject* Source = nullptr,
                  const TPDFGraphicsState* Initial = nullptr, bool CollectPaths = false);
  // Decoded image XObjects of the page being drawn (made on the first image).
  std::shared_ptr<TPDFImageCache> FImageCollection;

  // Patterns and shadings made for this page, in creation order; one per source
  // dictionary.
  std::vector<std::unique_ptr<TFPLPattern>> FPatterns;
  // The pattern or shading that Name (without its slash) names in Resources' "Pattern"
  // dictionary, else its "Shading" dictionary; made on first use (a tiling pattern's
  // cell picture is rendered then) and reused for the same dictionary. nullptr when
  // there is no such stream or dictionary.
  TFPLPattern* FindPattern(TPDFDictionary* Resources, const std::string& Name) override;
  // Interprets a pattern cell's content (its own resources) onto a fresh white picture
  // that shows exactly the box PageLeft, PageBottom, PageWidth × PageHeight at the
  // settings' resolution. Empty when the box gives no picture (empty, or too large; the
  // reason is in FErrorDesc). Initial, when given, is the graphics state the content
  // starts in.
  TCellPicture RenderCell(TPDFStream& Source, double PageLeft, double PageBottom, double PageWidth, double PageHeight,
                          const TPDFGraphicsState* Initial = nullptr);
  // Frees the colour-space, pattern and decoded-image caches.
  void ClearCachedResources();

 private:
  // Resets the render, checks the settings and finds the box to show; false (the reason
  // in FErrorDesc) when the settings ask for nothing this renderer makes.
  bool StartRender(TPDFBox& Visible);
  // The box's size in points as the page shows it, turned by Rotation.
  static void TurnedSize(const TPDFBox& Box, int Rotation, double& Width, double& Height);
  // The page's picture size in pixels; false (the reason in FErrorDesc) past the limits.
  bool PagePixels(const TPDFBox& Box, int Rotation, std::int64_t& Width, std::int64_t& Height);
  // Charges a surface and its bitmap of Width × Height to the page budget; false (the
  // reason in FErrorDesc) when the page cannot afford it.
  bool ChargeSurface(std::int64_t Width, std::int64_t Height);
  bool PrepareBitmap(const TPDFBox& Box, int Rotation);
  // Draws the page on FBitmap, set up with CanvasMat, on a device of its own (or the
  // external one).
  void DrawOnBitmap(const TPDFBox& Box, int Rotation);
  // Draws the band FMaxX × FMaxY, set up with CanvasMat, on a canvas of its own and hands
  // its surface to Writer.
  void DrawBandForWriter(double PageHeight, TBandWriter& Writer);
  // Render for rdEPS: page space as it is, the box as the bounding box, every drawing
  // operation into FEPS.
  // A page whose drawing mixes paints (alpha, blend modes, soft masks) is written as a
  // picture of its raster render at FDPI instead: PostScript would show it wrongly.
  void RenderEPS(const TPDFBox& Box);
  void DrawEPSPicture(const TPDFBox& Box);
  // Page space to the pixels of the page's picture, from row Top down.
  void BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H, std::int64_t Top = 0);
  // Runs the page content and its annotations on the prepared device.
  void RunPage();
  // One pass over the page's annotations: the Highlight ones, or all the others.
  void DrawAnnotations(bool HighlightPass);
  void DrawAnnotation(TPDFDictionary& Annot);
  void DrawLinkBorder(TPDFDictionary& Annot, const TPDFBox& Rect);
  void DrawStamp(TPDFDictionary& Annot, const TPDFBox& Rect);
  void DrawSynthesizedAppearance(TPDFDictionary& Annot);
  // Runs content made by the renderer itself (stamp drawings, synthesized appearances).
  void RunAnnotationContent(const std::string& Content, double Opacity = 1);
  // Renders the cell of a tiling pattern into its FTileImageData and sets FTileScale.
  void RenderCellPicture(TFPLPattern& Pattern, TPDFStream& Cell);

  // --- the context of content runs ---------------------------------------------------------
  TPDFDocument* Document() const override { return FDocument; }
  TPDFDevice& Device() override { return *FDevice; }
  const TPDFRenderSettings& Settings() const override { return FSettings; }
  TPDFSimpleColorManager& ColorManager() override { return FColorManager; }
  TPDFColorSpaceCache& ColorSpaces() override { return FColorSpaces; }
  TPDFXForm& Matrix() override { return CanvasMat; }
  TPDFFillStyle& FillStyle() override { return FFillStyle; }
  TPDFStrokeStyle& StrokeStyle() override { return FStrokeStyle; }
  std::shared_ptr<TPDFTextFont> SelectFont(TPDFObject* FontResource) override;
  bool WantsProgress() const override { return FNesting == 1 && OnProgress; }
  void ContentProgress(std::size_t Position, std::size_t Size) override;
  void RunNested(const TPDFNestedRun& Run) override;
  bool GlyphProcedureAllowed() const override { return FGlyphNesting < limits::kMaxGlyphProcedureNesting; }
  void RunGlyphProcedure(const TPDFNestedRun& Run) override;
  void DrawImage(TPDFStream& Image, const TPDFImageDrawState& State) override;
  std::size_t DrawInlineImage(std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                              bool Draw) override;
  void Warn(std::string Text) override { FWarnings.Add(std::move(Text)); }

  TPDFColorSpaceCache FColorSpaces{FColorManager};
  TPDFDevice* FDevice = nullptr;
  std::unique_ptr<TPDFDevice> FOwnDevice;
  TPDFFillStyle FFillStyle;
  TPDFStrokeStyle FStrokeStyle;
  int FNesting = 0;
  int FLastProgress = -1;
  int FBand = 0, FBands = 1;  // the band being drawn, of how many
  // Helvetica for stamps and synthesized appearances, with each opacity they were drawn in.
  std::map<double, TPDFDictionary*> FAnnotationResources;
  std::vector<const TPDFObject*> FActiveSources;  // forms being run, to stop self-drawing
  // Patterns whose cells are being drawn around this renderer, outermost first, and the
  // cell pixels the page may still spend; shared by every cell renderer of the page.
  std::vector<const TPDFDictionary*> FPatternChain;
  std::shared_ptr<std::uint64_t> FCellPixelBudget;
  std::size_t FNestedContentBytes = 0;  // nested content run on this page so far
  int FGlyphNesting = 0;                // Type 3 glyph procedures being run
};

}  // namespace rastelle
