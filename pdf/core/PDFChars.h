#pragma once
// Byte classes of PDF syntax, shared by every tokenizer of the engine. No <cctype>: these
// never depend on a locale.
#include <array>
#include <cstdint>

namespace rastelle {

namespace pdfchars {
enum : std::uint8_t { ccWhite = 1, ccDelim = 2, ccDigit = 4, ccHex = 8 };

constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> T{};
  for (int C : {0, 9, 10, 12, 13, 32}) T[C] |= ccWhite;  // byte 11 is not whitespace
  for (char C : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) T[static_cast<std::uint8_t>(C)] |= ccDelim;
  for (int C = '0'; C <= '9'; ++C) T[C] |= ccDigit | ccHex;
  for (int C = 'a'; C <= 'f'; ++C) T[C] |= ccHex;
  for (int C = 'A'; C <= 'F'; ++C) T[C] |= ccHex;
  return T;
}
inline constexpr std::array<std::uint8_t, 256> kTable = MakeTable();
}  // namespace pdfchars

constexpr bool IsPDFWhite(char C) { return pdfchars::kTable[static_cast<std::uint8_t>(C)] & pdfchars::ccWhite; }
// White space that does not end a line: NUL, tab, form feed and space.
constexpr bool IsPDFBlank(char C) { return C == 0 || C == 9 || C == 12 || C == ' '; }
constexpr bool IsPDFDelimiter(char C) { return pdfchars::kTable[static_cast<std::uint8_t>(C)] & pdfchars::ccDelim; }
// Ends a name or a keyword.
constexpr bool IsPDFWhiteOrDelimiter(char C) {
  return pdfchars::kTable[static_cast<std::uint8_t>(C)] & (pdfchars::ccWhite | pdfchars::ccDelim);
}
constexpr bool IsPDFDigit(char C) { return C >= '0' && C <= '9'; }
constexpr bool IsPDFHexDigit(char C) { return pdfchars::kTable[static_cast<std::uint8_t>(C)] & pdfchars::ccHex; }

// Value of a hex digit; only meaningful when IsPDFHexDigit(C).
constexpr int PDFHexValue(char C) {
  return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10;
}
// Value of a hex digit, -1 for any other character.
constexpr int PDFHexValueOrNone(char C) { return IsPDFHexDigit(C) ? PDFHexValue(C) : -1; }
// The hex digit of the low four bits of Value: upper case, as PDF writes them, or lower.
constexpr char PDFHexDigit(unsigned Value) { return "0123456789ABCDEF"[Value & 15]; }
constexpr char PDFLowerHexDigit(unsigned Value) { return "0123456789abcdef"[Value & 15]; }
constexpr char PDFUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }
constexpr bool IsPDFAlnum(char C) {
  return IsPDFDigit(C) || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

}  // namespace rastelle
