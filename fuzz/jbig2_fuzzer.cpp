// JBIG2 decoding of an embedded stream. When the first byte is odd, the next two bytes
// give the length of a globals stream that follows them. The budget is kept small so
// that each input runs fast; the real limits are the same code with larger numbers.
#include <cstddef>
#include <cstdint>

#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/core/PDFError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > (1u << 20)) return 0;
  std::span<const std::uint8_t> Image(Data + 1, Size - 1), Globals;
  if ((Data[0] & 1) && Size >= 3) {
    const std::size_t Length = std::min<std::size_t>(Size - 3, static_cast<std::size_t>(Data[1]) << 8 | Data[2]);
    Globals = {Data + 3, Length};
    Image = {Data + 3 + Length, Size - 3 - Length};
  }
  const rastelle::jbig2::TJBIG2Budget Budget{1u << 20, 1u << 22, 1u << 21};
  try {
    rastelle::TJBIG2Params P;
    P.Globals = Globals;
    rastelle::DecodeJBIG2(Image, P, Budget);
  } catch (const rastelle::EPDFError&) {
  }
  return 0;
}
