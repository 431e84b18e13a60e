/*
 * Implements dictionary lookup, editing, copying and serialisation over an ordered entry vector
 * searched linearly. FindIndexByKeyName is the lookup the other methods build on, key objects come
 * from the owner's NewCommonName, and edits call Changed() after altering the entries. PurgeKey
 * and Clear unlink entries first and only then hand objects to RemoveObject. Assign and AddDict
 * bring a dictionary from another structure into this one by serialising it and decoding the text
 * here.
 */
#include "pdf/core/PDFDictionary.h"

#include "pdf/core/PDFError.h"
#include "pdf/core/PDFStructure.h"
#include "platform/Limits.h"

namespace rastelle {

// Negative indexes are tested before the cast so they cannot wrap.
std::string_view TPDFDictionary::KeyAt(std::int64_t Index) const noexcept {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FEntries.size()) return {};
  return FEntries[static_cast<std::size_t>(Index)].Key->Value();
}

TPDFObject* TPDFDictionary::ValueAt(std::int64_t Index) const noexcept {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FEntries.size()) return nullptr;
  return FEntries[static_cast<std::size_t>(Index)].Value;
}

void TPDFDictionary::Add(std::string_view Key, TPDFObject* Value) {
  // Refusing the dictionary itself keeps it from directly containing itself.
  if (!Value || Value == this) return;
  const std::int64_t I = FindIndexByKeyName(Key);
  // An existing key keeps its position and key object and only the value pointer changes; the old
  // value is not freed here. A new key is appended, so entries keep insertion order.
  if (I >= 0) {
    FEntries[static_cast<std::size_t>(I)].Value = Value;
  } else {
    FEntries.push_back({Owner().NewCommonName(Key), Value});
  }
  Changed();
}

std::int64_t TPDFDictionary::FindIndexByKeyName(std::string_view Key) const noexcept {
  for (std::size_t I = 0; I < FEntries.size(); ++I)
    if (FEntries[I].Key->Value() == Key) return static_cast<std::int64_t>(I);
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(std::string_view Key, bool FollowRef) const {
  // A missing key's -1 goes straight to ValueAt, which returns nullptr for it, so no separate test
  // is needed.
  TPDFObject* V = ValueAt(FindIndexByKeyName(Key));
  return FollowRef ? PDFResolve(V) : V;
}

std::int32_t TPDFDictionary::IntValue(std::string_view Key, std::int32_t Default) const {
  const auto* N = ValueAs<TPDFNumeric>(Key);
  return N ? N->AsInteger() : Default;
}

std::string TPDFDictionary::StringValue(std::string_view Key) const {
  TPDFObject* V = FindValueByKeyName(Key, true);
  if (const auto* N = PDFAs<TPDFName>(V)) return N->Value();
  if (const auto* S = PDFAs<TPDFString>(V)) return S->AsString();
  if (const auto* A = PDFAs<TPDFArray>(V)) return A->Output();
  return {};
}

std::string TPDFDictionary::DictType() const {
  const auto* N = PDFAs<TPDFName>(FindValueByKeyName("Type"));
  return N ? N->Value() : std::string();
}

void TPDFDictionary::DeleteEntryByKeyName(std::string_view Key) {
  const std::int64_t I = FindIndexByKeyName(Key);
  if (I < 0) return;
  FEntries.erase(FEntries.begin() + I);
  Changed();
}

void TPDFDictionary::PurgeKey(std::string_view Key) {
  const std::int64_t I = FindIndexByKeyName(Key);
  if (I < 0) return;
  // The entry is copied before the erase, which would otherwise invalidate the element holding the
  // key and value pointers.
  const TPDFEntry E = FEntries[static_cast<std::size_t>(I)];
  FEntries.erase(FEntries.begin() + I);
  Changed();
  // Scalar values are neither purged nor freed; only the key goes to RemoveObject.
  if (PDFAs<TPDFDictionary>(E.Value) || PDFAs<TPDFArray>(E.Value)) E.Value->Purge();
  Owner().RemoveObject(E.Key);  // a common key survives
}

void TPDFDictionary::Clear() {
  // As in the array's Clear, entries are swapped out and Changed() called before anything is
  // freed; then each entry's key and value are freed in turn.
  std::vector<TPDFEntry> Old;
  Old.swap(FEntries);
  Changed();
  for (const TPDFEntry& E : Old) {
    Owner().RemoveObject(E.Key);
    Owner().RemoveObject(E.Value);
  }
}

void TPDFDictionary::RenameKey(std::string_view OldName, std::string_view NewName) {
  const std::int64_t I = FindIndexByKeyName(OldName);
  // Renaming to the same name changes nothing, keeping the existing key object.
  if (I < 0 || OldName == NewName) return;
  // The entry keeps its position and value; the old key object is not freed here.
  FEntries[static_cast<std::size_t>(I)].Key = Owner().NewCommonName(NewName);
  // Keys stay unique: an entry already called NewName gives way to the renamed one.
  for (std::size_t J = 0; J < FEntries.size(); ++J) {
    if (static_cast<std::int64_t>(J) != I && FEntries[J].Key->Value() == NewName) {
      FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(J));
      break;
    }
  }
  Changed();
}

