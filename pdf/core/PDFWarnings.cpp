/*
 * Collects distinct messages up to limits::kMaxWarnings and counts the rest as dropped.
 */
#include "pdf/core/PDFWarnings.h"

#include <algorithm>

#include "platform/Limits.h"

namespace rastelle {

void TPDFWarnings::Add(std::string Text) {
  if (std::find(FMessages.begin(), FMessages.end(), Text) != FMessages.end()) return;
  // A message past the capacity is not kept, so the same one arriving again is counted again.
  if (FMessages.size() >= limits::kMaxWarnings) ++FDropped;
  else FMessages.push_back(std::move(Text));
}

void TPDFWarnings::Merge(const TPDFWarnings& Other) {
  // Goes through Add, so Other's messages are deduplicated here and may themselves be dropped.
  for (const std::string& m : Other.FMessages) Add(m);
  FDropped += Other.FDropped;
}

void TPDFWarnings::Clear() {
  FMessages.clear();
  FDropped = 0;
}

bool TPDFWarnings::Contains(std::string_view Part) const {
  return std::any_of(FMessages.begin(), FMessages.end(),
                     [Part](const std::string& m) { return m.find(Part) != std::string::npos; });
}

}  // namespace rastelle
