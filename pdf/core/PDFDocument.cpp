/*
 * Loads a PDF held entirely in memory into a table of indirect-object slots and finds its page
 * tree. LoadFromString drives Open, which reads the header, the cross-reference data and trailer,
 * checks the password and looks up the Pages dictionary, falling back to RepairScan, which
 * rebuilds the table from a scan of the raw bytes. BuildObjectTable turns cross-reference entries
 * into TPDFIndObj slots plus two parallel sorted vectors, object numbers and slot indexes, that
 * FindObj binary-searches. The structure callbacks set in the constructor resolve references
 * through GetIndirectObject and number new objects. Reset clears every table and runs before each
 * load attempt.
 */
#include "pdf/core/PDFDocument.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <set>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFSharedStreams.h"
#include "pdf/core/RawAnalyser.h"
#include "pdf/core/XRefReader.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// A version such as "1.4" from the bytes after a "%PDF-": the leading run of digits and
// points, accepted when it is a number.
std::optional<std::string> VersionAt(std::string_view S, std::size_t At) {
  // At most ten bytes are examined, and an At past the end gives an empty run and nullopt. "1.4.2"
  // is refused because from_chars stops at the second point and the run is not fully consumed.
  const std::string_view after = S.substr(std::min(At, S.size()), 10);
  std::size_t n = 0;
  while (n < after.size() && (IsPDFDigit(after[n]) || after[n] == '.')) ++n;
  const std::string_view run = after.substr(0, n);
  double v = 0;
  const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v);
  if (run.empty() || ec != std::errc() || end != run.data() + run.size()) return std::nullopt;
  return std::string(run);
}

}  // namespace

TPDFDocument::TPDFDocument() : FSharedStreams(std::make_unique<TPDFSharedStreams>()) {
  // The generation number is ignored: lookup is by object number only.
  FStructure.SetOnIndObjLookup([this](std::int32_t ObjNum, std::int32_t) { return GetIndirectObject(ObjNum); });
  FStructure.SetOnNewIndObj([this](TPDFObject* Obj, std::int32_t& ObjNum, std::int32_t& GenNum) {
    // FIndObjIndex is sorted, so back() is the largest number and appending one above it keeps the
    // order; an index ending in 41 gives object 42.
    ObjNum = (FIndObjIndex.empty() ? 0 : FIndObjIndex.back()) + 1;
    GenNum = 0;
    auto slot = std::make_unique<TPDFIndObj>(*this, ObjNum, 0);
    // A new object has no source bytes, so its slot is flagged as already decoded and decrypted.
    slot->FDecoded = slot->FDecrypted = true;
    slot->FObj = Obj;
    Obj->Own(ObjNum, 0);
    FIndObjIndex.push_back(ObjNum);
    FIndObjKey.push_back(FIndObjList.size());
    FIndObjList.push_back(std::move(slot));
    // Size is kept at one above the newest object number.
    if (FTrailer) FTrailer->Add("Size", FStructure.NewNumeric(ObjNum + 1));
  });
  // Reset also builds the initial trailer and an empty page tree, so a fresh document is usable
  // before any load.
  Reset();
}

TPDFDocument::~TPDFDocument() = default;

void TPDFDocument::Reset() {
  // Dropped before the structure is cleared, so the tree never outlives the objects it was built
  // from.
  FPageTree.reset();
  FSharedStreams->Clear();
  FIndObjList.clear();
  FIndObjIndex.clear();
  FIndObjKey.clear();
  FObjectStreams.clear();
  FStructure.Clear();
  // A fresh trailer after the clear: later code calls FTrailer methods without null checks.
  FTrailer = FStructure.NewDictionary();
  FPagesDict = nullptr;
  XRefTable.clear();
  XRefPosList.clear();
  FXRefPos = -1;
  FMaxObjNum = 0;
  FSecurity = TPDFSecurityHandler();
  FRepaired = FLinearized = FNoPagesDict = FWasEncrypted = false;
  FWarnings.Clear();
  FPageTree = std::make_unique<TPDFPageTree>(*this, nullptr);
}

