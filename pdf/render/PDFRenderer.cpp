#include "pdf/render/PDFRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFSharedStreams.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFCollectionTextFont.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFContentRun.h"
#include "pdf/render/PDFEPSCanvas.h"
#include "pdf/render/PDFEPSExport.h"
#include "pdf/render/PDFPictra.h"
#include "pdf/render/PDFStampDrawings.h"
#include "pdf/core/StreamFilters.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

constexpr const char* kBoxNames[] = {"", "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// A box when the value is an array of four numbers, corners ordered.
bool ReadBox(TPDFObject* Value, TPDFBox& Out) {
  auto* a = PDFAs<TPDFArray>(Value);
  if (!a || a->Count() < 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto* n = PDFAs<TPDFNumeric>(PDFResolve(a->Items(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    v[i] = n->AsDouble();
  }
  Out = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  return true;
}

}  // namespace

TPDFRenderer::TPDFRenderer(TPDFDocument& Document)
    : FDocument(&Document), FEPS(std::make_unique<TPDFEPSExport>()) {}


TPDFBox TPDFRenderer::VisibleBox(TPDFDictionary* Page, int CropType) {
  TPDFBox media, chosen;
  if (!Page) return media;
  ReadBox(InheritedPageValue(Page, "MediaBox"), media);
  CropType = std::clamp(CropType, 1, 5);
  // Bleed, trim and art boxes fall back to the crop box, every box to the media box.
  bool found = ReadBox(InheritedPageValue(Page, kBoxNames[CropType]), chosen);
  if (!found && CropType >= ctBleedBox) found = ReadBox(InheritedPageValue(Page, "CropBox"), chosen);
  if (!found) chosen = media;
  return {std::max(chosen.Left, media.Left), std::max(chosen.Bottom, media.Bottom),
          std::min(chosen.Right, media.Right), std::min(chosen.Top, media.Top)};
}

int TPDFRenderer::NormalizedRotation(TPDFDictionary* Page) {
  auto* n = Page ? PDFAs<TPDFNumeric>(InheritedPageValue(Page, "Rotate")) : nullptr;
  if (!n || !std::isfinite(n->AsDouble())) return 0;
  const auto quarter = static_cast<std::int64_t>(std::clamp(n->AsDouble(), -1e15, 1e15)) / 90 % 4;
  return static_cast<int>(quarter < 0 ? quarter * 90 + 360 : quarter * 90);
}

std::int64_t TPDFRenderer::PixelsFor(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  auto pixels = static_cast<std::int64_t>(std::nearbyint(exact));
  if (static_cast<double>(pixels) * 72 < Points * DPI) ++pixels;
  return pixels;
}

bool TPDFRenderer::PrepareBitmap(const TPDFBox& Box, int Rotation) {
  double w = Box.Right - Box.Left, h = Box.Top - Box.Bottom;
  if (Rotation == 90 || Rotation == 270) std::swap(w, h);
  const double limit = static_cast<double>(limits::kMaxBitmapPixels);
  const double exactW = w * FDPI / 72, exactH = h * FDPI / 72;
  if (!(exactW < limit) || !(exactH < limit) || exactW * exactH > limit) {
    FErrorDesc = "Page too large to render: " + std::to_string(std::llround(std::min(exactW, limit))) + " x " +
                 std::to_string(std::llround(std::min(exactH, limit))) + " pixels exceed the limit of " +
                 std::to_string(limits::kMaxBitmapPixels) + " pixels";
    return false;
  }
  const auto pw = std::max<std::int64_t>(1, PixelsFor(w, FDPI));
  const auto ph = std::max<std::int64_t>(1, PixelsFor(h, FDPI));
  if (static_cast<std::uint64_t>(pw) * static_cast<std::uint64_t>(ph) > limits::kMaxBitmapPixels) {
    FErrorDesc = "Page too large to render";
    return false;
  }
  if (pw > limits::kMaxBitmapSide || ph > limits::kMaxBitmapSide) {
    FErrorDesc = "Page too large to render: " + std::to_string(pw) + " x " + std::to_string(ph) +
                 " pixels exceed the limit of " + std::to_string(limits::kMaxBitmapSide) + " pixels a side";
    return false;
  }
  try {
    // The 24-bit bitmap and the 32-bit drawing surface live through the whole page.
    ChargePageBytes(static_cast<std::uint64_t>(pw) * static_cast<std::uint64_t>(ph) * 7, "the page surface");
  } catch (const EPageTooLarge& E) {
    FErrorDesc = std::string(E.what()) + " (" + std::to_string(pw) + " x " + std::to_string(ph) + " pixels)";
    return false;
  }
  FBitmap = TPDFBitmap(static_cast<int>(pw), static_cast<int>(ph));
  FMaxX = FBitmap.Width();
  FMaxY = FBitmap.Height();
  BuildCanvasMatrix(Box, Rotation, w, h);
  return true;
}

void TPDFRenderer::BuildCanvasMatrix(const TPDFBox& Box, int Rotation, double W, double H) {
  TPDFXForm m{1, 0, 0, 1, -Box.Left, -Box.Bottom};
  switch (Rotation) {
    case 90: m = Multiply(m, {0, -1, 1, 0, 0, H}); break;    // (x, y) → (y, H − x)
    case 180: m = Multiply(m, {-1, 0, 0, -1, W, H}); break;  // (x, y) → (W − x, H − y)
    case 270: m = Multiply(m, {0, 1, -1, 0, W, 0}); break;   // (x, y) → (W − y, x)
    default: break;
  }
  const double s = FDPI / 72;
  CanvasMat = Multiply(m, {s, 0, 0, -s, 0, static_cast<double>(FBitmap.Height())});
}

bool TPDFRenderer::Render() {
  FErrorDesc.clear();
  FNestedContentBytes = 0;
  FColorManager.FFixedGamma = FGDIPlusSettings.UseGammaCorrection;
  if (FDPI == 0) FDPI = 1.0;
  if (!std::isfinite(FDPI) || FDPI < 0) {
    FErrorDesc = "Invalid resolution";
    return false;
  }
  if (FDestination != rdBitmap && FDestination != rdEPS) {
    FErrorDesc = "This output is not available";
    return false;
  }
  const TPDFBox box = VisibleBox(FPageDict, FCropType);
  TPDFBox visible = box;
  // A box of no width or height is drawn one point wide.
  if (visible.Right - visible.Left == 0) visible.Right = visible.Left + 1;
  if (visible.Top - visible.Bottom == 0) visible.Top = visible.Bottom + 1;
  if (visible.Right < visible.Left || visible.Top < visible.Bottom) visible = {visible.Left, visible.Bottom, visible.Left + 1, visible.Bottom + 1};
  if (FDestination == rdEPS) {
    RenderEPS(visible);
    return true;
  }
  const int rotation = NormalizedRotation(FPageDict);
  if (!PrepareBitmap(visible, rotation)) return false;

  if (!FExternalCanvas) Pictra = std::make_unique<TPDFPictra>();
  FCanvas = FExternalCanvas ? FExternalCanvas : Pictra.get();
  if (FGDIPlusSettings.UseGDIPlus) FCanvas->UseGDIPlusModel(FBitmap, FGDIPlusSettings);
  else FCanvas->UseGDIModel(FBitmap);
  FCanvas->SetPathCombineMode(FGDIPlusSettings.PathCombineMode);
  FCanvas->SetPageHeight(rotation == 90 || rotation == 270 ? visible.Right - visible.Left : visible.Top - visible.Bottom);
  StartMatrix = CanvasMat;
  if (!FontSelector) {
    if (!FFonts) FFonts = std::make_shared<TPDFDocumentFonts>();
    FontSelector = MakeDocumentFontSelector(FFonts);
  }
  RunPage();
  FCanvas->Flush();
  FCanvas = nullptr;
  Pictra.reset();
  return true;
}

void TPDFRenderer::RenderEPS(const TPDFBox& Box) {
  // Page space stays as it is: no rotation and no scale, and the resolution plays no part.
  CanvasMat = TPDFXForm{};
  auto round = [](double V) { return static_cast<int>(std::nearbyint(std::clamp(V, -1e9, 1e9))); };
  FMaxX = round(Box.Right) + 1;
  FMaxY = round(Box.Top) + 1;
  FEPS->StartDocument(Box.Top, Box.Right, Box.Bottom, Box.Left);
  auto canvas = std::make_unique<TPDFEPSCanvas>(*FEPS);
  canvas->SetPageHeight(Box.Top - Box.Bottom);
  canvas->SetPathCombineMode(FGDIPlusSettings.PathCombineMode);
  FEPSCanvas = canvas.get();
  FCanvas = canvas.get();
  Pictra = std::move(canvas);
  StartMatrix = CanvasMat;
  RunPage();
  FCanvas = nullptr;
  FEPSCanvas = nullptr;
  Pictra.reset();
  FEPS->FinishDocument();
}

namespace {

// The page's content text: one stream, or the streams of an array each followed by a
// space. Streams other pages use too are decoded once for all of them.
std::shared_ptr<const std::string> PageContent(TPDFDocument& Document, TPDFDictionary& Page) {
  TPDFObject* contents = Page.FindValueByKeyName("Contents", true);
  if (auto* s = PDFAs<TPDFStream>(contents)) return Document.SharedStreams().Decoded(*s);
  std::string text;
  if (auto* a = PDFAs<TPDFArray>(contents)) {
    for (auto* item : a->ItemList()) {
      if (auto* s = PDFResolveAs<TPDFStream>(item)) {
        text += *Document.SharedStreams().Decoded(*s);
        text += ' ';
      }
    }
  }
  return std::make_shared<const std::string>(std::move(text));
}

bool ReadNumbers(TPDFObject* Value, int Count, double* Out) {
  auto* a = PDFResolveAs<TPDFArray>(Value);
  if (!a || a->Count() != static_cast<std::size_t>(Count)) return false;
  for (int i = 0; i < Count; ++i) {
    auto* n = PDFResolveAs<TPDFNumeric>(a->Items(i));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    Out[i] = n->AsDouble();
  }
  return true;
}

}  // namespace

void TPDFRenderer::RunPage() {
  FLastProgress = -1;
  FNesting = 0;
  FActiveSources.clear();
  if (!FPageDict) return;
  DrawAnnotations(true);
  if (!FGDIPlusSettings.RenderFormFieldsOnly) {
    FErrorDesc.clear();
    const auto content = PageContent(*FDocument, *FPageDict);
    auto* resources = PDFResolveAs<TPDFDictionary>(InheritedPageValue(FPageDict, "Resources"));
    RunContent(*content, resources, FPageDict);
  }
  if (FErrorDesc.empty()) DrawAnnotations(false);
}

void TPDFRenderer::RunContent(std::string_view Content, TPDFDictionary* Resources, TPDFObject* Source) {
  const bool fresh = !FUseInitialState;
  FUseInitialState = false;
  if (!FCanvas || FNesting >= limits::kMaxContentNesting) return;
  if (Source && std::find(FActiveSources.begin(), FActiveSources.end(), Source) != FActiveSources.end()) return;
  if (FNesting > 0) {
    const std::size_t cost = std::min(Content.size(), limits::kMaxNestedContentBytes) + limits::kNestedRunCost;
    if (cost > limits::kMaxNestedContentBytes - FNestedContentBytes) return;
    FNestedContentBytes += cost;
  }
  FUseInitialState = !fresh;
  ++FNesting;
  FActiveSources.push_back(Source);
  const TPDFXForm savedMat = CanvasMat;
  // PostScript output: each run draws inside q … Q, its matrix moved into the PostScript
  // one; saves the content leaves open are closed before that Q.
  std::size_t epsDepth = 0;
  if (FEPSCanvas) {
    FEPSCanvas->SaveState();
    epsDepth = FEPSCanvas->SaveDepth();
    if (!IsIdentity(CanvasMat)) FEPSCanvas->Concat(CanvasMat);
    CanvasMat = TPDFXForm{};
  }
  TPDFContentRun run(*this, Content, Resources);
  try {
    run.Execute();
  } catch (const std::bad_alloc&) {
    throw;  // the page cannot be drawn: it fails instead of showing a part
  } catch (const EPageTooLarge&) {
    throw;
  } catch (const std::exception& E) {
    FErrorDesc = std::string("Rendering exception: ") + E.what() + "\r\nToken position " + std::to_string(run.TokenPosition());
  }
  if (FEPSCanvas) {
    while (FEPSCanvas->SaveDepth() >= epsDepth && FEPSCanvas->SaveDepth() > 0) FEPSCanvas->RestoreState();
  }
  CanvasMat = savedMat;
  FActiveSources.pop_back();
  --FNesting;
}

// --- annotations ---------------------------------------------------------------------------

void TPDFRenderer::DrawAnnotations(bool HighlightPass) {
  auto* annots = FPageDict->ValueAs<TPDFArray>("Annots");
  if (!annots) return;
  for (std::size_t i = 0; i < annots->Count() && i < limits::kMaxAnnotationsPerPage; ++i) {
    TPDFObject* item = annots->Items(static_cast<std::int64_t>(i));
    if (!PDFAs<TPDFIndRef>(item)) continue;
    auto* annot = PDFResolveAs<TPDFDictionary>(item);
    if (!annot) continue;
    auto* subtype = annot->ValueAs<TPDFName>("Subtype");
    const bool highlight = subtype && subtype->Value() == "Highlight";
    if (highlight != HighlightPass) continue;
    const bool field = annot->FindValueByKeyName("FT") != nullptr;
    if (field && !FGDIPlusSettings.RenderFormFields) continue;
    if (!field && (!FGDIPlusSettings.RenderAnnotations || FGDIPlusSettings.RenderFormFieldsOnly)) continue;
    if (annot->IntValue("F", 0) & (2 | 32)) continue;
    DrawAnnotation(*annot);
  }
}

void TPDFRenderer::DrawAnnotation(TPDFDictionary& Annot) {
  double r[4];
  if (!ReadNumbers(Annot.FindValueByKeyName("Rect", true), 4, r)) return;
  const TPDFBox rect{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
  TPDFStream* appearance = nullptr;
  if (auto* ap = Annot.ValueAs<TPDFDictionary>("AP")) {
    TPDFObject* n = ap->FindValueByKeyName("N", true);
    appearance = PDFAs<TPDFStream>(n);
    if (auto* states = PDFAs<TPDFDictionary>(n)) {
      auto* as = Annot.ValueAs<TPDFName>("AS");
      if (as) appearance = states->ValueAs<TPDFStream>(as->Value());
    }
  }
  auto* subtype = Annot.ValueAs<TPDFName>("Subtype");
  const std::string kind = subtype ? subtype->Value() : std::string();
  if (!appearance) {
    if (kind == "Link") DrawLinkBorder(Annot, rect);
    else if (kind == "Stamp") DrawStamp(Annot, rect);
    return;
  }
  TPDFDictionary* dict = appearance->Dictionary();
  double b[4], m[6];
  if (!dict || !ReadNumbers(dict->FindValueByKeyName("BBox", true), 4, b)) return;
  TPDFXForm matrix;
  if (ReadNumbers(dict->FindValueByKeyName("Matrix", true), 6, m)) matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  // The transformed box's bounds are fitted onto Rect.
  const TPDFPoint corners[4] = {Transform(matrix, {b[0], b[1]}), Transform(matrix, {b[2], b[1]}),
                                Transform(matrix, {b[2], b[3]}), Transform(matrix, {b[0], b[3]})};
  double x0 = corners[0].X, x1 = x0, y0 = corners[0].Y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.X); x1 = std::max(x1, c.X);
    y0 = std::min(y0, c.Y); y1 = std::max(y1, c.Y);
  }
  if (!(x1 > x0) || !(y1 > y0)) return;
  const double sx = (rect.Right - rect.Left) / (x1 - x0), sy = (rect.Top - rect.Bottom) / (y1 - y0);
  const TPDFXForm fit{sx, 0, 0, sy, rect.Left - x0 * sx, rect.Bottom - y0 * sy};
  const TPDFXForm saved = CanvasMat;
  const TPDFClipRegion clip = FCanvas->GetCurrentClipRegion();
  FCanvas->SaveState();
  const TPDFPoint p[4] = {Transform(saved, {rect.Left, rect.Bottom}), Transform(saved, {rect.Right, rect.Bottom}),
                          Transform(saved, {rect.Right, rect.Top}), Transform(saved, {rect.Left, rect.Top})};
  FCanvas->BeginPath();
  FCanvas->MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FCanvas->AddLineToPath(p[i].X, p[i].Y);
  FCanvas->ClosePath();
  FCanvas->SetClippingPath(pfAlternate);
  FCanvas->NullPath();
  CanvasMat = Multiply(Multiply(matrix, fit), saved);
  auto* pageRes = PDFResolveAs<TPDFDictionary>(InheritedPageValue(FPageDict, "Resources"));
  auto* res = dict->ValueAs<TPDFDictionary>("Resources");
  ParentResources = pageRes;
  FDrawingAnnot = true;
  RunContent(appearance->GetDecodedStream(), res ? res : pageRes, appearance);
  FDrawingAnnot = false;
  CanvasMat = saved;
  FCanvas->SetClippingRegion(clip);
  FCanvas->RestoreState();
}

void TPDFRenderer::DrawLinkBorder(TPDFDictionary& Annot, const TPDFBox& Rect) {
  TPDFColorValue color = 0;
  if (auto* c = Annot.ValueAs<TPDFArray>("C")) {
    double v[4];
    const int n = static_cast<int>(c->Count());
    if (n == 0) return;
    if (n == 1 && ReadNumbers(c, 1, v)) color = PackRGB(v[0], v[0], v[0]);
    else if (n == 3 && ReadNumbers(c, 3, v)) color = FColorManager.RGB2Color({v[0], v[1], v[2]});
    else if (n == 4 && ReadNumbers(c, 4, v)) color = FColorManager.RGB2Color(FColorManager.CMYK2RGB({v[0], v[1], v[2], v[3]}));
  }
  double width = 1;
  std::vector<double> dashes;
  auto* bs = Annot.ValueAs<TPDFDictionary>("BS");
  auto* border = Annot.ValueAs<TPDFArray>("Border");
  TPDFArray* dashArray = nullptr;
  if (bs && bs->ValueAs<TPDFNumeric>("W")) width = bs->ValueAs<TPDFNumeric>("W")->AsDouble();
  else if (border && border->Count() >= 3 && PDFResolveAs<TPDFNumeric>(border->Items(2)))
    width = PDFResolveAs<TPDFNumeric>(border->Items(2))->AsDouble();
  if (bs) dashArray = bs->ValueAs<TPDFArray>("D");
  if (!dashArray && border && border->Count() >= 4) dashArray = PDFResolveAs<TPDFArray>(border->Items(3));
  if (dashArray) {
    for (auto* item : dashArray->ItemList())
      if (auto* n = PDFResolveAs<TPDFNumeric>(item); n && dashes.size() < 64) dashes.push_back(std::max(0.0, n->AsDouble()));
    if (dashes.size() % 2 == 1) {
      std::vector<double> doubled;
      for (double d : dashes) doubled.insert(doubled.end(), {d, d});
      dashes = doubled;
    }
  }
  if (!(width > 0) || !std::isfinite(width)) return;
  const TPDFPoint a = Transform(CanvasMat, {0, 0}), b = Transform(CanvasMat, {0, width});
  const double w = std::min(std::hypot(b.X - a.X, b.Y - a.Y), limits::kMaxStrokeWidth);
  std::vector<float> canvasDashes;
  for (double d : dashes) canvasDashes.push_back(static_cast<float>(std::min(d / width, 1e6)));
  if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; })) canvasDashes.clear();
  FCanvas->SetStrokeColor(color);
  FCanvas->SetStrokeAlpha(1);
  FCanvas->SetLineWidth(w);
  FCanvas->SetLineDash(canvasDashes, 0);
  // The border lies inside the rectangle.
  const double h = width / 2;
  const TPDFPoint p[4] = {Transform(CanvasMat, {Rect.Left + h, Rect.Bottom + h}), Transform(CanvasMat, {Rect.Right - h, Rect.Bottom + h}),
                          Transform(CanvasMat, {Rect.Right - h, Rect.Top - h}), Transform(CanvasMat, {Rect.Left + h, Rect.Top - h})};
  FCanvas->BeginPath();
  FCanvas->MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FCanvas->AddLineToPath(p[i].X, p[i].Y);
  FCanvas->ClosePath();
  FCanvas->StrokePath();
}

