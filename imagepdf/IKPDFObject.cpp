/*
 * Implements the writing half of the object model: each object kind puts its own text form into a
 * TIKPDFOutput. Scalars format their values, strings and names escape their bytes, and arrays and
 * dictionaries write their children in order. Streams write their dictionary, then their data
 * between the stream markers. A stream keeps its data in memory until FlushToCache moves it into a
 * temporary file; after that Data throws and WriteTo copies the file. Text renders any object
 * through a string output.
 */
#include "imagepdf/IKPDFObject.h"

#include <cmath>
#include <stdexcept>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

std::string TIKPDFObject::Text() const {
  TIKPDFStringOutput out;
  WriteTo(out);
  return out.Data();
}

void TIKPDFIntegerObject::WriteTo(TIKPDFOutput& Out) const { Out.Write(IKFormatInt(FValue)); }

void TIKPDFRealObject::WriteTo(TIKPDFOutput& Out) const {
  // The integer form is used only below 9.0e15, which keeps the cast inside int64 range; for
  // example 612.0 writes "612" while 0.5 writes "0.50".
  if (std::isfinite(FValue) && FValue == std::trunc(FValue) && std::fabs(FValue) < 9.0e15)
    Out.Write(IKFormatInt(static_cast<std::int64_t>(FValue)));
  else
    Out.Write(IKFormatFixed(FValue));
}

void TIKPDFBooleanObject::WriteTo(TIKPDFOutput& Out) const { Out.Write(FValue ? "true" : "false"); }

void TIKPDFStringObject::WriteTo(TIKPDFOutput& Out) const {
  std::string text = "(";
  for (const char c : FValue) {
    switch (c) {
      case '\b': text += "\\b"; break;
      case '\t': text += "\\t"; break;
      case '\n': text += "\\n"; break;
      case '\f': text += "\\f"; break;
      case '\r': text += "\\r"; break;
      case '(': case ')': case '\\':
        text += '\\';
        text += c;
        break;
      default: text += c;
    }
  }
  text += ')';
  Out.Write(text);
}

void TIKPDFNameObject::WriteTo(TIKPDFOutput& Out) const {
  std::string text = "/";
  for (const char c : FValue) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= '!' && b <= '~') {
      text += c;
    } else {
      // The byte is written as # followed by two hex digits, high half first.
      text += '#';
      text += PDFHexDigit(b >> 4);
      text += PDFHexDigit(b);
    }
  }
  Out.Write(text);
}

void TIKPDFRefObject::WriteTo(TIKPDFOutput& Out) const {
  Out.Write(IKFormatInt(FTarget) + " " + IKFormatInt(FGeneration) + " R");
}

TIKPDFObject& TIKPDFArrayObject::Add(std::unique_ptr<TIKPDFObject> Item) {
  FItems.push_back(std::move(Item));
  return *FItems.back();
}

// Each item is followed by a space, so two integers write "[1 2 ]" and an empty array writes "[]".
void TIKPDFArrayObject::WriteTo(TIKPDFOutput& Out) const {
  Out.Write("[");
  for (const auto& item : FItems) {
    item->WriteTo(Out);
    Out.Write(" ");
  }
  Out.Write("]");
}

// The search is linear. Replacing a value keeps the key in its original position, and the returned
// reference is to the stored value.
TIKPDFObject& TIKPDFDictionaryObject::Set(std::string Key, std::unique_ptr<TIKPDFObject> Value) {
  for (auto& [key, value] : FEntries) {
    if (key == Key) {
      value = std::move(Value);
      return *value;
    }
  }
  FEntries.emplace_back(std::move(Key), std::move(Value));
  return *FEntries.back().second;
}

TIKPDFObject* TIKPDFDictionaryObject::Get(std::string_view Key) const noexcept {
  for (const auto& [key, value] : FEntries)
    if (key == Key) return value.get();
  return nullptr;
}

void TIKPDFDictionaryObject::WriteTo(TIKPDFOutput& Out) const {
  if (FEntries.empty()) {
    Out.Write("<< >>");
    return;
  }
  // A dictionary with entries writes one "/Key value" per line, for example "<< /Type /Page\n>>".
  Out.Write("<< ");
  for (const auto& [key, value] : FEntries) {
    Out.Write("/");
    Out.Write(key);
    Out.Write(" ");
    value->WriteTo(Out);
    Out.Write("\n");
  }
  Out.Write(">>");
}

TIKPDFStreamObject::TIKPDFStreamObject() = default;

std::string& TIKPDFStreamObject::Data() {
  if (FCache) throw std::logic_error("stream data was already moved to its cache file");
  return FData;
}

std::uint64_t TIKPDFStreamObject::DataLength() const noexcept { return FCache ? FCache->Size() : FData.size(); }

void TIKPDFStreamObject::FlushToCache(const std::string& Folder) {
  if (FCache) throw std::logic_error("stream data was already moved to its cache file");
  // The swap releases the buffer's capacity, not just its contents; DataLength then reports the
  // file size.
  FCache = std::make_unique<TIKTempFile>(Folder, FData);
  std::string().swap(FData);
}

void TIKPDFStreamObject::WriteTo(TIKPDFOutput& Out) const {
  // Length is refreshed on every write, and Set replaces it in place, so a later flush or change
  // of data is reflected.
  FDictionary.Set("Length", IKInt(static_cast<std::int64_t>(DataLength())));
  FDictionary.WriteTo(Out);
  Out.Write("\nstream\n");
  if (FCache)
    FCache->CopyTo(Out);
  else
    Out.Write(FData);
  Out.Write("\nendstream");
}

std::unique_ptr<TIKPDFObject> IKInt(std::int64_t Value) { return std::make_unique<TIKPDFIntegerObject>(Value); }
std::unique_ptr<TIKPDFObject> IKReal(double Value) { return std::make_unique<TIKPDFRealObject>(Value); }
std::unique_ptr<TIKPDFObject> IKBool(bool Value) { return std::make_unique<TIKPDFBooleanObject>(Value); }
std::unique_ptr<TIKPDFObject> IKName(std::string Value) { return std::make_unique<TIKPDFNameObject>(std::move(Value)); }
std::unique_ptr<TIKPDFObject> IKString(std::string Value) {
  return std::make_unique<TIKPDFStringObject>(std::move(Value));
}
std::unique_ptr<TIKPDFObject> IKRef(const TIKPDFObject& Target) {
  // The number is read at call time, so a target that is not yet registered yields a reference to
  // object 0.
  return std::make_unique<TIKPDFRefObject>(Target.Number());
}

}  // namespace rastelle
