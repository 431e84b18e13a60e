// JPEG decoding: any bytes must end in an image or an EPDFError, never in exit() or a crash.
#include <cstddef>
#include <cstdint>

#include "pdf/codecs/DCTDecoder.h"
#include "pdf/core/PDFError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > (1u << 20)) return 0;
  try {
    rastelle::DecodeDCT({Data, Size});
  } catch (const rastelle::EPDFError&) {
  }
  return 0;
}
