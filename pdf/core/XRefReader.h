#pragma once
// TPDFXRefReader: reads the cross-reference sections of a file, newest first, following
// Prev through classic tables, cross-reference streams and hybrid files. It reports what
// it finds through callbacks and decides nothing about which entry wins.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

class TPDFStructure;

class TPDFXRefReader {
 public:
  // Type is 'n' (in use, Value = file offset), 'f' (free), 'c' (compressed: Value = the
  // object stream's number, GenNum = the index in it) or ' ' (unknown stream entry).
  using TOnXRefItem = std::function<void(std::int32_t ObjNum, std::int32_t GenNum, char Type, std::int64_t Value)>;
  // The trailer dictionary of a section, as serialised text.
  using TOnXRefTrailer = std::function<void(const std::string& Text)>;
  // The 0-based offset of a section about to be read; its negation when that section failed.
  using TOnXRefRead = std::function<void(std::int64_t Offset)>;

  explicit TPDFXRefReader(std::string_view Source);
  ~TPDFXRefReader();

  // The offset that the last "startxref" before the last "%%EOF" gives, or 0.
  std::int64_t FindXRefPos() const;
  // Reads the section at Start and everything its Prev chain names; true on success.
  bool ReadXRef(std::int64_t Start);

  TOnXRefItem OnXRefItem;
  TOnXRefTrailer OnXRefTrailer;
  TOnXRefRead OnXRefRead;

  bool FHasXRefStream = false;
  bool FHybrid = false;
  std::int64_t FLastStartPos = -1;  // the last Prev followed from a classic trailer
  std::int64_t FOffset = 0;         // added to every offset read

 private:
  // Beyond any offset a file can have; also what an unusable Prev number is taken for.
  static constexpr std::int64_t kMaxFileOffset = std::int64_t{1} << 53;
  struct TPendingSection {
    std::int64_t Start;
    bool Chained;  // reached through Prev from the first section, not a hybrid's stream
  };

  // Reads one section; the sections it names are queued on FPending.
  bool ReadSection(std::int64_t Start, bool Chained);
  bool ReadClassicTable(std::size_t Pos);
  bool ReadXRefStream(std::size_t Pos);
  bool ReadTrailerAfterTable(std::size_t Pos);
  std::int32_t OwnObjectNumber(std::size_t Pos) const;

  std::string_view FSource;
  std::set<std::int64_t> FVisited;  // sections read so far: a Prev loop ends the chain
  int FDepth = 0;
  std::vector<TPendingSection> FPending;
  bool FChained = true;  // of the section being read
};

}  // namespace rastelle
