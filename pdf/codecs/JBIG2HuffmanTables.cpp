/*
 * Builds the fifteen standard JBIG2 Huffman tables, and tables from lists of code lengths, and
 * decodes values with them. The constructor drops lines with no prefix and gives canonical codes
 * by length. It records the first line of each length and fills a direct lookup for codes up to 9
 * bits. Decode peeks those bits for short codes and otherwise searches one bit at a time. Finish
 * then reads a line's range bits and yields the value or OOB. The standard tables are built once,
 * on first use, and shared.
 */
#include "pdf/codecs/JBIG2HuffmanTables.h"

#include <algorithm>
#include <array>

namespace rastelle::jbig2 {

namespace {

using L = THuffmanLine;
constexpr auto kLow = THuffmanLine::hlLower;
constexpr auto kUp = THuffmanLine::hlUpper;
constexpr auto kOOB = THuffmanLine::hlOOB;

// Each line is prefix length, range length, range low and an optional kind. Table 1's {2, 8, 16}
// is a 2-bit prefix, then 8 bits added to 16, giving 16 to 271. A lower line subtracts its offset
// from RangeLow instead. Numbers outside 1 to 15 give no lines.
std::vector<THuffmanLine> StandardLines(int Number) {
  switch (Number) {
    case 1: return {{1, 4, 0}, {2, 8, 16}, {3, 16, 272}, {3, 32, 65808, kUp}};
    case 2: return {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {6, 32, 75, kUp}, {6, 0, 0, kOOB}};
    case 3:
      return {{8, 8, -256}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11},
              {8, 32, -257, kLow}, {7, 32, 75, kUp}, {6, 0, 0, kOOB}};
    case 4: return {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {5, 32, 76, kUp}};
    case 5:
      return {{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {7, 32, -256, kLow}, {6, 32, 76, kUp}};
    case 6:
      return {{5, 10, -2048}, {4, 9, -1024}, {4, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64}, {4, 5, -32},
              {2, 7, 0},      {3, 7, 128},   {3, 8, 256},  {4, 9, 512},  {4, 10, 1024}, {6, 32, -2049, kLow},
              {6, 32, 2048, kUp}};
    case 7:
      return {{4, 9, -1024}, {3, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64},  {4, 5, -32},
              {4, 5, 0},     {5, 5, 32},   {5, 6, 64},   {4, 7, 128},  {3, 8, 256},  {3, 9, 512},
              {3, 10, 1024}, {5, 32, -1025, kLow}, {5, 32, 2048, kUp}};
    case 8:
      return {{8, 3, -15}, {9, 1, -7},  {8, 1, -5},  {9, 0, -3},   {7, 0, -2},   {4, 0, -1},  {2, 1, 0},
              {5, 0, 2},   {6, 0, 3},   {3, 4, 4},   {6, 1, 20},   {4, 4, 22},   {4, 5, 38},  {5, 6, 70},
              {5, 7, 134}, {6, 7, 262}, {7, 8, 390}, {6, 10, 646}, {9, 32, -16, kLow}, {9, 32, 1670, kUp},
              {2, 0, 0, kOOB}};
    case 9:
      return {{8, 4, -31},  {9, 2, -15},  {8, 2, -11},  {9, 1, -7},    {7, 1, -5},   {4, 1, -3},  {3, 1, -1},
              {3, 1, 1},    {5, 1, 3},    {6, 1, 5},    {3, 5, 7},     {6, 2, 39},   {4, 5, 43},  {4, 6, 75},
              {5, 7, 139},  {5, 8, 267},  {6, 8, 523},  {7, 9, 779},   {6, 11, 1291}, {9, 32, -32, kLow},
              {9, 32, 3339, kUp}, {2, 0, 0, kOOB}};
    case 10:
      return {{7, 4, -21},  {8, 0, -5},   {7, 0, -4},    {5, 0, -3},    {2, 2, -2},    {5, 0, 2},   {6, 0, 3},
              {7, 0, 4},    {8, 0, 5},    {2, 6, 6},     {5, 5, 70},    {6, 5, 102},   {6, 6, 134}, {6, 7, 198},
              {6, 8, 326},  {6, 9, 582},  {6, 10, 1094}, {7, 11, 2118}, {8, 32, -22, kLow}, {8, 32, 4166, kUp},
              {2, 0, 0, kOOB}};
    case 11:
      return {{1, 0, 1},  {2, 1, 2},  {4, 0, 4},  {4, 1, 5},  {5, 1, 7},  {5, 2, 9},  {6, 2, 13},
              {7, 2, 17}, {7, 3, 21}, {7, 4, 29}, {7, 5, 45}, {7, 6, 77}, {7, 32, 141, kUp}};
    case 12:
      return {{1, 0, 1},  {2, 0, 2},  {3, 1, 3},  {5, 0, 5},  {5, 1, 6},  {6, 1, 8},  {7, 0, 10},
              {7, 1, 11}, {7, 2, 13}, {7, 3, 17}, {7, 4, 25}, {8, 5, 41}, {8, 32, 73, kUp}};
    case 13:
      return {{1, 0, 1},  {3, 0, 2},  {4, 0, 3},  {5, 0, 4},  {4, 1, 5},  {3, 3, 7},  {6, 1, 15},
              {6, 2, 17}, {6, 3, 21}, {6, 4, 29}, {6, 5, 45}, {7, 6, 77}, {7, 32, 141, kUp}};
    case 14: return {{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}};
    case 15:
      return {{7, 4, -24}, {6, 2, -8}, {5, 1, -4}, {4, 0, -2}, {3, 0, -1}, {1, 0, 0},         {3, 0, 1},
              {4, 0, 2},   {5, 1, 3},  {6, 2, 5},  {7, 4, 9},  {7, 32, -25, kLow}, {7, 32, 25, kUp}};
    default: return {};
  }
}

}  // namespace

THuffmanTable::THuffmanTable(std::vector<THuffmanLine> Lines) {
  // Lines without a prefix take no code; the rest get canonical codes by length, ties
  // in line order.
  std::erase_if(Lines, [](const THuffmanLine& Line) { return Line.PrefixLength <= 0 || Line.PrefixLength > 32; });
  // Stable, so lines of equal length keep their order and their codes follow it.
  std::stable_sort(Lines.begin(), Lines.end(),
                   [](const THuffmanLine& A, const THuffmanLine& B) { return A.PrefixLength < B.PrefixLength; });
  FLines = std::move(Lines);
  FMaxLength = FLines.empty() ? 0 : FLines.back().PrefixLength;
  // Indexed by length up to FMaxLength; −1 marks a length with no code.
  FFirstOfLength.assign(static_cast<std::size_t>(FMaxLength) + 2, -1);
  FCodes.resize(FLines.size());
  std::uint64_t Code = 0;
  int Length = FLines.empty() ? 0 : FLines.front().PrefixLength;
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    // Moving to a longer length shifts the next code left once per step. For table 14, after
    // sorting the lengths are 1, 3, 3, 3, 3, and the codes are 0, then 1 shifted twice = 100, 101,
    // 110, 111.
    while (Length < FLines[I].PrefixLength) {
      Code <<= 1;
      ++Length;
    }
    if (FFirstOfLength[static_cast<std::size_t>(Length)] < 0) FFirstOfLength[static_cast<std::size_t>(Length)] = static_cast<int>(I);
    FCodes[I] = static_cast<std::uint32_t>(Code++);
    if (FLines[I].Kind == THuffmanLine::hlOOB) FHasOOB = true;
  }
  // Codes of up to FLookupBits bits are found by one lookup. A code too large for its
  // length (lengths that ask for more codes than there are) can never be read and
  // stays out of the table.
  FLookupBits = std::min(FMaxLength, 9);
  if (FLookupBits == 0) return;
  FLookup.resize(std::size_t{1} << FLookupBits);
  for (std::size_t I = 0; I < FLines.size() && FLines[I].PrefixLength <= FLookupBits; ++I) {
    const int Length = FLines[I].PrefixLength;
    // Codes only grow in line order, so once one overflows its length, none after it fits either.
    if (FCodes[I] >> Length) break;  // every later code is too large as well
    // A code fills every entry its bits begin. With 3 lookup bits, table 14's 1-bit code 0 fills
    // entries 0 to 3 and code 100 fills entry 4.
    const std::size_t First = static_cast<std::size_t>(FCodes[I]) << (FLookupBits - Length);
    const std::size_t Count = std::size_t{1} << (FLookupBits - Length);
    for (std::size_t K = First; K < First + Count; ++K)
      FLookup[K] = {static_cast<std::uint32_t>(I), static_cast<std::uint8_t>(Length)};
  }
}

