#pragma once
// TPDFStream: a dictionary plus the stream's bytes as stored in the file (still encoded,
// already decrypted once the loader has handled the object).
#include <iosfwd>
#include <string>
#include <string_view>

#include "pdf/core/PDFObject.h"

namespace rastelle {

class TPDFDictionary;

// Base of caches the loader attaches to a stream (the decoded content of an object
// stream). The stream does not own it.
class TPDFLinkedObject {
 public:
  virtual ~TPDFLinkedObject() = default;
};

class TPDFStream final : public TPDFObject {
 public:
  static constexpr char KSpyType = 'S';

  TPDFDictionary* Dictionary() const noexcept { return FDictionary; }
  // Replaces the dictionary (which must belong to the same arena; nullptr is ignored).
  void SetDict(TPDFDictionary* Dict);
  const std::string& Stream() const noexcept { return FStream; }
  // Sets the stored bytes and the dictionary's Length to their count.
  void SetStream(std::string Data);
  // Sets the bytes, Flate-compressing them (Filter FlateDecode, no DecodeParms) when
  // Compress is set; otherwise Filter and DecodeParms are removed.
  void SetTo(std::string_view Data, bool Compress);
  // Reads In to its end and stores it as by SetTo; false (stream unchanged) when reading fails.
  bool ReadFromStream(std::istream& In, bool Deflate);
  // In-place access that marks nothing changed and leaves Length alone (decryption).
  std::string& RawStream() noexcept { return FStream; }

  TPDFLinkedObject* LinkedObject() const noexcept { return FLinkedObject; }
  void SetLinkedObject(TPDFLinkedObject* Linked) noexcept { FLinkedObject = Linked; }

  // The bytes after the general filters named by Filter (Flate, LZW, ASCII85, ASCIIHex,
  // RunLength, with predictors from DecodeParms or DP); image filters, Crypt and unknown
  // names are passed over. References in Filter and DecodeParms are resolved through the
  // arena. Never throws for damaged data: what could be decoded is returned.
  // On a thread rendering a page the decoded bytes are charged to the page's budget, and
  // a budget passed or a decompression bomb throws EPageTooLarge (platform/PageBudget.h).
  std::string GetDecodedStream() const;
  // The same, stopping at MaxBytes: for consumers that know how much they can use.
  std::string GetDecodedStream(std::size_t MaxBytes) const;
  // The same, resolving references through Lookup instead of the arena.
  std::string GetDecodedStreamWithLookup(const TPDFIndObjLookup& Lookup) const;
  // The decoded bytes read as a text string (UTF-16 after a byte-order mark, else
  // PDFDocEncoding).
  std::u16string GetDecodedTextStream() const;

  TPDFObject* Create(TPDFStructure& Owner) const override;
  void ForEachChild(const std::function<void(TPDFObject*)>& Fn) const override;
  void OutputAt(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  TPDFStream(TPDFStructure& Owner, TPDFDictionary* Dict, std::string Data) noexcept
      : TPDFObject(Owner, KSpyType), FDictionary(Dict), FStream(std::move(Data)) {}
  TPDFDictionary* FDictionary;
  std::string FStream;
  TPDFLinkedObject* FLinkedObject = nullptr;
};

}  // namespace rastelle
