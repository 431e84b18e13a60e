/*
 * Evaluates PDF functions of types 0, 2, 3 and 4, each RunFunction mapping a list of inputs to a
 * list of outputs. The base constructor derives the input and output counts from half the Domain
 * and Range lengths. Type 0 interpolates packed samples, type 2 blends C0 and C1 by a power, and
 * type 3 picks one sub-function by Bounds and re-maps the input through Encode. Type 4 compiles
 * its calculator text once, in the constructor, into a flat token list whose blocks carry jump
 * indices, then runs it on a fresh stack each call. Bad or missing values fall back to defaults
 * instead of failing.
 */
#include "pdf/render/PDFFunction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/Limits.h"

namespace rastelle {

namespace {

// An index past the end reads as Default, so short arrays behave as if padded.
double At(const TDoubles& V, std::size_t I, double Default = 0) { return I < V.size() ? V[I] : Default; }

double ClampTo(double V, double Lo, double Hi) {
  // NaN is sent to the lower bound.
  if (std::isnan(V)) return Lo;
  // A reversed pair leaves the value alone, since std::clamp requires Lo <= Hi.
  return Lo <= Hi ? std::clamp(V, Lo, Hi) : V;
}

// Clips each output to its Range pair when there is one.
void ClipToRange(TDoubles& Out, const TDoubles& Range) {
  // Stops at whichever runs out first; outputs without a Range pair are left unclipped.
  for (std::size_t i = 0; i < Out.size() && 2 * i + 1 < Range.size(); ++i)
    Out[i] = ClampTo(Out[i], Range[2 * i], Range[2 * i + 1]);
}

double Interpolate(double X, double X0, double X1, double Y0, double Y1) {
  // A zero-width interval yields Y0 instead of dividing by zero. Example: 5 in [0, 10] mapped to
  // [0, 255] gives 127.5.
  return X1 == X0 ? Y0 : Y0 + (X - X0) * (Y1 - Y0) / (X1 - X0);
}

}  // namespace

// Integer halving ignores an odd trailing element.
TPDFFunction::TPDFFunction(int FunctionType, TDoubles Domain, TDoubles Range)
    : FFunctionType(FunctionType),
      FDomain(std::move(Domain)),
      FRange(std::move(Range)),
      FInputValueCount(static_cast<int>(FDomain.size() / 2)),
      FOutputValueCount(static_cast<int>(FRange.size() / 2)) {}

// --- type 0 ---------------------------------------------------------------------------

TPDFType0Function::TPDFType0Function(TDoubles Domain, TDoubles Range, std::vector<int> Size, int BitsPerSample,
                                     TDoubles Encode, TDoubles Decode, std::string Samples)
    : TPDFFunction(0, std::move(Domain), std::move(Range)),
      FSize(std::move(Size)),
      FBitsPerSample(BitsPerSample),
      FEncode(std::move(Encode)),
      FDecode(std::move(Decode)),
      FSamples(std::move(Samples)) {
  // Sizes below 1 become 1, so grid indices and the clamp to Size − 1 stay non-negative.
  for (int& s : FSize) s = std::max(s, 1);
  // Inputs without a size get size 1.
  FSize.resize(std::max<std::size_t>(FSize.size(), static_cast<std::size_t>(FInputValueCount)), 1);
  // A too-short Encode is replaced wholesale by [0, Size − 1] per input; a size of 256 gives [0
  // 255].
  if (FEncode.size() < 2 * static_cast<std::size_t>(FInputValueCount)) {
    FEncode.clear();
    for (int i = 0; i < FInputValueCount; ++i) {
      FEncode.push_back(0);
      FEncode.push_back(FSize[i] - 1);
    }
  }
  if (FDecode.empty()) FDecode = FRange;
  FSteps = FSize.empty() ? 2 : FSize[0];
}

double TPDFType0Function::Sample(std::size_t Index) const {
  if (FBitsPerSample <= 0 || FBitsPerSample > 32) return 0;
  const auto bits = static_cast<std::size_t>(FBitsPerSample);
  // A sample past the data (short or cut off) reads as 0.
  if (Index >= FSamples.size() * 8 / bits) return 0;
  if (bits == 8) return static_cast<unsigned char>(FSamples[Index]);
  std::size_t bit = Index * bits;
  std::uint64_t v = 0;
  // Bits are read high bit first across bytes: sample 1 at 12 bits is the low half of byte 1
  // followed by all of byte 2.
  for (std::size_t b = 0; b < bits; ++b, ++bit) {
    const unsigned char byte = static_cast<unsigned char>(FSamples[bit >> 3]);
    v = (v << 1) | ((byte >> (7 - (bit & 7))) & 1);
  }
  return static_cast<double>(v);
}

TDoubles TPDFType0Function::RunFunction(const TDoubles& Input) {
  const int inputs = FInputValueCount, outputs = FOutputValueCount;
  std::vector<int> lo(inputs), hi(inputs);
  std::vector<double> frac(inputs);
  for (int i = 0; i < inputs; ++i) {
    const double d0 = FDomain[2 * i], d1 = FDomain[2 * i + 1];
    const double x = ClampTo(At(Input, i), d0, d1);
    double e = Interpolate(x, d0, d1, FEncode[2 * i], FEncode[2 * i + 1]);
    // Example: Domain [0 1], Encode [0 255], and x 0.5 gives e = 127.5, so lo 127, hi 128 and frac
    // 0.5.
    e = ClampTo(e, 0, FSize[i] - 1);
    lo[i] = static_cast<int>(std::floor(e));
    hi[i] = static_cast<int>(std::ceil(e));
    frac[i] = e - lo[i];
  }
  // The largest sample value, for instance 255 at 8 bits.
  const double maxSample = std::ldexp(1.0, FBitsPerSample) - 1;
  TDoubles out(outputs);
  for (int o = 0; o < outputs; ++o) {
    // Multilinear interpolation over the 2^inputs corners around the point; corners whose
    // weight is zero are skipped, so a point on the grid costs one sample.
    double v = 0;
    // With more than 16 inputs only the all-lower corner is read, which keeps the shift in range.
    const int corners = inputs > 16 ? 1 : 1 << inputs;
    for (int c = 0; c < corners; ++c) {
      double weight = 1;
      std::size_t index = 0, stride = 1;
      for (int i = 0; i < inputs; ++i) {
        const bool upper = (c >> i) & 1;
        weight *= upper ? frac[i] : 1 - frac[i];
        // The first input varies fastest; each stride is the product of the sizes before it.
        index += stride * static_cast<std::size_t>(upper ? hi[i] : lo[i]);
        stride *= static_cast<std::size_t>(FSize[i]);
      }
      // Samples are interleaved by output, so output o of grid point index sits at outputs × index
      // + o.
      if (weight != 0) v += weight * Sample(static_cast<std::size_t>(outputs) * index + o);
    }
    const double dmin = At(FDecode, 2 * o), dmax = At(FDecode, 2 * o + 1);
    // Maps 0..maxSample onto the Decode pair: v 127.5 with Decode [0 1] gives 0.5.
    out[o] = maxSample > 0 ? dmin + (dmax - dmin) * v / maxSample : dmin;
  }
  ClipToRange(out, FRange);
  return out;
}

// --- type 2 ---------------------------------------------------------------------------

TPDFType2Function::TPDFType2Function(TDoubles Domain, TDoubles Range, TDoubles C0, TDoubles C1, double N)
    : TPDFFunction(2, std::move(Domain), std::move(Range)), FC0(std::move(C0)), FC1(std::move(C1)), FN(N) {
  // Missing C0 and C1 default to 0 and 1, giving a single output.
  if (FC0.empty()) FC0 = {0};
  if (FC1.empty()) FC1 = {1};
  // Without a Range, the output count comes from C0.
  if (FOutputValueCount == 0) FOutputValueCount = static_cast<int>(FC0.size());
}

TDoubles TPDFType2Function::RunFunction(const TDoubles& Input) {
  // The power applies to the first input as given; a missing input reads 0. With N 2 and x 0.5, xn
  // is 0.25.
  const double xn = std::pow(At(Input, 0), FN);
  TDoubles out(FOutputValueCount);
  for (int i = 0; i < FOutputValueCount; ++i) {
    // Entries past the end of C1 default to 1, and past C0 to 0.
    const double c0 = At(FC0, i), c1 = At(FC1, i, 1);
    out[i] = c0 + xn * (c1 - c0);
  }
  return out;
}

// --- type 3 ---------------------------------------------------------------------------

TPDFType3Function::TPDFType3Function(TDoubles Domain, TDoubles Range,
                                     std::vector<std::shared_ptr<TPDFFunction>> Functions, TDoubles Bounds,
                                     TDoubles Encode)
    : TPDFFunction(3, std::move(Domain), std::move(Range)),
      FNArray(std::move(Functions)),
      FBounds(std::move(Bounds)),
      FEncode(std::move(Encode)) {
  FSteps = 2;
  // Saturates: nested parts of huge sampled functions would overflow the sum.
  for (const auto& f : FNArray)
    if (f) FSteps = static_cast<int>(std::min<std::int64_t>(std::int64_t{FSteps} + f->Steps(), 1 << 30));
  // Without a Range, the output count comes from the first sub-function.
  if (FOutputValueCount == 0 && !FNArray.empty() && FNArray[0]) FOutputValueCount = FNArray[0]->OutputValueCount();
}

TDoubles TPDFType3Function::RunFunction(const TDoubles& Input) {
  if (FNArray.empty() || FDomain.size() < 2) return TDoubles(FOutputValueCount);
  const double x = ClampTo(At(Input, 0), FDomain[0], FDomain[1]);
  std::size_t k = 0;
  double lower = FDomain[0], upper = FDomain[1];
  // Sub-function k covers inputs up to Bounds[k], and the last covers up to the Domain end. A
  // bound belongs to the lower piece: Domain [0 1], Bounds [0.5], x 0.5 picks k 0; x 0.7 picks k 1
  // with lower 0.5.
  for (; k < FNArray.size(); ++k) {
    upper = k < FBounds.size() && k + 1 < FNArray.size() ? FBounds[k] : FDomain[1];
    if (x <= upper || k + 1 == FNArray.size()) break;
    lower = upper;
  }
  // Each sub-function's Encode pair defaults to [0 1].
  const double e0 = At(FEncode, 2 * k, 0), e1 = At(FEncode, 2 * k + 1, 1);
  // Example: 0.7 in [0.5, 1] with Encode [0 1] gives 0.4.
  const double mapped = Interpolate(x, lower, upper, e0, e1);
  if (!FNArray[k]) return TDoubles(FOutputValueCount);
  return FNArray[k]->RunFunction({mapped});
}

// --- type 4 ---------------------------------------------------------------------------

namespace {

// Matched by linear search in CompileSequence.
struct TOpName { std::string_view Name; TPDFOp Op; };
constexpr TOpName kOps[] = {
    {"abs", psOpAbs},       {"add", psOpAdd},         {"and", psOpAnd},     {"atan", psOpAtan},
    {"bitshift", psOpBitshift}, {"ceiling", psOpCeiling}, {"copy", psOpCopy}, {"cos", psOpCos},
    {"cvi", psOpCvi},       {"cvr", psOpCvr},         {"div", psOpDiv},     {"dup", psOpDup},
    {"eq", psOpEq},         {"exch", psOpExch},       {"exp", psOpExp},     {"false", psOpFalse},
    {"floor", psOpFloor},   {"ge", psOpGe},           {"gt", psOpGt},       {"idiv", psOpIdiv},
    {"index", psOpIndex},   {"le", psOpLe},           {"ln", psOpLn},       {"log", psOpLog},
    {"lt", psOpLt},         {"mod", psOpMod},         {"mul", psOpMul},     {"ne", psOpNe},
    {"neg", psOpNeg},       {"not", psOpNot},         {"or", psOpOr},       {"pop", psOpPop},
    {"roll", psOpRoll},     {"round", psOpRound},     {"sin", psOpSin},     {"sqrt", psOpSqrt},
    {"sub", psOpSub},       {"true", psOpTrue},       {"truncate", psOpTruncate}, {"xor", psOpXor},
    {"if", psOpIf},         {"ifelse", psOpIfelse},   {"return", psOpReturn},
};

// NUL, tab, line feed, form feed, carriage return and space.
bool IsPSWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// Braces become words of their own even when they touch other text: "{dup}" gives "{", "dup", "}".
std::vector<std::string_view> SplitWords(std::string_view Code) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < Code.size();) {
    if (IsPSWhite(Code[i])) {
      ++i;
    } else if (Code[i] == '{' || Code[i] == '}') {
      words.push_back(Code.substr(i++, 1));
    } else {
      std::size_t j = i;
      while (j < Code.size() && !IsPSWhite(Code[j]) && Code[j] != '{' && Code[j] != '}') ++j;
      words.push_back(Code.substr(i, j - i));
      i = j;
    }
  }
  return words;
}