TFPLLoadResult TPDFDocument::LoadFromFile(const std::string& FileName, std::string_view Password) {
  auto source = ReadWholeFile(FileName);
  if (!source) return lrError;
  const TFPLLoadResult result = LoadFromString(std::move(*source), Password);
  // The name is set only on success; a failed load keeps the previous one.
  if (result == lrOkay) SourceFileName = FileName;
  return result;
}

TFPLLoadResult TPDFDocument::LoadFromString(std::string Source, std::string_view Password) {
  FSource = std::move(Source);
  TFPLLoadResult result = lrError;
  try {
    // Reset runs inside the try, so std exceptions while clearing or parsing also end as lrError.
    Reset();
    result = Open(Password);
    // Junk before the header: open again from the first "%PDF-" after the first byte.
    if (result == lrError) {
      // Searching from byte 1 finds a later header: a file whose first "%PDF-" lies at byte 5000
      // is cut to start there and opened once more.
      const std::size_t header = FSource.find("%PDF-", 1);
      if (header != std::string::npos) {
        FSource.erase(0, header);
        Reset();
        result = Open(Password);
      }
    }
  } catch (const std::bad_alloc&) {
    result = lrError;
  } catch (const std::exception&) {
    result = lrError;
  }
  // Known only before the reset: whether any password could have opened the document.
  const bool unsupported = result == lrWrongPassword && FWasEncrypted && !FSecurity.Supported();
  // A failed load leaves no partial state; tables and source are cleared.
  if (result != lrOkay) {
    Reset();
    FSource.clear();
  }
  FEncryptionUnsupported = unsupported;
  return result;
}

TFPLLoadResult TPDFDocument::Open(std::string_view Password) {
  if (!ReadHeader()) {
    // A header further on is tried by the caller; a file that has lost its header still
    // opens when its objects lead to a page tree.
    if (FSource.find("%PDF-") != std::string::npos) return lrError;
    // With no header anywhere, the version stays empty and loading carries on.
    FVersion.clear();
  }
  // ReadCrossReference fails only when no trailer entries were obtained, repair included.
  if (!ReadCrossReference()) return lrError;
  // Checked before the page tree is looked up: objects decrypt on first use, so the key must be
  // known before FindPagesRoot parses any.
  if (const TFPLLoadResult pw = CheckPassword(Password); pw != lrOkay) return pw;
  // A table that reads but leads nowhere (offsets shifted by an edit, say) gets the
  // repair scan as well, before the document is given up.
  if (!FindPagesRoot() && !FRepaired) {
    RepairScan();
    // Repair rebuilds the trailer, which may name another Encrypt dictionary, so the password is
    // checked again.
    if (const TFPLLoadResult pw = CheckPassword(Password); pw != lrOkay) return pw;
  }
  // FindPagesRoot sets FPagesDict itself; this second call covers a repair done just above.
  if (!FPagesDict && !FindPagesRoot()) {
    FNoPagesDict = true;
    return lrError;
  }
  FPageTree = std::make_unique<TPDFPageTree>(*this, FPagesDict);
  CheckLinearization();
  return lrOkay;
}

bool TPDFDocument::ReadHeader() {
  // Only the first 1024 bytes are searched, for either header form.
  const std::string_view head = std::string_view(FSource).substr(0, 1024);
  if (const std::size_t at = head.find("%PDF-"); at != std::string_view::npos) {
    // A "%PDF-" whose version does not parse does not end the search; the PostScript form is tried
    // next.
    if (auto v = VersionAt(FSource, at + 5)) {
      FVersion = *v;
      return true;
    }
  }
  if (const std::size_t ps = head.find("%!PS-Adobe-"); ps != std::string_view::npos) {
    const std::string_view after = std::string_view(FSource).substr(ps + 11, 20);
    // "PDF-" is looked for in the 20 bytes after the 11-byte marker, as in "%!PS-Adobe-3.0
    // PDF-1.2", and the version read after its four characters.
    if (const std::size_t pdf = after.find("PDF-"); pdf != std::string_view::npos) {
      if (auto v = VersionAt(FSource, ps + 11 + pdf + 4)) {
        FVersion = *v;
        return true;
      }
    }
  }
  return false;
}

