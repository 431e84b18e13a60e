#pragma once
// Non-embedded CID (CJK) fonts drawn from an installed font of the same script: the glyph
// key's number ("CID:n", "GID:n") is a character code, for CJK fonts the Unicode value that
// the CID->Unicode tables gave, and the installed font's outline of that character is
// drawn. Quadratic outlines become cubic ones.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/fonts/PDFFontRasterizer.h"
#include "platform/SystemGlyphs.h"

namespace rastelle {

class TPDFSimpleTrueTypeRasterizer : public TPDFFontRasterizer {
 public:
  // False when the file cannot serve outlines.
  bool Load(const std::string& FileName, int FaceIndex);
  // A font of the script that serves the characters the chosen font lacks (a Latin font
  // chosen by name for a CJK collection, say); optional.
  void SetFallback(const std::string& FileName, int FaceIndex);
  // Any key but "CID:n" and "GID:n" draws nothing; so does a character without a glyph.
  const TPDFGlyphOutline* GetGlyphOutline(const std::string& Key) override;
  // The character code a key stands for; 0 (draws nothing) for other keys.
  static std::uint32_t CharCodeOfKey(const std::string& Key);

 private:
  std::unique_ptr<TSystemGlyphSource> FSource, FFallback;
  std::unordered_map<std::uint32_t, TPDFGlyphOutline> FShapes;
};

}  // namespace rastelle
