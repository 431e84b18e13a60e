/*
 * Splits PostScript text into tokens on demand: Next skips whitespace and % comments, then returns
 * one bracket, string, hex string, name or number as a view into the text. The position is the
 * only state, so callers can interleave Next with SkipBytes over binary data.
 */
#include "pdf/fonts/PDFPSTokenizer.h"

#include <charconv>
#include <cmath>

namespace rastelle {

std::string_view TPSTokenizer::SkipBytes(std::size_t N) {
  // Avail is zero once the position lies past the end, so both the substr start and the count stay
  // in range.
  const std::size_t Avail = FPos < FText.size() ? FText.size() - FPos : 0;
  if (N > Avail) N = Avail;
  std::string_view R = FText.substr(FPos < FText.size() ? FPos : FText.size(), N);
  FPos += N;
  return R;
}

TPSToken TPSTokenizer::Next() {
  TPSToken T;
  const std::size_t N = FText.size();
  for (;;) {
    while (FPos < N && IsWhite(FText[FPos])) ++FPos;
    // A comment runs to the next CR or LF; the loop then skips any further whitespace and
    // comments.
    if (FPos < N && FText[FPos] == '%') {
      while (FPos < N && FText[FPos] != '\n' && FText[FPos] != '\r') ++FPos;
      continue;
    }
    break;
  }
  if (FPos >= N) return T;
  const std::size_t Start = FPos;
  const char C = FText[FPos++];
  switch (C) {
    case '[': T.Kind = tkOpenArray; T.Text = FText.substr(Start, 1); return T;
    case ']': T.Kind = tkCloseArray; T.Text = FText.substr(Start, 1); return T;
    case '{': T.Kind = tkOpenProc; T.Text = FText.substr(Start, 1); return T;
    case '}': T.Kind = tkCloseProc; T.Text = FText.substr(Start, 1); return T;
    case '(': {
      int Depth = 1;
      while (FPos < N && Depth > 0) {
        const char D = FText[FPos++];
        // A backslash steps over the next byte so "\)" does not close the string; at the very end
        // this can leave FPos one past N, which the next line clamps.
        if (D == '\\') ++FPos;
        else if (D == '(') ++Depth;
        else if (D == ')') --Depth;
      }
      if (FPos > N) FPos = N;
      T.Kind = tkString;
      // Text excludes the outer parentheses and keeps escapes undecoded: "(a(b)c)" gives "a(b)c";
      // an unterminated string runs to the end of the text.
      T.Text = FText.substr(Start + 1, FPos - Start - 1 - (Depth == 0 ? 1 : 0));
      return T;
    }
    case '<': {
      if (FPos < N && FText[FPos] == '<') {  // dictionary brackets carry nothing we need
        ++FPos;
        T.Kind = tkExec;
        T.Text = FText.substr(Start, 2);
        return T;
      }
      while (FPos < N && FText[FPos] != '>') ++FPos;
      T.Kind = tkHexString;
      T.Text = FText.substr(Start + 1, FPos - Start - 1);
      if (FPos < N) ++FPos;
      return T;
    }
    case '>':
      if (FPos < N && FText[FPos] == '>') ++FPos;
      T.Kind = tkExec;
      T.Text = FText.substr(Start, FPos - Start);
      return T;
    case ')':
      T.Kind = tkExec;
      T.Text = FText.substr(Start, 1);
      return T;
    default: break;
  }
  const bool Literal = C == '/';
  if (Literal && FPos < N && FText[FPos] == '/') ++FPos;  // immediately evaluated names
  // A plain name's first character was already consumed, so the name starts one byte back; "/x"
  // and "//x" start after the slashes.
  const std::size_t NameStart = FPos - (Literal ? 0 : 1);
  while (FPos < N && !IsWhite(FText[FPos]) && !IsDelimiter(FText[FPos])) ++FPos;
  T.Text = FText.substr(NameStart, FPos - NameStart);
  if (Literal) {
    T.Kind = tkLiteral;
    return T;
  }
  double V = 0;
  const char* B = T.Text.data();
  const char* E = B + T.Text.size();
  if (B != E && *B == '+') ++B;
  auto R = std::from_chars(B, E, V, std::chars_format::general);
  // from_chars rejects a leading '+', hence the step above. The whole token must parse to a finite
  // value: "12", "-.5" and "+3" become numbers, while "16#FF", "inf" and out-of-range exponents
  // become executable names.
  if (R.ec == std::errc() && R.ptr == E && std::isfinite(V)) {
    T.Kind = tkNumber;
    T.Number = V;
  } else {
    T.Kind = tkExec;
  }
  return T;
}

}  // namespace rastelle