bool TPDFDocument::ReadCrossReference() {
  std::set<std::int32_t> loaded;  // object numbers that have an entry: the newest wins
  TPDFXRefReader reader(FSource);
  reader.OnXRefItem = [&](std::int32_t ObjNum, std::int32_t GenNum, char Type, std::int64_t Value) {
    // Counts every reported entry, free ones included, before the filter below.
    FMaxObjNum = std::max(FMaxObjNum, ObjNum);
    // Only in-use ('n') and compressed ('c') entries are kept, and a number already seen is
    // dropped, since newer sections arrive first.
    if ((Type != 'n' && Type != 'c') || !loaded.insert(ObjNum).second) return;
    TPDFXRefEntry e;
    e.ObjNum = ObjNum;
    e.InUse = true;
    if (Type == 'n') {
      e.GenNum = GenNum;
      e.ObjPos = Value;
    } else {
      // For a compressed entry Value is the containing stream's number and GenNum the index inside
      // it.
      e.Compact = true;
      e.ObjStrNum = static_cast<std::int32_t>(Value);
      e.ObjStrIndex = GenNum;
    }
    XRefTable.push_back(e);
  };
  reader.OnXRefTrailer = [&](const std::string& Text) { KeepTrailer(Text); };
  reader.OnXRefRead = [&](std::int64_t Offset) {
    // A negative offset withdraws a section offset reported earlier; its absolute value is erased
    // from the list.
    if (Offset >= 0) XRefPosList.push_back(Offset);
    else std::erase(XRefPosList, -Offset);
  };
  const std::int64_t start = reader.FindXRefPos();
  const bool ok = reader.ReadXRef(start);
  // FXRefPos stays -1 when reading failed.
  if (ok) FXRefPos = start;
  // Runs before the table is built, so slots get the corrected numbers.
  FixOffByOneNumbering();
  BuildObjectTable(XRefPosList);
  std::size_t inUse = 0, atZero = 0;
  for (const auto& e : XRefTable) {
    if (!e.InUse || e.Compact) continue;
    ++inUse;
    if (e.ObjPos == 0) ++atZero;
  }
  // More than five direct objects, all at offset 0, means the table holds no usable positions: 6
  // of 6 triggers repair, while 6 of 7 or 5 of 5 does not.
  const bool unusable = atZero > 5 && atZero == inUse;
  if (!ok || unusable || FIndObjList.empty()) RepairScan();
  // Success means some trailer exists, read or rebuilt by repair.
  return !FTrailer->Entries().empty();
}

void TPDFDocument::FixOffByOneNumbering() {
  // Corrects a table numbered one too high: its first entry, not compressed, is object 2, Size is
  // one more than the entry count, and the bytes at that offset begin "1 0 obj". Three entries
  // numbered 2 to 4 with Size 4 become 1 to 3.
  if (XRefTable.empty() || XRefTable.front().ObjNum != 2 || XRefTable.front().Compact) return;
  if (FTrailer->IntValue("Size") != static_cast<std::int32_t>(XRefTable.size()) + 1) return;
  const auto pos = static_cast<std::size_t>(XRefTable.front().ObjPos);
  if (pos >= FSource.size() || FSource.compare(pos, 7, "1 0 obj") != 0) return;
  for (auto& e : XRefTable) --e.ObjNum;
}

