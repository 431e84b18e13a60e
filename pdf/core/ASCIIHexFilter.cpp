#include "pdf/core/StreamFilters.h"

#include "pdf/core/PDFChars.h"

namespace rastelle {

namespace {

constexpr bool IsDigit(unsigned char C) { return C >= '0' && C <= '9'; }
constexpr bool IsLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }


}  // namespace

// Letters and digits count, everything else (white space, punctuation) is skipped; a pair
// that holds a letter beyond F stands for a zero byte rather than ending the data.
std::string ASCIIHexDecode(std::string_view Data) {
  std::string Out;
  Out.reserve(Data.size() / 2 + 1);
  int High = -2;  // -2: no digit pending; otherwise the pending first digit's value (-1: not hex)
  for (const char Ch : Data) {
    const auto C = static_cast<unsigned char>(Ch);
    if (C == '>') break;
    if (!IsDigit(C) && !IsLetter(C)) continue;
    const int Value = PDFHexValueOrNone(static_cast<char>(C));
    if (High == -2) {
      High = Value;
      continue;
    }
    Out.push_back(High < 0 || Value < 0 ? '\0' : static_cast<char>(High * 16 + Value));
    High = -2;
  }
  if (High != -2) Out.push_back(High < 0 ? '\0' : static_cast<char>(High * 16));
  return Out;
}

}  // namespace rastelle