// --- colour-space objects -------------------------------------------------------------------

struct TPDFRenderer::TCachedSpace {
  std::string Family;
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;
  std::unique_ptr<TPDFIndexedColorSpace> Indexed;
  std::unique_ptr<TPDFLabColorSpace> Lab;
};

int TPDFRenderer::ColorSpaceHandle(const std::string& Family, const std::string& ResName, TPDFArray* Space) {
  for (std::size_t i = 0; i < FColorSpaceSources.size(); ++i)
    if (FColorSpaceSources[i] == Space && FColorSpaces[i]->Family == Family) return static_cast<int>(i + 1);
  auto entry = std::make_unique<TCachedSpace>();
  entry->Family = Family;
  if (Family == "Separation") {
    entry->Separation = std::make_unique<TPDFSeparationColorSpace>(FColorManager);
    entry->Separation->LoadFromArray(Space, ResName);
  } else if (Family == "DeviceN") {
    entry->DeviceN = std::make_unique<TPDFDeviceNColorSpace>(FColorManager);
    entry->DeviceN->LoadFromArray(Space, ResName);
  } else if (Family == "Indexed") {
    entry->Indexed = std::make_unique<TPDFIndexedColorSpace>();
    entry->Indexed->LoadFromArray(Space);
  } else {
    entry->Lab = std::make_unique<TPDFLabColorSpace>();
    entry->Lab->LoadFromArray(Space);
  }
  FColorSpaces.push_back(std::move(entry));
  FColorSpaceSources.push_back(Space);
  return static_cast<int>(FColorSpaces.size());
}

