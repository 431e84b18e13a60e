#include <cstdint>

#include "pdf/core/StreamFilters.h"

namespace rastelle {

namespace {

constexpr bool IsDigit85(unsigned char C) { return C >= '!' && C <= 'u'; }
// "~" belongs to the kept text too: it starts the end mark, and anywhere else it is read
// as an (overflowing) digit.
constexpr bool IsKept(unsigned char C) { return IsDigit85(C) || C == 'z' || C == '~'; }

constexpr std::uint64_t kMaxGroupValue = 0xFFFFFFFFu;

void WriteGroup(std::string& Out, std::uint64_t Value, int Bytes) {
  for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<char>(Value >> (24 - 8 * I)));
}

// The kept text ends after the first "~>" of the data; returns that end and whether the
// text closes with "~>" (then EndMark is where its "~" lies).
bool FindEndMark(std::string_view Data, std::size_t& End, std::size_t& EndMark) {
  End = Data.size();
  const std::size_t Mark = Data.find("~>");
  if (Mark != std::string_view::npos) {
    End = Mark + 2;
    EndMark = Mark;
    return true;
  }
  // "~" and ">" may still be the last two kept characters, with white space between.
  std::size_t Last = End, BeforeLast = End;
  for (std::size_t I = End; I-- > 0;) {
    if (!IsKept(static_cast<unsigned char>(Data[I]))) continue;
    if (Last == End) {
      Last = I;
    } else {
      BeforeLast = I;
      break;
    }
  }
  if (Last == End || BeforeLast == End || Data[Last] != '>' || Data[BeforeLast] != '~') return false;
  EndMark = BeforeLast;
  return true;
}

}  // namespace

// Groups are formed over the kept text, a "z" standing for five "!" wherever it is. Data
// without its end mark keeps only its complete groups: a partial one may be cut anywhere.
std::string ASCII85Decode(std::string_view Data) {
  std::size_t End = 0, EndMark = 0;
  const bool Closed = FindEndMark(Data, End, EndMark);
  const std::size_t Stop = Closed ? EndMark : End;
  std::string Out;
  Out.reserve(Stop);
  std::uint64_t Value = 0;
  int Count = 0;
  const auto Add = [&](unsigned Digit) {
    Value = Value * 85 + Digit;
    if (++Count < 5) return;
    WriteGroup(Out, Value > kMaxGroupValue ? 0 : Value, 4);
    Value = 0;
    Count = 0;
  };
  for (std::size_t I = 0; I < Stop; ++I) {
    const auto C = static_cast<unsigned char>(Data[I]);
    if (C == 'z') {
      for (int K = 0; K < 5; ++K) Add(0);
    } else if (IsKept(C)) {
      Add(C - '!');
    }
  }
  if (Closed && Count >= 2) {
    const int Bytes = Count - 1;
    while (Count < 5) {
      Value = Value * 85 + 84;  // padded with "u"
      ++Count;
    }
    WriteGroup(Out, Value >= kMaxGroupValue ? 0 : Value, Bytes);
  }
  return Out;
}

}  // namespace rastelle
