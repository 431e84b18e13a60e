/*
 * Stores a CMap's code mappings and answers lookups from them. CID and bf ranges are appended by
 * the Add functions; BuildLookupIndex cuts the code space into disjoint segments so GetValue finds
 * the first-added range holding a code by binary search, and a linear scan in added order takes
 * over while the index is stale. When ranges of several code lengths exist, a second index keyed
 * by length and code tells <20> from <0020>. Sections are separate tables of fixed-size byte
 * targets, kept sorted on insertion and searched by binary search.
 */
#include "pdf/fonts/LorvanePDFLibraryCMap.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace rastelle {

namespace {

// The CID is the range's first CID plus the code's distance from StartCode, summed in 64 bits so
// it cannot wrap; a range <0100>..<01FF> starting at CID 500 maps <0105> to 505.
int CIDValue(const TLorvanePDFLibraryCMapRange& R, std::uint32_t Code, TCMapUnits& Result) {
  const std::uint64_t CID = std::uint64_t{R.Value[0]} + (Code - R.StartCode);
  if (CID > 0xFFFF) return -1;
  Result = {static_cast<std::uint16_t>(CID), 0, 0, 0};
  return 1;
}

// The offset goes into the last unit only: a multi-unit destination (a ligature, a
// surrogate pair) keeps its leading units and steps through its final one.
int BFValue(const TLorvanePDFLibraryCMapRange& R, std::uint32_t Code, TCMapUnits& Result) {
  Result = R.Value;
  // A count of 0 is clamped to 1, so the first unit is still written; with <0041> mapped to
  // U+0061, code <0043> yields U+0063 and a count of 1.
  const int Count = std::clamp<int>(R.ValueCount, 1, 4);
  Result[Count - 1] = static_cast<std::uint16_t>(Result[Count - 1] + (Code - R.StartCode));
  return Count;
}

}  // namespace

// A sweep over the range boundaries: at each boundary the ranges starting there join a
// heap ordered by their position in the list, ranges that ended leave it, and the top of
// the heap answers the codes up to the next boundary.
TLorvanePDFLibraryCMap::TRangeIndex TLorvanePDFLibraryCMap::MakeIndex(
    const std::vector<TLorvanePDFLibraryCMapRange>& Ranges, bool BySize) {
  // With BySize the code size sits above the code's 32 bits, so every 1-byte key sorts before
  // every 2-byte key and <20> (1<<32 | 0x20) differs from <0020> (2<<32 | 0x20).
  auto Key = [&](std::uint32_t I, std::uint32_t Code) {
    return (BySize ? std::uint64_t{Ranges[I].CodeSize} << 32 : 0) | Code;
  };
  auto StartKey = [&](std::uint32_t I) { return Key(I, Ranges[I].StartCode); };
  auto EndKey = [&](std::uint32_t I) { return Key(I, Ranges[I].EndCode); };
  std::vector<std::uint32_t> ByStart;
  std::vector<std::uint64_t> Bounds;
  for (std::uint32_t I = 0; I < Ranges.size(); ++I) {
    // Inverted ranges get no boundaries and no segments.
    if (Ranges[I].StartCode > Ranges[I].EndCode) continue;
    ByStart.push_back(I);
    Bounds.push_back(StartKey(I));
    // EndKey + 1 is the first key past the range; the 64-bit key keeps an EndCode of 0xFFFFFFFF
    // from wrapping to 0.
    Bounds.push_back(EndKey(I) + 1);
  }
  // Stable, so ranges with the same start stay in the order they were added.
  std::stable_sort(ByStart.begin(), ByStart.end(),
                   [&](std::uint32_t A, std::uint32_t B) { return StartKey(A) < StartKey(B); });
  // Sorted, deduplicated boundaries: each consecutive pair delimits an interval over which the set
  // of covering ranges does not change.
  std::sort(Bounds.begin(), Bounds.end());
  Bounds.erase(std::unique(Bounds.begin(), Bounds.end()), Bounds.end());

  TRangeIndex Index;
  Index.BySize = BySize;
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> Active;
  std::size_t Next = 0;
  for (std::size_t B = 0; B + 1 < Bounds.size(); ++B) {
    const std::uint64_t From = Bounds[B];
    while (Next < ByStart.size() && StartKey(ByStart[Next]) == From) Active.push(ByStart[Next++]);
    while (!Active.empty() && EndKey(Active.top()) < From) Active.pop();
    // Ranges join the min-heap when their start is reached and leave only once they reach the top
    // after ending; an ended range buried under a lower index cannot answer. The top has started
    // and not ended, so it covers the whole interval. An interval no range covers adds no segment,
    // leaving a gap.
    if (Active.empty()) continue;
    const std::uint64_t End = Bounds[B + 1] - 1;
    auto& Segs = Index.Segments;
    // An interval answered by the same range and adjacent to the last segment extends it instead
    // of adding a new one.
    if (!Segs.empty() && Segs.back().Range == Active.top() && Segs.back().End + 1 == From)
      Segs.back().End = End;
    else
      Segs.push_back({From, End, Active.top()});
  }
  // The range count at build time lets FindRange tell when ranges were added since.
  Index.BuiltFor = Ranges.size();
  return Index;
}