THuffmanResult THuffmanTable::Decode(TStreamReader& Reader) const {
  if (FLookupBits > 0) {
    const TLookupEntry& E = FLookup[Reader.PeekBits(FLookupBits)];
    // Length 0 means no code of up to FLookupBits bits begins with these bits. A code longer than
    // the data left also goes to the bit-by-bit path, which reports the overrun.
    if (E.Length > 0 && E.Length <= Reader.BitsLeft()) {
      Reader.SkipBits(E.Length);
      return Finish(FLines[E.Line], Reader);
    }
  }
  // Longer codes, codes that run past the data, and no code at all.
  return DecodeBitByBit(Reader);
}

THuffmanResult THuffmanTable::Finish(const THuffmanLine& Line, TStreamReader& Reader) const {
  // OOB reads no range bits.
  if (Line.Kind == THuffmanLine::hlOOB) return {0, true, true};
  // An int64 holds an offset of up to 32 bits without sign trouble.
  const std::int64_t Offset = Line.RangeLength > 0 ? Reader.ReadBits(Line.RangeLength) : 0;
  std::int64_t V;
  if (Line.Kind == THuffmanLine::hlLower)
    V = static_cast<std::int64_t>(Line.RangeLow) - Offset;
  else
    V = static_cast<std::int64_t>(Line.RangeLow) + Offset;
  // Values beyond ±0x7FFFFFFF fail. On table 1's upper line, 65808 plus any offset above
  // 2147417839 is refused.
  if (V > 0x7FFFFFFF || V < -0x7FFFFFFF) return {0, false, false};
  // The value counts only if the range bits were all there.
  return {static_cast<std::int32_t>(V), false, !Reader.BufferOverrun()};
}

