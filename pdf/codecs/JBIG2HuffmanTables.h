#pragma once
// Huffman tables of JBIG2: a table is a list of lines (prefix length, range length,
// range low), plus optional lower-range, upper-range and out-of-band lines; prefix codes
// are assigned canonically. The fifteen standard tables are built in.
#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/codecs/JBIG2StreamReader.h"

namespace rastelle::jbig2 {

struct THuffmanLine {
  int PrefixLength;
  int RangeLength;
  std::int32_t RangeLow;
  enum TKind : std::uint8_t { hlNormal, hlLower, hlUpper, hlOOB } Kind = hlNormal;
};

struct THuffmanResult {
  std::int32_t Value = 0;
  bool OOB = false;
  bool Valid = true;  // false when no code matched (damaged data)
};

class THuffmanTable {
 public:
  THuffmanTable() = default;
  explicit THuffmanTable(std::vector<THuffmanLine> Lines);
  // Reads one value; an unmatched prefix of 32 bits or data overrun gives Valid false.
  THuffmanResult Decode(TStreamReader& Reader) const;
  bool HasOOB() const noexcept { return FHasOOB; }

 private:
  // The line a code of at most FLookupBits bits names, found by the next FLookupBits
  // bits; Length 0 where no such code begins.
  struct TLookupEntry {
    std::uint32_t Line = 0;
    std::uint8_t Length = 0;
  };
  THuffmanResult DecodeBitByBit(TStreamReader& Reader) const;
  THuffmanResult Finish(const THuffmanLine& Line, TStreamReader& Reader) const;

  std::vector<THuffmanLine> FLines;  // ordered by prefix length, then by line order
  std::vector<std::uint32_t> FCodes;
  std::vector<int> FFirstOfLength;  // index into FLines per prefix length, -1 if none
  int FMaxLength = 0;
  bool FHasOOB = false;
  int FLookupBits = 0;
  std::vector<TLookupEntry> FLookup;
};

// Table B.Number (1 to 15).
const THuffmanTable& StandardHuffmanTable(int Number);

// A table whose values are 0..N-1 with the given prefix lengths (0 = value absent):
// the symbol-ID and run-code tables of text regions.
THuffmanTable TableFromCodeLengths(const std::vector<int>& Lengths);

}  // namespace rastelle::jbig2
