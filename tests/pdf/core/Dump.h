/*
 * Prints a parsed PDF object as one line, descending through array items, dictionary values and
 * stream dictionaries, so a test can compare a whole tree as one string. Types are tried in a
 * fixed order, and anything unmatched prints as ?.
 */
#pragma once
// A compact, unambiguous text of an object tree for comparing parse results:
// null, true, 1.5, s"..." / h"..." (bytes outside 32..126 as \xx), /Name, 3 0 R,
// [a b], {/K v /K2 v2}, stream{...}.
#include <charconv>
#include <string>

#include "pdf/core/PDFStructure.h"

namespace rastelle::test {

// Backslash and double quote are escaped too, so a printed string cannot end early or mimic an
// escape: 0x22 prints as \22, in lowercase hex.
inline std::string Bytes(std::string_view S) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string Out;
  for (unsigned char C : S) {
    if (C >= 32 && C < 127 && C != '\\' && C != '"') {
      Out += static_cast<char>(C);
    } else {
      Out += '\\';
      Out += kHex[C >> 4];
      Out += kHex[C & 15];
    }
  }
  return Out;
}

inline std::string Dump(const TPDFObject* O) {
  if (!O) return "<nothing>";
  if (PDFAs<TPDFNull>(O)) return "null";
  if (auto* B = PDFAs<TPDFBoolean>(O)) return B->AsBoolean() ? "true" : "false";
  if (auto* N = PDFAs<TPDFNumeric>(O)) {
    char Buf[64];
    // std::to_chars without a format prints the shortest text that reads back exactly, e.g. 3
    // rather than 3.000000.
    return std::string(Buf, std::to_chars(Buf, Buf + sizeof Buf, N->AsDouble()).ptr);
  }
  if (auto* S = PDFAs<TPDFString>(O)) return (S->StringMode() == smHex ? "h\"" : "s\"") + Bytes(S->AsString()) + "\"";
  if (auto* N = PDFAs<TPDFName>(O)) return "/" + Bytes(N->Value());
  if (auto* R = PDFAs<TPDFIndRef>(O)) return std::to_string(R->ObjNum()) + " " + std::to_string(R->GenNum()) + " R";
  if (auto* A = PDFAs<TPDFArray>(O)) {
    std::string Out = "[";
    for (std::size_t I = 0; I < A->Count(); ++I) Out += (I ? " " : "") + Dump(A->Items(static_cast<std::int64_t>(I)));
    return Out + "]";
  }
  if (auto* D = PDFAs<TPDFDictionary>(O)) {
    std::string Out = "{";
    for (std::size_t I = 0; I < D->Count(); ++I)
      Out += (I ? " /" : "/") + Bytes(D->KeyAt(static_cast<std::int64_t>(I))) + " " + Dump(D->ValueAt(static_cast<std::int64_t>(I)));
    return Out + "}";
  }
  // Only the stream's dictionary is printed, never its data.
  if (auto* S = PDFAs<TPDFStream>(O)) return "stream" + Dump(S->Dictionary());
  return "?";
}

}  // namespace rastelle::test
