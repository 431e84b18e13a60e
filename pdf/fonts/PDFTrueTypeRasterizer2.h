#pragma once
// Glyph outlines of a TrueType program by glyph key, built once per key and kept for the
// life of the font record. Drawing them onto a canvas is the render layer's part.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFGlyphOutline.h"
#include "pdf/fonts/PDFTrueTypeParser.h"

namespace rastelle {

class TPDFTrueTypeRasterizer2 {
 public:
  // Loads a program; false when it is not TrueType. FaceIndex selects a collection face.
  bool LoadFromString(std::string Data, int FaceIndex = 0);
  bool LoadFromShared(std::shared_ptr<const std::string> Data, int FaceIndex = 0);
  // The font descriptor's Flags; bit 3 (value 4) marks a symbolic font.
  void SetFlags(std::uint32_t Flags) { FSymbolic = (Flags & 4) != 0; }
  void SetGlyphNameMap(const TPDFGlyphNameMap* Names) { FNames = Names ? Names : &DefaultGlyphNameMap(); }
  void SetZapfDingbats(bool Value) { FIsZapfDingbats = Value; }
  bool Symbolic() const { return FSymbolic; }
  bool IsZapfDingbats() const { return FIsZapfDingbats; }
  bool HasCFFTable() const { return FHasCFFTable; }
  bool HasGlyphs() const { return FParser.GlyphCount() > 0; }
  const TPDFTrueTypeParser& Parser() const { return FParser; }

  // The glyph's outline in 1000-unit glyph space; empty when the key finds no glyph.
  // The reference stays valid as long as this object.
  const TPDFGlyphOutline& GetGlyphOutline(const std::string& Key);
  // Glyph index a key resolves to, -1 when none.
  int FindGlyph(std::string_view Key) const { return FParser.FindGlyph(Key, FSymbolic, *FNames); }
  std::size_t CachedShapeCount() const { return FCharShapes.size(); }

 private:
  bool FSymbolic = false;
  TPDFTrueTypeParser FParser;
  std::unordered_map<std::string, TPDFGlyphOutline> FCharShapes;
  bool FHasCFFTable = false;
  bool FIsZapfDingbats = false;
  const TPDFGlyphNameMap* FNames = &DefaultGlyphNameMap();
};

}  // namespace rastelle
