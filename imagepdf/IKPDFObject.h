#pragma once
// The image-page writer's own small PDF object model. It only writes; it never parses.
// Containers own their direct children. Indirect objects are owned by TIKPDFBuilder and
// reached from containers through TIKPDFRefObject, which holds only the number.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imagepdf/IKPDFOutput.h"
#include "imagepdf/IKTempFile.h"

namespace rastelle {

class TIKPDFObject {
 public:
  virtual ~TIKPDFObject() = default;
  virtual void WriteTo(TIKPDFOutput& Out) const = 0;
  // The object's text form, as WriteTo writes it.
  std::string Text() const;

  // Indirect object number, 0 while the object is direct (not registered).
  int Number() const noexcept { return FNumber; }
  void SetNumber(int Number) noexcept { FNumber = Number; }
  // 0-based offset of its "n 0 obj" line in the last file it was written to.
  std::uint64_t Offset() const noexcept { return FOffset; }
  void SetOffset(std::uint64_t Offset) noexcept { FOffset = Offset; }

 private:
  int FNumber = 0;
  std::uint64_t FOffset = 0;
};

class TIKPDFIntegerObject final : public TIKPDFObject {
 public:
  explicit TIKPDFIntegerObject(std::int64_t Value) : FValue(Value) {}
  void WriteTo(TIKPDFOutput& Out) const override;
  std::int64_t Value() const noexcept { return FValue; }

 private:
  std::int64_t FValue;
};

// An integral value is written as an integer, any other with two decimals (0.50).
class TIKPDFRealObject final : public TIKPDFObject {
 public:
  explicit TIKPDFRealObject(double Value) : FValue(Value) {}
  void WriteTo(TIKPDFOutput& Out) const override;

 private:
  double FValue;
};

class TIKPDFBooleanObject final : public TIKPDFObject {
 public:
  explicit TIKPDFBooleanObject(bool Value) : FValue(Value) {}
  void WriteTo(TIKPDFOutput& Out) const override;

 private:
  bool FValue;
};

// A literal string; control characters and ( ) \ are escaped.
class TIKPDFStringObject final : public TIKPDFObject {
 public:
  explicit TIKPDFStringObject(std::string Value) : FValue(std::move(Value)) {}
  void WriteTo(TIKPDFOutput& Out) const override;

 private:
  std::string FValue;
};

// A name without its slash; bytes outside ! … ~ are written as #XX.
class TIKPDFNameObject final : public TIKPDFObject {
 public:
  explicit TIKPDFNameObject(std::string Value) : FValue(std::move(Value)) {}
  void WriteTo(TIKPDFOutput& Out) const override;

 private:
  std::string FValue;
};

class TIKPDFRefObject final : public TIKPDFObject {
 public:
  explicit TIKPDFRefObject(int Target, int Generation = 0) : FTarget(Target), FGeneration(Generation) {}
  void WriteTo(TIKPDFOutput& Out) const override;
  int Target() const noexcept { return FTarget; }

 private:
  int FTarget;
  int FGeneration;
};

class TIKPDFArrayObject final : public TIKPDFObject {
 public:
  void WriteTo(TIKPDFOutput& Out) const override;
  TIKPDFObject& Add(std::unique_ptr<TIKPDFObject> Item);
  std::size_t Count() const noexcept { return FItems.size(); }

 private:
  std::vector<std::unique_ptr<TIKPDFObject>> FItems;
};

// Entries keep their insertion order; setting an existing key replaces its value in place.
class TIKPDFDictionaryObject final : public TIKPDFObject {
 public:
  void WriteTo(TIKPDFOutput& Out) const override;
  TIKPDFObject& Set(std::string Key, std::unique_ptr<TIKPDFObject> Value);
  // The value of Key, or nullptr.
  TIKPDFObject* Get(std::string_view Key) const noexcept;
  std::size_t Count() const noexcept { return FEntries.size(); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TIKPDFObject>>> FEntries;
};

// A stream: its dictionary, whose Length is set from the data when written, and its data,
// held in memory until FlushToCache moves it into a temporary file.
class TIKPDFStreamObject final : public TIKPDFObject {
 public:
  TIKPDFStreamObject();
  void WriteTo(TIKPDFOutput& Out) const override;

  TIKPDFDictionaryObject& Dictionary() noexcept { return FDictionary; }
  const TIKPDFDictionaryObject& Dictionary() const noexcept { return FDictionary; }
  // Only while the data is in memory.
  std::string& Data();
  std::uint64_t DataLength() const noexcept;

  // Moves the data into a new temporary file in Folder; a second call throws.
  void FlushToCache(const std::string& Folder);
  bool Cached() const noexcept { return FCache != nullptr; }

 private:
  // Writing refreshes the Length entry, so even a const stream changes its dictionary.
  mutable TIKPDFDictionaryObject FDictionary;
  std::string FData;
  std::unique_ptr<TIKTempFile> FCache;
};

// Shorthands for building dictionaries.
std::unique_ptr<TIKPDFObject> IKInt(std::int64_t Value);
std::unique_ptr<TIKPDFObject> IKReal(double Value);
std::unique_ptr<TIKPDFObject> IKBool(bool Value);
std::unique_ptr<TIKPDFObject> IKName(std::string Value);
std::unique_ptr<TIKPDFObject> IKString(std::string Value);
std::unique_ptr<TIKPDFObject> IKRef(const TIKPDFObject& Target);

}  // namespace rastelle
