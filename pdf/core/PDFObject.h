#pragma once
// The PDF values: TPDFObject and its scalar classes. Every object belongs to exactly one
// arena (TPDFStructure, PDFStructure.h), which creates it through a factory and frees it;
// containers and callers only borrow pointers. Lookups answer nullptr rather than fail, and
// a consumer tests the class of what it gets with PDFAs<T>:
//
//   auto* Font = PDFAs<TPDFDictionary>(PDFResolve(Res->FindValueByKeyName("Font")));
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rastelle {

class TPDFStructure;
class TPDFObject;

// Given an indirect reference's numbers, the object it names, or nullptr.
using TPDFIndObjLookup = std::function<TPDFObject*(std::int32_t ObjNum, std::int32_t GenNum)>;
// Makes Obj the value of a new indirect object and returns its numbers.
using TPDFNewIndObj = std::function<void(TPDFObject* Obj, std::int32_t& ObjNum, std::int32_t& GenNum)>;

class TPDFObject {
 public:
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;
  virtual ~TPDFObject() = default;

  // One-byte tag of the concrete class: '0' null, 'B' boolean, 'n' numeric, 's' string,
  // 'N' name, 'A' array, 'D' dictionary, 'S' stream, 'I' reference.
  char SpyType() const noexcept { return FSpyType; }
  TPDFStructure& Owner() const noexcept { return *FOwner; }

  bool IsIndirect() const noexcept { return FIsIndirect; }
  std::int32_t IndObjNum() const noexcept { return FIndObjNum; }
  std::int32_t IndGenNum() const noexcept { return FIndGenNum; }
  // Marks this object as the value of indirect object ObjNum GenNum.
  void Own(std::int32_t ObjNum, std::int32_t GenNum) noexcept;

  // Modified since parsed or created; containers also report a changed child.
  bool HasChanged() const;
  void SetChanged(bool Changed) noexcept { FChanged = Changed; }

  // The object in PDF syntax. Throws EPDFError(ekLimit) only for trees nested deeper than
  // limits::kMaxObjectNesting (which only programmatic cycles produce); a dictionary entry
  // that fails that way is written as "% bug".
  std::string Output() const;
  void OutputTo(std::string& Out) const { OutputAt(Out, 0); }

  // A new empty object of the same class in Owner ("virtual constructor").
  virtual TPDFObject* Create(TPDFStructure& Owner) const = 0;
  // Removes this object and, for containers, its children from the arena, by the rules of
  // TPDFStructure::RemoveObject (common names and objects still held elsewhere survive).
  // The object must not be used afterwards if it was removed.
  void Purge();
  // Adds Offset to the object number of every reference in this tree of direct objects.
  void ShiftIndRef(std::int32_t Offset);
  // True when Child is a direct child (a dictionary's key or value, an array item, a
  // stream's dictionary).
  bool HasChild(const TPDFObject* Child) const;

  // Calls Fn for every direct child, in order.
  virtual void ForEachChild(const std::function<void(TPDFObject*)>& Fn) const {}

  // Serialisation with the nesting depth reached so far; see Output.
  virtual void OutputAt(std::string& Out, int Depth) const = 0;

 protected:
  TPDFObject(TPDFStructure& Owner, char SpyType) noexcept : FOwner(&Owner), FSpyType(SpyType) {}
  void Changed() noexcept { FChanged = true; }

 private:
  friend class TPDFStructure;
  friend class TPDFObjectParser;
  // Ordered so that the flags end the object: derived classes put a small field of their
  // own into the padding after them (millions of these live in a big file's arena).
  TPDFStructure* FOwner;
  std::int32_t FIndObjNum = 0;
  std::int32_t FIndGenNum = 0;
  bool FIsIndirect = false;
  bool FChanged = true;
  char FSpyType;
};

// The object as class T, or nullptr when it is absent or of another class.
template <class T>
T* PDFAs(TPDFObject* O) noexcept {
  return O && O->SpyType() == T::KSpyType ? static_cast<T*>(O) : nullptr;
}
template <class T>
const T* PDFAs(const TPDFObject* O) noexcept {
  return O && O->SpyType() == T::KSpyType ? static_cast<const T*>(O) : nullptr;
}

// O itself, or what it names when it is a reference (one step; nullptr when unresolved).
TPDFObject* PDFResolve(TPDFObject* O);
template <class T>
T* PDFResolveAs(TPDFObject* O) {
  return PDFAs<T>(PDFResolve(O));
}

// Calls Fn with the bytes of every string and the data of every stream in the tree of
// direct objects under Root (Root included; references are not followed), the hook for
// decrypting an indirect object's value once on first use. Fn may replace the bytes in
// place; the objects are not marked changed and a stream's Length is left alone.
void PDFForEachStringAndStream(TPDFObject* Root, const std::function<void(TPDFObject& Owner, std::string& Bytes)>& Fn);

// Clears the changed flag of every object in the tree of direct objects under Root, for
// the loader once it has finished building an object it read (stream Length, decryption).
void PDFMarkUnchanged(TPDFObject* Root);

// A real in PDF syntax with Decimals digits after the point at most (see TPDFNumeric).
void AppendPDFNumber(std::string& Out, double Value, int Decimals);

// ---------------------------------------------------------------------------------

class TPDFNull final : public TPDFObject {
 public:
  static constexpr char KSpyType = '0';
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  explicit TPDFNull(TPDFStructure& Owner) noexcept : TPDFObject(Owner, KSpyType) {}
};

class TPDFBoolean final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'B';
  bool AsBoolean() const noexcept { return FValue; }
  void SetTo(bool Value) noexcept { FValue = Value; Changed(); }
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFBoolean(TPDFStructure& Owner, bool Value) noexcept : TPDFObject(Owner, KSpyType), FValue(Value) {}
  bool FValue;
};

