// JPEG 2000 decoding and our JP2 box reading; the first byte chooses CMYK.
#include <cstddef>
#include <cstdint>

#include "pdf/codecs/JPXDecoder.h"
#include "pdf/core/PDFError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > (1u << 20)) return 0;
  rastelle::ReadJPXHeader({Data + 1, Size - 1});
  try {
    rastelle::DecodeJPX({Data + 1, Size - 1}, Data[0] & 1);
  } catch (const rastelle::EPDFError&) {
  }
  return 0;
}
