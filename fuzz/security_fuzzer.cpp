// Password checks and decryption over arbitrary Encrypt entries: the first bytes pick
// V, R and the method, the rest is cut into O, U, OE, UE, Perms, ID and data.
#include <cstdint>
#include <string>

#include "pdf/core/PDFEncryption.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size < 4 || Size > 4096) return 0;
  const std::string in(reinterpret_cast<const char*>(Data), Size);
  TEncryptDictionaryValues v;
  v.Filter = "Standard";
  v.V = Data[0] % 6;
  v.R = Data[1] % 7;
  v.Length = (Data[2] % 40) * 8;
  v.StmF = v.StrF = "StdCF";
  v.HasStdCF = true;
  static const char* kMethods[] = {"V2", "AESV2", "AESV3", "None"};
  v.StdCFMethod = kMethods[Data[3] % 4];
  v.StdCFLength = Data[2] % 40;
  std::size_t pos = 4;
  auto take = [&](std::size_t n) {
    std::string s = in.substr(std::min(pos, in.size()), n);
    pos += n;
    return s;
  };
  const std::size_t unit = (Size - 4) / 7 + 1;
  v.O = take(unit);
  v.U = take(unit);
  v.OE = take(unit);
  v.UE = take(unit);
  v.Perms = take(unit);
  const std::string id = take(unit);
  const std::string data = take(unit);
  TPDFSecurityHandler h(ExtractEncryption(v), id);
  h.Open("pw");
  h.Open("");
  h.Decrypt(3, 0, data);
  return 0;
}
