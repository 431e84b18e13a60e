// CFF program loading (bare, CID-keyed, OpenType) and Type 2 charstring translation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFType1Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > (1u << 20)) return 0;
  using namespace rastelle;
  // The first byte only carries the CID flag; the font data starts after it.
  const std::string_view In(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TPDFType1Decoder D;
  if (Data[0] & 1) D.ForceCIDFont();
  if (!D.LoadCFFFromStream(In)) return 0;
  // Only the first 100 charstrings are translated, however many the font declares.
  const int Count = std::min(D.GetCharStringCount(), 100);
  for (int G = 0; G < Count; ++G) D.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
  // Also looks a glyph up by name instead of by a "GID:" key, whether or not the font has it.
  D.GetGlyphOutline("A");
  return 0;
}
