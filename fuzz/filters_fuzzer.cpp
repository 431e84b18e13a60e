// Feeds one general filter, its predictor included, with damaged data. The first bytes
// choose the filter and its parameters, odd and hostile values among them; the rest is
// the stream data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/core/StreamFilters.h"

namespace {

using rastelle::TFilterKind;
using rastelle::TFilterParams;

constexpr std::size_t kHeaderBytes = 7;

constexpr int kPredictors[16] = {1, 2, 10, 11, 12, 13, 14, 15, 0, 3, 9, 16, -1, 2, 12, 15};
constexpr int kBits[8] = {1, 2, 4, 8, 16, 3, 0, 32};
constexpr int kHostile[4] = {0, -1, 1 << 30, 0x7FFFFFFF};

TFilterParams ParamsFromHeader(const std::uint8_t* D) {
  TFilterParams P;
  P.Predictor = kPredictors[D[1] & 15];
  P.Colors = D[2] & 0x80 ? kHostile[D[2] & 3] : (D[2] & 7) + 1;
  P.BitsPerComponent = kBits[D[3] & 7];
  P.Columns = D[4] & 0x80 ? kHostile[D[4] & 3] : 1 + ((D[4] << 8 | D[5]) % 4096);
  P.EarlyChange = D[6] & 1;
  return P;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < kHeaderBytes || Size > (1u << 20)) return 0;
  const std::string_view Body(reinterpret_cast<const char*>(Data + kHeaderBytes), Size - kHeaderBytes);
  const auto Kind = static_cast<TFilterKind>(Data[0] % (rastelle::fkUnknown + 1));
  const TFilterParams Params = ParamsFromHeader(Data);

  // A bound well below the default keeps each run fast; the code path is the same.
  constexpr std::size_t kMaxOutput = 64u << 20;
  const std::string Out = rastelle::DecodeFilter(Kind, Body, Params, kMaxOutput);
  if (Out.size() > kMaxOutput + rastelle::limits::kMaxPredictorRowBytes) std::abort();
  if (rastelle::IsImageFilter(Kind) && Out != Body) std::abort();

  // The size a caller expects, right, wrong or hostile, changes no byte of the result.
  if (Kind == rastelle::fkFlate && (Data[6] & 6) != 0) {
    const std::size_t kExpected[4] = {0, 1, Out.size(), std::size_t{1} << 30};
    const std::size_t Expected = (Data[6] & 8) ? Out.size() * 2 + 1 : kExpected[(Data[6] >> 1) & 3];
    if (rastelle::DecodeFilter(Kind, Body, Params, kMaxOutput, Expected) != Out) std::abort();
  }

  // Whatever the engine writes, it reads back unchanged.
  if (Data[0] & 0x80) {
    if (rastelle::FlateDecode(rastelle::FlateEncode(Body)) != Body) std::abort();
  }
  return 0;
}