std::int64_t ToInt(double V) {
  if (std::isnan(V)) return 0;
  V = std::nearbyint(V);
  // Saturates beyond ±9.2e18, where the cast to int64 would overflow.
  if (V >= 9.2e18) return INT64_MAX;
  if (V <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(V);
}

}  // namespace

TPDFType4Function::TPDFType4Function(TDoubles Domain, TDoubles Range, std::string_view Code)
    : TPDFFunction(4, std::move(Domain), std::move(Range)) {
  // Keeps the text between the first "{" and the last "}": "{ 1 add }" leaves " 1 add ".
  const auto open = Code.find('{');
  const auto close = Code.rfind('}');
  if (open != std::string_view::npos) Code = Code.substr(open + 1);
  if (close != std::string_view::npos && open != std::string_view::npos && close > open)
    Code = Code.substr(0, close - open - 1);
  Compile(SplitWords(Code));
}

void TPDFType4Function::Compile(const std::vector<std::string_view>& Words) {
  std::size_t pos = 0;
  while (pos < Words.size()) {
    // CompileSequence stops at a "}", so each stray one at the top level is skipped and compiling
    // goes on.
    CompileSequence(Words, pos, 0);
    if (pos < Words.size()) ++pos;  // a stray "}" at the top level
  }
}

