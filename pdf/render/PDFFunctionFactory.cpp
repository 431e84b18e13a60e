#include "pdf/render/PDFFunctionFactory.h"

#include <algorithm>
#include <cmath>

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

std::unique_ptr<TPDFFunction> Build(TPDFObject* Source, int Depth) {
  if (Depth > limits::kMaxFunctionNesting) return nullptr;
  Source = PDFResolve(Source);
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
    return std::make_unique<TPDFType0Function>(std::move(domain), std::move(range), std::move(size),
                                               dict->IntValue("BitsPerSample", 0), std::move(encode),
                                               std::move(decode), stream->GetDecodedStream());
  }
  if (type == 2) {
    auto* n = dict->ValueAs<TPDFNumeric>("N");
    return std::make_unique<TPDFType2Function>(std::move(domain), std::move(range), ReadNumbers(*dict, "C0", {0}),
                                               ReadNumbers(*dict, "C1", {1}), n ? n->AsDouble() : 1.0);
  }
  if (type == 3) {
    std::vector<std::unique_ptr<TPDFFunction>> subs;
    if (auto* a = dict->ValueAs<TPDFArray>("Functions")) {
      for (auto* item : a->ItemList()) {
        subs.push_back(Build(item, Depth + 1));
      }
    }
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

}  // namespace

std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source) { return Build(Source, 0); }

}  // namespace rastelle
