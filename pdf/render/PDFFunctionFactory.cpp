#include "pdf/render/PDFFunctionFactory.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// Array entries that are not numbers read as 0; a missing array gives Default.
TDoubles ReadNumbers(const TPDFDictionary& Dict, std::string_view Key, TDoubles Default = {}) {
  auto* a = Dict.ValueAs<TPDFArray>(Key);
  if (!a) return Default;
  TDoubles out;
  out.reserve(a->Count());
  for (auto* item : a->ItemList()) {
    auto* n = PDFResolveAs<TPDFNumeric>(item);
    out.push_back(n && std::isfinite(n->AsDouble()) ? n->AsDouble() : 0.0);
  }
  return out;
}

// Bytes of samples a type 0 function can use: Size[0] × … × outputs × BitsPerSample / 8.
// Anything the stream decodes beyond that is never read, so it is not decoded either.
std::size_t SampleBytesUsed(const std::vector<int>& Size, std::size_t Outputs, int BitsPerSample) {
  double bits = static_cast<double>(Outputs) * std::clamp(BitsPerSample, 0, 32);
  for (int s : Size) bits *= std::max(s, 1);
  const double bytes = std::ceil(bits / 8);
  const auto most = static_cast<double>(limits::kMaxFunctionSampleBytes);
  return bytes < most ? static_cast<std::size_t>(bytes) : limits::kMaxFunctionSampleBytes;
}

// Builds the functions of one top-level function. Parts are built once per source
// object and shared: a stitching function may list one part many times, and parts that
// list their parts twice, forty levels deep, would otherwise cost 2^40 builds. A part
// reached again while it is being built (a cycle) counts as missing.
class TFunctionBuilder {
 public:
  // The function itself, owned by the caller.
  std::unique_ptr<TPDFFunction> BuildTop(TPDFObject* Source) {
    Source = PDFResolve(Source);
    if (!Source) return nullptr;
    FBuilt.emplace(Source, nullptr);
    return Make(Source, 0);
  }

 private:
  std::shared_ptr<TPDFFunction> BuildPart(TPDFObject* Source, int Depth) {
    if (Depth > limits::kMaxFunctionNesting) return nullptr;
    Source = PDFResolve(Source);
    if (!Source) return nullptr;
    if (auto known = FBuilt.find(Source); known != FBuilt.end()) return known->second;
    FBuilt.emplace(Source, nullptr);  // in progress: a cycle back here finds nothing
    std::shared_ptr<TPDFFunction> made = Make(Source, Depth);
    FBuilt[Source] = made;
    return made;
  }

  std::unique_ptr<TPDFFunction> Make(TPDFObject* Source, int Depth) {
    TPDFDictionary* dict = PDFAs<TPDFDictionary>(Source);
    auto* stream = PDFAs<TPDFStream>(Source);
    if (stream) dict = stream->Dictionary();
    if (!dict) return nullptr;
    auto* typeNum = dict->ValueAs<TPDFNumeric>("FunctionType");
    if (!typeNum) return nullptr;
    const double type = typeNum->AsDouble();
    TDoubles domain = ReadNumbers(*dict, "Domain");
    TDoubles range = ReadNumbers(*dict, "Range");
    if (type == 0) {
      if (!stream) return nullptr;
      std::vector<int> size;
      for (double s : ReadNumbers(*dict, "Size"))
        size.push_back(static_cast<int>(std::clamp(s, 0.0, 2147483647.0)));
      TDoubles encode = ReadNumbers(*dict, "Encode");
      TDoubles decode = ReadNumbers(*dict, "Decode", range);
      const int bits = dict->IntValue("BitsPerSample", 0);
      std::string samples = stream->GetDecodedStream(SampleBytesUsed(size, range.size() / 2, bits));
      return std::make_unique<TPDFType0Function>(std::move(domain), std::move(range), std::move(size), bits,
                                                 std::move(encode), std::move(decode), std::move(samples));
    }
    if (type == 2) {
      auto* n = dict->ValueAs<TPDFNumeric>("N");
      return std::make_unique<TPDFType2Function>(std::move(domain), std::move(range), ReadNumbers(*dict, "C0", {0}),
                                                 ReadNumbers(*dict, "C1", {1}), n ? n->AsDouble() : 1.0);
    }
    if (type == 3) {
      std::vector<std::shared_ptr<TPDFFunction>> subs;
      if (auto* a = dict->ValueAs<TPDFArray>("Functions"))
        for (auto* item : a->ItemList()) subs.push_back(BuildPart(item, Depth + 1));
      if (subs.empty()) return nullptr;
      return std::make_unique<TPDFType3Function>(std::move(domain), std::move(range), std::move(subs),
                                                 ReadNumbers(*dict, "Bounds"), ReadNumbers(*dict, "Encode", {0, 1}));
    }
    if (type == 4) {
      if (!stream) return nullptr;
      const std::string code = stream->GetDecodedStream();
      return std::make_unique<TPDFType4Function>(std::move(domain), std::move(range), code);
    }
    return nullptr;
  }

  std::unordered_map<TPDFObject*, std::shared_ptr<TPDFFunction>> FBuilt;
};

}  // namespace

std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source) { return TFunctionBuilder().BuildTop(Source); }

}  // namespace rastelle
