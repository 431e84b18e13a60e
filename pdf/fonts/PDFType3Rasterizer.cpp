/*
 * Reads a Type 3 font dictionary and replays glyph procedures as outlines. LoadFromPDFDict keeps
 * the FontMatrix when it holds six finite numbers, decodes each CharProcs stream once within a
 * byte budget, and pairs every name with its procedure's index in a sorted list; FindProc and
 * GetCharProc search that list, so a load must come first. RenderToCanvas tokenises one procedure
 * with TProcTokens, which skips strings, dictionaries and inline images, and sends path operators
 * and q, Q and cm through a matrix built from the position and the caller's matrix into a
 * TPDFGlyphOutline.
 */
#include "pdf/fonts/PDFType3Rasterizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// PDF white space, with NUL included.
bool IsSpace(unsigned char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
bool IsDelimiter(unsigned char C) {
  return IsSpace(C) || C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' ||
         C == '/' || C == '%';
}

// Tokens of a glyph procedure for the outline reading: strings, hexadecimal strings and
// dictionaries are skipped whole, so their bytes never read as operators.
class TProcTokens {
 public:
  // Holds a view only, so the procedure text must outlive the tokenizer.
  explicit TProcTokens(std::string_view Text) : FText(Text) {}

  // Yields the next token after white space and % comments; false at the end of the text.
  bool Next(std::string_view& Token) {
    const std::size_t n = FText.size();
    while (FPos < n) {
      const unsigned char c = static_cast<unsigned char>(FText[FPos]);
      if (IsSpace(c)) {
        ++FPos;
      } else if (c == '%') {
        while (FPos < n && FText[FPos] != '\n' && FText[FPos] != '\r') ++FPos;
      } else {
        break;
      }
    }
    if (FPos >= n) return false;
    const std::size_t start = FPos;
    const char c = FText[FPos];
    if (c == '(') {
      // Parentheses nest by depth and a backslash skips the byte after it; an unterminated string
      // runs to the end.
      int depth = 0;
      for (; FPos < n; ++FPos) {
        if (FText[FPos] == '\\') { ++FPos; continue; }
        if (FText[FPos] == '(') ++depth;
        else if (FText[FPos] == ')' && --depth == 0) { ++FPos; break; }
      }
    } else if (c == '<') {
      // "<<" skips to the next ">>", "<" to the next ">"; when unmatched, to the end.
      const bool dict = FPos + 1 < n && FText[FPos + 1] == '<';
      const std::size_t close = FText.find(dict ? ">>" : ">", FPos + 1);
      FPos = close == std::string_view::npos ? n : close + (dict ? 2 : 1);
    } else if (IsDelimiter(static_cast<unsigned char>(c)) && c != '/') {
      ++FPos;
    } else {
      // A name keeps its leading slash and, like a number or operator, runs to the next delimiter,
      // so "/A" never parses as a number.
      ++FPos;
      while (FPos < n && !IsDelimiter(static_cast<unsigned char>(FText[FPos]))) ++FPos;
    }
    // A backslash as the last byte leaves FPos one past the end, hence the clamp.
    Token = FText.substr(start, std::min(FPos, n) - start);
    FPos = std::min(FPos, n);
    return true;
  }

  // Moves past the data of an inline image: to just after the next "EI" that stands
  // as a token of its own.
  void SkipInlineImage() {
    const std::size_t n = FText.size();
    // EI counts only after white space and before a delimiter or the end; with no such match the
    // rest of the procedure is skipped.
    for (std::size_t p = FText.find("EI", FPos); p != std::string_view::npos; p = FText.find("EI", p + 1)) {
      const bool before = p > 0 && IsSpace(static_cast<unsigned char>(FText[p - 1]));
      const bool after = p + 2 >= n || IsDelimiter(static_cast<unsigned char>(FText[p + 2]));
      if (before && after) {
        FPos = p + 2;
        return;
      }
    }
    FPos = n;
  }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

bool ParseNumber(std::string_view T, double& V) {
  // from_chars rejects a leading '+', so it is stripped; the whole token must parse to a finite
  // value, so "m" or "1.2x" fall through as operators.
  if (!T.empty() && T[0] == '+') T.remove_prefix(1);
  const auto r = std::from_chars(T.data(), T.data() + T.size(), V);
  return r.ec == std::errc() && r.ptr == T.data() + T.size() && std::isfinite(V);
}

}  // namespace

TPDFObject* TPDFType3Rasterizer::Resolve(TPDFObject* O) const {
  // Indirect references go through FOnFindObject when set, else PDFResolve; other objects come
  // back unchanged.
  if (auto* Ref = PDFAs<TPDFIndRef>(O)) return FOnFindObject ? FOnFindObject(*Ref) : PDFResolve(O);
  return O;
}

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  // Clears earlier state first, so a null or damaged dictionary leaves no glyphs from a previous
  // load.
  FDict = Dict;
  FontMatrix = {};
  FCharNames.clear();
  FCharProcs.clear();
  if (!Dict) return;
  if (const auto* M = PDFAs<TPDFArray>(Resolve(Dict->FindValueByKeyName("FontMatrix"))); M && M->Count() == 6) {
    double V[6];
    bool Ok = true;
    for (std::size_t I = 0; I < 6 && Ok; ++I) {
      const auto* N = PDFAs<TPDFNumeric>(Resolve(M->Items(static_cast<std::int64_t>(I))));
      Ok = N && std::isfinite(N->AsDouble());
      V[I] = Ok ? N->AsDouble() : 0;
    }
    if (Ok) FontMatrix = {V[0], V[1], V[2], V[3], V[4], V[5]};
  }
  const auto* Procs = PDFAs<TPDFDictionary>(Resolve(Dict->FindValueByKeyName("CharProcs")));
  if (!Procs) return;
  // A stream shared by several names is decoded once and those names share its index.
  std::unordered_map<const TPDFStream*, std::size_t> Decoded;  // names sharing one stream
  std::size_t Total = 0;
  for (std::size_t I = 0; I < Procs->Count(); ++I) {
    TPDFObject* Value = Procs->ValueAt(static_cast<std::int64_t>(I));
    auto* Stream = PDFAs<TPDFStream>(Resolve(Value));
    if (!Stream) continue;
    std::size_t Index;
    if (const auto It = Decoded.find(Stream); It != Decoded.end()) {
      Index = It->second;
    } else {
      // The budget is checked before and after decoding: a procedure that crosses it is dropped
      // and later new streams are skipped, but names of streams already kept are still added.
      if (Total > limits::kMaxType3ProcedureBytes) continue;
      auto* Ref = PDFAs<TPDFIndRef>(Value);
      // Ref is null when the procedure is a direct object.
      if (FOnDecrypt) FOnDecrypt(Stream, Ref);
      std::string Data = Stream->GetDecodedStream();
      if (FOnEncrypt) FOnEncrypt(Stream, Ref);
      Total += Data.size();
      if (Total > limits::kMaxType3ProcedureBytes) continue;
      Index = FCharProcs.size();
      FCharProcs.push_back(std::move(Data));
      Decoded.emplace(Stream, Index);
    }
    FCharNames.emplace_back(std::string(Procs->KeyAt(static_cast<std::int64_t>(I))), Index);
  }
  // Stable, so that a name given twice keeps its first procedure.
  std::stable_sort(FCharNames.begin(), FCharNames.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
}

const std::string* TPDFType3Rasterizer::FindProc(std::string_view CharName) const {
  // Binary search over the sorted names; with duplicates lower_bound finds the first, the one the
  // stable sort kept in front.
  const auto It = std::lower_bound(FCharNames.begin(), FCharNames.end(), CharName,
                                   [](const auto& E, std::string_view N) { return E.first < N; });
  if (It == FCharNames.end() || It->first != CharName) return nullptr;
  return &FCharProcs[It->second];
}

std::string TPDFType3Rasterizer::GetCharProc(std::string_view CharName) const {
  const std::string* Proc = FindProc(CharName);
  // A missing name and an empty procedure both give an empty string.
  return Proc ? *Proc : std::string();
}

bool TPDFType3Rasterizer::RenderToCanvas(double RX, double RY, std::string_view CharName, const TPDFXForm& Mat,
                                         TPDFGlyphOutline& Outline) const {
  const std::string* Proc = FindProc(CharName);
  if (!Proc) return false;
  // Combines a translation by RX, RY with Mat through Multiply; after this the result is true even
  // if nothing is drawn.
  TPDFXForm M = Multiply({1, 0, 0, 1, RX, RY}, Mat);
  TProcTokens Tokens(*Proc);
  std::vector<double> Nums;
  std::vector<TPDFXForm> Saved;
  TPDFPoint Current;
  auto Pop = [&](double* Out, std::size_t Count) {
    // Copies the last Count operands; since operands are cleared after each operator, "1 2 3 m"
    // moves to (2, 3).
    if (Nums.size() < Count) return false;
    std::copy(Nums.end() - static_cast<std::ptrdiff_t>(Count), Nums.end(), Out);
    return true;
  };
  auto At = [&](double X, double Y) { return Transform(M, {X, Y}); };
  std::string_view Tok;
  while (Tokens.Next(Tok)) {
    double V = 0;
    if (ParseNumber(Tok, V)) {
      if (Nums.size() < 64) Nums.push_back(V);
      continue;
    }
    double A[6];
    if (Tok == "m" && Pop(A, 2)) {
      Current = At(A[0], A[1]);
      Outline.MoveTo(Current.X, Current.Y);
    } else if (Tok == "l" && Pop(A, 2)) {
      Current = At(A[0], A[1]);
      Outline.LineTo(Current.X, Current.Y);
    } else if (Tok == "c" && Pop(A, 6)) {
      const TPDFPoint P1 = At(A[0], A[1]), P2 = At(A[2], A[3]);
      Current = At(A[4], A[5]);
      Outline.CurveTo(P1.X, P1.Y, P2.X, P2.Y, Current.X, Current.Y);
    } else if (Tok == "v" && Pop(A, 4)) {
      // The first control point is the current point, already in output space.
      const TPDFPoint P1 = Current, P2 = At(A[0], A[1]);
      Current = At(A[2], A[3]);
      Outline.CurveTo(P1.X, P1.Y, P2.X, P2.Y, Current.X, Current.Y);
    } else if (Tok == "y" && Pop(A, 4)) {
      const TPDFPoint P1 = At(A[0], A[1]);
      Current = At(A[2], A[3]);
      // The second control point coincides with the end point.
      Outline.CurveTo(P1.X, P1.Y, Current.X, Current.Y, Current.X, Current.Y);
    } else if (Tok == "re" && Pop(A, 4)) {
      const TPDFPoint P[4] = {At(A[0], A[1]), At(A[0] + A[2], A[1]), At(A[0] + A[2], A[1] + A[3]), At(A[0], A[1] + A[3])};
      Outline.MoveTo(P[0].X, P[0].Y);
      for (int I = 1; I < 4; ++I) Outline.LineTo(P[I].X, P[I].Y);
      Outline.ClosePath();
      // The rectangle's first corner becomes the current point.
      Current = P[0];
    } else if (Tok == "h") {
      Outline.ClosePath();
    } else if (Tok == "q") {
      // Up to 64 saved matrices; Q with none saved is ignored.
      if (Saved.size() < 64) Saved.push_back(M);
    } else if (Tok == "Q") {
      if (!Saved.empty()) {
        M = Saved.back();
        Saved.pop_back();
      }
    } else if (Tok == "cm" && Pop(A, 6)) {
      M = Multiply({A[0], A[1], A[2], A[3], A[4], A[5]}, M);
    } else if (Tok == "BI") {
      // Skips the image bytes so they are never read as operators.
      Tokens.SkipInlineImage();
    }
    // Every other token, and an operator short of operands, discards the pending operands.
    Nums.clear();
  }
  Outline.Finish();
  return true;
}

}  // namespace rastelle
