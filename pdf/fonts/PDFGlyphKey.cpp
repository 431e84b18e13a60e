/*
 * Parses glyph keys into their prefixed forms, builds "GID:"/"CID:" keys, and decodes "uni"/"u"
 * hex glyph names. Numbers must use every character and fit in 32 bits, otherwise the key stays a
 * plain name.
 */
#include "pdf/fonts/PDFGlyphKey.h"

#include <charconv>

namespace rastelle {
namespace {

bool ParseDecimal(std::string_view S, std::uint32_t& V) {
  if (S.empty()) return false;
  auto R = std::from_chars(S.data(), S.data() + S.size(), V, 10);
  // Both the error check and the end-pointer check must pass. "12x" fails the end check, and a
  // value past 2^32 - 1 fails with result_out_of_range.
  return R.ec == std::errc() && R.ptr == S.data() + S.size();
}

bool ParseHex(std::string_view S, std::uint32_t& V) {
  if (S.empty()) return false;
  auto R = std::from_chars(S.data(), S.data() + S.size(), V, 16);
  return R.ec == std::errc() && R.ptr == S.data() + S.size();
}

}  // namespace

TPDFGlyphKey ParseGlyphKey(std::string_view Key) {
  TPDFGlyphKey K;
  // Name views into Key, so the caller must keep the key's storage alive while the result is in
  // use.
  K.Name = Key;
  std::uint32_t V = 0;
  // The size check of 6 allows exactly four hex digits. "PS:" takes any remainder without checks.
  if (Key.size() == 6 && Key.starts_with("U+") && ParseHex(Key.substr(2), V)) {
    K.Kind = gkUnicode;
    K.Number = V;
  } else if (Key.starts_with("PS:")) {
    K.Kind = gkPostName;
    K.Name = Key.substr(3);
  } else if (Key.starts_with("GID:") && ParseDecimal(Key.substr(4), V)) {
    K.Kind = gkGID;
    K.Number = V;
  } else if (Key.starts_with("CID:") && ParseDecimal(Key.substr(4), V)) {
    K.Kind = gkCID;
    K.Number = V;
  }
  return K;
}

std::string MakeGlyphKey(std::string_view Prefix, std::uint32_t Number) {
  // 16 bytes hold the 10 digits of the largest uint32, so to_chars cannot fail here.
  char Buf[16];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Number);
  std::string S(Prefix);
  S.append(Buf, R.ptr);
  return S;
}

int UnicodeOfUniName(std::string_view Name) {
  std::uint32_t V = 0;
  if (Name.size() == 7 && Name.starts_with("uni") && ParseHex(Name.substr(3), V)) return static_cast<int>(V);
  // "u1F600" (size 6) gives 0x1F600. The range check rejects six-digit values above 0x10FFFF.
  if (Name.size() >= 5 && Name.size() <= 7 && Name[0] == 'u' && ParseHex(Name.substr(1), V) && V <= 0x10FFFF)
    return static_cast<int>(V);
  return -1;
}

const TPDFGlyphNameMap& DefaultGlyphNameMap() {
  // A single shared instance, built on first call. Function-local static initialisation is
  // thread-safe.
  static const TPDFGlyphNameMap Map;
  return Map;
}

}  // namespace rastelle
