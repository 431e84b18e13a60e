#include "pdf/core/PDFParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFStructure.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// Object numbers come from reals in damaged files; out-of-range values saturate rather
// than wrap, so such a reference simply resolves to nothing.
std::int32_t Saturate32(double V) {
  if (std::isnan(V)) return 0;
  if (V <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (V >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(V);
}

// Leading "-" signs, digits, then "." and fraction digits; reading stops at any other
// byte. Values a double cannot hold read as 0.
double ReadReal(std::string_view T) {
  std::size_t I = 0;
  bool Negative = false;
  while (I < T.size() && T[I] == '-') {
    Negative = true;
    ++I;
  }
  std::size_t J = I;
  while (J < T.size() && IsPDFDigit(T[J])) ++J;
  if (J < T.size() && T[J] == '.') {
    ++J;
    while (J < T.size() && IsPDFDigit(T[J])) ++J;
  }
  double V = 0;
  if (std::from_chars(T.data() + I, T.data() + J, V, std::chars_format::fixed).ec != std::errc()) V = 0;
  return Negative ? -V : V;
}

double NumberValue(std::string_view T, bool HasDot, bool HasE) {
  if (HasE) {
    const std::size_t E = T.find('E');
    const double Mantissa = ReadReal(T.substr(0, E));
    std::int32_t Exp = 0;
    const char* End = T.data() + T.size();
    auto R = std::from_chars(T.data() + E + 1, End, Exp);
    if (R.ec != std::errc() || R.ptr != End) Exp = 0;
    const double V = Mantissa * std::pow(10.0, Exp);
    return std::isfinite(V) ? V : 0;
  }
  if (!HasDot && T.size() < 9) {
    std::int32_t V = 0;
    auto R = std::from_chars(T.data(), T.data() + T.size(), V);
    return R.ec == std::errc() && R.ptr == T.data() + T.size() ? V : 0;
  }
  return ReadReal(T);
}

// The bytes between the parentheses of a literal string in object syntax.
std::string DecodeLiteralBody(std::string_view B) {
  std::string Out;
  Out.reserve(B.size());
  std::size_t I = 0;
  while (I < B.size()) {
    const char C = B[I];
    if (C == '\r') {
      Out += '\n';
      ++I;
      if (I < B.size() && B[I] == '\n') ++I;
      continue;
    }
    if (C != '\\' || I + 1 >= B.size()) {
      Out += C;
      ++I;
      continue;
    }
    const char D = B[I + 1];
    if (IsPDFDigit(D)) {
      std::size_t J = I + 1;
      unsigned V = 0;
      for (int Count = 0; J < B.size() && Count < 3 && IsPDFDigit(B[J]); ++J, ++Count) V = V * 8 + static_cast<unsigned>(B[J] - '0');
      Out += static_cast<char>(V & 0xFF);
      I = J;
      continue;
    }
    I += 2;
    switch (D) {
      case '\n': break;
      case '\r':
        if (I < B.size() && B[I] == '\n') ++I;
        break;
      case '(': case ')': case '\\': Out += D; break;
      case 'b': Out += '\b'; break;
      case 'f': Out += '\f'; break;
      case 'n': Out += '\n'; break;
      case 'r': Out += '\r'; break;
      case 't': Out += '\t'; break;
      default:
        Out += '\\';
        Out += D;
    }
  }
  return Out;
}

// Hex digit pairs of Text (other bytes skipped); an odd last digit is padded with "0".
std::string HexBytes(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size() / 2 + 1);
  int High = -1;
  for (char C : Text) {
    if (!IsPDFHexDigit(C)) continue;
    if (High < 0) {
      High = PDFHexValue(C);
    } else {
      Out += static_cast<char>(High << 4 | PDFHexValue(C));
      High = -1;
    }
  }
  if (High >= 0) Out += static_cast<char>(High << 4);
  return Out;
}

}  // namespace

// Recursive descent over bytes in memory, 0-based internally. Every read is checked
// against the end; nesting is bounded by limits::kMaxObjectNesting; no input byte costs
// more than a constant amount of work or memory, apart from the objects it describes.
class TPDFObjectParser {
 public:
  TPDFObjectParser(TPDFStructure& Arena, std::string_view Source, std::size_t Pos)
      : FArena(Arena), FS(Source), FPos(Pos) {}

