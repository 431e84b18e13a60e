#pragma once
// TPDFStructure: the arena that owns every PDF object of one document. Objects are created
// only through its factories (or its parser, which uses them) and die with the arena, its
// Clear, or RemoveObject. Pointers handed out are borrowed: no caller frees them.
#include <algorithm>
#include <array>
#include <new>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"

namespace rastelle {

// The names NewCommonName shares instead of creating each time.
inline constexpr std::array<std::string_view, 31> kPDFCommonNames = {
    "MediaBox", "Length",    "CropBox",  "Type",     "Subtype",   "Name",      "Pages", "Page",
    "Parent",   "Font",      "Contents", "BaseFont", "PDF",       "Text",      "ImageB", "ImageC",
    "ImageI",   "Resources", "ProcSet",  "ExtGState", "Type1",    "TrueType",  "WinAnsiEncoding",
    "Filter",   "FlateDecode", "Annot",  "URI",      "Goto",      "XYZ",       "iSKR", "FolioPDF"};

class TPDFStructure {
 public:
  TPDFStructure();
  ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  // Frees every object and resets OldFormat, PDFPrecision and PDFPrecNum. The callbacks stay.
  void Clear();

  // --- factories: each object is registered in the arena, marked changed ---------
  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool Value);
  TPDFNumeric* NewNumeric(double Value);
  TPDFName* NewName(std::string_view Value);
  // A shared name for the kPDFCommonNames (the first name object of that value in the
  // arena, else a new one, marked common); a fresh name for any other value.
  TPDFName* NewCommonName(std::string_view Value);
  TPDFString* NewString(std::string Value, TPDFStringMode Mode = smLiteral);
  TPDFString* NewTextString(std::u16string_view Value);
  TPDFArray* NewArray();
  TPDFArray* NewArray(std::span<TPDFObject* const> Items);
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> Items) { return NewArray(std::span(Items.begin(), Items.size())); }
  TPDFArray* NewIntArray(std::span<const std::int32_t> Values);
  TPDFArray* NewDoubleArray(std::span<const double> Values);
  TPDFDictionary* NewDictionary();
  // A stream with a new dictionary; Compress Flate-compresses the data (Filter FlateDecode).
  TPDFStream* NewStream(std::string_view Value, bool Compress);
  // A stream over Dict (a new empty dictionary when nullptr) holding Data as stored; the
  // dictionary's Length is left as it is (the loader sets it).
  TPDFStream* NewStreamWithDict(TPDFDictionary* Dict, std::string Data);
  TPDFIndRef* NewIndirectRef(std::int32_t ObjNum, std::int32_t GenNum);

  // --- parsing (PDFParser.cpp) ----------------------------------------------------
  // Parses one object starting at the 1-based StartPos of Source, in place; ObjectLength
  // receives the bytes consumed from StartPos (leading whitespace and comments included).
  // Returns the object, or a new TPDFNull with ObjectLength 0 when nothing could be read.
  // Never throws for bad input; never reads outside Source. Objects come out unchanged.
  TPDFObject* DecodeWithLength(std::string_view Source, std::int64_t& ObjectLength, std::int64_t StartPos);
  TPDFObject* Decode(std::string_view Source);

  // --- registry ----------------------------------------------------------------------
  std::size_t GetObjectCount() const noexcept { return FObjects.size(); }
  // The object at 0-based Index in creation order, nullptr outside the range.
  TPDFObject* GetObject(std::int64_t Index) const noexcept {
    return Index >= 0 && static_cast<std::size_t>(Index) < FObjects.size() ? FObjects[static_cast<std::size_t>(Index)] : nullptr;
  }
  void ReserveObjects(std::size_t Count);
  // Frees Obj unless it is a common name, does not belong here, or is still a direct child
  // of an object of the arena. True when it was freed.
  bool RemoveObject(TPDFObject* Obj);
  // The first name object with that value, or nullptr.
  TPDFName* FindName(std::string_view Name) const noexcept;

  // --- indirect objects ------------------------------------------------------------
  // Installed by the document: resolves references (TPDFIndRef::Obj) and makes objects
  // indirect. An arena without a document has none: references resolve to nullptr.
  void SetOnIndObjLookup(TPDFIndObjLookup Fn) { FOnIndObjLookup = std::move(Fn); }
  void SetOnNewIndObj(TPDFNewIndObj Fn) { FOnNewIndObj = std::move(Fn); }
  const TPDFIndObjLookup& OnIndObjLookup() const noexcept { return FOnIndObjLookup; }
  TPDFObject* LookupIndObj(std::int32_t ObjNum, std::int32_t GenNum) const;
  // Makes Obj indirect through the document and returns a reference to it; nullptr when
  // no document callback is installed.
  TPDFIndRef* MakeIndirect(TPDFObject* Obj);

  // Serialisation style: OldFormat breaks every dictionary entry onto its own line;
  // PDFPrecNum is the number of decimals written for reals.
  bool OldFormat = true;
  std::string PDFPrecision = "0.0000";
  int PDFPrecNum = 4;

 private:
  friend class TPDFObjectParser;
  // Objects live in the arena's pool; the registry keeps them in creation order, in
  // blocks, so that millions of objects never move the registry as a whole.
  template <class T, class... Args>
  T* Make(Args&&... A) {
    void* Mem = FPool.allocate(sizeof(T), alignof(T));
    T* O = ::new (Mem) T(*this, std::forward<Args>(A)...);
    try {
      FObjects.push_back(O);
    } catch (...) {
      O->~T();
      throw;
    }
    return O;
  }
  void Unregister(std::size_t Index);

  std::pmr::monotonic_buffer_resource FPool;
  std::deque<TPDFObject*> FObjects;
  std::array<TPDFName*, kPDFCommonNames.size()> FCommon{};
  TPDFIndObjLookup FOnIndObjLookup;
  TPDFNewIndObj FOnNewIndObj;
};

}  // namespace rastelle
