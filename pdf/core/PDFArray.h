#pragma once
// TPDFArray: an ordered list of borrowed objects (the arena owns them).
#include <cstddef>
#include <vector>

#include "pdf/core/PDFObject.h"

namespace rastelle {

class TPDFArray final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'A';

  std::size_t Count() const noexcept { return FItems.size(); }
  // The item at 0-based Index, or nullptr outside 0..Count-1.
  TPDFObject* Items(std::int64_t Index) const noexcept {
    return Index >= 0 && static_cast<std::size_t>(Index) < FItems.size() ? FItems[static_cast<std::size_t>(Index)] : nullptr;
  }
  const std::vector<TPDFObject*>& ItemList() const noexcept { return FItems; }
  // Pre-allocated empty places after the last item.
  std::size_t Reserved() const noexcept { return FItems.capacity() - FItems.size(); }

  void Add(TPDFObject* Item);
  // Out-of-range indexes are ignored (Insert at Count appends).
  void Insert(std::int64_t Index, TPDFObject* Item);
  // Puts Item at Index and frees the old item (arena rules: kept if still held elsewhere).
  void Replace(std::int64_t Index, TPDFObject* Item);
  void ReplaceNoKill(std::int64_t Index, TPDFObject* Item);
  // Drop an item without freeing it.
  void Delete(std::int64_t Index);
  void DeleteObj(const TPDFObject* Item);
  void Move(std::int64_t From, std::int64_t To);
  // Drops every item and frees it (arena rules).
  void Clear();
  void ReserveItems(std::size_t Count) { FItems.reserve(FItems.size() + Count); }

  bool AllItemsNumeric() const noexcept;
  // Index of the first item equal to Obj: the same object, or a scalar of the same class and
  // value (numbers, booleans, names, strings, references); -1 when none.
  std::int64_t ItemIndexMatch(const TPDFObject* Obj) const noexcept;
  bool HasMatchingChild(const TPDFObject* Obj) const noexcept { return ItemIndexMatch(Obj) >= 0; }

  TPDFObject* Create(TPDFStructure& Owner) const override;
  void ForEachChild(const std::function<void(TPDFObject*)>& Fn) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  friend class TPDFObjectParser;
  explicit TPDFArray(TPDFStructure& Owner) noexcept : TPDFObject(Owner, KSpyType) {}
  std::vector<TPDFObject*> FItems;
};

// True when A and B are the same object or scalars of the same class and value.
bool PDFSameValue(const TPDFObject* A, const TPDFObject* B) noexcept;

}  // namespace rastelle
