#pragma once
// TFPLRawAnalyser: the repair scan. It finds every "N G obj" header in the file and the
// last trailer dictionary, for files whose cross-reference data cannot be used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

struct TRawObjectHeader {
  std::int32_t ObjNum;
  std::int32_t GenNum;
  std::int64_t Offset;  // 0-based offset of the first digit of the object number
};

class TFPLRawAnalyser {
 public:
  void LoadFromStream(std::string_view Source);

  const std::vector<TRawObjectHeader>& Objects() const { return FObjects; }  // in file order
  // The text from the last trailer's "<<" up to its first ">>", empty when there is none.
  const std::string& TrailerText() const { return FTrailer; }

 private:
  std::vector<TRawObjectHeader> FObjects;
  std::string FTrailer;
};

}  // namespace rastelle