void TPDFDocument::KeepTrailer(const std::string& Text) {
  if (!FTrailer->Entries().empty()) return;  // the newest trailer came first
  auto* parsed = PDFAs<TPDFDictionary>(FStructure.Decode(Text));
  if (!parsed) return;
  // Keys describing the cross-reference data itself, such as Prev and the stream keys W, Index,
  // Length and Filter, are dropped from the kept trailer.
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"}) parsed->DeleteEntryByKeyName(key);
  FTrailer = parsed;
}

void TPDFDocument::RepairScan() {
  TFPLRawAnalyser scan;
  scan.LoadFromStream(FSource);
  // The damaged table's entries are discarded; scanned object headers replace them, none of them
  // compressed.
  XRefTable.clear();
  for (const auto& h : scan.Objects()) {
    TPDFXRefEntry e;
    e.ObjNum = h.ObjNum;
    e.GenNum = h.GenNum;
    e.ObjPos = h.Offset;
    e.InUse = true;
    XRefTable.push_back(e);
    FMaxObjNum = std::max(FMaxObjNum, h.ObjNum);
  }
  // The last trailer of the file, completed from the newest trailer the cross-reference
  // data still gave: a broken update section often carries no Root of its own.
  TPDFDictionary* read = FTrailer;
  // A fresh dictionary stands in when the scanned trailer text does not decode as one.
  FTrailer = FStructure.NewDictionary();
  if (auto* t = PDFAs<TPDFDictionary>(FStructure.Decode(scan.TrailerText()))) FTrailer = t;
  if (read && read != FTrailer && !FTrailer->FindValueByKeyName("Root"))
    for (const char* key : {"Root", "Info", "ID", "Encrypt"})
      if (TPDFObject* v = read->FindValueByKeyName(key); v && !FTrailer->FindValueByKeyName(key)) FTrailer->Add(key, v);
  FRepaired = true;
  FWarnings.Add("the cross-reference table is damaged; the file was repaired by scanning it for objects");
  // Object streams are forgotten and the table rebuilt without section offsets, so each object's
  // extent runs to the next scanned object or the end of the file.
  FObjectStreams.clear();
  BuildObjectTable({});
}

void TPDFDocument::BuildObjectTable(const std::vector<std::int64_t>& SectionOffsets) {
  FIndObjList.clear();
  FIndObjIndex.clear();
  FIndObjKey.clear();
  // Offsets of objects and cross-reference sections in file order give each object's
  // extent: it ends where the next thing begins.
  struct TItem { std::int64_t Offset; std::int32_t ObjNum; const TPDFXRefEntry* Entry; };
  std::vector<TItem> items;
  for (const auto& e : XRefTable)
    if (e.InUse && !e.Compact && e.GenNum >= 0) items.push_back({e.ObjPos, e.ObjNum, &e});
  // Section offsets carry INT32_MAX as number so that, at an equal offset, the swap below puts a
  // real object before them.
  for (std::int64_t off : SectionOffsets) items.push_back({off, INT32_MAX, nullptr});
  std::stable_sort(items.begin(), items.end(), [](const TItem& A, const TItem& B) { return A.Offset < B.Offset; });
  // A single adjacent pass: of two items at one offset, the lower object number comes first.
  for (std::size_t i = 0; i + 1 < items.size(); ++i)
    if (items[i].Offset == items[i + 1].Offset && items[i + 1].ObjNum < items[i].ObjNum) std::swap(items[i], items[i + 1]);

  const auto fileSize = static_cast<std::int64_t>(FSource.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].Entry) continue;
    std::size_t next = i + 1;
    // When two items share an offset the extent runs to the item after both: an object and a
    // section at 100 with the next object at 300 gives length 200, not 0.
    if (next < items.size() && items[next].Offset == items[i].Offset) ++next;
    const std::int64_t end = next < items.size() ? items[next].Offset : fileSize;
    auto slot = std::make_unique<TPDFIndObj>(*this, items[i].Entry->ObjNum, items[i].Entry->GenNum);
    slot->FPosition = items[i].Offset;
    // A negative extent is clamped to 0.
    slot->FLength = std::max<std::int64_t>(0, end - items[i].Offset);
    slot->FDecodeMode = FDecodeMode;
    FIndObjList.push_back(std::move(slot));
  }
  for (const auto& e : XRefTable) {
    if (!e.InUse || !e.Compact) continue;
    auto slot = std::make_unique<TPDFIndObj>(*this, e.ObjNum, 0);
    // Compressed objects get no position or length; they record the stream number and index
    // instead.
    slot->FCompact = true;
    slot->FObjStrNum = e.ObjStrNum;
    slot->FObjStrIndex = e.ObjStrIndex;
    slot->FDecodeMode = FDecodeMode;
    FIndObjList.push_back(std::move(slot));
  }
  // Index by number. The repair scan may find a number twice: the last definition in the
  // file wins, as it does in an incrementally updated file.
  std::vector<std::size_t> order(FIndObjList.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting by number, then position, puts a number's last definition in the file last; the loop
  // below overwrites the key so it wins. Object 5 at 100 and at 900 ends up pointing at the slot
  // at 900.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
    const auto& a = *FIndObjList[A];
    const auto& b = *FIndObjList[B];
    if (a.FObjNum != b.FObjNum) return a.FObjNum < b.FObjNum;
    return a.FPosition < b.FPosition;
  });
  // FIndObjIndex ends sorted and free of duplicates, parallel to FIndObjKey, which FindObj's
  // lower_bound relies on.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::int32_t num = FIndObjList[order[k]]->FObjNum;
    if (!FIndObjIndex.empty() && FIndObjIndex.back() == num) {
      FIndObjKey.back() = order[k];
      continue;
    }
    FIndObjIndex.push_back(num);
    FIndObjKey.push_back(order[k]);
  }
}