// Bit n of Sizes says codes of n bytes occur; x & (x-1) clears the lowest set bit, so the result
// is nonzero only when two or more lengths occur: 0x04 gives false, 0x06 gives true.
bool TLorvanePDFLibraryCMap::MixedSizes(std::uint8_t Sizes) {
  const unsigned Lengths = Sizes & 0x1Eu;  // sizes 1..4; decimal-written codes have none
  return (Lengths & (Lengths - 1)) != 0;
}

void TLorvanePDFLibraryCMap::BuildLookupIndex() {
  // Each call rebuilds both value indexes; an unneeded sized index is reset to an empty one whose
  // BuiltFor never matches a range count.
  FCIDIndex = MakeIndex(FCIDRanges, false);
  FBFIndex = MakeIndex(FBFRanges, false);
  // Only CMaps that map codes of several lengths need the lengths told apart.
  FCIDSizedIndex = MixedSizes(FCIDSizes) ? MakeIndex(FCIDRanges, true) : TRangeIndex{};
  FBFSizedIndex = MixedSizes(FBFSizes) ? MakeIndex(FBFRanges, true) : TRangeIndex{};
}

// CodeSize -1 matches ranges of any code size.
const TLorvanePDFLibraryCMapRange* TLorvanePDFLibraryCMap::FindRange(
    const std::vector<TLorvanePDFLibraryCMapRange>& Ranges, const TRangeIndex& Index, std::uint32_t Code,
    int CodeSize) {
  // A range count different from BuiltFor means the index is stale; the scan in added order keeps
  // first-added-wins.
  if (Index.BuiltFor != Ranges.size()) {
    for (const auto& R : Ranges)
      if ((CodeSize < 0 || R.CodeSize == CodeSize) && R.StartCode <= Code && Code <= R.EndCode) return &R;
    return nullptr;
  }
  // Same key layout as MakeIndex; with BySize, CodeSize 0 reaches the ranges stored with size 0.
  const std::uint64_t Key = (Index.BySize ? std::uint64_t(CodeSize) << 32 : 0) | Code;
  const auto It = std::upper_bound(Index.Segments.begin(), Index.Segments.end(), Key,
                                   [](std::uint64_t K, const TSegment& S) { return K < S.Start; });
  // upper_bound finds the first segment starting after Key, so only the segment before it can hold
  // Key; segments leave gaps, hence the End check.
  if (It == Index.Segments.begin()) return nullptr;
  const TSegment& S = *(It - 1);
  return Key <= S.End ? &Ranges[S.Range] : nullptr;
}

const TLorvanePDFLibraryCMapRange* TLorvanePDFLibraryCMap::Lookup(const TRangeSet& Set, std::uint32_t Code,
                                                                  int CodeSize) {
  // The sized index is used only when lengths are mixed and the ranges contain codes of this
  // length; otherwise any range holding the value matches. With it, a miss at the exact length
  // retries the ranges stored with size 0 before giving up.
  const bool BySize = CodeSize > 0 && CodeSize <= 4 && MixedSizes(Set.Sizes) && (Set.Sizes >> CodeSize & 1u);
  if (!BySize) return FindRange(Set.Ranges, Set.ByValue, Code, -1);
  if (const auto* R = FindRange(Set.Ranges, Set.BySize, Code, CodeSize)) return R;
  return FindRange(Set.Ranges, Set.BySize, Code, 0);
}

