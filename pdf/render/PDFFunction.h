#pragma once
// PDF functions (types 0, 2, 3 and 4) as colour spaces and shadings evaluate them.
// Functions are built from values already read from their dictionaries; reading the
// dictionaries is the factory's job (PDFFunctionFactory.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

using TDoubles = std::vector<double>;

class TPDFFunction {
 public:
  TPDFFunction(int FunctionType, TDoubles Domain, TDoubles Range);
  virtual ~TPDFFunction() = default;

  int FunctionType() const { return FFunctionType; }
  int InputValueCount() const { return FInputValueCount; }
  int OutputValueCount() const { return FOutputValueCount; }
  // Sampling hint for shadings: how many steps resolve this function well.
  int Steps() const { return FSteps; }
  const TDoubles& Domain() const { return FDomain; }
  const TDoubles& Range() const { return FRange; }

  virtual TDoubles RunFunction(const TDoubles& Input) = 0;

 protected:
  int FFunctionType;
  TDoubles FDomain, FRange;
  int FInputValueCount, FOutputValueCount;
  int FSteps = 2;
};

// Sampled function: multilinear interpolation between samples (Order is read but the
// interpolation is always linear). Samples are read from the packed bits as needed.
class TPDFType0Function final : public TPDFFunction {
 public:
  TPDFType0Function(TDoubles Domain, TDoubles Range, std::vector<int> Size, int BitsPerSample, TDoubles Encode,
                    TDoubles Decode, std::string Samples);
  TDoubles RunFunction(const TDoubles& Input) override;

 private:
  double Sample(std::size_t Index) const;

  std::vector<int> FSize;
  int FBitsPerSample;
  TDoubles FEncode, FDecode;
  std::string FSamples;
};

// Exponential interpolation: C0 + x^N × (C1 − C0), neither domain nor range applied.
class TPDFType2Function final : public TPDFFunction {
 public:
  TPDFType2Function(TDoubles Domain, TDoubles Range, TDoubles C0, TDoubles C1, double N);
  TDoubles RunFunction(const TDoubles& Input) override;

 private:
  TDoubles FC0, FC1;
  double FN;
};

// Stitching: the domain is cut at Bounds and each piece handed to its own function.
class TPDFType3Function final : public TPDFFunction {
 public:
  // A part may serve several pieces, or several stitching functions (files share them).
  TPDFType3Function(TDoubles Domain, TDoubles Range, std::vector<std::shared_ptr<TPDFFunction>> Functions,
                    TDoubles Bounds, TDoubles Encode);
  TDoubles RunFunction(const TDoubles& Input) override;

 private:
  std::vector<std::shared_ptr<TPDFFunction>> FNArray;
  TDoubles FBounds, FEncode;
};

// PostScript calculator.
enum TPDFTokenType { psBool, psInt, psReal, psOperator, psBlock };
enum TPDFOp {
  psOpAbs, psOpAdd, psOpAnd, psOpAtan, psOpBitshift, psOpCeiling, psOpCopy, psOpCos, psOpCvi, psOpCvr,
  psOpDiv, psOpDup, psOpEq, psOpExch, psOpExp, psOpFalse, psOpFloor, psOpGe, psOpGt, psOpIdiv,
  psOpIndex, psOpLe, psOpLn, psOpLog, psOpLt, psOpMod, psOpMul, psOpNe, psOpNeg, psOpNot,
  psOpOr, psOpPop, psOpRoll, psOpRound, psOpSin, psOpSqrt, psOpSub, psOpTrue, psOpTruncate, psOpXor,
  psOpIf, psOpIfelse, psOpReturn,
};

class TPDFType4Function final : public TPDFFunction {
 public:
  TPDFType4Function(TDoubles Domain, TDoubles Range, std::string_view Code);
  TDoubles RunFunction(const TDoubles& Input) override;

  // For a block token: the "then" part runs from the next token up to ElseStart, the
  // "else" part (ifelse only) up to Next, where execution continues.
  struct TToken {
    TPDFTokenType Kind;
    double Value = 0;
    TPDFOp Op = psOpAbs;
    int ElseStart = 0;
    int Next = 0;
    bool IsIfElse = false;
  };
  const std::vector<TToken>& Tokens() const { return FTokens; }

 private:
  void Compile(const std::vector<std::string_view>& Words);
  int CompileSequence(const std::vector<std::string_view>& Words, std::size_t& Pos, int Depth);
  bool Execute(int From, int To, int Depth);  // false once "return" ran
  void Push(double V);
  double Pop();

  std::vector<TToken> FTokens;
  std::vector<double> FStack;
};

}  // namespace rastelle
