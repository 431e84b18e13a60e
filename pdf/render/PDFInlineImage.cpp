/*
 * Reads an inline image out of content bytes. The key and value pairs are parsed by the
 * structure's object reader into a new dictionary until "ID". Binary data may itself contain "EI",
 * so FindEnd chooses the end from the first filter name. For DCT it walks the JPEG markers, and
 * for ASCII85 it looks for the "~>" marker. For unfiltered or Flate data it tries each standalone
 * "EI" against the size that Width, Height, BitsPerComponent and the colour space give.
 */
#include "pdf/render/PDFInlineImage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/StreamFilters.h"

namespace rastelle {
namespace {

// A dictionary that never reaches "ID" is read for at most this many pairs.
constexpr int kMaxInlineKeys = 64;  // a real inline dictionary has under a dozen

// Skips white space and comments, where a comment runs from '%' to the end of its line.
std::size_t SkipWhite(std::string_view S, std::size_t P) {
  while (P < S.size()) {
    if (IsPDFWhite(S[P])) ++P;
    else if (S[P] == '%') { while (P < S.size() && S[P] != '\n' && S[P] != '\r') ++P; }
    else break;
  }
  return P;
}

// Word counts only when white space, a delimiter or the end of S follows it, so "IDX" is not "ID".
bool KeywordAt(std::string_view S, std::size_t P, std::string_view Word) {
  return S.substr(P, Word.size()) == Word && (P + Word.size() == S.size() || IsPDFWhiteOrDelimiter(S[P + Word.size()]));
}

// Positions of "EI" that stand as a keyword (white space before, white space, a
// delimiter or the end after), from Start on.
std::size_t NextEI(std::string_view S, std::size_t Start) {
  // The search goes on one byte later after a miss, so "xEI" (no white space before) and "EIx" are
  // passed over.
  for (std::size_t p = S.find("EI", Start); p != std::string_view::npos; p = S.find("EI", p + 1))
    if ((p == 0 || IsPDFWhite(S[p - 1])) && (p + 2 == S.size() || IsPDFWhiteOrDelimiter(S[p + 2]))) return p;
  return std::string_view::npos;
}

// The data end before an "EI" at P: the white space in front of the keyword is not data.
std::size_t DataEnd(std::string_view S, std::size_t Start, std::size_t P) {
  // Drops the one white-space byte before "EI". For example, with Start 10 and "EI" at 15, the
  // data is bytes 10 to 13. An "EI" at Start gives empty data.
  return P > Start ? P - 1 : Start;
}

// The end of a JPEG stream that starts with SOI (FF D8) at Start, just after its EOI (FF D9).
// Segment lengths are stepped over, so "EI" bytes inside headers or scan data do not end the
// image. Gives npos without SOI, or when the data ends before EOI.
std::size_t JPEGEnd(std::string_view S, std::size_t Start) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(S[i]); };
  std::size_t p = Start;
  if (p + 1 >= S.size() || byte(p) != 0xFF || byte(p + 1) != 0xD8) return std::string_view::npos;
  p += 2;
  while (p + 1 < S.size()) {
    if (byte(p) != 0xFF) { ++p; continue; }
    const std::uint8_t m = byte(p + 1);
    // FF FF is fill before a marker.
    if (m == 0xFF) { ++p; continue; }
    if (m == 0xD9) return p + 2;
    // These markers have no length field.
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { p += 2; continue; }
    if (p + 3 >= S.size()) break;
    // The big-endian length counts its own two bytes. For example, FF C0 00 11 moves p on by 2 +
    // 17 = 19 bytes.
    const std::size_t len = (std::size_t{byte(p + 2)} << 8) | byte(p + 3);
    p += 2 + len;
    if (m == 0xDA) {  // entropy-coded data up to the next marker that is not stuffing or a restart
      while (p + 1 < S.size() && !(byte(p) == 0xFF && byte(p + 1) != 0 && !(byte(p + 1) >= 0xD0 && byte(p + 1) <= 0xD7)))
        ++p;
    }
  }
  return std::string_view::npos;
}

std::string NameValue(TPDFObject* O) {
  auto* n = PDFAs<TPDFName>(PDFResolve(O));
  return n ? n->Value() : std::string();
}

// The abbreviated key is looked up before the full one. A filter item that is not a name gives an
// empty string.
std::vector<std::string> FilterNames(TPDFDictionary& D) {
  TPDFObject* f = D.FindValueByKeyName("F");
  if (!f) f = D.FindValueByKeyName("Filter");
  std::vector<std::string> names;
  if (auto* a = PDFAs<TPDFArray>(f)) for (TPDFObject* i : a->ItemList()) names.push_back(NameValue(i));
  else if (f) names.push_back(NameValue(f));
  return names;
}