// Compiles words up to the "}" closing the current block (left at Pos) or the end.
int TPDFType4Function::CompileSequence(const std::vector<std::string_view>& Words, std::size_t& Pos, int Depth) {
  while (Pos < Words.size() && Words[Pos] != "}") {
    const std::string_view w = Words[Pos];
    if (w == "{") {
      // Past the nesting limit only the "{" is skipped; the words after it are compiled at this
      // level.
      if (Depth >= limits::kMaxCalculatorNesting) {
        ++Pos;
        continue;
      }
      // The layout is the block token, then the then-part tokens, then any else-part tokens;
      // ElseStart marks the end of the then-part and Next marks the end of the whole construct,
      // which Execute uses as jump targets.
      const std::size_t blockIndex = FTokens.size();
      FTokens.push_back({psBlock});
      ++Pos;
      CompileSequence(Words, Pos, Depth + 1);
      if (Pos < Words.size()) ++Pos;  // "}"
      const int elseStart = static_cast<int>(FTokens.size());
      bool isIfElse = false;
      if (Pos < Words.size() && Words[Pos] == "{") {
        ++Pos;
        CompileSequence(Words, Pos, Depth + 1);
        if (Pos < Words.size()) ++Pos;
        isIfElse = true;
      }
      const bool closed = Pos < Words.size() && Words[Pos] == (isIfElse ? "ifelse" : "if");
      if (!closed) {
        // A procedure not consumed by if/ifelse has no meaning in a calculator function.
        FTokens.resize(blockIndex);
        continue;
      }
      ++Pos;
      FTokens[blockIndex].ElseStart = elseStart;
      FTokens[blockIndex].Next = static_cast<int>(FTokens.size());
      FTokens[blockIndex].IsIfElse = isIfElse;
      continue;
    }
    ++Pos;
    TToken t{psOperator};
    bool known = false;
    for (const auto& op : kOps) {
      if (op.Name == w) {
        t.Op = op.Op;
        known = true;
        break;
      }
    }
    if (!known) {
      double v = 0;
      const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
      // The whole word must parse as a number, so "1x" is dropped.
      if (ec != std::errc() || end != w.data() + w.size()) continue;  // unknown words are dropped
      // The kind depends only on spelling: "3" is an integer and "3.0" a real, both held as
      // double.
      t.Kind = w.find_first_of(".eE") == std::string_view::npos ? psInt : psReal;
      t.Value = v;
    } else if (t.Op == psOpIf || t.Op == psOpIfelse) {
      continue;  // without a block before it
    } else if (t.Op == psOpTrue || t.Op == psOpFalse) {
      // true and false become literals that push 1 and 0.
      t = {psBool, t.Op == psOpTrue ? 1.0 : 0.0};
    }
    FTokens.push_back(t);
  }
  return static_cast<int>(FTokens.size());
}

