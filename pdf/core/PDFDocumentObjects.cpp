// Parsing indirect objects on first use: in place at their offset, or from their object
// stream; stream extents; decryption once per object.
#include <charconv>
#include <cmath>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFDocument.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

// A run of digits and points at Pos, read as an integer; 0 when it is not one.
std::int64_t ReadHeaderNumber(std::string_view S, std::size_t& Pos) {
  // The scan is capped at 20 characters. A run with a point such as "12.5" stops from_chars at the
  // point, so the result is 0 while Pos has still moved past the whole run.
  const std::size_t start = Pos;
  while (Pos < S.size() && (IsPDFDigit(S[Pos]) || S[Pos] == '.') && Pos - start < 20) ++Pos;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(S.data() + start, S.data() + Pos, v);
  return ec == std::errc() && end == S.data() + Pos ? v : 0;
}

}  // namespace

TPDFObject* TPDFIndObj::Obj() {
  if (FDecoded) return FObj;
  // If parsing this object reaches a reference back to itself, the inner call returns nullptr here
  // instead of recursing without end.
  if (FParsing) return nullptr;
  FParsing = true;
  TPDFObject* value = nullptr;
  try {
    value = FParent->ParseSlot(*this);
  } catch (const std::bad_alloc&) {
    // Out of memory is passed on with FParsing cleared, so a later call can try again. Any other
    // exception counts as a failed parse.
    FParsing = false;
    throw;
  } catch (const std::exception&) {
    value = nullptr;
  }
  FParsing = false;
  if (!value) {
    // A failure is stored as a null object, so FObj is never nullptr after decoding, and later
    // calls return it without parsing again.
    value = FParent->FStructure.NewNull();
    FDecodeError = true;
    FParent->FWarnings.Add("object " + std::to_string(FObjNum) + " could not be read and was skipped");
  }
  FObj = value;
  FDecoded = true;
  value->Own(FObjNum, FGenNum);
  // This runs after FDecoded is set, so a lookup of this slot made during decryption gets the
  // stored value instead of parsing again.
  FParent->DecryptSlot(*this);
  return FObj;
}

TPDFObject* TPDFDocument::ParseSlot(TPDFIndObj& Slot) {
  // FParseDepth counts nested parses across all slots, for example a compressed object whose
  // container is parsed first. Past the limit the parse fails and Obj records a skipped object.
  if (FParseDepth >= limits::kMaxNestedObjectParses) return nullptr;
  ++FParseDepth;
  TPDFObject* value = nullptr;
  try {
    value = Slot.FCompact ? ParseCompressed(Slot) : ParseInPlace(Slot);
  } catch (...) {
    // The depth is restored before rethrowing, so the counter stays balanced when the bad_alloc
    // from Obj passes through.
    --FParseDepth;
    throw;
  }
  --FParseDepth;
  return value;
}

std::optional<std::size_t> TPDFDocument::FindHeader(std::string_view Text, std::size_t At,
                                                    const TPDFIndObj& Slot) const {
  // "<num> <gen> obj" at At, after skipping to the first digit; the body starts after "obj".
  std::size_t p = At;
  // Only the first digit or point may be reached by skipping, within kMaxObjectHeaderSkip bytes of
  // At. For example, "  7 0 obj<<" at 0 for slot 7/0 reads 7 and 0, finds "obj" at 6, and returns
  // 9.
  const std::size_t limit = std::min(Text.size(), At + limits::kMaxObjectHeaderSkip);
  while (p < limit && !IsPDFDigit(Text[p]) && Text[p] != '.') ++p;
  const std::int64_t num = ReadHeaderNumber(Text, p);
  while (p < Text.size() && !IsPDFDigit(Text[p]) && Text[p] != '.' && p < limit) ++p;
  const std::int64_t gen = ReadHeaderNumber(Text, p);
  while (p < Text.size() && IsPDFWhite(Text[p])) ++p;
  const std::string_view rest = Text.substr(std::min(p, Text.size()));
  bool isObj = false;
  if (rest.substr(0, 3) == "obj") {
    const char next = rest.size() > 3 ? rest[3] : ' ';
    // "obj" counts only when followed by white space, a delimiter that can open a value, or the
    // end of the text, so "objx" is rejected.
    isObj = IsPDFWhite(next) || next == '(' || next == '<' || next == '[' || next == '/' || rest.size() == 3;
  }
  // Both numbers must match the slot, so an offset that lands on another object is refused.
  if (!isObj || num != Slot.FObjNum || gen != Slot.FGenNum) return std::nullopt;
  return p + 3;
}

TPDFObject* TPDFDocument::ParseInPlace(TPDFIndObj& Slot) {
  const std::string_view s = FSource;
  if (Slot.FPosition < 0 || static_cast<std::size_t>(Slot.FPosition) >= s.size()) return nullptr;
  const auto at = static_cast<std::size_t>(Slot.FPosition);
  std::optional<std::size_t> body = FindHeader(s, at, Slot);
  // The recorded offset may be a little off: try the starts around it.
  for (std::int64_t d = -6; !body && d <= 5; ++d) {
    const std::int64_t start = Slot.FPosition + d;
    if (start < 0 || d == 0 || static_cast<std::size_t>(start) >= s.size()) continue;
    body = FindHeader(s, static_cast<std::size_t>(start), Slot);
  }
  if (!body) return nullptr;
  return ParseObjectText(s, *body, Slot);
}

