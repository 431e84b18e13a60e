/*
 * Implements the array object's edits, value matching and serialisation over a vector of object
 * pointers. Each edit here that changes the list calls Changed() afterwards. Replace and Clear
 * hand dropped items to the owning structure's RemoveObject only once the list no longer holds
 * them, while Delete, DeleteObj and ReplaceNoKill only unlink. PDFSameValue supplies
 * ItemIndexMatch's equality, and OutputAt writes items recursively under a depth limit, wrapping
 * long lines.
 */
#include "pdf/core/PDFArray.h"

#include <algorithm>

#include "pdf/core/PDFError.h"
#include "pdf/core/PDFStructure.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {
// Negative indexes are rejected before the cast, so they cannot wrap to a huge size_t; with Count
// 3, indexes 0 to 2 pass and -1 or 3 fail.
bool InRange(std::int64_t Index, std::size_t Count) {
  return Index >= 0 && static_cast<std::size_t>(Index) < Count;
}
}  // namespace

void TPDFArray::Add(TPDFObject* Item) {
  // A null item is refused, as it is in Insert and both Replace methods.
  if (!Item) return;
  FItems.push_back(Item);
  Changed();
}

void TPDFArray::Insert(std::int64_t Index, TPDFObject* Item) {
  // Index may equal Count, which appends: with 3 items, 0 to 3 are accepted, while 4 or -1 leaves
  // the array unchanged.
  if (!Item || Index < 0 || static_cast<std::size_t>(Index) > FItems.size()) return;
  FItems.insert(FItems.begin() + Index, Item);
  Changed();
}

void TPDFArray::Replace(std::int64_t Index, TPDFObject* Item) {
  if (!Item || !InRange(Index, FItems.size())) return;
  TPDFObject* Old = FItems[static_cast<std::size_t>(Index)];
  FItems[static_cast<std::size_t>(Index)] = Item;
  Changed();
  // The old item is freed only after its slot points at the new one, and not when the same object
  // was put back, which would free the item just stored.
  if (Old != Item) Owner().RemoveObject(Old);
}

void TPDFArray::ReplaceNoKill(std::int64_t Index, TPDFObject* Item) {
  if (!Item || !InRange(Index, FItems.size())) return;
  FItems[static_cast<std::size_t>(Index)] = Item;
  Changed();
}

void TPDFArray::Delete(std::int64_t Index) {
  if (!InRange(Index, FItems.size())) return;
  FItems.erase(FItems.begin() + Index);
  Changed();
}

// Matches by pointer, not by value, and removes only the first occurrence; an item listed twice
// keeps its later copy.
void TPDFArray::DeleteObj(const TPDFObject* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It == FItems.end()) return;
  FItems.erase(It);
  Changed();
}

void TPDFArray::Move(std::int64_t From, std::int64_t To) {
  // To is a position in the list after the erase: moving From 0 To 2 in [a b c] gives [b c a], and
  // From 2 To 0 gives [c a b].
  if (!InRange(From, FItems.size()) || !InRange(To, FItems.size()) || From == To) return;
  TPDFObject* Item = FItems[static_cast<std::size_t>(From)];
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, Item);
  Changed();
}

void TPDFArray::Clear() {
  // The list is emptied and Changed() called before any item is freed, so the array never lists an
  // item already handed to RemoveObject.
  std::vector<TPDFObject*> Old;
  Old.swap(FItems);
  Changed();
  for (TPDFObject* Item : Old) Owner().RemoveObject(Item);
}

bool TPDFArray::AllItemsNumeric() const noexcept {
  // An empty array counts as all-numeric, since std::all_of is true on an empty range.
  return std::all_of(FItems.begin(), FItems.end(), [](const TPDFObject* O) { return PDFAs<TPDFNumeric>(O) != nullptr; });
}

bool PDFSameValue(const TPDFObject* A, const TPDFObject* B) noexcept {
  // Identity comes first, so two null pointers match and any object, arrays and dictionaries
  // included, matches itself.
  if (A == B) return true;
  if (!A || !B || A->SpyType() != B->SpyType()) return false;
  switch (A->SpyType()) {
    case TPDFNull::KSpyType: return true;
    case TPDFBoolean::KSpyType: return PDFAs<TPDFBoolean>(A)->AsBoolean() == PDFAs<TPDFBoolean>(B)->AsBoolean();
    case TPDFNumeric::KSpyType: return PDFAs<TPDFNumeric>(A)->AsDouble() == PDFAs<TPDFNumeric>(B)->AsDouble();
    case TPDFString::KSpyType: return PDFAs<TPDFString>(A)->AsString() == PDFAs<TPDFString>(B)->AsString();
    case TPDFName::KSpyType: return PDFAs<TPDFName>(A)->Value() == PDFAs<TPDFName>(B)->Value();
    case TPDFIndRef::KSpyType: {
      const auto* RA = PDFAs<TPDFIndRef>(A);
      const auto* RB = PDFAs<TPDFIndRef>(B);
      // References match on object and generation number alone; the objects they point to are not
      // compared.
      return RA->ObjNum() == RB->ObjNum() && RA->GenNum() == RB->GenNum();
    }
    // Arrays, dictionaries and other types match only by the identity test above.
    default: return false;
  }
}

std::int64_t TPDFArray::ItemIndexMatch(const TPDFObject* Obj) const noexcept {
  for (std::size_t I = 0; I < FItems.size(); ++I)
    if (PDFSameValue(FItems[I], Obj)) return static_cast<std::int64_t>(I);
  return -1;
}

TPDFObject* TPDFArray::Create(TPDFStructure& Owner) const { return Owner.NewArray(); }

void TPDFArray::ForEachChild(const std::function<void(TPDFObject*)>& Fn) const {
  for (TPDFObject* Item : FItems) Fn(Item);
}

void TPDFArray::OutputAt(std::string& Out, int Depth) const {
  // The limit is checked before anything is written, so a very deep or cyclic structure ends in
  // EPDFError instead of unbounded recursion.
  if (Depth >= limits::kMaxObjectNesting) throw EPDFError(ekLimit, "objects nested too deeply to write");
  Out += "[ ";
  // LastBreak marks where the current line starts; an item that ends with a newline, as a
  // dictionary does, resets it instead of getting a space.
  std::size_t LastBreak = Out.size();
  for (const TPDFObject* Item : FItems) {
    Item->OutputAt(Out, Depth + 1);
    if (Out.back() != '\n') Out += ' ';
    else LastBreak = Out.size();
    // Once more than 80 characters follow the last break a newline is added, so a long array wraps
    // after the item that crosses the mark.
    if (Out.size() - LastBreak > 80) {
      Out += '\n';
      LastBreak = Out.size();
    }
  }
  Out += ']';
}

}  // namespace rastelle