int TLorvanePDFLibraryCMap::GetValue(std::uint32_t Code, TCMapUnits& Result, int CodeSize) const {
  // An identity CMap maps each code to the CID of the same value without consulting any range.
  if (FIdentityMapping) {
    if (Code > 0xFFFF) return -1;
    Result = {static_cast<std::uint16_t>(Code), 0, 0, 0};
    return 1;
  }
  // A CMap that declares one kind but carries only the other (a ToUnicode CMap marked
  // CMapType 1, an encoding CMap without CMapType) is answered from what it carries.
  const bool UseCID = FCMapType == cmapGIDToCID ? !FCIDRanges.empty() : FBFRanges.empty();
  // A cmapGIDToCID CMap without CID ranges is answered from its bf ranges; any other type reads
  // CID ranges only when it has no bf ranges.
  if (UseCID) {
    const auto* R = Lookup({FCIDRanges, FCIDIndex, FCIDSizedIndex, FCIDSizes}, Code, CodeSize);
    return R ? CIDValue(*R, Code, Result) : -1;
  }
  const auto* R = Lookup({FBFRanges, FBFIndex, FBFSizedIndex, FBFSizes}, Code, CodeSize);
  return R ? BFValue(*R, Code, Result) : -1;
}

// A codespace range reuses the range record with the code length in Value[0], clamped to
// 0..0xFFFF, and stays out of the lookup indexes.
void TLorvanePDFLibraryCMap::AddCodespaceRange(std::uint32_t StartCode, std::uint32_t EndCode, int CodeSize) {
  TLorvanePDFLibraryCMapRange R;
  R.StartCode = StartCode;
  R.EndCode = EndCode;
  R.Value[0] = static_cast<std::uint16_t>(std::clamp(CodeSize, 0, 0xFFFF));
  R.ValueCount = 1;
  FCodespaceRanges.push_back(R);
}

namespace {

// Lengths outside 1..4 are stored as 0 and join the ranges matched by value alone.
std::uint8_t StoredCodeSize(int CodeSize) { return static_cast<std::uint8_t>(CodeSize >= 1 && CodeSize <= 4 ? CodeSize : 0); }

}  // namespace

void TLorvanePDFLibraryCMap::AddBFRange(std::uint32_t StartCode, std::uint32_t EndCode,
                                        std::span<const std::uint16_t> S, int CodeSize) {
  if (S.empty()) return;
  TLorvanePDFLibraryCMapRange R;
  R.StartCode = StartCode;
  R.EndCode = EndCode;
  R.CodeSize = StoredCodeSize(CodeSize);
  // Records the length in the bf size mask that MixedSizes and Lookup consult.
  FBFSizes |= static_cast<std::uint8_t>(1u << R.CodeSize);
  // At most four units are kept; the count is at least 1 because an empty S returned early.
  R.ValueCount = static_cast<std::uint8_t>(std::min<std::size_t>(S.size(), R.Value.size()));
  std::copy_n(S.begin(), R.ValueCount, R.Value.begin());
  FBFRanges.push_back(R);
}

void TLorvanePDFLibraryCMap::AddCIDRange(std::uint32_t StartCode, std::uint32_t EndCode, std::uint16_t CID,
                                         int CodeSize) {
  TLorvanePDFLibraryCMapRange R;
  R.StartCode = StartCode;
  R.EndCode = EndCode;
  R.CodeSize = StoredCodeSize(CodeSize);
  FCIDSizes |= static_cast<std::uint8_t>(1u << R.CodeSize);
  R.Value[0] = CID;
  R.ValueCount = 1;
  FCIDRanges.push_back(R);
}

// --- sections ------------------------------------------------------------------------

