#pragma once
// Tokens of the PostScript text around Type 1 charstrings: just enough to read the font
// and Private dictionaries. Binary charstring data is stepped over by the caller with
// SkipBytes.
#include <cstddef>
#include <string_view>

namespace rastelle {

enum TPSTokenKind { tkEnd, tkLiteral, tkExec, tkNumber, tkString, tkHexString, tkOpenArray, tkCloseArray,
                    tkOpenProc, tkCloseProc };

struct TPSToken {
  TPSTokenKind Kind = tkEnd;
  std::string_view Text;  // the name without "/" for literals
  double Number = 0;
};

class TPSTokenizer {
 public:
  explicit TPSTokenizer(std::string_view Text, std::size_t Pos = 0) : FText(Text), FPos(Pos) {}
  TPSToken Next();
  std::size_t Position() const { return FPos; }
  // Steps over N raw bytes (clamped to the end) and returns them.
  std::string_view SkipBytes(std::size_t N);
  bool AtEnd() const { return FPos >= FText.size(); }

  static bool IsWhite(char C) { return C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }
  static bool IsDelimiter(char C) {
    return C == '%' || C == '(' || C == ')' || C == '/' || C == '<' || C == '>' || C == '[' || C == ']' ||
           C == '{' || C == '}';
  }

 private:
  std::string_view FText;
  std::size_t FPos;
};

}  // namespace rastelle
