#pragma once
// A parsed CMap: code -> CID (an encoding CMap) or code -> Unicode (a ToUnicode CMap).
// Rendering looks codes up through the ranges; the sections hold code -> glyph mappings
// for fonts that the engine writes itself.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

enum TPDFLorvanePDFLibraryCMapType { cmapToCode = 0, cmapToUnicode = 1, cmapGIDToCID = 2 };

// Up to four UTF-16 units (bf ranges) or a CID in the first unit (CID ranges).
using TCMapUnits = std::array<std::uint16_t, 4>;

// A code of a string shown with a composite font: its value and its length in bytes.
struct TCMapCode {
  std::uint16_t Value = 0;
  std::uint8_t Size = 2;

  bool operator==(const TCMapCode&) const = default;
};

struct TLorvanePDFLibraryCMapRange {
  std::uint32_t StartCode = 0;
  std::uint32_t EndCode = 0;
  TCMapUnits Value{};          // the destination of StartCode; unused units are 0
  std::uint8_t ValueCount = 0; // how many units of Value the destination has (1..4)
  std::uint8_t CodeSize = 0;   // bytes of the codes it maps (1..4); 0: written in decimal, any length
};

struct TLorvanePDFLibraryCMapSection {
  std::vector<std::uint32_t> Inputs;  // ascending
  std::string Targets;                // TargetSize bytes per input, in the order of Inputs
  int InputSize = 0;                  // code length in bytes
  int TargetSize = 0;
};

class TLorvanePDFLibraryCMap {
 public:
  std::vector<TLorvanePDFLibraryCMapSection> FSections;
  std::vector<TLorvanePDFLibraryCMapRange> FCodespaceRanges;
  std::vector<TLorvanePDFLibraryCMapRange> FCIDRanges;
  std::vector<TLorvanePDFLibraryCMapRange> FBFRanges;
  std::string FCMapName;
  bool FIdentityMapping = false;
  TPDFLorvanePDFLibraryCMapType FCMapType = cmapToCode;
  bool FSingleByteCMap = false;
  int FUseCMap = -1;  // CMap id of the usecmap parent in the owning registry
  std::string FUseCMapName;

  int CIDCount() const noexcept { return static_cast<int>(FCIDRanges.size()); }
  int BFCount() const noexcept { return static_cast<int>(FBFRanges.size()); }

  // Writes the destination of Code into Result and returns its unit count, or -1 when
  // the code is unmapped. CIDs above 0xFFFF do not exist and count as unmapped. Where the
  // mappings have codes of several lengths, a code is matched by its value and its length
  // in bytes (CodeSize): <20> and <0020> are different codes. CodeSize 0, or a length the
  // CMap maps no code of, matches by value alone.
  int GetValue(std::uint32_t Code, TCMapUnits& Result, int CodeSize = 0) const;

  // Range building. CodeSize is the code length in bytes; ranges with EndCode < StartCode
  // are kept but never match. A destination of more than four units keeps the first four.
  void AddCodespaceRange(std::uint32_t StartCode, std::uint32_t EndCode, int CodeSize);
  void AddBFRange(std::uint32_t StartCode, std::uint32_t EndCode, std::span<const std::uint16_t> S,
                  int CodeSize = 0);
  void AddCIDRange(std::uint32_t StartCode, std::uint32_t EndCode, std::uint16_t CID, int CodeSize = 0);
  void SetIdentityMapping() noexcept { FIdentityMapping = true; }

  // Indexes the CID and bf ranges for binary search: the code space is cut into segments,
  // each answered by the first range added that holds it, so lookups keep first-added-wins
  // whatever the ranges overlap. Ranges added after the index was built make lookups scan
  // the ranges in the order added until it is built again. The parser builds it.
  void BuildLookupIndex();

  // Sections. Target is a byte string of the section's target size.
  void AddMapping(int InputSize, std::uint32_t Code, std::string_view Target);
  bool ContainsCode(int InputSize, std::uint32_t Code) const;
  // The target bytes of Code; falls back to the mapping of code 32, then (for two-byte
  // input) to the two code bytes themselves; empty when nothing applies.
  std::string GetMappingToByteArray(int InputSize, std::uint32_t Code) const;
  // A one-byte target as one character, otherwise big-endian 16-bit units.
  std::u16string GetMappingToWideString(int InputSize, std::uint32_t Code) const;
  // A one-byte target as its value, a two-byte target big-endian; -1 when unmapped.
  // InputSize 0 matches a section of any input size.
  int GetMappingToWord(int InputSize, std::uint32_t Code) const;

 private:
  // Index keys are the code, or with BySize the code size above the code's 32 bits.
  struct TSegment {
    std::uint64_t Start, End;  // keys Start..End are answered by range Range
    std::uint32_t Range;
  };
  struct TRangeIndex {
    std::vector<TSegment> Segments;  // ascending, disjoint
    std::size_t BuiltFor = static_cast<std::size_t>(-1);  // range count when built
    bool BySize = false;
  };
  // The ranges of one kind with their indexes and the code sizes they hold (bit n: size n).
  struct TRangeSet {
    const std::vector<TLorvanePDFLibraryCMapRange>& Ranges;
    const TRangeIndex& ByValue;
    const TRangeIndex& BySize;
    std::uint8_t Sizes;
  };

  static const TLorvanePDFLibraryCMapRange* FindRange(const std::vector<TLorvanePDFLibraryCMapRange>& Ranges,
                                                      const TRangeIndex& Index, std::uint32_t Code, int CodeSize);
  static const TLorvanePDFLibraryCMapRange* Lookup(const TRangeSet& Set, std::uint32_t Code, int CodeSize);
  static TRangeIndex MakeIndex(const std::vector<TLorvanePDFLibraryCMapRange>& Ranges, bool BySize);
  static bool MixedSizes(std::uint8_t Sizes);

  TRangeIndex FCIDIndex, FBFIndex, FCIDSizedIndex, FBFSizedIndex;
  std::uint8_t FCIDSizes = 0, FBFSizes = 0;

  const TLorvanePDFLibraryCMapSection* FindSection(int InputSize, std::uint32_t Code) const;
};

}  // namespace rastelle
