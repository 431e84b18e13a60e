// The W, W2 and Differences arrays of font dictionaries.
#include <algorithm>
#include <cmath>

#include "pdf/core/PDFArray.h"
#include "pdf/fonts/PDFFontCollection.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

using TResolve = std::function<TPDFObject*(TPDFObject*)>;

// Resolves the item first, so an indirect reference to a number counts. Any other object gives
// nullptr.
const TPDFNumeric* NumberAt(const TPDFArray& A, std::size_t I, const TResolve& Resolve) {
  return PDFAs<TPDFNumeric>(Resolve(A.Items(static_cast<std::int64_t>(I))));
}

// Truncated towards zero and kept inside 64 bits for range arithmetic.
std::int64_t Truncated(const TPDFNumeric& N) {
  // NaN fails V == V and becomes 0. The clamp to ±1e15 keeps the cast to int64 defined for
  // infinities and huge reals.
  const double V = N.AsDouble();
  if (!(V == V)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(V), -1.0e15, 1.0e15));
}

int TruncatedWidth(const TPDFNumeric& N) {
  // Keeps the result inside int32 but leaves out INT32_MIN, so -3e9 becomes INT32_MIN + 1.
  return static_cast<int>(std::clamp<std::int64_t>(Truncated(N), INT32_MIN + 1, INT32_MAX));
}

}  // namespace

// Clamps the range to CIDs 0..0xFFFF and grows the vector to Last + 1, filling new slots with
// kNone. A CID that already has a width keeps it, so the first W entry for a CID wins, and FCount
// counts only newly set CIDs. The return value is the number of CIDs covered: 65530..70000 gives
// 6, and an empty range such as 10..-5 still counts as 1, so every entry adds to the caller's step
// limit.
std::size_t TPDFCIDWidths::SetRange(std::int64_t First, std::int64_t Last, int W) {
  First = std::max<std::int64_t>(First, 0);
  Last = std::min<std::int64_t>(Last, 0xFFFF);
  if (First > Last) return 1;
  if (FWidths.size() <= static_cast<std::size_t>(Last)) FWidths.resize(static_cast<std::size_t>(Last) + 1, kNone);
  for (std::int64_t C = First; C <= Last; ++C) {
    auto& Slot = FWidths[static_cast<std::size_t>(C)];
    if (Slot == kNone) {
      Slot = W;
      ++FCount;
    }
  }
  return static_cast<std::size_t>(Last - First + 1);
}

std::optional<int> TPDFCIDWidths::Find(std::int64_t CID) const {
  // Negative CIDs, CIDs past the vector and slots never set all give nullopt, so the caller uses
  // its default width.
  if (CID < 0 || static_cast<std::uint64_t>(CID) >= FWidths.size()) return std::nullopt;
  const std::int32_t W = FWidths[static_cast<std::size_t>(CID)];
  if (W == kNone) return std::nullopt;
  return W;
}

// Reads both W forms, "c [w1 w2 ...]" and "cfirst clast w". For example, [1 [500 600] 10 20 700]
// sets CID 1 to 500, CID 2 to 600 and CIDs 10..20 to 700. The first malformed entry ends parsing,
// and widths already set are kept. Steps is checked only between entries, so one wide range can
// carry it past kMaxCIDWidthSteps.
void ParseCIDWidths(const TPDFArray* W, TPDFCIDWidths& Widths, const TResolve& Resolve) {
  if (!W) return;
  std::size_t Steps = 0;
  for (std::size_t I = 0; I < W->Count() && Steps < limits::kMaxCIDWidthSteps;) {
    const TPDFNumeric* First = NumberAt(*W, I, Resolve);
    if (!First) return;
    TPDFObject* Second = Resolve(W->Items(static_cast<std::int64_t>(I + 1)));
    if (const auto* List = PDFAs<TPDFArray>(Second)) {
      const std::int64_t Start = Truncated(*First);
      // A non-numeric list item is skipped but still takes up its CID, so the widths after it keep
      // their positions.
      for (std::size_t K = 0; K < List->Count(); ++K)
        if (const auto* Width = NumberAt(*List, K, Resolve))
          Steps += Widths.SetRange(Start + static_cast<std::int64_t>(K), Start + static_cast<std::int64_t>(K),
                                   TruncatedWidth(*Width));
      I += 2;
      continue;
    }
    const auto* Last = PDFAs<TPDFNumeric>(Second);
    const TPDFNumeric* Width = NumberAt(*W, I + 2, Resolve);
    if (!Last || !Width) return;
    Steps += Widths.SetRange(Truncated(*First), Truncated(*Last), TruncatedWidth(*Width));
    I += 3;
  }
}

// Reads both W2 forms, "c [w1y v1x v1y ...]" (one triple per consecutive CID) and "cfirst clast
// w1y v1x v1y". Parsing stops at the first malformed entry or once kMaxW2Entries entries exist,
// and returns what it has so far.
std::vector<TPDFW2Entry> ParseW2(const TPDFArray* W2, const TResolve& Resolve) {
  std::vector<TPDFW2Entry> Entries;
  if (!W2) return Entries;
  const auto Int = [](const TPDFNumeric* N) { return TruncatedWidth(*N); };
  for (std::size_t I = 0; I < W2->Count() && Entries.size() < limits::kMaxW2Entries;) {
    const TPDFNumeric* First = NumberAt(*W2, I, Resolve);
    if (!First) break;
    TPDFObject* Second = Resolve(W2->Items(static_cast<std::int64_t>(I + 1)));
    if (const auto* List = PDFAs<TPDFArray>(Second)) {
      std::int32_t CID = Int(First);
      // K + 2 < Count drops an incomplete trailing triple. A non-numeric member ends the whole
      // list, unlike W, where a bad item is skipped.
      for (std::size_t K = 0; K + 2 < List->Count() && Entries.size() < limits::kMaxW2Entries; K += 3, ++CID) {
        const auto *A = NumberAt(*List, K, Resolve), *B = NumberAt(*List, K + 1, Resolve),
                   *C = NumberAt(*List, K + 2, Resolve);
        if (!A || !B || !C) break;
        Entries.push_back({CID, CID, Int(A), Int(B), Int(C)});
      }
      I += 2;
      continue;
    }
    const TPDFNumeric* Last = PDFAs<TPDFNumeric>(Second);
    const TPDFNumeric *A = NumberAt(*W2, I + 2, Resolve), *B = NumberAt(*W2, I + 3, Resolve),
                      *C = NumberAt(*W2, I + 4, Resolve);
    if (!Last || !A || !B || !C) break;
    Entries.push_back({Int(First), Int(Last), Int(A), Int(B), Int(C)});
    I += 5;
  }
  return Entries;
}

// Numbers become codes clamped to ±1e9 before the int cast, and names keep their text. Items of
// any other type are dropped without leaving a gap, and the resulting sequence goes to
// ApplyDifferences.
void ApplyDifferencesArray(TPDFGlyphNames& Names, const TPDFArray* Differences, const TResolve& Resolve) {
  if (!Differences) return;
  std::vector<TPDFDifferenceItem> Items;
  Items.reserve(Differences->Count());
  for (TPDFObject* Item : Differences->ItemList()) {
    TPDFObject* V = Resolve(Item);
    if (const auto* N = PDFAs<TPDFNumeric>(V))
      Items.push_back({true, static_cast<int>(std::clamp<std::int64_t>(Truncated(*N), -1000000000, 1000000000)), {}});
    else if (const auto* Name = PDFAs<TPDFName>(V))
      Items.push_back({false, 0, Name->Value()});
  }
  ApplyDifferences(Names, Items);
}

}  // namespace rastelle
