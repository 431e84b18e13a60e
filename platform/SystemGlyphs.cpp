/*
 * Reads glyph outlines and advances from one font file through FreeType. Open gives each source
 * its own FreeType library and face, selects the Unicode charmap and derives a scale from font
 * units to 1000 per em. Outline and Advance both go through Load, which maps the character code to
 * a glyph index and loads it unscaled and unhinted, so every coordinate is multiplied by that
 * scale. Outline passes the loaded outline to FT_Outline_Decompose, whose callbacks forward each
 * segment to the sink.
 */
#include "platform/SystemGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace rastelle {

namespace {

class TFreeTypeSource : public TSystemGlyphSource {
 public:
  // The face is freed before the library that made it. Either handle may be null when Open stopped
  // early.
  ~TFreeTypeSource() override {
    if (FFace) FT_Done_Face(FFace);
    if (FLibrary) FT_Done_FreeType(FLibrary);
  }

  bool Open(const std::string& FileName, int FaceIndex) {
    if (FT_Init_FreeType(&FLibrary) != 0) return false;
    // The handle is reset to null so that the destructor does not free a face that was never made.
    if (FT_New_Face(FLibrary, FileName.c_str(), FaceIndex, &FFace) != 0) {
      FFace = nullptr;
      return false;
    }
    if (!FT_IS_SCALABLE(FFace) || FFace->units_per_EM == 0) return false;
    FT_Select_Charmap(FFace, FT_ENCODING_UNICODE);
    // Example: a font with 2048 units per em gives a scale of about 0.488, so an advance of 1229
    // units becomes about 600.
    FScale = 1000.0 / FFace->units_per_EM;
    return true;
  }

  bool Outline(std::uint32_t CharCode, TSystemOutlineSink& Sink) override {
    if (!Load(CharCode) || FFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline_Funcs Funcs{};
    // Lambdas without captures convert to the plain function pointers FreeType expects. The sink
    // and the scale arrive through the user pointer instead.
    Funcs.move_to = [](const FT_Vector* To, void* U) {
      auto* S = static_cast<TContext*>(U);
      S->Sink.MoveTo(To->x * S->Scale, To->y * S->Scale);
      return 0;
    };
    Funcs.line_to = [](const FT_Vector* To, void* U) {
      auto* S = static_cast<TContext*>(U);
      S->Sink.LineTo(To->x * S->Scale, To->y * S->Scale);
      return 0;
    };
    Funcs.conic_to = [](const FT_Vector* C, const FT_Vector* To, void* U) {
      auto* S = static_cast<TContext*>(U);
      S->Sink.QuadTo(C->x * S->Scale, C->y * S->Scale, To->x * S->Scale, To->y * S->Scale);
      return 0;
    };
    Funcs.cubic_to = [](const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* U) {
      auto* S = static_cast<TContext*>(U);
      S->Sink.CubicTo(C1->x * S->Scale, C1->y * S->Scale, C2->x * S->Scale, C2->y * S->Scale, To->x * S->Scale,
                      To->y * S->Scale);
      return 0;
    };
    TContext Context{Sink, FScale};
    return FT_Outline_Decompose(&FFace->glyph->outline, &Funcs, &Context) == 0;
  }

  double Advance(std::uint32_t CharCode) override {
    // FT_LOAD_NO_SCALE leaves advance.x in font units rather than 26.6 fixed point. A code with no
    // glyph, or a failed load, gives 0.
    return Load(CharCode) ? FFace->glyph->advance.x * FScale : 0;
  }

 private:
  struct TContext {
    TSystemOutlineSink& Sink;
    double Scale;
  };

  bool Load(std::uint32_t CharCode) {
    const FT_UInt Glyph = FT_Get_Char_Index(FFace, CharCode);
    // Glyph index 0 is the missing glyph, so it is refused rather than drawn.
    if (Glyph == 0) return false;
    // Unscaled and unhinted: the outline is the designer's, in font units.
    return FT_Load_Glyph(FFace, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
  }

  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
  double FScale = 1;
};

}  // namespace

std::unique_ptr<TSystemGlyphSource> TSystemGlyphSource::Open(const std::string& FileName, int FaceIndex) {
  auto Source = std::make_unique<TFreeTypeSource>();
  if (!Source->Open(FileName, FaceIndex)) return nullptr;
  return Source;
}

}  // namespace rastelle