namespace {
// The handle after the family name of a descriptor, 0 when the descriptor is another kind.
std::size_t HandleOf(std::string_view Descriptor, std::string_view Family) {
  if (!Descriptor.starts_with(Family)) return 0;
  std::size_t h = 0;
  const char* first = Descriptor.data() + Family.size();
  const auto r = std::from_chars(first, Descriptor.data() + Descriptor.size(), h);
  return r.ec == std::errc() && r.ptr == Descriptor.data() + Descriptor.size() ? h : 0;
}
}  // namespace

TPDFSeparationColorSpace* TPDFRenderer::SeparationSpace(std::string_view D) {
  const std::size_t h = HandleOf(D, "Separation");
  return h && h <= FColorSpaces.size() ? FColorSpaces[h - 1]->Separation.get() : nullptr;
}
TPDFDeviceNColorSpace* TPDFRenderer::DeviceNSpace(std::string_view D) {
  const std::size_t h = HandleOf(D, "DeviceN");
  return h && h <= FColorSpaces.size() ? FColorSpaces[h - 1]->DeviceN.get() : nullptr;
}
TPDFIndexedColorSpace* TPDFRenderer::IndexedSpace(std::string_view D) {
  const std::size_t h = HandleOf(D, "Indexed");
  return h && h <= FColorSpaces.size() ? FColorSpaces[h - 1]->Indexed.get() : nullptr;
}
TPDFLabColorSpace* TPDFRenderer::LabSpace(std::string_view D) {
  const std::size_t h = HandleOf(D, "Lab");
  return h && h <= FColorSpaces.size() ? FColorSpaces[h - 1]->Lab.get() : nullptr;
}

