/*
 * Caches decoded data by stream address: the first request only records the stream, the second
 * decodes again and keeps the result if it fits the total cap, and later ones reuse it.
 */
#include "pdf/core/PDFSharedStreams.h"

#include "pdf/core/PDFStream.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

std::shared_ptr<const std::string> TPDFSharedStreams::Decoded(const TPDFStream& Stream) {
  if (auto kept = FKept.find(&Stream); kept != FKept.end()) {
    ChargePageBytes(kept->second->size(), "decoded stream data");
    return kept->second;
  }
  auto data = std::make_shared<const std::string>(Stream.GetDecodedStream());
  const bool again = !FSeen.insert(&Stream).second;
  // Written as a subtraction so the sum cannot overflow, since FKeptBytes never exceeds the cap.
  if (again && data->size() <= limits::kMaxSharedStreamBytes - FKeptBytes) {
    FKept.emplace(&Stream, data);
    FKeptBytes += data->size();
  }
  return data;
}

void TPDFSharedStreams::Clear() {
  FSeen.clear();
  FKept.clear();
  FKeptBytes = 0;
}

}  // namespace rastelle