TPDFObject* TPDFDocument::ParseObjectText(std::string_view Text, std::size_t BodyStart, TPDFIndObj& Slot) {
  std::int64_t length = 0;
  // The returned length is added to BodyStart to find where the value ends. Only a dictionary can
  // carry stream data.
  TPDFObject* value = FStructure.DecodeWithLength(Text, length, static_cast<std::int64_t>(BodyStart) + 1);
  if (auto* dict = PDFAs<TPDFDictionary>(value))
    return AttachStream(dict, Text, BodyStart + static_cast<std::size_t>(length));
  return value;
}

// A dictionary followed by "stream" becomes a stream holding exactly its data bytes.
TPDFObject* TPDFDocument::AttachStream(TPDFDictionary* Dict, std::string_view Text, std::size_t DictEnd) {
  if (DictEnd + 13 > Text.size()) return Dict;
  // The keyword must come before the object's "endobj".
  const std::size_t endobj = Text.find("endobj", DictEnd);
  // Searching only before the object's "endobj" keeps the "stream" keyword of a later object from
  // being taken. With no "endobj" the whole rest of the text is searched.
  const std::size_t keyword = Text.substr(0, endobj).find("stream", DictEnd);
  if (keyword == std::string_view::npos) return Dict;
  std::size_t p = keyword + 6;
  while (p < Text.size() && IsPDFBlank(Text[p])) ++p;
  // One line end, CR LF, CR or LF, must follow the keyword and any blanks. Without one the value
  // stays a dictionary.
  if (p + 1 < Text.size() && Text[p] == '\r' && Text[p + 1] == '\n') p += 2;
  else if (p < Text.size() && (Text[p] == '\r' || Text[p] == '\n')) p += 1;
  else return Dict;
  const std::size_t dataStart = p;

  auto* length = PDFAs<TPDFNumeric>(Dict->FindValueByKeyName("Length", true));
  if (!length) return Dict;
  const double declared = std::nearbyint(length->AsDouble());
  std::size_t dataEnd = std::string_view::npos;
  // The declared Length is trusted only if "endstream" follows it after an optional line end and
  // at most 50 blanks. For example, with dataStart 100, Length 20 and "\nendstream" at 120, the
  // data is bytes 100 to 119.
  if (declared >= 0 && declared <= static_cast<double>(Text.size() - dataStart)) {
    std::size_t e = dataStart + static_cast<std::size_t>(declared);
    if (e < Text.size() && Text[e] == '\n') ++e;
    if (e < Text.size() && Text[e] == '\r') {
      ++e;
      if (e < Text.size() && Text[e] == '\n') ++e;
    }
    for (int n = 0; n < 50 && e < Text.size() && IsPDFBlank(Text[e]); ++n) ++e;
    if (Text.substr(e, 9) == "endstream") dataEnd = dataStart + static_cast<std::size_t>(declared);
  }
  if (dataEnd == std::string_view::npos) {
    // A wrong Length: the data runs up to "endstream", less the line end before it.
    const std::size_t end = Text.find("endstream", dataStart);
    const std::size_t stop = Text.find("endobj", dataStart);
    // The fallback accepts "endstream" only if it comes before the next "endobj". Trailing blanks
    // and one line end are trimmed, so "abc\r\nendstream" gives "abc".
    if (end == std::string_view::npos || (stop != std::string_view::npos && stop < end)) return Dict;
    dataEnd = end;
    while (dataEnd > dataStart && IsPDFBlank(Text[dataEnd - 1])) --dataEnd;
    if (dataEnd > dataStart && Text[dataEnd - 1] == '\n') --dataEnd;
    if (dataEnd > dataStart && Text[dataEnd - 1] == '\r') {
      --dataEnd;
      if (dataEnd > dataStart && Text[dataEnd - 1] == '\n') --dataEnd;
    }
  }
  TPDFStream* stream = FStructure.NewStreamWithDict(Dict, std::string(Text.substr(dataStart, dataEnd - dataStart)));
  // Length is rewritten to the real byte count. The changed flags are cleared, so this correction
  // does not show the objects as edited.
  Dict->Add("Length", FStructure.NewNumeric(static_cast<double>(dataEnd - dataStart)));
  stream->SetChanged(false);
  Dict->SetChanged(false);
  return stream;
}