// Integers and reals alike. Serialised with the arena's PDFPrecNum decimals.
class TPDFNumeric final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'n';
  double AsDouble() const noexcept { return FValue; }
  // Rounded to nearest, ties to even, saturated to the 32-bit range (NaN gives 0).
  std::int32_t AsInteger() const noexcept;
  // Offsets, lengths and counts read from a file: the value cut to a whole number when it
  // lies within ±2^53 (far beyond any file), else nothing; never an overflowing conversion.
  std::optional<std::int64_t> AsWholeNumber() const noexcept;
  void SetTo(double Value) noexcept { FValue = Value; Changed(); }
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFNumeric(TPDFStructure& Owner, double Value) noexcept : TPDFObject(Owner, KSpyType), FValue(Value) {}
  double FValue;
};

enum TPDFStringMode { smLiteral, smHex };

// Raw bytes (escapes already decoded); StringMode only chooses the serialised form.
class TPDFString final : public TPDFObject {
 public:
  static constexpr char KSpyType = 's';
  const std::string& AsString() const noexcept { return FValue; }
  // The bytes as a text string: UTF-16 after a byte-order mark, else PDFDocEncoding.
  std::u16string AsTextString() const;
  TPDFStringMode StringMode() const noexcept { return FMode; }
  void SetTo(std::string Value) { FValue = std::move(Value); Changed(); }
  void SetTo(std::string Value, TPDFStringMode Mode) { FValue = std::move(Value); FMode = Mode; Changed(); }
  // PDFDocEncoding when every character has a code there, else UTF-16BE with FE FF.
  void SetToTextString(std::u16string_view Text);
  // In-place access that does not mark the object changed (decryption).
  std::string& RawValue() noexcept { return FValue; }
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFString(TPDFStructure& Owner, std::string Value, TPDFStringMode Mode)
      : TPDFObject(Owner, KSpyType), FMode(Mode), FValue(std::move(Value)) {}
  // The small field first: it fits in the base's tail padding.
  TPDFStringMode FMode;
  std::string FValue;
};

// The name's bytes without the slash, #xx escapes decoded. A common name (IsCommon) is
// shared by many dictionaries and never freed before its arena.
class TPDFName final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'N';
  const std::string& Value() const noexcept { return FValue; }
  bool IsCommon() const noexcept { return FCommon; }
  void SetTo(std::string_view Value) { FValue.assign(Value); Changed(); }
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFName(TPDFStructure& Owner, std::string_view Value) : TPDFObject(Owner, KSpyType), FValue(Value) {}
  bool FCommon = false;  // first: it fits in the base's tail padding
  std::string FValue;
};

class TPDFIndRef final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'I';
  std::int32_t ObjNum() const noexcept { return FObjNum; }
  std::int32_t GenNum() const noexcept { return FGenNum; }
  void SetTo(std::int32_t ObjNum, std::int32_t GenNum) noexcept { FObjNum = ObjNum; FGenNum = GenNum; Changed(); }
  void CopyRef(const TPDFIndRef& Source) noexcept { SetTo(Source.FObjNum, Source.FGenNum); }
  // The referenced object through the arena's lookup callback, or nullptr.
  TPDFObject* Obj() const;
  TPDFObject* Create(TPDFStructure& Owner) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFIndRef(TPDFStructure& Owner, std::int32_t ObjNum, std::int32_t GenNum) noexcept
      : TPDFObject(Owner, KSpyType), FObjNum(ObjNum), FGenNum(GenNum) {}
  std::int32_t FObjNum;
  std::int32_t FGenNum;
};

}  // namespace rastelle