// The byte count of the unfiltered samples: H rows of whole bytes each. For example, W 10, H 2,
// RGB and BPC 8 give 2 × 30 = 60. A gray 1-bit image with W 10 gives 2 bytes a row. A missing
// number, or one outside (0, 1e9), counts as 0.
std::uint64_t ExpectedSize(TPDFDictionary& D) {
  auto num = [&](std::string_view A, std::string_view B) {
    auto* n = PDFAs<TPDFNumeric>(D.FindValueByKeyName(A));
    if (!n) n = PDFAs<TPDFNumeric>(D.FindValueByKeyName(B));
    return n && n->AsDouble() > 0 && n->AsDouble() < 1e9 ? static_cast<std::uint64_t>(n->AsDouble()) : 0;
  };
  const std::uint64_t w = num("W", "Width"), h = num("H", "Height");
  std::uint64_t bpc = num("BPC", "BitsPerComponent");
  TPDFObject* cs = D.FindValueByKeyName("CS");
  if (!cs) cs = D.FindValueByKeyName("ColorSpace");
  std::string space = NameValue(cs);
  // For a colour-space array, only its first name picks the component count.
  if (auto* a = PDFAs<TPDFArray>(cs)) space = NameValue(a->Items(0));
  std::uint64_t comps = 1;
  if (space == "RGB" || space == "DeviceRGB" || space == "CalRGB" || space == "Lab") comps = 3;
  if (space == "CMYK" || space == "DeviceCMYK") comps = 4;
  // Without BitsPerComponent, one component is taken as 1 bit and several as 8.
  if (bpc == 0) bpc = comps == 1 ? 1 : 8;
  return h * ((w * comps * bpc + 7) / 8);
}

bool Near(std::uint64_t A, std::uint64_t B) { return (A > B ? A - B : B - A) <= 4; }

std::size_t FindEnd(TPDFDictionary& D, std::string_view S, std::size_t Start) {
  const std::vector<std::string> filters = FilterNames(D);
  const std::string first = filters.empty() ? std::string() : filters.front();
  const TFilterKind kind = filters.empty() ? fkUnknown : FilterKindFromName(first);
  const std::size_t firstEI = NextEI(S, Start);
  // "EI" is looked for only past the JPEG end. If no EOI is found, the first "EI" from Start is
  // used.
  if (kind == fkDCT) {
    const std::size_t end = JPEGEnd(S, Start);
    if (end != std::string_view::npos) {
      const std::size_t ei = NextEI(S, end);
      return ei;
    }
    return firstEI;
  }
  if (kind == fkASCII85) {
    const std::size_t tilde = S.find("~>", Start);
    return tilde == std::string_view::npos ? firstEI : NextEI(S, tilde + 2);
  }
  const bool flate = kind == fkFlate &&
                     (filters.size() == 1 || (filters.size() == 2 && FilterKindFromName(filters[1]) == fkRunLength));
  // Any other filter, or any other filter chain, takes the first standalone "EI".
  if (!flate && !filters.empty()) return firstEI;
  const std::uint64_t expected = ExpectedSize(D);
  // Each standalone "EI" is tried in turn, and the first one whose data fits is taken.
  for (std::size_t ei = firstEI; ei != std::string_view::npos; ei = NextEI(S, ei + 1)) {
    std::string_view data = S.substr(Start, DataEnd(S, Start, ei) - Start);
    if (!flate) {
      // Unfiltered data is accepted once it is within 4 bytes of the expected size, or longer.
      // With an expected size of 0, the first "EI" is taken.
      if (Near(data.size(), expected) || data.size() >= expected) return ei;
      continue;
    }
    // A candidate cut too early inflates short of the expected size and is passed over.
    std::string out = FlateDecode(data, expected + 64);
    if (filters.size() == 2) out = RunLengthDecode(out, expected + 64);
    if (Near(out.size(), expected)) return ei;
  }
  // When no candidate fits, the first "EI" is used.
  return firstEI;
}

}  // namespace

TPDFInlineImage ReadInlineImage(TPDFStructure& Structure, std::string_view Content, std::size_t Pos) {
  TPDFInlineImage img;
  img.Dict = Structure.NewDictionary();
  std::size_t p = Pos;
  for (int keys = 0; keys < kMaxInlineKeys; ++keys) {
    p = SkipWhite(Content, p);
    if (p >= Content.size() || KeywordAt(Content, p, "ID")) break;
    std::int64_t length = 0;
    // The parser is handed the position one-based, as p + 1, and returns how many bytes it
    // consumed in length.
    TPDFObject* key = Structure.DecodeWithLength(Content, length, static_cast<std::int64_t>(p) + 1);
    // A length of zero means nothing was parsed, so reading stops instead of looping in place.
    if (length <= 0) break;
    p += static_cast<std::size_t>(length);
    TPDFObject* value = Structure.DecodeWithLength(Content, length, static_cast<std::int64_t>(p) + 1);
    if (length <= 0) break;
    p += static_cast<std::size_t>(length);
    // A pair whose key is not a name is consumed but dropped.
    if (auto* name = PDFAs<TPDFName>(key)) img.Dict->Add(name->Value(), value);
  }
  p = SkipWhite(Content, p);
  // Without "ID" there is no data: reading resumes after the next "EI", or at the end of Content.
  if (!KeywordAt(Content, p, "ID")) {
    const std::size_t ei = NextEI(Content, p);
    img.End = ei == std::string_view::npos ? Content.size() : ei + 2;
    return img;
  }
  // min keeps start inside Content when "ID" is its last word.
  const std::size_t start = std::min(Content.size(), p + 3);  // "ID" and one white-space byte
  const std::size_t ei = FindEnd(*img.Dict, Content, start);
  // With no end found, the data runs to the end of Content.
  if (ei == std::string_view::npos) {
    img.Data = Content.substr(start);
    img.End = Content.size();
  } else {
    img.Data = Content.substr(start, DataEnd(Content, start, ei) - start);
    img.End = ei + 2;
  }
  return img;
}

}  // namespace rastelle
