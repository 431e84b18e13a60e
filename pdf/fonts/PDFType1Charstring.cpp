// Type 1 charstring translation into the command list.
#include <cmath>

#include "pdf/fonts/PDFFontProgramTables.h"
#include "pdf/fonts/PDFType1Decoder.h"
#include "platform/Limits.h"

namespace rastelle {

// One charstring run's state; called subroutines and othersubrs share it by reference, while each
// seac part gets a fresh one.
struct TPDFType1Decoder::TType1Run {
  std::vector<double> Stack;
  // Popped from the back, so the last value stored comes out first.
  std::vector<double> PS;  // values handed back by othersubrs for "pop"
  bool Flex = false;
  // Absolute end points of the moves made while Flex is set.
  std::vector<TPDFOutlinePoint> FlexPoints;
  double FlexX = 0, FlexY = 0;
  double X = 0, Y = 0;  // the translator's own current point, for flex end points
  bool Accent = false;  // the accent of a seac: its hsbw moves nothing
  bool InSeac = false;
  // Set by endchar, seac or the work budget; it stops every loop sharing this run.
  bool Done = false;
};

namespace {

// Short stacks read as 0, so an operator with missing operands still emits.
double At(const std::vector<double>& S, std::size_t I) { return I < S.size() ? S[I] : 0.0; }

double Pop(std::vector<double>& S) {
  if (S.empty()) return 0;
  const double V = S.back();
  S.pop_back();
  return V;
}

}  // namespace

// Resets the command list, the shared work count and the width before the run; reports success
// even when nothing is emitted.
bool TPDFType1Decoder::DecodeType1Charstring(std::string_view Decrypted) {
  FCharStack.clear();
  FWork = 0;
  FGlyphWidth = 0;
  TType1Run S;
  S.Stack.reserve(limits::kMaxCharstringStack);
  Type1Exec(S, Decrypted, 0);
  return true;
}

// Runs Code; returns false once the glyph has ended (endchar, or the work budget).
bool TPDFType1Decoder::Type1Exec(TType1Run& S, std::string_view Code, int Depth) {
  std::vector<double>& St = S.Stack;
  auto Push = [&](double V) { PushOperand(St, V); };
  // During flex a move only records its absolute end point instead of emitting rmoveto.
  auto Move = [&](double Dx, double Dy) {
    S.X += Dx;
    S.Y += Dy;
    if (S.Flex) {
      S.FlexPoints.push_back({S.X, S.Y});
      return;
    }
    const double A[2] = {Dx, Dy};
    Emit("rmoveto", A, 2);
  };
  auto Line = [&](double Dx, double Dy) {
    const double A[2] = {Dx, Dy};
    Emit("rlineto", A, 2);
    S.X += Dx;
    S.Y += Dy;
  };
  // The current point advances by the sum of the three deltas, e.g. (10,0), (5,5), (0,10) end
  // 15,15 from the start.
  auto Curve = [&](double A0, double A1, double A2, double A3, double A4, double A5) {
    const double A[6] = {A0, A1, A2, A3, A4, A5};
    Emit("rrcurveto", A, 6);
    S.X += A0 + A2 + A4;
    S.Y += A1 + A3 + A5;
  };
  for (std::size_t I = 0; I < Code.size() && !S.Done;) {
    // FWork counts bytes across subroutines and seac parts too, so call loops end the glyph once
    // the budget is spent.
    if (++FWork > limits::kMaxCharstringWork) {
      S.Done = true;
      break;
    }
    const int V = static_cast<std::uint8_t>(Code[I++]);
    // With Type2 false, bytes 32 to 255 start numbers; bytes below 32 fall through as operators.
    if (double Number = 0; ReadCharstringNumber(Code, I, V, false, Number)) {
      Push(Number);
      continue;
    }
    switch (V) {
      case 1: Emit("hstem", St.data(), std::min<std::size_t>(St.size(), 2)); St.clear(); break;
      case 3: Emit("vstem", St.data(), std::min<std::size_t>(St.size(), 2)); St.clear(); break;
      case 4: Move(0, At(St, 0)); St.clear(); break;
      case 5: Line(At(St, 0), At(St, 1)); St.clear(); break;
      case 6: Line(At(St, 0), 0); St.clear(); break;
      case 7: Line(0, At(St, 0)); St.clear(); break;
      case 8: Curve(At(St, 0), At(St, 1), At(St, 2), At(St, 3), At(St, 4), At(St, 5)); St.clear(); break;
      case 9: Emit("closepath", nullptr, 0); St.clear(); break;
      case 10: {
        // A subroutine that ends the glyph stops its caller as well; one that ends with return
        // lets the caller go on.
        const double N = Pop(St);
        // Deeper calls are ignored; the subroutine's arguments stay on the stack.
        if (Depth >= limits::kMaxType1SubrDepth || N < 0 || N >= static_cast<double>(FSubrs.size())) break;
        if (!Type1Exec(S, FSubrs[static_cast<std::size_t>(N)], Depth + 1)) return false;
        break;
      }
      case 11: return true;
      case 12: {
        // An escape byte at the very end reads as -1 and only clears the stack.
        const int E = I < Code.size() ? static_cast<std::uint8_t>(Code[I++]) : -1;
        switch (E) {
          case 0: Emit("dotsection", nullptr, 0); St.clear(); break;
          case 1: Emit("vstem3", St.data(), std::min<std::size_t>(St.size(), 6)); St.clear(); break;
          case 2: Emit("hstem3", St.data(), std::min<std::size_t>(St.size(), 6)); St.clear(); break;
          case 6: {
            const double Asb = At(St, 0), Adx = At(St, 1), Ady = At(St, 2);
            const int B = static_cast<int>(At(St, 3)), A = static_cast<int>(At(St, 4));
            St.clear();
            if (S.InSeac) {  // an accent of an accent is not followed
              S.Done = true;
              break;
            }
            // Each part is found by the standard-encoding name of its code and run with InSeac
            // set, so its commands join the same list: base glyph, then the seac command, then the
            // accent.
            auto Part = [&](int Code8, bool Accent) {
              const auto It = FNameIndex.find(std::string(StandardEncodingName(Code8)));
              if (It == FNameIndex.end()) return;
              TType1Run P;
              P.InSeac = true;
              P.Accent = Accent;
              Type1Exec(P, FCharStringValues[static_cast<std::size_t>(It->second)], 0);
            };
            Part(B, false);
            const double Args[3] = {Asb, Adx, Ady};
            Emit("seac", Args, 3);
            Part(A, true);
            S.Done = true;
            break;
          }
          case 7: {
            const double A[4] = {At(St, 0), At(St, 1), At(St, 2), At(St, 3)};
            Emit("sbw", A, 4);
            // Operands are side bearing x, y then width x, y; the x width is taken only outside
            // seac parts, so the composite's own width stands.
            if (!S.InSeac) FGlyphWidth = A[2];
            if (!S.Accent) {
              S.X = A[0];
              S.Y = A[1];
            }
            St.clear();
            break;
          }
          case 12: {
            const double B = Pop(St), A = Pop(St);
            // div keeps six decimals, e.g. 1 3 div gives 0.333333.
            Push(B == 0 ? 0 : std::round(A / B * 1e6) / 1e6);
            break;
          }
          case 16: {
            if (!Type1Other(S)) return false;
            break;
          }
          case 17: Push(S.PS.empty() ? 0 : Pop(S.PS)); break;
          case 33: {
            const double A[2] = {At(St, 0), At(St, 1)};
            Emit("setcurrentpoint", A, 2);
            S.X = A[0];
            S.Y = A[1];
            St.clear();
            break;
          }
          default: St.clear(); break;
        }
        break;
      }
      case 13: {
        const double A[2] = {At(St, 0), At(St, 1)};
        Emit("hsbw", A, 2);
        if (!S.InSeac) FGlyphWidth = A[1];
        if (!S.Accent) {
          S.X = A[0];
          S.Y = 0;
        }
        St.clear();
        break;
      }
      case 14: Emit("endchar", nullptr, 0); St.clear(); S.Done = true; break;
      case 21: Move(At(St, 0), At(St, 1)); St.clear(); break;
      case 22: Move(At(St, 0), 0); St.clear(); break;
      // vhcurveto and hvcurveto become rrcurveto with zero deltas where the tangent is vertical or
      // horizontal.
      case 30: Curve(0, At(St, 0), At(St, 1), At(St, 2), At(St, 3), 0); St.clear(); break;
      case 31: Curve(At(St, 0), 0, At(St, 1), At(St, 2), 0, At(St, 3)); St.clear(); break;
      default: St.clear(); break;
    }
  }
  return !S.Done;
}

// callothersubr: flex (0, 1, 2) and hint replacement (3) are understood; any other
// othersubr hands its arguments back unchanged for the "pop"s that follow.
bool TPDFType1Decoder::Type1Other(TType1Run& S) {
  std::vector<double>& St = S.Stack;
  // Arguments are inserted at the front so Args keeps their pushed order; a short stack gives
  // fewer arguments.
  const int Other = static_cast<int>(Pop(St));
  const double NArgs = Pop(St);
  std::vector<double> Args;
  for (double K = 0; K < NArgs && !St.empty(); ++K) Args.insert(Args.begin(), Pop(St));
  switch (Other) {
    case 1:
      S.Flex = true;
      S.FlexPoints.clear();
      S.FlexX = S.X;
      S.FlexY = S.Y;
      break;
    case 2: break;
    case 0: {
      // The seven points are the reference point and the six control points of two curves; each
      // becomes a delta from the point before, the first from the flex start.
      if (S.Flex && S.FlexPoints.size() >= 7) {
        double A[14];
        double Px = S.FlexX, Py = S.FlexY;
        for (std::size_t K = 0; K < 7; ++K) {
          A[2 * K] = S.FlexPoints[K].X - Px;
          A[2 * K + 1] = S.FlexPoints[K].Y - Py;
          Px = S.FlexPoints[K].X;
          Py = S.FlexPoints[K].Y;
        }
        Emit("flex", A, 14);
        S.X = Px;
        S.Y = Py;
      }
      S.Flex = false;
      // The end point comes back through two pops, x first.
      S.PS.clear();
      // Args[1] goes in last so the first pop yields x; with fewer than three arguments the
      // current point comes back.
      S.PS.push_back(Args.size() >= 3 ? Args[2] : S.Y);
      S.PS.push_back(Args.size() >= 3 ? Args[1] : S.X);
      break;
    }
    case 3:
      S.PS.clear();
      S.PS.push_back(3);
      break;
    default:
      // Reversed so successive pops give the arguments in their original order.
      S.PS.assign(Args.rbegin(), Args.rend());
      break;
  }
  return true;
}

}  // namespace rastelle