  std::size_t Pos() const noexcept { return FPos; }

  // One object at the current position, or nullptr (nothing consumed but whitespace and
  // comments) when none starts there.
  TPDFObject* ParseObject() {
    SkipWhite();
    if (FPos >= FS.size()) return nullptr;
    const char C = FS[FPos];
    switch (C) {
      case '<':
        return FPos + 1 < FS.size() && FS[FPos + 1] == '<' ? ParseDictionary() : ParseHex();
      case '[': return ParseArray();
      case '(': return ParseLiteral();
      case '/': return ParseName();
      case 't': return Keyword("true") ? Make<TPDFBoolean>(true) : nullptr;
      case 'f': return Keyword("false") ? Make<TPDFBoolean>(false) : nullptr;
      case 'n': return Keyword("null") ? Make<TPDFNull>() : nullptr;
      default:
        return C == '-' || C == '.' || IsPDFDigit(C) ? ParseNumber() : nullptr;
    }
  }

  template <class T, class... Args>
  T* Make(Args&&... A) {
    T* O = FArena.Make<T>(std::forward<Args>(A)...);
    O->FChanged = false;
    return O;
  }

 private:
  void SkipWhite() {
    while (FPos < FS.size()) {
      const char C = FS[FPos];
      if (IsPDFWhite(C)) {
        ++FPos;
      } else if (C == '%') {
        while (FPos < FS.size() && FS[FPos] != '\r' && FS[FPos] != '\n') ++FPos;
      } else {
        break;
      }
    }
  }

  bool Keyword(std::string_view Word) {
    if (FS.substr(FPos, Word.size()) != Word) return false;
    const std::size_t End = FPos + Word.size();
    if (End < FS.size() && !IsPDFWhiteOrDelimiter(FS[End])) return false;
    FPos = End;
    return true;
  }

  TPDFObject* ParseDictionary() {
    if (FDepth >= limits::kMaxObjectNesting) return nullptr;
    ++FDepth;
    FPos += 2;
    auto* D = Make<TPDFDictionary>();
    // Large dictionaries get a key index so that damaged input with many thousand keys
    // stays linear; ordinary ones search their few entries.
    std::unordered_map<std::string_view, std::size_t> Index;
    for (;;) {
      TPDFObject* Key = ParseObject();
      TPDFObject* Value = ParseObject();
      auto* Name = PDFAs<TPDFName>(Key);
      if (!Name || !Value) break;
      AddEntry(*D, Name, Value, Index);
    }
    if (FPos + 1 < FS.size() && FS[FPos] == '>' && FS[FPos + 1] == '>') FPos += 2;
    --FDepth;
    return D;
  }

  static void AddEntry(TPDFDictionary& D, TPDFName* Key, TPDFObject* Value,
                       std::unordered_map<std::string_view, std::size_t>& Index) {
    constexpr std::size_t kIndexFrom = 16;
    auto& E = D.FEntries;
    if (E.size() < kIndexFrom) {
      for (TPDFEntry& Entry : E) {
        if (Entry.Key->Value() == Key->Value()) {
          Entry.Value = Value;
          return;
        }
      }
    } else {
      if (Index.empty())
        for (std::size_t I = 0; I < E.size(); ++I) Index.emplace(E[I].Key->Value(), I);
      auto [It, Added] = Index.emplace(Key->Value(), E.size());
      if (!Added) {
        E[It->second].Value = Value;
        return;
      }
    }
    E.push_back({Key, Value});
  }

  TPDFObject* ParseArray() {
    if (FDepth >= limits::kMaxObjectNesting) return nullptr;
    ++FDepth;
    ++FPos;
    auto* A = Make<TPDFArray>();
    while (TPDFObject* Item = ParseObject()) {
      A->FItems.push_back(Item);
      if (A->FItems.size() == 1 && PDFAs<TPDFIndRef>(Item) && FPos < FS.size() && FS[FPos] != ']')
        A->FItems.reserve(1 + CountReferencesAhead());
    }
    if (FPos < FS.size() && FS[FPos] == ']') ++FPos;
    --FDepth;
    return A;
  }

