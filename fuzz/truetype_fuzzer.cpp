// TrueType program parsing, glyph lookup and outline building on arbitrary bytes.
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
  const int Count = std::min(R.Parser().GlyphCount(), 100);
  for (int G = 0; G < Count; ++G) R.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
  for (const char* Key : {"A", "Aacute", "U+0041", "CID:65", "PS:a", "uni0041", ".notdef"}) R.GetGlyphOutline(Key);
  (void)R.Parser().GetWidth(5);
  (void)R.Parser().GetCFFData();
  return 0;
}
