#pragma once
// TPDFDocument: one PDF file held in memory with its object table. Loading reads the
// header and the cross-reference data (or repairs by scanning), checks the password,
// and finds the page tree; objects are parsed, and decrypted, only when first used.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFEncryption.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFWarnings.h"

namespace rastelle {

class TPDFDocument;
class TPDFPageTree;
class TPDFSharedStreams;

enum TFPLLoadResult { lrOkay, lrWrongPassword, lrError };

// One slot of the object table: where an indirect object lies, and its value once parsed.
class TPDFIndObj {
 public:
  TPDFIndObj(TPDFDocument& Parent, std::int32_t ObjNum, std::int32_t GenNum) noexcept
      : FParent(&Parent), FObjNum(ObjNum), FGenNum(GenNum) {}

  // The parsed and decrypted value; parses on first access. A failed parse gives a null
  // object and sets DecodeError.
  TPDFObject* Obj();

  std::int32_t ObjNum() const noexcept { return FObjNum; }
  std::int32_t GenNum() const noexcept { return FGenNum; }
  bool Decoded() const noexcept { return FDecoded; }
  bool Decrypted() const noexcept { return FDecrypted; }
  bool Compact() const noexcept { return FCompact; }
  bool DecodeError() const noexcept { return FDecodeError; }
  std::int64_t Position() const noexcept { return FPosition; }
  std::int64_t Length() const noexcept { return FLength; }

 private:
  friend class TPDFDocument;
  TPDFDocument* FParent;
  std::int32_t FObjNum;
  std::int32_t FGenNum;
  bool FDecoded = false;
  bool FParsing = false;  // set while the value is being parsed: a loop back reads null
  TPDFObject* FObj = nullptr;
  std::int64_t FPosition = 0;  // 0-based offset in the file
  std::int64_t FLength = 0;
  bool FDecrypted = false;
  bool FCompact = false;
  std::int32_t FObjStrNum = 0;
  std::int32_t FObjStrIndex = 0;
  bool FDecodeError = false;
  std::int32_t FDecodeMode = 2;
};

struct TPDFXRefEntry {
  std::int32_t ObjNum = 0;
  std::int32_t GenNum = 0;
  std::int64_t ObjPos = 0;  // 0 for compressed objects
  bool InUse = false;
  std::int32_t ObjStrNum = 0;
  std::int32_t ObjStrIndex = 0;
  bool Compact = false;
};

// The decoded content of an object stream, cached on first use.
class TPDFObjectStream final : public TPDFLinkedObject {
 public:
  std::string DecodedStream;
  TPDFArray* IndexArray = nullptr;
  std::int32_t First = 0;
  std::int32_t N = 0;
};

class TPDFDocument {
 public:
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Password is UTF-8 and may be empty.
  TFPLLoadResult LoadFromString(std::string Source, std::string_view Password);
  TFPLLoadResult LoadFromFile(const std::string& FileName, std::string_view Password);

  void SetDecodeMode(std::int32_t Mode) { FDecodeMode = Mode; }
  std::int32_t DecodeMode() const { return FDecodeMode; }

  TPDFStructure& Structure() { return FStructure; }
  TPDFDictionary* Trailer() const { return FTrailer; }
  TPDFDictionary* RootDict() const;
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  TPDFPageTree& PageTree() { return *FPageTree; }
  TPDFSharedStreams& SharedStreams() { return *FSharedStreams; }
  bool Repaired() const { return FRepaired; }
  // What loading and reading objects repaired or skipped so far (objects are read when
  // first used, so a render can add to it).
  const TPDFWarnings& Warnings() const { return FWarnings; }
  TPDFWarnings& Warnings() { return FWarnings; }
  bool Linearized() const { return FLinearized; }
  bool NoPagesDict() const { return FNoPagesDict; }
  const std::string& Version() const { return FVersion; }
  std::string_view Source() const { return FSource; }
  std::int32_t MaxObjNum() const { return FMaxObjNum; }
  std::size_t ObjCount() const { return FIndObjList.size(); }