TPDFObjectStream* TPDFDocument::ObjectStream(std::int32_t Number) {
  TPDFIndObj* slot = FindObj(Number);
  // A container that is itself compressed is refused, so object streams never nest.
  if (!slot || slot->FCompact) return nullptr;
  auto* stream = PDFAs<TPDFStream>(slot->Obj());
  if (!stream || stream->Dictionary()->DictType() != "ObjStm") return nullptr;
  // A stream decoded once keeps its cache linked to it, so later lookups skip decoding. The
  // document owns each cache in FObjectStreams.
  if (auto* cached = dynamic_cast<TPDFObjectStream*>(stream->LinkedObject())) return cached;
  auto cache = std::make_unique<TPDFObjectStream>();
  cache->First = stream->Dictionary()->IntValue("First");
  cache->N = stream->Dictionary()->IntValue("N");
  {
    // Document data, decoded once whichever page asks first: no page pays for it.
    TPageBudgetPause notThePage;
    cache->DecodedStream = stream->GetDecodedStream(limits::kMaxObjectStreamBytes);
  }
  const std::size_t first = cache->First > 0 ? static_cast<std::size_t>(cache->First) : 0;
  // The first First bytes are pairs of "object number, offset". Wrapping them in brackets lets the
  // ordinary parser read them as one array. A First of 0 or less gives an empty array.
  const std::string index = "[ " + cache->DecodedStream.substr(0, first) + " ]";
  cache->IndexArray = PDFAs<TPDFArray>(FStructure.Decode(index));
  stream->SetLinkedObject(cache.get());
  FObjectStreams.push_back(std::move(cache));
  return FObjectStreams.back().get();
}

TPDFObject* TPDFDocument::ParseCompressed(TPDFIndObj& Slot) {
  TPDFObjectStream* os = ObjectStream(Slot.FObjStrNum);
  // Every later index step depends on these checks: the slot's index must be below N, and the
  // array must hold N full pairs.
  if (!os || os->First <= 0 || os->N <= 0 || Slot.FObjStrIndex < 0 || Slot.FObjStrIndex >= os->N || !os->IndexArray ||
      os->IndexArray->Count() < 2 * static_cast<std::size_t>(os->N))
    return nullptr;
  const auto k = static_cast<std::int64_t>(Slot.FObjStrIndex) * 2;
  auto* num = PDFAs<TPDFNumeric>(os->IndexArray->Items(k));
  auto* off = PDFAs<TPDFNumeric>(os->IndexArray->Items(k + 1));
  const auto offset = off ? off->AsWholeNumber() : std::nullopt;
  if (!num || !offset || num->AsInteger() != Slot.FObjNum || *offset < 0 ||
      static_cast<std::uint64_t>(*offset) > os->DecodedStream.size())
    return nullptr;
  // Offsets count from First. End is the next pair's offset, or the end of the data for the last
  // object. With First 20 and pairs "5 0 6 14", object 5 spans 20 to 34 and object 6 starts at 34.
  const std::size_t start = static_cast<std::size_t>(os->First) + static_cast<std::size_t>(*offset);
  std::size_t end = os->DecodedStream.size();
  if (Slot.FObjStrIndex < os->N - 1)
    if (auto* next = PDFAs<TPDFNumeric>(os->IndexArray->Items(k + 3)))
      if (const auto following = next->AsWholeNumber();
          following && *following >= 0 && static_cast<std::uint64_t>(*following) <= os->DecodedStream.size())
        end = std::min(end, static_cast<std::size_t>(os->First) + static_cast<std::size_t>(*following));
  // This also catches an offset that lands past the data once First is added.
  if (start > end) return nullptr;
  // A header is prepended so ParseObjectText, stream handling included, works as for an object
  // read in place.
  const std::string text = std::to_string(Slot.FObjNum) + " " + std::to_string(Slot.FGenNum) + " obj\r" +
                           os->DecodedStream.substr(start, end - start);
  const std::size_t body = text.find(" obj\r") + 5;
  return ParseObjectText(text, body, Slot);
}

void TPDFDocument::DecryptSlot(TPDFIndObj& Slot) {
  if (Slot.FDecrypted) return;
  // The flag is set before any work, so each slot is decrypted at most once.
  Slot.FDecrypted = true;
  // Objects in object streams were decrypted with their stream; cross-reference streams
  // are stored in the clear.
  if (!FSecurity.CanDecrypt() || Slot.FCompact || Slot.FObjNum == FSecurity.Encryption().DictionaryObjNum) return;
  if (auto* s = PDFAs<TPDFStream>(Slot.FObj); s && s->Dictionary()->DictType() == "XRef") return;
  const std::int32_t num = Slot.FObjNum, gen = Slot.FGenNum;
  PDFForEachStringAndStream(Slot.FObj, [&](TPDFObject& Owner, std::string& Bytes) {
    auto* stream = PDFAs<TPDFStream>(&Owner);
    if (!(stream ? FSecurity.DecryptsStreams() : FSecurity.DecryptsStrings())) return;
    // Each string or stream byte run is decrypted with this object's number and generation. Which
    // kinds are touched depends on the handler's stream and string settings.
    Bytes = FSecurity.Decrypt(num, gen, Bytes);
    if (stream) {
      // AES drops the IV and the padding, so Length is set to the decrypted size.
      stream->Dictionary()->Add("Length", FStructure.NewNumeric(static_cast<double>(Bytes.size())));
      stream->Dictionary()->SetChanged(false);
    }
  });
}

}  // namespace rastelle
