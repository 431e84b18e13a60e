// CCITT fax decoding with parameters from the first four bytes: K mode, flags, and
// Columns/Rows kept small so that each input runs fast.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "pdf/codecs/CCITTFax.h"
#include "pdf/core/PDFError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4 || Size > (1u << 20)) return 0;
  rastelle::TCCITTParams P;
  const int Mode = Data[0] & 3;
  P.K = Mode == 0 ? -1 : Mode == 1 ? 0 : (Data[0] >> 2 & 7) + 1;
  P.EncodedByteAlign = Data[0] & 0x20;
  P.BlackIs1 = Data[0] & 0x40;
  P.Columns = 1 + (Data[1] | (Data[2] & 0x0F) << 8);  // up to 4096
  P.Rows = 1 + (Data[3] | (Data[2] >> 4 & 1) << 8);   // up to 512
  P.Width = (Data[0] & 0x80) ? P.Columns / 2 + 1 : 0;
  try {
    rastelle::DecodeCCITTFax({Data + 4, Size - 4}, P);
  } catch (const rastelle::EPDFError&) {
  }
  return 0;
}