const TPDFDictionary* TPDFDictionary::SameArenaCopy(const TPDFDictionary& Dict) const {
  // Same owning structure: Dict is used directly, so the copy shares its value objects. Otherwise
  // Dict is serialised and decoded in this arena, and text that does not decode as a dictionary
  // gives nullptr.
  if (&Dict.Owner() == &Owner()) return &Dict;
  return PDFAs<TPDFDictionary>(Owner().Decode(Dict.Output()));
}

void TPDFDictionary::Assign(const TPDFDictionary& Dict) {
  // Skipping self-assignment matters because the entries are cleared before copying, which would
  // empty the source too.
  if (&Dict == this) return;
  const TPDFDictionary* Src = SameArenaCopy(Dict);
  FEntries.clear();
  Changed();
  // A foreign dictionary that fails to decode leaves this one empty.
  if (!Src) return;
  // Entries go through Add, so each key object comes from NewCommonName rather than being shared
  // with Src.
  for (const TPDFEntry& E : Src->FEntries) Add(E.Key->Value(), E.Value);
}

void TPDFDictionary::AddDict(const TPDFDictionary& Dict) {
  if (&Dict == this) return;
  const TPDFDictionary* Src = SameArenaCopy(Dict);
  if (!Src) return;
  // Existing keys win: merging {A:1 B:2} into {A:9} gives {A:9 B:2}.
  for (const TPDFEntry& E : Src->FEntries)
    if (FindIndexByKeyName(E.Key->Value()) < 0) Add(E.Key->Value(), E.Value);
}

TPDFObject* TPDFDictionary::Create(TPDFStructure& Owner) const { return Owner.NewDictionary(); }

void TPDFDictionary::ForEachChild(const std::function<void(TPDFObject*)>& Fn) const {
  for (const TPDFEntry& E : FEntries) {
    Fn(E.Key);
    Fn(E.Value);
  }
}

void TPDFDictionary::OutputAt(std::string& Out, int Depth) const {
  // Thrown before this dictionary writes anything, so an enclosing dictionary's catch only has to
  // cut back its own entry.
  if (Depth >= limits::kMaxObjectNesting) throw EPDFError(ekLimit, "objects nested too deeply to write");
  // With one entry, key, value and a space sit on one line between "<< " and ">>"; with two or
  // more, or when the structure's OldFormat is set, each entry ends with a newline.
  const bool Lines = FEntries.size() > 1 || Owner().OldFormat;
  Out += "<<";
  Out += Lines ? '\n' : ' ';
  for (const TPDFEntry& E : FEntries) {
    // Mark records where the entry began: if the key or value throws EPDFError, such as the
    // nesting limit, the partial text is cut back and a comment line takes its place, so one bad
    // entry does not abort the dictionary. Other exception types pass through.
    const std::size_t Mark = Out.size();
    try {
      E.Key->OutputAt(Out, Depth + 1);
      Out += ' ';
      E.Value->OutputAt(Out, Depth + 1);
      Out += Lines ? '\n' : ' ';
    } catch (const EPDFError&) {
      Out.resize(Mark);
      Out += "% bug \n";
    }
  }
  // The trailing newline is what lets an enclosing array's OutputAt reset its line count.
  Out += ">>\n";
}

}  // namespace rastelle