void TLorvanePDFLibraryCMap::AddMapping(int InputSize, std::uint32_t Code, std::string_view Target) {
  // Sections are keyed by the pair of input and target size, and a new pair gets a new section.
  const int TargetSize = static_cast<int>(Target.size());
  auto It = std::find_if(FSections.begin(), FSections.end(), [&](const auto& S) {
    return S.InputSize == InputSize && S.TargetSize == TargetSize;
  });
  if (It == FSections.end()) {
    FSections.push_back({{}, {}, InputSize, TargetSize});
    It = FSections.end() - 1;
  }
  // The code goes in at its sorted position and its target at the same index in Targets, keeping
  // the two aligned. A repeated code lands before its older entries, so lookups find the latest
  // mapping.
  const auto Pos = std::lower_bound(It->Inputs.begin(), It->Inputs.end(), Code);
  const auto Index = static_cast<std::size_t>(Pos - It->Inputs.begin());
  It->Inputs.insert(Pos, Code);
  It->Targets.insert(Index * static_cast<std::size_t>(TargetSize), Target);
}

// Sections are searched in creation order and the first holding Code wins; InputSize 0 accepts a
// section of any input size.
const TLorvanePDFLibraryCMapSection* TLorvanePDFLibraryCMap::FindSection(int InputSize, std::uint32_t Code) const {
  for (const auto& S : FSections) {
    if (InputSize != 0 && S.InputSize != InputSize) continue;
    if (std::binary_search(S.Inputs.begin(), S.Inputs.end(), Code)) return &S;
  }
  return nullptr;
}

bool TLorvanePDFLibraryCMap::ContainsCode(int InputSize, std::uint32_t Code) const {
  return FindSection(InputSize, Code) != nullptr;
}

namespace {

// Called only for a section that contains Code, so lower_bound lands on it and Index * Size is the
// offset of its target.
std::string_view TargetOf(const TLorvanePDFLibraryCMapSection& S, std::uint32_t Code) {
  const auto Pos = std::lower_bound(S.Inputs.begin(), S.Inputs.end(), Code);
  const auto Index = static_cast<std::size_t>(Pos - S.Inputs.begin());
  const auto Size = static_cast<std::size_t>(S.TargetSize);
  return std::string_view(S.Targets).substr(Index * Size, Size);
}

}  // namespace

std::string TLorvanePDFLibraryCMap::GetMappingToByteArray(int InputSize, std::uint32_t Code) const {
  if (const auto* S = FindSection(InputSize, Code)) return std::string(TargetOf(*S, Code));
  if (const auto* S = FindSection(InputSize, 32)) return std::string(TargetOf(*S, 32));
  if (InputSize == 2) return {static_cast<char>((Code >> 8) & 0xFF), static_cast<char>(Code & 0xFF)};
  return {};
}

std::u16string TLorvanePDFLibraryCMap::GetMappingToWideString(int InputSize, std::uint32_t Code) const {
  const auto* S = FindSection(InputSize, Code);
  if (!S) return {};
  const std::string_view T = TargetOf(*S, Code);
  std::u16string Out;
  // A one-byte target widens to one unit; longer targets are read as big-endian pairs with a
  // trailing odd byte dropped, so bytes 00 41 00 42 give u"AB".
  if (T.size() == 1) {
    Out.push_back(static_cast<unsigned char>(T[0]));
    return Out;
  }
  for (std::size_t I = 0; I + 1 < T.size(); I += 2)
    Out.push_back(static_cast<char16_t>((static_cast<unsigned char>(T[I]) << 8) | static_cast<unsigned char>(T[I + 1])));
  return Out;
}

int TLorvanePDFLibraryCMap::GetMappingToWord(int InputSize, std::uint32_t Code) const {
  const auto* S = FindSection(InputSize, Code);
  if (!S) return -1;
  const std::string_view T = TargetOf(*S, Code);
  // Targets longer than two bytes do not fit a word and report -1, as an unmapped code does.
  if (T.size() == 1) return static_cast<unsigned char>(T[0]);
  if (T.size() == 2) return (static_cast<unsigned char>(T[0]) << 8) | static_cast<unsigned char>(T[1]);
  return -1;
}

}  // namespace rastelle
