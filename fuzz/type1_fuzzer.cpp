// Type 1 program loading (PFB, plain and embedded portions) and charstring translation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFType1Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > (1u << 20)) return 0;
  using namespace rastelle;
  // The first byte picks the loader; for embedded portions it also sets Length1.
  const std::string_view In(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TPDFType1Decoder D;
  bool Ok;
  if (Data[0] & 1) {
    TPDFType1Lengths L;
    L.Length1 = static_cast<std::int64_t>(In.size() * (Data[0] >> 1) / 128);
    L.Length2 = static_cast<std::int64_t>(In.size()) - L.Length1;
    Ok = D.LoadPFBFromPDFStream(In, L);
  } else {
    Ok = D.LoadPFBFromString(In);
  }
  if (!Ok) return 0;
  const int Count = std::min(D.GetCharStringCount(), 100);
  for (int G = 0; G < Count; ++G) D.GetGlyphOutline(D.GetCharStringName(G));
  D.GetGlyphOutline("GID:1");
  return 0;
}
