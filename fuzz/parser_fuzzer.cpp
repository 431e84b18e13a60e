// The object parser on arbitrary bytes: parses object after object, checks that every
// reported length stays inside the input, and that the serialised form of each object
// parses back to the same serialised form. Also runs the content-stream string decoders.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/core/PDFParser.h"
#include "pdf/core/PDFStructure.h"

using namespace rastelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > (1u << 20)) return 0;
  const std::string_view Source(reinterpret_cast<const char*>(Data), Size);
  TPDFStructure Arena;
  TPDFStructure Copy;
  std::int64_t Pos = 1;
  for (int Objects = 0; Objects < 64 && Pos <= static_cast<std::int64_t>(Size); ++Objects) {
    std::int64_t Length = -1;
    TPDFObject* O = Arena.DecodeWithLength(Source, Length, Pos);
    if (!O || Length < 0 || Length > static_cast<std::int64_t>(Size) - (Pos - 1)) std::abort();
    const std::string Text = O->Output();
    if (Copy.Decode(Text)->Output() != Text) std::abort();
    O->HasChanged();
    Pos += Length > 0 ? Length : 1;
  }
  (void)DecodeString(Source);
  (void)DecodeHex(Source);
  return 0;
}
