// The inline-image reader on arbitrary content after "BI", then the decoder on what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/core/PDFError.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFInlineImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > (1u << 16)) return 0;
  const std::string_view content(reinterpret_cast<const char*>(Data), Size);
  rastelle::TPDFStructure structure;
  // Parsing starts at offset 0 of the input, as if it came right after BI.
  const rastelle::TPDFInlineImage image = rastelle::ReadInlineImage(structure, content, 0);
  // End is where the reader stopped; it may equal Size but must not pass it.
  if (image.End > Size) __builtin_trap();
  // Static, so the colour manager is built once across all runs.
  static rastelle::TPDFSimpleColorManager cm;
  rastelle::TPDFImageDecoder decoder(cm);
  try {
    // Only EPDFError counts as a normal outcome; any other exception escapes and the fuzzer
    // reports it.
    decoder.LoadFromInlineImage(*image.Dict, image.Data, nullptr);
  } catch (const rastelle::EPDFError&) {
  }
  return 0;
}