  // The "R"s of a run of references ahead (digits, whitespace and "R" only), so that a
  // long page array is allocated once. Stopping at any other byte keeps the look-ahead
  // within bytes this array will consume.
  std::size_t CountReferencesAhead() const {
    std::size_t Count = 0;
    for (std::size_t I = FPos; I < FS.size(); ++I) {
      const char C = FS[I];
      if (C == 'R') ++Count;
      else if (!IsPDFDigit(C) && !IsPDFWhite(C)) break;
    }
    return Count;
  }

  TPDFObject* ParseNumber() {
    const std::size_t Start = FPos;
    bool Dot = FS[FPos] == '.';
    bool E = false;
    std::size_t I = FPos + 1;
    for (; I < FS.size(); ++I) {
      const char C = FS[I];
      if (E) {
        if (!(IsPDFDigit(C) || C == '.' || C == '-' || C == 'E')) break;
      } else if (C == '.' && !Dot) {
        Dot = true;
      } else if (C == 'E') {
        E = true;
      } else if (!IsPDFDigit(C)) {
        break;
      }
    }
    const std::string_view Text = FS.substr(Start, I - Start);
    const double Value = NumberValue(Text, Dot, E);
    FPos = I;
    if (Text.find('.') == std::string_view::npos) {
      if (TPDFObject* Ref = ParseReferenceTail(Value)) return Ref;
    }
    return Make<TPDFNumeric>(Value);
  }

  // After a first number: "Gen R" makes a reference; anything else leaves the position
  // where it was.
  TPDFObject* ParseReferenceTail(double ObjNum) {
    const std::size_t Save = FPos;
    SkipWhite();
    if (FPos < FS.size() && IsPDFDigit(FS[FPos])) {
      std::size_t J = FPos;
      bool Dot = false;
      for (; J < FS.size(); ++J) {
        if (FS[J] == '.' && !Dot) Dot = true;
        else if (!IsPDFDigit(FS[J])) break;
      }
      const std::string_view GenText = FS.substr(FPos, J - FPos);
      FPos = J;
      SkipWhite();
      if (FPos < FS.size() && FS[FPos] == 'R') {
        ++FPos;
        return Make<TPDFIndRef>(Saturate32(ObjNum), Saturate32(NumberValue(GenText, Dot, false)));
      }
    }
    FPos = Save;
    return nullptr;
  }

  TPDFObject* ParseLiteral() {
    // An unterminated string ends every container around it at this same position, each
    // of which asks again: the search to the end of the source is made once per call.
    if (FPos == FUnterminatedAt) return nullptr;
    int Level = 1;
    std::size_t I = FPos + 1;
    for (; I < FS.size(); ++I) {
      const char C = FS[I];
      if (C == '\\' && I + 1 < FS.size() && (FS[I + 1] == '(' || FS[I + 1] == ')' || FS[I + 1] == '\\')) {
        ++I;
      } else if (C == '(') {
        ++Level;
      } else if (C == ')' && --Level == 0) {
        break;
      }
    }
    if (I >= FS.size()) {  // unterminated: no object
      FUnterminatedAt = FPos;
      return nullptr;
    }
    std::string Value = DecodeLiteralBody(FS.substr(FPos + 1, I - FPos - 1));
    FPos = I + 1;
    return Make<TPDFString>(std::move(Value), smLiteral);
  }

  TPDFObject* ParseHex() {
    const std::size_t Close = FS.find('>', FPos + 1);
    const std::size_t End = Close == std::string_view::npos ? FS.size() : Close;
    std::string Value = HexBytes(FS.substr(FPos + 1, End - FPos - 1));
    FPos = Close == std::string_view::npos ? FS.size() : Close + 1;
    return Make<TPDFString>(std::move(Value), smHex);
  }

  TPDFObject* ParseName() {
    std::size_t J = FPos + 1;
    while (J < FS.size() && !IsPDFWhiteOrDelimiter(FS[J])) ++J;
    const std::string_view Raw = FS.substr(FPos + 1, J - FPos - 1);
    FPos = J;
    if (Raw.find('#') == std::string_view::npos) return Make<TPDFName>(Raw);
    return Make<TPDFName>(std::string_view(DecodeName(Raw)));
  }

  TPDFStructure& FArena;
  std::string_view FS;
  std::size_t FPos;
  int FDepth = 0;
  std::size_t FUnterminatedAt = std::string_view::npos;
};