void TPDFType4Function::Push(double V) {
  // Pushes past the stack limit are silently lost.
  if (FStack.size() < limits::kMaxCalculatorStack) FStack.push_back(V);
}

double TPDFType4Function::Pop() {
  // Popping an empty stack yields 0, so underflow reads zeros.
  if (FStack.empty()) return 0;
  const double v = FStack.back();
  FStack.pop_back();
  return v;
}

// Runs tokens From up to To; it returns false once "return" has run, and every enclosing level
// passes that on, so the whole program stops.
bool TPDFType4Function::Execute(int From, int To, int Depth) {
  for (int i = From; i < To;) {
    const TToken& t = FTokens[i];
    if (t.Kind == psBlock) {
      // The condition counts as true when it rounds to 1, so 0.6 takes the then-part.
      const bool take = std::round(Pop()) == 1;
      bool go = true;
      if (take) go = Execute(i + 1, t.ElseStart, Depth + 1);
      else if (t.IsIfElse) go = Execute(t.ElseStart, t.Next, Depth + 1);
      if (!go) return false;
      // After either part, execution jumps past the whole construct.
      i = t.Next;
      continue;
    }
    ++i;
    if (t.Kind != psOperator) {
      Push(t.Value);
      continue;
    }
    switch (t.Op) {
      case psOpAbs: Push(std::fabs(Pop())); break;
      case psOpAdd: { double b = Pop(), a = Pop(); Push(a + b); break; }
      case psOpSub: { double b = Pop(), a = Pop(); Push(a - b); break; }
      case psOpMul: { double b = Pop(), a = Pop(); Push(a * b); break; }
      // Division by zero yields 0.
      case psOpDiv: { double b = Pop(), a = Pop(); Push(b == 0 ? 0 : a / b); break; }
      // Integer division truncates toward zero: -7 idiv 2 gives -3.
      case psOpIdiv: { auto b = ToInt(Pop()), a = ToInt(Pop()); Push(b == 0 || (b == -1 && a == INT64_MIN) ? 0 : static_cast<double>(a / b)); break; }
      // The remainder takes the sign of a: -7 mod 3 gives -1; a divisor of -1 gives 0 directly.
      case psOpMod: { auto b = ToInt(Pop()), a = ToInt(Pop()); Push(b == 0 || b == -1 ? 0 : static_cast<double>(a % b)); break; }
      case psOpNeg: Push(-Pop()); break;
      case psOpCeiling: Push(std::ceil(Pop())); break;
      case psOpFloor: Push(std::floor(Pop())); break;
      // Halves go up: 2.5 gives 3 and -2.5 gives -2.
      case psOpRound: Push(std::floor(Pop() + 0.5)); break;
      case psOpTruncate: Push(std::trunc(Pop())); break;
      case psOpCvi: Push(std::trunc(Pop())); break;
      case psOpCvr: break;
      case psOpSqrt: { double a = Pop(); Push(a < 0 ? 0 : std::sqrt(a)); break; }
      // Angles are in degrees.
      case psOpSin: Push(std::sin(Pop() * std::numbers::pi / 180)); break;
      case psOpCos: Push(std::cos(Pop() * std::numbers::pi / 180)); break;
      case psOpAtan: {
        double den = Pop(), num = Pop();
        double deg = std::atan2(num, den) * 180 / std::numbers::pi;
        // Results lie in [0, 360): num -1 with den 0 gives -90, which becomes 270.
        Push(deg < 0 ? deg + 360 : deg);
        break;
      }
      case psOpExp: { double e = Pop(), b = Pop(); Push(std::pow(b, e)); break; }
      case psOpLn: { double a = Pop(); Push(a > 0 ? std::log(a) : 0); break; }
      case psOpLog: { double a = Pop(); Push(a > 0 ? std::log10(a) : 0); break; }
      // Comparisons push 1 or 0.
      case psOpEq: { double b = Pop(), a = Pop(); Push(a == b); break; }
      case psOpNe: { double b = Pop(), a = Pop(); Push(a != b); break; }
      case psOpGt: { double b = Pop(), a = Pop(); Push(a > b); break; }
      case psOpGe: { double b = Pop(), a = Pop(); Push(a >= b); break; }
      case psOpLt: { double b = Pop(), a = Pop(); Push(a < b); break; }
      case psOpLe: { double b = Pop(), a = Pop(); Push(a <= b); break; }
      case psOpAnd: { auto b = ToInt(Pop()), a = ToInt(Pop()); Push(static_cast<double>(a & b)); break; }
      case psOpOr: { auto b = ToInt(Pop()), a = ToInt(Pop()); Push(static_cast<double>(a | b)); break; }
      case psOpXor: { auto b = ToInt(Pop()), a = ToInt(Pop()); Push(static_cast<double>(a ^ b)); break; }
      case psOpNot: {
        // The stack does not tell booleans from integers: 1.0 and 0.0 are taken as the
        // results of comparisons (so "not" of a comparison works with "if"), anything
        // else is complemented bit by bit.
        const double a = Pop();
        Push(a == 1 ? 0 : a == 0 ? 1 : static_cast<double>(~ToInt(a)));
        break;
      }
      case psOpBitshift: {
        const auto shift = ToInt(Pop());
        const auto v = static_cast<std::uint64_t>(ToInt(Pop()));
        if (shift >= 64 || shift <= -64) Push(0);
        else Push(static_cast<double>(static_cast<std::int64_t>(shift >= 0 ? v << shift : v >> -shift)));
        break;
      }
      case psOpPop: Pop(); break;
      case psOpExch: { double b = Pop(), a = Pop(); Push(b); Push(a); break; }
      case psOpDup: { double a = Pop(); Push(a); Push(a); break; }
      case psOpCopy: {
        const auto n = ToInt(Pop());
        // Copies the top n entries: 1 2 3 with "2 copy" gives 1 2 3 2 3. The loop end is fixed
        // before pushing begins.
        if (n > 0 && static_cast<std::uint64_t>(n) <= FStack.size())
          for (std::size_t k = FStack.size() - static_cast<std::size_t>(n), end = FStack.size(); k < end; ++k)
            Push(FStack[k]);
        break;
      }
      case psOpIndex: {
        const auto n = ToInt(Pop());
        // 0 index is the top entry; an index out of range pushes 0.
        Push(n >= 0 && static_cast<std::uint64_t>(n) < FStack.size() ? FStack[FStack.size() - 1 - static_cast<std::size_t>(n)] : 0);
        break;
      }
      case psOpRoll: {
        auto j = ToInt(Pop());
        const auto n = ToInt(Pop());
        if (n <= 0 || static_cast<std::uint64_t>(n) > FStack.size()) break;
        // j is brought into [0, n): with 1 2 3, "3 1 roll" gives 3 1 2, and "3 -1 roll" gives 2 3
        // 1.
        j %= n;
        if (j < 0) j += n;
        const auto first = FStack.end() - n;
        std::rotate(first, FStack.end() - j, FStack.end());
        break;
      }
      case psOpReturn: return false;
      default: break;  // true/false were compiled into booleans; if/ifelse into blocks
    }
  }
  return true;
}

TDoubles TPDFType4Function::RunFunction(const TDoubles& Input) {
  // Each call starts from an empty stack; the inputs are pushed in order, so the last input ends
  // up on top.
  FStack.clear();
  for (double v : Input) Push(v);
  Execute(0, static_cast<int>(FTokens.size()), 0);
  TDoubles out(FOutputValueCount);
  // Fills the outputs from the top of the stack down: a stack ending r g b gives [r g b], and
  // missing values read as 0.
  for (int i = FOutputValueCount - 1; i >= 0; --i) out[i] = Pop();
  ClipToRange(out, FRange);
  return out;
}

}  // namespace rastelle
