// Type 1 program loading (PFB, plain and embedded portions) and charstring translation.
// The first byte picks the form: bit 0 embedded portions (the rest of the byte sets
// Length1), bit 1 a plain program whose text after "eexec" is encrypted here first, so
// that mutations reach the Private dictionary and (with lenIV -1) the charstrings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFType1Decoder.h"

namespace {

std::string EncryptAfterEexec(std::string_view In) {
  const std::size_t At = In.find("eexec");
  if (At == std::string_view::npos) return std::string(In);
  std::string Out(In.substr(0, At + 6));
  std::uint16_t R = 55665;
  auto Put = [&](std::uint8_t P) {
    const std::uint8_t C = static_cast<std::uint8_t>(P ^ (R >> 8));
    R = static_cast<std::uint16_t>((C + R) * 52845u + 22719u);
    Out.push_back(static_cast<char>(C));
  };
  for (int I = 0; I < 4; ++I) Put(0);
  for (std::size_t I = At + 6; I < In.size(); ++I) Put(static_cast<std::uint8_t>(In[I]));
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1 || Size > (1u << 20)) return 0;
  using namespace rastelle;
  const std::string_view In(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TPDFType1Decoder D;
  bool Ok;
  if (Data[0] & 1) {
    TPDFType1Lengths L;
    L.Length1 = static_cast<std::int64_t>(In.size() * (Data[0] >> 1) / 128);
    L.Length2 = static_cast<std::int64_t>(In.size()) - L.Length1;
    Ok = D.LoadPFBFromPDFStream(In, L);
  } else if (Data[0] & 2) {
    Ok = D.LoadPFBFromString(EncryptAfterEexec(In));
  } else {
    Ok = D.LoadPFBFromString(In);
  }
  if (!Ok) return 0;
  const int Count = std::min(D.GetCharStringCount(), 100);
  for (int G = 0; G < Count; ++G) D.GetGlyphOutline(D.GetCharStringName(G));
  D.GetGlyphOutline("GID:1");
  return 0;
}
