#pragma once
// What a content run asks of the render around it. The page renderer gives every run
// (the page's, a form's, an appearance's, a glyph procedure's) this context; a run
// reaches the device, the settings and the caches of the render through it only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/PDFXForm.h"

namespace rastelle {

class TPDFDocument;
class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TPDFDevice;
class TPDFTextFont;
class TPDFSimpleColorManager;
class TPDFColorSpaceCache;
class TFPLPattern;
struct TPDFRenderSettings;
struct TPDFGraphicsState;
struct TPDFFillStyle;
struct TPDFStrokeStyle;
struct TPDFImageDrawState;

// A run of nested content: a form, an appearance or a glyph procedure.
struct TPDFNestedRun {
  std::string_view Content;
  TPDFDictionary* Resources = nullptr;
  // The form the content belongs to, to stop a form drawing itself; nullptr for none.
  TPDFObject* Source = nullptr;
  // The state the run starts from (its matrix is the context's Matrix); nullptr: fresh.
  const TPDFGraphicsState* Initial = nullptr;
  // A glyph procedure run for a text clip: its paths are gathered, nothing is painted.
  bool CollectPaths = false;
};

class TPDFRunContext {
 public:
  virtual TPDFDocument* Document() const = 0;
  virtual TPDFDevice& Device() = 0;
  virtual const TPDFRenderSettings& Settings() const = 0;
  virtual TPDFSimpleColorManager& ColorManager() = 0;
  virtual TPDFColorSpaceCache& ColorSpaces() = 0;
  // User space to device of the drawing in force; runs change it with cm and restore it.
  virtual TPDFXForm& Matrix() = 0;
  // The styles given to the device last; a paint fills them in and hands them over.
  virtual TPDFFillStyle& FillStyle() = 0;
  virtual TPDFStrokeStyle& StrokeStyle() = 0;
  // The pattern or shading Name names in Resources (see TPDFRenderer::FindPattern).
  virtual TFPLPattern* FindPattern(TPDFDictionary* Resources, const std::string& Name) = 0;
  // The font for a font resource value; nullptr: text showing does nothing.
  virtual std::shared_ptr<TPDFTextFont> SelectFont(TPDFObject* FontResource) = 0;
  // Whether this run is the page's own and progress is wanted; it then tells how far it
  // has read its Size bytes of content.
  virtual bool WantsProgress() const = 0;
  virtual void ContentProgress(std::size_t Position, std::size_t Size) = 0;
  // Runs nested content on the same device; glyph procedures count their nesting apart.
  virtual void RunNested(const TPDFNestedRun& Run) = 0;
  virtual bool GlyphProcedureAllowed() const = 0;
  virtual void RunGlyphProcedure(const TPDFNestedRun& Run) = 0;
  // Images: an XObject, and an inline image at Pos (just after "BI") of Content, whose end
  // is returned. Draw false only skips the inline image.
  virtual void DrawImage(TPDFStream& Image, const TPDFImageDrawState& State) = 0;
  virtual std::size_t DrawInlineImage(std::string_view Content, std::size_t Pos, const TPDFImageDrawState& State,
                                      bool Draw) = 0;
  // Records what the run repaired, skipped or substituted (kept once per text).
  virtual void Warn(std::string Text) = 0;

 protected:
  ~TPDFRunContext() = default;
};

}  // namespace rastelle
