// TrueType program parsing, glyph lookup and outline building on arbitrary bytes. Glyphs
// are decoded on demand, so outlines are asked for in a scattered order and again from
// the parser's cache.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/fonts/PDFTrueTypeRasterizer2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > (1u << 20)) return 0;
  using namespace rastelle;
  TPDFTrueTypeRasterizer2 R;
  R.SetFlags(Size > 0 && (Data[0] & 1) ? 4 : 0);
  if (!R.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size))) return 0;
  const TPDFTrueTypeParser& P = R.Parser();
  const int Count = P.GlyphCount();
  for (int G = 0; G < std::min(Count, 100); ++G) R.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
  // The last glyphs, and glyphs named by the input's own bytes, each twice.
  TPDFGlyphOutline O;
  for (int G = std::max(0, Count - 8); G <= Count; ++G) P.BuildGlyphOutline(G, O);
  for (std::size_t I = 0; I + 1 < std::min<std::size_t>(Size, 64); I += 2) {
    const int G = (Data[I] << 8) | Data[I + 1];
    for (int Twice = 0; Twice < 2; ++Twice) {
      P.BuildGlyphOutline(Count > 0 ? G % Count : G, O);
      (void)P.GetGlyphData(G).Points.size();
    }
  }
  for (const char* Key : {"A", "Aacute", "U+0041", "CID:65", "PS:a", "uni0041", ".notdef"}) R.GetGlyphOutline(Key);
  (void)P.HasPostName("a");
  (void)P.GetWidth(5);
  (void)P.GetCFFData();
  return 0;
}