TPDFIndObj* TPDFDocument::FindObj(std::int32_t ObjNum, std::int32_t) {
  // Binary search on the sorted numbers, then FIndObjKey maps the position to its slot; the
  // generation is ignored.
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), ObjNum);
  if (it == FIndObjIndex.end() || *it != ObjNum) return nullptr;
  return FIndObjList[FIndObjKey[static_cast<std::size_t>(it - FIndObjIndex.begin())]].get();
}

TPDFObject* TPDFDocument::GetIndirectObject(std::int32_t ObjNum) {
  TPDFIndObj* slot = FindObj(ObjNum);
  return slot ? slot->Obj() : nullptr;
}

TPDFDictionary* TPDFDocument::RootDict() const {
  return FTrailer ? FTrailer->ValueAs<TPDFDictionary>("Root") : nullptr;
}

TFPLLoadResult TPDFDocument::CheckPassword(std::string_view Password) {
  TPDFObject* value = FTrailer->FindValueByKeyName("Encrypt");
  std::int32_t dictObjNum = 0;
  // Encrypt may be direct or a reference; dictObjNum stays 0 for a direct dictionary, which
  // Decrypt then treats as nothing to unlink.
  if (auto* ref = PDFAs<TPDFIndRef>(value)) {
    dictObjNum = ref->ObjNum();
    // The Encrypt dictionary is stored in the clear: mark its slot before parsing it.
    if (TPDFIndObj* slot = FindObj(dictObjNum)) slot->FDecrypted = true;
    value = GetIndirectObject(dictObjNum);
  }
  auto* dict = PDFAs<TPDFDictionary>(value);
  // Without an Encrypt dictionary the document is not encrypted and any password succeeds.
  if (!dict) return lrOkay;
  FWasEncrypted = true;

  TEncryptDictionaryValues v;
  auto name = [&](TPDFDictionary* D, std::string_view Key) {
    auto* n = D ? PDFAs<TPDFName>(D->FindValueByKeyName(Key)) : nullptr;
    return n ? n->Value() : std::string();
  };
  auto number = [&](TPDFDictionary* D, std::string_view Key) -> std::optional<double> {
    auto* n = D ? PDFAs<TPDFNumeric>(D->FindValueByKeyName(Key)) : nullptr;
    if (!n) return std::nullopt;
    return n->AsDouble();
  };
  auto integer = [&](TPDFDictionary* D, std::string_view Key) -> std::optional<std::int64_t> {
    auto n = number(D, Key);
    // Values outside ±kMaxIntegralDouble, and NaN, which fails both comparisons, read as absent
    // instead of being converted.
    if (!n || !(*n > -limits::kMaxIntegralDouble && *n < limits::kMaxIntegralDouble)) return std::nullopt;
    return static_cast<std::int64_t>(*n);
  };
  auto bytes = [&](std::string_view Key) {
    auto* s = PDFAs<TPDFString>(dict->FindValueByKeyName(Key));
    return s ? s->AsString() : std::string();
  };
  v.Filter = name(dict, "Filter");
  v.V = integer(dict, "V");
  v.R = integer(dict, "R");
  v.Length = integer(dict, "Length");
  v.P = number(dict, "P");
  if (auto* b = PDFAs<TPDFBoolean>(dict->FindValueByKeyName("EncryptMetadata"))) v.EncryptMetadata = b->AsBoolean();
  v.StmF = name(dict, "StmF");
  v.StrF = name(dict, "StrF");
  auto* cf = PDFAs<TPDFDictionary>(dict->FindValueByKeyName("CF"));
  // Only the crypt filter named StdCF is read from CF.
  auto* stdcf = cf ? PDFAs<TPDFDictionary>(cf->FindValueByKeyName("StdCF")) : nullptr;
  v.HasStdCF = stdcf != nullptr;
  v.StdCFMethod = name(stdcf, "CFM");
  v.StdCFLength = integer(stdcf, "Length");
  v.O = bytes("O");
  v.U = bytes("U");
  v.OE = bytes("OE");
  v.UE = bytes("UE");
  v.Perms = bytes("Perms");

  TPDFEncryption e = ExtractEncryption(v);
  e.DictionaryObjNum = dictObjNum;
  // A missing or malformed ID reads as an empty first element.
  std::string firstID;
  if (auto* id = PDFAs<TPDFArray>(FTrailer->FindValueByKeyName("ID", true)))
    if (auto* s = PDFAs<TPDFString>(PDFResolve(id->Items(0)))) firstID = s->AsString();
  // Recorded separately from firstID: an ID array whose first element is not a string still counts
  // as present.
  const bool hadID = PDFAs<TPDFArray>(FTrailer->FindValueByKeyName("ID", true)) != nullptr;
  FSecurity = TPDFSecurityHandler(std::move(e), firstID);
  // FWasEncrypted is already set, so LoadFromString can tell an unsupported handler from a wrong
  // password.
  if (!FSecurity.Open(Password)) return lrWrongPassword;
  // Objects parsed before the key was known (the Encrypt dictionary's own object, and
  // any Length it needed) stay as they are; everything else decrypts on first use.
  if (!hadID) {
    // With no ID in the trailer, every object is decrypted at once and an ID made from the current
    // time is added as both elements.
    Decrypt();
    const std::string id = MD5String(std::to_string(std::time(nullptr)));
    FTrailer->Add("ID", FStructure.NewArray({FStructure.NewString(id, smHex), FStructure.NewString(id, smHex)}));
  }
  return lrOkay;
}

