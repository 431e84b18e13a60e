/*
 * Keeps every object in a monotonic pool plus a creation-ordered registry: the factories construct
 * into the pool and register, RemoveObject runs a destructor and drops the registry entry, and
 * only Clear or destruction returns pool memory. Names of kPDFCommonNames are remembered per slot
 * so repeated requests share one object. Indirect objects go through the two callbacks the
 * document installs.
 */
#include "pdf/core/PDFStructure.h"

#include <algorithm>
#include <new>

#include "pdf/core/PDFTextString.h"

namespace rastelle {

namespace {

// A linear search of the fixed list: "Type" gives 3, and a name not listed gives -1.
int CommonIndex(std::string_view Value) {
  for (std::size_t I = 0; I < kPDFCommonNames.size(); ++I)
    if (kPDFCommonNames[I] == Value) return static_cast<int>(I);
  return -1;
}
}  // namespace

TPDFStructure::TPDFStructure() = default;

TPDFStructure::~TPDFStructure() {
  // Only destructors run here; the pool member gives back the memory when it is itself destroyed.
  for (TPDFObject* O : FObjects) O->~TPDFObject();
}

void TPDFStructure::Clear() {
  for (TPDFObject* O : FObjects) O->~TPDFObject();
  FObjects.clear();
  // The pool's memory is all freed, so the common-name slots are reset too, since their pointers
  // would dangle.
  FPool.release();
  FCommon.fill(nullptr);
  OldFormat = true;
  PDFPrecision = "0.0000";
  PDFPrecNum = 4;
}

void TPDFStructure::ReserveObjects(std::size_t) {}  // the block registry needs no room ahead

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }
TPDFBoolean* TPDFStructure::NewBoolean(bool Value) { return Make<TPDFBoolean>(Value); }
TPDFNumeric* TPDFStructure::NewNumeric(double Value) { return Make<TPDFNumeric>(Value); }
TPDFName* TPDFStructure::NewName(std::string_view Value) { return Make<TPDFName>(Value); }

TPDFName* TPDFStructure::NewCommonName(std::string_view Value) {
  const int I = CommonIndex(Value);
  if (I < 0) return NewName(Value);
  TPDFName*& Slot = FCommon[static_cast<std::size_t>(I)];
  // The remembered name is always marked common, so nothing frees it; only its value can
  // have been changed since, and then the first one in arena order is looked up again.
  if (!Slot || Slot->Value() != Value) {
    Slot = FindName(Value);
    if (!Slot) Slot = NewName(Value);
  }
  // The flag is also set on a name found by FindName, so RemoveObject refuses that name from then
  // on.
  Slot->FCommon = true;
  return Slot;
}

TPDFString* TPDFStructure::NewString(std::string Value, TPDFStringMode Mode) {
  return Make<TPDFString>(std::move(Value), Mode);
}

TPDFString* TPDFStructure::NewTextString(std::u16string_view Value) {
  return Make<TPDFString>(EncodePDFTextString(Value), smLiteral);
}

TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }

TPDFArray* TPDFStructure::NewArray(std::span<TPDFObject* const> Items) {
  TPDFArray* A = NewArray();
  A->FItems.reserve(Items.size());
  // Null items are skipped, so the array can hold fewer items than were given.
  for (TPDFObject* O : Items)
    if (O) A->FItems.push_back(O);
  return A;
}

TPDFArray* TPDFStructure::NewIntArray(std::span<const std::int32_t> Values) {
  TPDFArray* A = NewArray();
  A->FItems.reserve(Values.size());
  // Each integer becomes a numeric object holding it as a double.
  for (std::int32_t V : Values) A->FItems.push_back(NewNumeric(V));
  return A;
}

TPDFArray* TPDFStructure::NewDoubleArray(std::span<const double> Values) {
  TPDFArray* A = NewArray();
  A->FItems.reserve(Values.size());
  for (double V : Values) A->FItems.push_back(NewNumeric(V));
  return A;
}

TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }

TPDFStream* TPDFStructure::NewStream(std::string_view Value, bool Compress) {
  TPDFStream* S = NewStreamWithDict(nullptr, {});
  // SetTo sets Filter and Length, which NewStreamWithDict leaves alone.
  S->SetTo(Value, Compress);
  return S;
}

TPDFStream* TPDFStructure::NewStreamWithDict(TPDFDictionary* Dict, std::string Data) {
  // A dictionary from another arena is not used; the stream gets a new empty one instead.
  if (!Dict || &Dict->Owner() != this) Dict = NewDictionary();
  return Make<TPDFStream>(Dict, std::move(Data));
}

TPDFIndRef* TPDFStructure::NewIndirectRef(std::int32_t ObjNum, std::int32_t GenNum) {
  return Make<TPDFIndRef>(ObjNum, GenNum);
}

void TPDFStructure::Unregister(std::size_t Index) {
  TPDFObject* O = FObjects[Index];
  // Erasing shifts every later object down by one, so indexes from GetObject change after any
  // removal.
  FObjects.erase(FObjects.begin() + static_cast<std::ptrdiff_t>(Index));
  O->~TPDFObject();  // its pool memory returns with the arena's next Clear
}

bool TPDFStructure::RemoveObject(TPDFObject* Obj) {
  // Found by address before it is touched: a pointer that is not (or no longer) in the
  // arena is never dereferenced, and pool memory is not reused before Clear.
  std::size_t Index = FObjects.size();
  // Searched from the newest object back, comparing addresses only.
  for (std::size_t I = FObjects.size(); I-- > 0;) {
    if (FObjects[I] == Obj) {
      Index = I;
      break;
    }
  }
  if (!Obj || Index == FObjects.size()) return false;
  if (const auto* N = PDFAs<TPDFName>(Obj); N && N->IsCommon()) return false;
  // Every object in the arena is asked, so each removal costs a pass over all of them.
  for (TPDFObject* O : FObjects)
    if (O != Obj && O->HasChild(Obj)) return false;
  Unregister(Index);
  return true;
}

TPDFName* TPDFStructure::FindName(std::string_view Name) const noexcept {
  // Creation order, so the oldest name with that value wins.
  for (TPDFObject* O : FObjects)
    if (auto* N = PDFAs<TPDFName>(O); N && N->Value() == Name) return N;
  return nullptr;
}

TPDFObject* TPDFStructure::LookupIndObj(std::int32_t ObjNum, std::int32_t GenNum) const {
  return FOnIndObjLookup ? FOnIndObjLookup(ObjNum, GenNum) : nullptr;
}

TPDFIndRef* TPDFStructure::MakeIndirect(TPDFObject* Obj) {
  if (!Obj || !FOnNewIndObj) return nullptr;
  std::int32_t ObjNum = 0, GenNum = 0;
  // The callback fills in both numbers; Own records them on Obj before the reference to it is
  // made.
  FOnNewIndObj(Obj, ObjNum, GenNum);
  Obj->Own(ObjNum, GenNum);
  return NewIndirectRef(ObjNum, GenNum);
}

TPDFObject* TPDFStructure::Decode(std::string_view Source) {
  std::int64_t Length = 0;
  // StartPos 1 is the first byte of Source; the consumed length is discarded.
  return DecodeWithLength(Source, Length, 1);
}

}  // namespace rastelle

