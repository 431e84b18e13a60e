#pragma once
// TPDFDictionary: ordered key/value entries with unique keys, compared exactly on bytes.
// Keys and values are borrowed from the arena.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFObject.h"

namespace rastelle {

struct TPDFEntry {
  TPDFName* Key;
  TPDFObject* Value;
};

class TPDFDictionary final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'D';

  std::size_t Count() const noexcept { return FEntries.size(); }
  const std::vector<TPDFEntry>& Entries() const noexcept { return FEntries; }
  // Key text / value of the entry at 0-based Index; empty / nullptr outside the range.
  std::string_view KeyAt(std::int64_t Index) const noexcept;
  TPDFObject* ValueAt(std::int64_t Index) const noexcept;

  // Adds or replaces (in place, keeping the position) the entry Key. The key object comes
  // from the arena's NewCommonName. Adding the dictionary to itself is ignored.
  void Add(std::string_view Key, TPDFObject* Value);

  // 0-based index of Key, -1 when absent.
  std::int64_t FindIndexByKeyName(std::string_view Key) const noexcept;
  // The value of Key or nullptr; with FollowRef a reference value is resolved once.
  TPDFObject* FindValueByKeyName(std::string_view Key, bool FollowRef = false) const;
  // The value of Key as class T after resolving one reference, or nullptr.
  template <class T>
  T* ValueAs(std::string_view Key) const {
    return PDFAs<T>(FindValueByKeyName(Key, true));
  }
  // A numeric value (one reference followed) rounded with AsInteger, else Default.
  std::int32_t IntValue(std::string_view Key, std::int32_t Default = 0) const;
  // A name's text, a string's bytes, an array's serialised form (one reference followed);
  // otherwise empty.
  std::string StringValue(std::string_view Key) const;
  // The text of the direct Type name entry, or empty.
  std::string DictType() const;

  // Drops the entry, frees nothing.
  void DeleteEntryByKeyName(std::string_view Key);
  // Drops the entry, purges an array or dictionary value and frees a non-common key.
  void PurgeKey(std::string_view Key);
  // Drops every entry and frees keys and values (arena rules).
  void Clear();
  // Drops every entry, frees nothing.
  void RemoveKeys() noexcept { FEntries.clear(); Changed(); }
  // Renames OldName to NewName, replacing an existing entry NewName.
  void RenameKey(std::string_view OldName, std::string_view NewName);
  // Makes this dictionary a copy of Dict's entries (values shared when Dict lives in the
  // same arena, else copied by serialising Dict and parsing it into this arena).
  void Assign(const TPDFDictionary& Dict);
  // Adds Dict's entries whose keys are missing here, by the same copying rule.
  void AddDict(const TPDFDictionary& Dict);

  TPDFObject* Create(TPDFStructure& Owner) const override;
  void ForEachChild(const std::function<void(TPDFObject*)>& Fn) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  friend class TPDFObjectParser;
  explicit TPDFDictionary(TPDFStructure& Owner) noexcept : TPDFObject(Owner, KSpyType) {}
  // Dict's entries, copied into this arena when Dict lives in another one.
  const TPDFDictionary* SameArenaCopy(const TPDFDictionary& Dict) const;
  std::vector<TPDFEntry> FEntries;
};

}  // namespace rastelle
