/*
 * Wraps a TrueType parser and caches one outline per glyph key. Loading clears the cache and notes
 * whether a CFF table exists; GetGlyphOutline resolves a key through the parser's lookup and
 * builds each outline once.
 */
#include "pdf/fonts/PDFTrueTypeRasterizer2.h"

namespace rastelle {

bool TPDFTrueTypeRasterizer2::LoadFromString(std::string Data, int FaceIndex) {
  return LoadFromShared(std::make_shared<const std::string>(std::move(Data)), FaceIndex);
}

bool TPDFTrueTypeRasterizer2::LoadFromShared(std::shared_ptr<const std::string> Data, int FaceIndex) {
  // Cleared first so outlines of a previous font never answer keys of this one.
  FCharShapes.clear();
  const bool Ok = FParser.LoadFromShared(std::move(Data), FaceIndex);
  FHasCFFTable = Ok && FParser.GetCFFDataPosition() != 0;
  return Ok;
}

const TPDFGlyphOutline& TPDFTrueTypeRasterizer2::GetGlyphOutline(const std::string& Key) {
  auto It = FCharShapes.find(Key);
  if (It != FCharShapes.end()) return It->second;
  TPDFGlyphOutline Shape;
  // A key that finds nothing is cached empty, so it is not looked up again.
  const int Glyph = FindGlyph(Key);
  if (Glyph >= 0) FParser.BuildGlyphOutline(Glyph, Shape);
  return FCharShapes.emplace(Key, std::move(Shape)).first->second;
}

}  // namespace rastelle