  // The slot of an object number (the generation is not compared), or nullptr.
  TPDFIndObj* FindObj(std::int32_t ObjNum, std::int32_t GenNum = 0);
  // The parsed value of an object number, or nullptr.
  TPDFObject* GetIndirectObject(std::int32_t ObjNum);

  // Page count of the tree (never negative) and the selected page's inherited Rotate.
  std::int32_t PageCount();
  std::int32_t PageRotation();

  TPDFEncryptedState Encrypted() const;
  // The file was encrypted when it was opened (also after Decrypt removed it).
  bool WasEncrypted() const { return FWasEncrypted; }
  bool CanDecrypt() const { return FSecurity.CanDecrypt(); }
  // After a load refused for its password: true when the document is encrypted with a
  // method no password can open here.
  bool EncryptionUnsupported() const { return FEncryptionUnsupported; }
  // Decrypts every object in place and removes the encryption; false when the document
  // cannot be decrypted.
  bool Decrypt();

  // For reports and debugging: object ObjNum as PDF text (a stream as its dictionary),
  // or with Decoded its stream data after the general filters. False when there is no
  // such object, or with Decoded when it is no stream.
  bool GetObjectText(std::int32_t ObjNum, bool Decoded, std::string& Out);

  std::string SourceFileName;

 private:
  friend class TPDFIndObj;
 public:
  TFPLLoadResult Open(std::string_view Password);
 private:
  void Reset();
  bool ReadHeader();
  bool ReadCrossReference();
  void RepairScan();
  void BuildObjectTable(const std::vector<std::int64_t>& SectionOffsets);
  void KeepTrailer(const std::string& Text);
  bool FindPagesRoot();
  void CheckLinearization();
  void FixOffByOneNumbering();
  TFPLLoadResult CheckPassword(std::string_view Password);

  // Parsing of indirect objects (PDFDocumentObjects.cpp).
  TPDFObject* ParseSlot(TPDFIndObj& Slot);
  TPDFObject* ParseInPlace(TPDFIndObj& Slot);
  TPDFObject* ParseCompressed(TPDFIndObj& Slot);
  TPDFObject* ParseObjectText(std::string_view Text, std::size_t BodyStart, TPDFIndObj& Slot);
  std::optional<std::size_t> FindHeader(std::string_view Text, std::size_t At, const TPDFIndObj& Slot) const;
  TPDFObject* AttachStream(TPDFDictionary* Dict, std::string_view Text, std::size_t DictEnd);
  TPDFObjectStream* ObjectStream(std::int32_t Number);
  void DecryptSlot(TPDFIndObj& Slot);

  std::string FSource;
  std::string FVersion;
  TPDFStructure FStructure;
  TPDFDictionary* FTrailer = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  std::vector<TPDFXRefEntry> XRefTable;
  std::vector<std::int64_t> XRefPosList;
  std::int64_t FXRefPos = -1;
  std::int32_t FMaxObjNum = 0;
  std::vector<std::unique_ptr<TPDFIndObj>> FIndObjList;
  std::vector<std::int32_t> FIndObjIndex;  // object numbers, ascending
  std::vector<std::size_t> FIndObjKey;     // slot index for each entry of FIndObjIndex
  std::vector<std::unique_ptr<TPDFObjectStream>> FObjectStreams;
  std::unique_ptr<TPDFPageTree> FPageTree;
  std::unique_ptr<TPDFSharedStreams> FSharedStreams;
  TPDFSecurityHandler FSecurity;
  bool FRepaired = false;
  TPDFWarnings FWarnings;
  bool FLinearized = false;
  bool FNoPagesDict = false;
  bool FWasEncrypted = false;
  bool FEncryptionUnsupported = false;
  std::int32_t FDecodeMode = 2;
  int FParseDepth = 0;
};

}  // namespace rastelle