TPDFRenderer::~TPDFRenderer() = default;

void TPDFRenderer::ClearCachedResources() {
  FPatterns.clear();
  FColorSpaces.clear();
  FColorSpaceSources.clear();
  FImageCollection.reset();
}

void TPDFRenderer::DrawStamp(TPDFDictionary& Annot, const TPDFBox& Rect) {
  auto* name = Annot.ValueAs<TPDFName>("Name");
  const TPDFStampDrawing* drawing = nullptr;
  for (const auto& d : kStampDrawings)
    if (d.Name == "Draft") drawing = &d;
  if (name)
    for (const auto& d : kStampDrawings)
      if (d.Name == name->Value()) drawing = &d;
  const double scale = std::min(Rect.Right - Rect.Left, Rect.Top - Rect.Bottom) / 1000 * 30;
  if (!drawing || !(scale > 0)) return;
  if (!FStampResources)
    FStampResources = PDFAs<TPDFDictionary>(FDocument->Structure().Decode(
        "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>"));
  const std::string content = FlateDecode(ASCIIHexDecode(drawing->Hex));
  const TPDFXForm saved = CanvasMat;
  CanvasMat = Multiply({scale, 0, 0, scale, Rect.Left, Rect.Bottom}, saved);
  FDrawingAnnot = true;
  RunContent(content, FStampResources, nullptr);
  FDrawingAnnot = false;
  CanvasMat = saved;
}

}  // namespace rastelle