THuffmanResult THuffmanTable::DecodeBitByBit(TStreamReader& Reader) const {
  std::uint32_t Code = 0;
  // The code grows most significant bit first, and each length is tried in turn.
  for (int Length = 1; Length <= FMaxLength; ++Length) {
    Code = Code << 1 | static_cast<std::uint32_t>(Reader.ReadBit());
    if (Reader.BufferOverrun()) return {0, false, false};
    const int First = FFirstOfLength[static_cast<std::size_t>(Length)];
    if (First < 0) continue;
    // Codes of one length are consecutive.
    const std::uint32_t Offset = Code - FCodes[static_cast<std::size_t>(First)];
    const std::size_t I = static_cast<std::size_t>(First) + Offset;
    if (Code < FCodes[static_cast<std::size_t>(First)] || I >= FLines.size() || FLines[I].PrefixLength != Length) continue;
    return Finish(FLines[I], Reader);
  }
  // No line matched up to the longest length, so there is no code here.
  return {0, false, false};
}

const THuffmanTable& StandardHuffmanTable(int Number) {
  // A function-local static, initialised once even with several threads; slot 0 is left
  // default-constructed.
  static const std::array<THuffmanTable, 16> Tables = [] {
    std::array<THuffmanTable, 16> T;
    for (int I = 1; I <= 15; ++I) T[static_cast<std::size_t>(I)] = THuffmanTable(StandardLines(I));
    return T;
  }();
  // Numbers below 0 give slot 0, and numbers above 15 give table 15.
  return Tables[static_cast<std::size_t>(std::clamp(Number, 0, 15))];
}

THuffmanTable TableFromCodeLengths(const std::vector<int>& Lengths) {
  std::vector<THuffmanLine> Lines;
  Lines.reserve(Lengths.size());
  for (std::size_t I = 0; I < Lengths.size(); ++I) Lines.push_back({Lengths[I], 0, static_cast<std::int32_t>(I)});
  return THuffmanTable(std::move(Lines));
}

}  // namespace rastelle::jbig2