TPDFObject* TPDFStructure::DecodeWithLength(std::string_view Source, std::int64_t& ObjectLength, std::int64_t StartPos) {
  ObjectLength = 0;
  if (StartPos >= 1 && static_cast<std::uint64_t>(StartPos) <= Source.size()) {
    try {
      TPDFObjectParser P(*this, Source, static_cast<std::size_t>(StartPos - 1));
      if (TPDFObject* O = P.ParseObject()) {
        ObjectLength = static_cast<std::int64_t>(P.Pos()) - (StartPos - 1);
        return O;
      }
    } catch (const std::exception&) {
      // Leniency: whatever went wrong (memory included) makes this object null.
    }
  }
  TPDFObjectParser P(*this, Source, 0);
  return P.Make<TPDFNull>();
}

std::string DecodeString(std::string_view Source) {
  if (Source.size() < 2) return {};
  const std::string_view B = Source.substr(1, Source.size() - 2);
  std::string Out;
  Out.reserve(B.size());
  // An octal escape of N digits is taken when they are all digits and spell at most
  // 777, 77 or 7 when read in decimal.
  const auto Octal = [&](std::size_t At, int N, int Max, int& Value) {
    if (At + static_cast<std::size_t>(N) > B.size()) return false;
    int Dec = 0, Oct = 0;
    for (int K = 0; K < N; ++K) {
      const char C = B[At + static_cast<std::size_t>(K)];
      if (!IsPDFDigit(C)) return false;
      Dec = Dec * 10 + (C - '0');
      Oct = Oct * 8 + (C - '0');
    }
    if (Dec > Max) return false;
    Value = Oct & 0xFF;
    return true;
  };
  std::size_t I = 0;
  while (I < B.size()) {
    if (B[I] != '\\') {
      Out += B[I++];
      continue;
    }
    if (I + 1 >= B.size()) break;  // a lone backslash at the end is dropped
    const char D = B[I + 1];
    switch (D) {
      case 'b': Out += '\b'; I += 2; continue;
      case 't': Out += '\t'; I += 2; continue;
      case 'n': Out += '\n'; I += 2; continue;
      case 'f': Out += '\f'; I += 2; continue;
      case 'r': Out += '\r'; I += 2; continue;
      case '(': case ')': case '\\': Out += D; I += 2; continue;
      case '\n': I += 2; continue;
      case '\r':
        I += 2;
        if (I < B.size() && B[I] == '\n') ++I;
        continue;
      default: break;
    }
    int Value = 0;
    if (Octal(I + 1, 3, 777, Value)) {
      Out += static_cast<char>(Value);
      I += 4;
    } else if (Octal(I + 1, 2, 77, Value)) {
      Out += static_cast<char>(Value);
      I += 3;
    } else if (Octal(I + 1, 1, 7, Value)) {
      Out += static_cast<char>(Value);
      I += 2;
    } else {
      Out += D;
      I += 2;
    }
  }
  return Out;
}

std::string DecodeName(std::string_view Raw) {
  std::string Value;
  Value.reserve(Raw.size());
  for (std::size_t I = 0; I < Raw.size(); ++I) {
    if (Raw[I] == '#' && I + 2 < Raw.size() && IsPDFHexDigit(Raw[I + 1]) && IsPDFHexDigit(Raw[I + 2])) {
      Value += static_cast<char>(PDFHexValue(Raw[I + 1]) << 4 | PDFHexValue(Raw[I + 2]));
      I += 2;
    } else {
      Value += Raw[I];
    }
  }
  return Value;
}

std::string DecodeHex(std::string_view Source) {
  const std::size_t Begin = !Source.empty() && Source[0] == '<' ? 1 : 0;
  const std::size_t Close = Source.find('>', Begin);
  const std::string_view Body = Source.substr(Begin, (Close == std::string_view::npos ? Source.size() : Close) - Begin);
  std::string Digits;
  Digits.reserve(Body.size() + 1);
  for (char C : Body)
    if (IsPDFAlnum(C)) Digits += PDFUpper(C);
  if (Digits.size() % 2) Digits += '0';
  std::string Out;
  Out.reserve(Digits.size() / 2);
  for (std::size_t I = 0; I < Digits.size(); I += 2) {
    const char H = Digits[I], L = Digits[I + 1];
    Out += IsPDFHexDigit(H) && IsPDFHexDigit(L) ? static_cast<char>(PDFHexValue(H) << 4 | PDFHexValue(L)) : '\0';
  }
  return Out;
}

}  // namespace rastelle
