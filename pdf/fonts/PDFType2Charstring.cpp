// Type 2 charstring translation into the command list.
#include <algorithm>
#include <cmath>

#include "pdf/fonts/PDFFontProgramTables.h"
#include "pdf/fonts/PDFType1Decoder.h"
#include "platform/Limits.h"

namespace rastelle {

// Per-glyph translation state, shared by the charstring and every subroutine it calls: the operand
// stack, the stem count that sizes hint masks, whether the width slot is used up, whether this run
// draws a seac part (which blocks a nested seac), the stop flag set by endchar or the work limit,
// the 32 put/get slots and the random seed.
struct TPDFType1Decoder::TType2Run {
  std::vector<double> Stack;
  int Hints = 0;
  bool WidthDone = false;
  bool InSeac = false;
  bool Done = false;
  double Transient[32] = {};
  std::uint32_t Seed = 1;
};

namespace {

// Bias added to a subroutine number, by the size of its INDEX.
int SubrBias(std::size_t Count) { return Count < 1240 ? 107 : Count < 33900 ? 1131 : 32768; }

}  // namespace

// Local subroutines come from the Font DICT that FFDSel picks when it indexes FCIDSubrs;
// otherwise, FFDSel of -1 included, the top Private DICT's FSubrs are used.
const std::vector<std::string_view>& TPDFType1Decoder::LocalSubrs() const {
  if (FFDSel >= 0 && static_cast<std::size_t>(FFDSel) < FCIDSubrs.size()) return FCIDSubrs[static_cast<std::size_t>(FFDSel)];
  return FSubrs;
}

// Widths are picked the same way: the selected Font DICT's default and nominal widths when FFDSel
// indexes FCIDWidths, else the top Private DICT's.
TPDFType1Decoder::TCFFWidths TPDFType1Decoder::CurrentWidths() const {
  if (FFDSel >= 0 && static_cast<std::size_t>(FFDSel) < FCIDWidths.size()) return FCIDWidths[static_cast<std::size_t>(FFDSel)];
  return FWidths;
}

// Resets the command list and work counter for a new glyph and presets the width to defaultWidthX,
// which a width operand later replaces; the hsbw item carries zeros because the width goes to
// FGlyphWidth. Returns true however the run ends.
bool TPDFType1Decoder::DecodeType2Charstring(std::string_view Charstring) {
  FCharStack.clear();
  FWork = 0;
  FGlyphWidth = CurrentWidths().Default;
  const double Zero[2] = {0, 0};
  Emit("hsbw", Zero, 2);
  TType2Run S;
  S.Stack.reserve(limits::kMaxCharstringStack);
  Type2Exec(S, Charstring, 0);
  return true;
}

// endchar with four arguments: base and accent by StandardEncoding code.
bool TPDFType1Decoder::Type2Seac(TType2Run& S, int Depth) {
  // The caller guarantees at least four operands, any width already removed; the last four are
  // adx, ady, base code and accent code.
  const std::vector<double>& St = S.Stack;
  const std::size_t N = St.size();
  const double Adx = St[N - 4], Ady = St[N - 3];
  const int Base = static_cast<int>(St[N - 2]), Accent = static_cast<int>(St[N - 1]);
  // Each part is a fresh run marked InSeac and WidthDone, so it cannot start another seac or
  // overwrite the composite's width; a code with no glyph draws nothing. Parts share Depth and the
  // FWork budget.
  auto Part = [&](int Code) {
    const int Index = FindCharString(StandardEncodingName(Code));
    if (Index < 0) return;
    TType2Run P;
    P.InSeac = true;
    P.WidthDone = true;
    Type2Exec(P, FCharStringValues[static_cast<std::size_t>(Index)], Depth);
  };
  // Order matters: base outline, then a seac item with zero side bearing and the accent offset,
  // then the accent outline.
  Part(Base);
  const double Args[3] = {0, Adx, Ady};
  Emit("seac", Args, 3);
  Part(Accent);
  return true;
}

// Passes the same run S into subroutines, so stack, hints and width state carry across calls.
// Returns false once S.Done is set (endchar or work limit), making every calling level stop at
// once; returns true at a return operator or when the bytes run out.
bool TPDFType1Decoder::Type2Exec(TType2Run& S, std::string_view Code, int Depth) {
  std::vector<double>& St = S.Stack;
  auto Push = [&](double V) { PushOperand(St, V); };
  // An empty stack pops as 0, so short operand lists never underflow.
  auto PopV = [&]() {
    if (St.empty()) return 0.0;
    const double V = St.back();
    St.pop_back();
    return V;
  };
  // The first stack-clearing operator may carry the advance width in front.
  auto Width = [&](bool Present) {
    // Example: a first rmoveto with stack 50 10 20 sets the width to nominalWidthX + 50 and leaves
    // 10 20 for the move. WidthDone is set even with no width, so no later operator takes one.
    if (!S.WidthDone && Present && !St.empty()) {
      FGlyphWidth = CurrentWidths().Nominal + St.front();
      St.erase(St.begin());
    }
    S.WidthDone = true;
  };
  auto Arg = [&](std::size_t I) { return I < St.size() ? St[I] : 0.0; };
  auto Curve = [&](double A0, double A1, double A2, double A3, double A4, double A5, std::string_view Suffix) {
    const double A[6] = {A0, A1, A2, A3, A4, A5};
    Emit("rrcurveto", A, 6, Suffix);
  };
  auto Line = [&](double Dx, double Dy) {
    const double A[2] = {Dx, Dy};
    Emit("rlineto", A, 2);
  };
  auto Move = [&](double Dx, double Dy) {
    const double A[2] = {Dx, Dy};
    Emit("rmoveto", A, 2);
  };
  // vhcurveto / hvcurveto: curves alternating between vertical and horizontal starts.
  // The suffix names the operator and the curve's kind: 1 vertical start, 2 horizontal
  // start, 3 and 4 the same for the last curve, which may carry the final delta.
  auto Alternating = [&](bool Vertical) {
    static constexpr std::string_view Suffixes[2][4] = {{"hv1", "hv2", "hv3", "hv4"}, {"vh1", "vh2", "vh3", "vh4"}};
    const auto& Names = Suffixes[Vertical ? 1 : 0];
    const std::size_t N = St.size();
    // Example: hvcurveto a b c d e gives one curve (a, 0, b, c, e, d) named "hv4", the fifth value
    // being the final dy. Values beyond whole groups of four, apart from that fifth, are dropped.
    for (std::size_t I = 0; I + 4 <= N; I += 4) {
      const bool Last = I + 4 == N || I + 5 == N;
      const double F = I + 5 == N ? St[I + 4] : 0;
      if (Vertical) Curve(0, St[I], St[I + 1], St[I + 2], St[I + 3], F, Names[Last ? 2 : 0]);
      else Curve(St[I], 0, St[I + 1], St[I + 2], F, St[I + 3], Names[Last ? 3 : 1]);
      Vertical = !Vertical;
    }
  };
  auto Stems = [&]() {
    // An odd count puts a width first: five operands give the width and two stem pairs, adding 2
    // to Hints.
    Width(St.size() % 2 == 1);
    S.Hints += static_cast<int>(St.size() / 2);
    St.clear();
  };
  for (std::size_t I = 0; I < Code.size() && !S.Done;) {
    // FWork is reset only per glyph, so it counts bytes across subroutines and seac parts; passing
    // the limit sets Done and stops every level.
    if (++FWork > limits::kMaxCharstringWork) {
      S.Done = true;
      break;
    }
    // Bytes read past the end come back as 0.
    auto Byte = [&]() { return I < Code.size() ? static_cast<std::uint8_t>(Code[I++]) : 0; };
    const int V = static_cast<std::uint8_t>(Code[I++]);
    if (double Number = 0; ReadCharstringNumber(Code, I, V, true, Number)) {
      Push(Number);
      continue;
    }
    switch (V) {
      case 1: case 3: case 18: case 23: Stems(); break;
      case 19: case 20: {
        Stems();  // values in front of a mask are vertical stems
        // One bit per stem, rounded up to whole bytes: 9 stems skip 2 bytes; the skip is clamped
        // to the end of Code.
        const int Bytes = (S.Hints + 7) / 8;
        I = std::min(Code.size(), I + static_cast<std::size_t>(Bytes));
        Emit(V == 19 ? "hintmask" : "cntrmask", nullptr, 0);
        break;
      }
      case 21: Width(St.size() > 2); Move(Arg(0), Arg(1)); St.clear(); break;
      case 22: Width(St.size() > 1); Move(Arg(0), 0); St.clear(); break;
      case 4: Width(St.size() > 1); Move(0, Arg(0)); St.clear(); break;
      case 5:
        // Each pair makes one line; an odd last operand is dropped.
        for (std::size_t K = 0; K + 2 <= St.size(); K += 2) Line(St[K], St[K + 1]);
        St.clear();
        break;
      case 6: case 7: {
        // hlineto starts horizontal, vlineto vertical, then they alternate: hlineto 10 20 30 draws
        // (10,0), (0,20), (30,0).
        bool Horizontal = V == 6;
        for (std::size_t K = 0; K < St.size(); ++K, Horizontal = !Horizontal)
          Horizontal ? Line(St[K], 0) : Line(0, St[K]);
        St.clear();
        break;
      }
      case 8:
        for (std::size_t K = 0; K + 6 <= St.size(); K += 6)
          Curve(St[K], St[K + 1], St[K + 2], St[K + 3], St[K + 4], St[K + 5], "rr");
        St.clear();
        break;
      case 24: {
        std::size_t K = 0;
        // Curves take six values while two remain for the final line; the min stops the unsigned
        // subtraction wrapping on a short stack. With 8 operands: a curve from 0..5, then a line
        // from 6 and 7.
        for (; K + 6 <= St.size() - std::min<std::size_t>(St.size(), 2); K += 6)
          Curve(St[K], St[K + 1], St[K + 2], St[K + 3], St[K + 4], St[K + 5], "cl");
        if (K + 2 <= St.size()) Line(St[K], St[K + 1]);
        St.clear();
        break;
      }
      case 25: {
        std::size_t K = 0;
        // Lines take pairs while six values remain for the closing curve: with 10 operands, lines
        // from 0,1 and 2,3, then the curve from 4..9.
        for (; K + 2 <= St.size() - std::min<std::size_t>(St.size(), 6); K += 2) Line(St[K], St[K + 1]);
        if (K + 6 <= St.size()) Curve(St[K], St[K + 1], St[K + 2], St[K + 3], St[K + 4], St[K + 5], "lc");
        St.clear();
        break;
      }
      case 26: case 27: {
        // A count of 4n+1 puts a lone delta in front that applies to the first curve only:
        // vvcurveto d a b c e gives the curve (d, a, b, c, 0, e).
        std::size_t K = St.size() % 4 == 1 ? 1 : 0;
        double First = K ? St[0] : 0;
        for (; K + 4 <= St.size(); K += 4, First = 0) {
          if (V == 26) Curve(First, St[K], St[K + 1], St[K + 2], 0, St[K + 3], "vv");
          else Curve(St[K], First, St[K + 1], St[K + 2], St[K + 3], 0, "hh");
        }
        St.clear();
        break;
      }
      case 30: case 31: Alternating(V == 30); St.clear(); break;
      case 10: case 29: {
        const std::vector<std::string_view>& Subrs = V == 10 ? LocalSubrs() : FGlobalSubrs;
        // Example: with 3000 subroutines the bias is 1131, so operand -1131 calls subroutine 0. An
        // out-of-range index or a call past the depth limit is skipped, its operand already
        // popped.
        const double N = PopV() + SubrBias(Subrs.size());
        if (Depth >= limits::kMaxType2SubrDepth || N < 0 || N >= static_cast<double>(Subrs.size())) break;
        if (!Type2Exec(S, Subrs[static_cast<std::size_t>(N)], Depth + 1)) return false;
        break;
      }
      // Resumes the calling level; at top level it ends translation like running out of bytes.
      case 11: return true;
      case 14: {
        // One or five operands mean a width in front; four left after it make a seac, which a seac
        // part never starts.
        Width(St.size() == 1 || St.size() == 5);
        if (St.size() >= 4 && !S.InSeac) Type2Seac(S, Depth);
        Emit("endchar", nullptr, 0);
        St.clear();
        S.Done = true;
        break;
      }
      case 12: {
        const int E = Byte();
        switch (E) {
          case 34: {  // hflex
            // The dy values 0, dy2, 0, 0, -dy2, 0 sum to zero, so the flex ends at its starting
            // height; every flex item here carries depth 50.
            const double A[13] = {Arg(0), 0, Arg(1), Arg(2), Arg(3), 0, Arg(4), 0, Arg(5), -Arg(2), Arg(6), 0, 50};
            Emit("t2flex", A, 13);
            St.clear();
            break;
          }
          case 35: {  // flex
            double A[13];
            for (std::size_t K = 0; K < 12; ++K) A[K] = Arg(K);
            A[12] = 50;
            Emit("t2flex", A, 13);
            St.clear();
            break;
          }
          case 36: {  // hflex1
            // The final dy is minus dy1 + dy2 + dy5, returning the last point to the starting
            // height.
            const double A[13] = {Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), 0, Arg(5), 0, Arg(6), Arg(7), Arg(8),
                                  -(Arg(1) + Arg(3) + Arg(7)), 50};
            Emit("t2flex", A, 13);
            St.clear();
            break;
          }
          case 37: {  // flex1: the last point moves along the longer direction only
            double A[13];
            double Dx = 0, Dy = 0;
            // Sums the five given delta pairs: Dx 30 and Dy -5 make the sixth point (d6, 5);
            // otherwise it is (-Dx, d6), so the shorter axis returns to the start.
            for (std::size_t K = 0; K < 10; K += 2) {
              A[K] = Arg(K);
              A[K + 1] = Arg(K + 1);
              Dx += A[K];
              Dy += A[K + 1];
            }
            if (std::abs(Dx) > std::abs(Dy)) {
              A[10] = Arg(10);
              A[11] = -Dy;
            } else {
              A[10] = -Dx;
              A[11] = Arg(10);
            }
            A[12] = 50;
            Emit("t2flex", A, 13);
            St.clear();
            break;
          }
          // Operators pop their operands, 0 when missing, and push one result; division by zero
          // pushes 0.
          case 3: { const double B = PopV(), A = PopV(); Push(A != 0 && B != 0 ? 1 : 0); break; }
          case 4: { const double B = PopV(), A = PopV(); Push(A != 0 || B != 0 ? 1 : 0); break; }
          case 5: Push(PopV() == 0 ? 1 : 0); break;
          case 9: Push(std::abs(PopV())); break;
          case 10: { const double B = PopV(), A = PopV(); Push(A + B); break; }
          case 11: { const double B = PopV(), A = PopV(); Push(A - B); break; }
          case 12: { const double B = PopV(), A = PopV(); Push(B == 0 ? 0 : A / B); break; }
          case 14: Push(-PopV()); break;
          case 15: { const double B = PopV(), A = PopV(); Push(A == B ? 1 : 0); break; }
          case 18: PopV(); break;
          case 20: {
            const double Index = PopV(), Value = PopV();
            // Slots outside 0..31 ignore put and read 0 on get; each run, so each seac part, has
            // its own slots.
            if (Index >= 0 && Index < 32) S.Transient[static_cast<int>(Index)] = Value;
            break;
          }
          case 21: {
            const double Index = PopV();
            Push(Index >= 0 && Index < 32 ? S.Transient[static_cast<int>(Index)] : 0);
            break;
          }
          case 22: {
            const double V2 = PopV(), V1 = PopV(), S2 = PopV(), S1 = PopV();
            Push(V1 <= V2 ? S1 : S2);
            break;
          }
          case 23:  // a fixed sequence keeps glyphs reproducible
            // Each run restarts the seed at 1, so a glyph always yields the same values; results
            // lie above 0 and below 1.
            S.Seed = S.Seed * 1103515245u + 12345u;
            Push(((S.Seed >> 16) & 0x7FFF) / 32768.0 + 1.0 / 65536);
            break;
          case 24: { const double B = PopV(), A = PopV(); Push(A * B); break; }
          case 26: { const double A = PopV(); Push(A > 0 ? std::sqrt(A) : 0); break; }
          case 27: { const double A = PopV(); Push(A); Push(A); break; }
          case 28: { const double B = PopV(), A = PopV(); Push(B); Push(A); break; }
          case 29: {
            double Index = PopV();
            if (Index < 0) Index = 0;
            // After popping i, copies the i-th value below the top: stack a b c with i 1 pushes b;
            // negative i copies the top, and i past the stack pushes 0.
            Push(Index < static_cast<double>(St.size()) ? St[St.size() - 1 - static_cast<std::size_t>(Index)] : 0);
            break;
          }
          case 30: {
            const double J = PopV(), N = PopV();
            if (N > 0 && N <= static_cast<double>(St.size())) {
              const std::size_t Count = static_cast<std::size_t>(N);
              // Example: N 3, J 1 turns a b c into c a b; J -1 normalises to a right shift of 2,
              // giving b c a. N outside 1..stack size does nothing.
              const long long Shift = static_cast<long long>(std::fmod(J, static_cast<double>(Count)));
              const std::size_t Right = static_cast<std::size_t>((Shift % static_cast<long long>(Count) +
                                                                  static_cast<long long>(Count)) % static_cast<long long>(Count));
              std::rotate(St.end() - static_cast<std::ptrdiff_t>(Count),
                          St.end() - static_cast<std::ptrdiff_t>(Right), St.end());
            }
            break;
          }
          case 0: St.clear(); break;  // dotsection
          default: {
            std::string Item = "Unknown: ";
            // An unknown escape is recorded as 1200 plus its byte, e.g. escape 38 gives "Unknown:
            // 1238", and the stack is cleared.
            Item += std::to_string(1200 + E);
            if (FCharStack.size() < limits::kMaxGlyphCommands) FCharStack.push_back(std::move(Item));
            St.clear();
            break;
          }
        }
        break;
      }
      default: {
        std::string Item = "Unknown: ";
        Item += std::to_string(V);
        if (FCharStack.size() < limits::kMaxGlyphCommands) FCharStack.push_back(std::move(Item));
        St.clear();
        break;
      }
    }
  }
  // False means endchar or the work limit stopped translation, which each caller passes up.
  return !S.Done;
}

}  // namespace rastelle