TPDFEncryptedState TPDFDocument::Encrypted() const {
  // Once Decrypt has removed the Encrypt entry, the document reads as decrypted whatever FSecurity
  // holds.
  if (!FTrailer || !FTrailer->FindValueByKeyName("Encrypt")) return peDecrypted;
  return FSecurity.Supported() ? peEncrypted : peUnknownEncryption;
}

bool TPDFDocument::Decrypt() {
  if (!FSecurity.CanDecrypt()) return false;
  // Each uncompressed slot's Obj() is called while the handler is still set, so those objects are
  // decrypted before it is reset below.
  for (auto& slot : FIndObjList)
    if (!slot->FCompact) slot->Obj();
  const std::int32_t encryptNum = FSecurity.Encryption().DictionaryObjNum;
  FTrailer->DeleteEntryByKeyName("Encrypt");
  // The Encrypt dictionary's number leaves the index so FindObj no longer finds it, while its slot
  // stays in FIndObjList; both parallel vectors lose the same position and stay aligned.
  if (encryptNum > 0) {
    const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), encryptNum);
    if (it != FIndObjIndex.end() && *it == encryptNum) {
      const auto k = static_cast<std::size_t>(it - FIndObjIndex.begin());
      FIndObjIndex.erase(it);
      FIndObjKey.erase(FIndObjKey.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  FSecurity = TPDFSecurityHandler();
  return true;
}

bool TPDFDocument::FindPagesRoot() {
  TPDFDictionary* root = RootDict();
  FPagesDict = root ? root->ValueAs<TPDFDictionary>("Pages") : nullptr;
  if (!FPagesDict) return false;
  auto* type = PDFAs<TPDFName>(FPagesDict->FindValueByKeyName("Type"));
  // A Pages dictionary with no Type entry is accepted.
  if (!type || type->Value() == "Pages") return true;
  // A root of the wrong type: the last page-tree node of the file stands in.
  FPagesDict = nullptr;
  // Every slot is parsed in the search, and the last match in list order wins.
  for (auto& slot : FIndObjList) {
    auto* d = PDFAs<TPDFDictionary>(slot->Obj());
    if (d && d->DictType() == "Pages") FPagesDict = d;
  }
  return FPagesDict != nullptr;
}

void TPDFDocument::CheckLinearization() {
  const std::string_view head = std::string_view(FSource).substr(0, 1024);
  if (head.find("/Linearized") == std::string_view::npos) return;
  // Only the first " obj" in the first 1024 bytes is taken as the linearization dictionary's
  // header.
  const std::size_t obj = head.find(" obj");
  if (obj == std::string_view::npos) return;
  // "<num> <gen>" right before " obj".
  std::size_t p = obj;
  while (p > 0 && IsPDFDigit(head[p - 1])) --p;
  while (p > 0 && IsPDFWhite(head[p - 1])) --p;
  const std::size_t numEnd = p;
  while (p > 0 && IsPDFDigit(head[p - 1])) --p;
  std::int32_t num = 0;
  if (std::from_chars(head.data() + p, head.data() + numEnd, num).ec != std::errc()) return;
  auto* dict = PDFAs<TPDFDictionary>(GetIndirectObject(num));
  // The object itself must carry Linearized; its entries are then all dropped, leaving an empty
  // dictionary, and FLinearized keeps the fact.
  if (!dict || dict->FindIndexByKeyName("Linearized") < 0) return;
  FLinearized = true;
  dict->RemoveKeys();
}

std::int32_t TPDFDocument::PageCount() { return FPageTree ? FPageTree->PageCount() : 0; }

std::int32_t TPDFDocument::PageRotation() {
  if (!FPageTree) return 0;
  // A missing or non-numeric Rotate gives 0.
  auto* n = PDFAs<TPDFNumeric>(FPageTree->InheritedValue(FPageTree->ThisPage(), "Rotate"));
  return n ? n->AsInteger() : 0;
}

bool TPDFDocument::GetObjectText(std::int32_t ObjNum, bool Decoded, std::string& Out) {
  TPDFObject* obj = FindObj(ObjNum) ? GetIndirectObject(ObjNum) : nullptr;
  if (!obj) return false;
  auto* stream = PDFAs<TPDFStream>(obj);
  // Decoded text exists only for streams; the undecoded form of a stream is its dictionary alone,
  // without the data.
  if (Decoded) {
    if (!stream) return false;
    Out = stream->GetDecodedStream();
    return true;
  }
  Out = stream ? stream->Dictionary()->Output() : obj->Output();
  return true;
}

}  // namespace rastelle
