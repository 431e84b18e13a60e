#pragma once
// TPDFSharedStreams: decoded data of the streams several pages use (a background content
// stream, say), decoded once per document instead of once per page.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace rastelle {

class TPDFStream;

class TPDFSharedStreams {
 public:
  // The decoded data of Stream (as TPDFStream::GetDecodedStream, budget and all). A
  // stream asked for a second time is kept, up to limits::kMaxSharedStreamBytes in all;
  // a page using kept data is charged for it as if it had decoded it.
  std::shared_ptr<const std::string> Decoded(const TPDFStream& Stream);
  // Forgets everything kept (the document's objects are going).
  void Clear();

 private:
  std::unordered_set<const TPDFStream*> FSeen;
  std::unordered_map<const TPDFStream*, std::shared_ptr<const std::string>> FKept;
  std::size_t FKeptBytes = 0;
};

}  // namespace rastelle
