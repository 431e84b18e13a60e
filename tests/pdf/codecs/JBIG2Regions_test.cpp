// The region decoders build their contexts from shift registers over whole rows and
// combine bitmaps eight pixels at a time. Here they are held against the procedures
// written pixel by pixel, as the standard states them, on bitmaps whose widths are not
// multiples of 8 and with every template, prediction mode and adaptive-pixel choice.
#include <gtest/gtest.h>

#include <random>

#include "BilevelTestUtil.h"
#include "pdf/codecs/JBIG2ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2HuffmanTables.h"
#include "pdf/codecs/JBIG2RefinementRegion.h"
#include "pdf/codecs/JBIG2StreamReader.h"
#include "pdf/core/PDFError.h"

namespace rastelle::jbig2 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testutil::FromBits;

const TJBIG2Budget kBudget{1u << 24, 1u << 26, 1u << 28};

// Arithmetic-coded data is any byte string: random bytes decode to busy bitmaps that
// reach many contexts.
Bytes RandomBytes(std::mt19937& Rng, std::size_t N) {
  Bytes B(N);
  for (auto& V : B) V = static_cast<std::uint8_t>(Rng());
  return B;
}

// Blocks of one colour, so that typical prediction has uniform neighbourhoods to find.
void FillBlocks(TJBIG2Bitmap& B, std::mt19937& Rng, int Block) {
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) {
      const std::uint32_t Cell = static_cast<std::uint32_t>(X / Block) * 7919u + static_cast<std::uint32_t>(Y / Block) * 104729u;
      B.SetPixel(X, Y, (Cell ^ (Cell >> 3)) & 1);
    }
  for (int I = 0; I < B.Width() * B.Height() / 16; ++I)
    B.SetPixel(static_cast<int>(Rng() % static_cast<unsigned>(B.Width())), static_cast<int>(Rng() % static_cast<unsigned>(B.Height())),
               static_cast<int>(Rng() & 1));
}

bool SameBitmap(const TJBIG2Bitmap& A, const TJBIG2Bitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.GetPixel(X, Y) != B.GetPixel(X, Y)) return false;
  return true;
}

// Context pixels of the generic templates, bit 0 first; {99, I} is adaptive pixel I.
struct TPixel {
  int Dx, Dy;
};
const std::vector<TPixel> kGenericTemplate[4] = {
    {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {99, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {99, 1}, {99, 2},
     {1, -2}, {0, -2}, {-1, -2}, {99, 3}},
    {{-1, 0}, {-2, 0}, {-3, 0}, {99, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {2, -2}, {1, -2}, {0, -2}, {-1, -2}},
    {{-1, 0}, {-2, 0}, {99, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}},
    {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {99, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-3, -1}},
};
constexpr std::uint32_t kGenericSLTP[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

void GenericPixelByPixel(TJBIG2Bitmap& Out, const TGenericRegionParams& P, TArithmeticDecoder& D,
                         TArithmeticDecoderStats& S) {
  const int T = P.GBTemplate;
  int LTP = 0;
  for (int Y = 0; Y < Out.Height(); ++Y) {
    if (P.TPGDON) {
      LTP ^= D.DecodeBit(S, kGenericSLTP[T]);
      if (LTP) {
        for (int X = 0; X < Out.Width(); ++X) Out.SetPixel(X, Y, Out.GetPixel(X, Y - 1));
        continue;
      }
    }
    for (int X = 0; X < Out.Width(); ++X) {
      if (P.Skip && P.Skip->GetPixel(X, Y)) {
        Out.SetPixel(X, Y, 0);
        continue;
      }
      std::uint32_t Ctx = 0;
      for (std::size_t K = 0; K < kGenericTemplate[T].size(); ++K) {
        TPixel Px = kGenericTemplate[T][K];
        if (Px.Dx == 99) Px = {P.ATX[Px.Dy], P.ATY[Px.Dy]};
        Ctx |= static_cast<std::uint32_t>(Out.GetPixel(X + Px.Dx, Y + Px.Dy)) << K;
      }
      Out.SetPixel(X, Y, D.DecodeBit(S, Ctx));
    }
  }
}

TEST(JBIG2Regions, GenericRegionMatchesPixelByPixel) {
  struct TAT {
    int X[4], Y[4];
  };
  const TAT Nominal[4] = {{{3, -3, 2, -2}, {-1, -1, -2, -2}}, {{3}, {-1}}, {{2}, {-1}}, {{2}, {-1}}};
  const TAT Custom[4] = {{{-1, -4, 5, -2}, {-3, -1, -2, 0}}, {{-2}, {0}}, {{4}, {-2}}, {{-5}, {-1}}};
  std::mt19937 Rng(7);
  for (int T = 0; T < 4; ++T)
    for (bool TPGDON : {false, true})
      for (int Variant = 0; Variant < 3; ++Variant)  // default pixels, moved pixels, skip bitmap
        for (int W : {1, 2, 3, 5, 8, 13, 31, 32, 33, 63, 64, 65, 100}) {
          SCOPED_TRACE(testing::Message() << "template " << T << " TPGDON " << TPGDON << " variant " << Variant << " width " << W);
          const int H = 1 + W % 7 + 9;
          TGenericRegionParams P;
          P.GBTemplate = T;
          P.TPGDON = TPGDON;
          const TAT& AT = Variant == 1 ? Custom[T] : Nominal[T];
          for (int I = 0; I < 4; ++I) P.ATX[I] = AT.X[I], P.ATY[I] = AT.Y[I];
          TJBIG2BitmapFactory Factory(kBudget);
          if (Variant == 2) {
            TJBIG2Bitmap* Skip = Factory.Create(W, H);
            FillBlocks(*Skip, Rng, 3);
            P.Skip = Skip;
          }
          const Bytes Data = RandomBytes(Rng, static_cast<std::size_t>(W * H / 4 + 8));
          TJBIG2Bitmap& Fast = *Factory.Create(W, H);
          TJBIG2Bitmap& Slow = *Factory.Create(W, H);
          TArithmeticDecoder FastDecoder(Data, Factory), SlowDecoder(Data, Factory);
          TArithmeticDecoderStats FastStats(kGenericContexts), SlowStats(kGenericContexts);
          DecodeGenericRegion(Fast, P, FastDecoder, FastStats);
          GenericPixelByPixel(Slow, P, SlowDecoder, SlowStats);
          EXPECT_TRUE(SameBitmap(Fast, Slow));
          EXPECT_EQ(FastDecoder.Position(), SlowDecoder.Position());
        }
}

void RefinementPixelByPixel(TJBIG2Bitmap& Out, const TRefinementParams& P, TArithmeticDecoder& D,
                            TArithmeticDecoderStats& S) {
  const TJBIG2Bitmap& R = *P.Reference;
  int LTP = 0;
  for (int Y = 0; Y < Out.Height(); ++Y) {
    if (P.TPGRON) LTP ^= D.DecodeBit(S, P.GRTemplate == 0 ? 0x0010 : 0x0008);
    for (int X = 0; X < Out.Width(); ++X) {
      auto Ref = [&](int Dx, int Dy) { return static_cast<std::uint32_t>(R.GetPixel(X - P.DX + Dx, Y - P.DY + Dy)); };
      auto Cur = [&](int Dx, int Dy) { return static_cast<std::uint32_t>(Out.GetPixel(X + Dx, Y + Dy)); };
      if (LTP) {
        bool Uniform = true;
        for (int Dy = -1; Dy <= 1; ++Dy)
          for (int Dx = -1; Dx <= 1; ++Dx) Uniform = Uniform && Ref(Dx, Dy) == Ref(0, 0);
        if (Uniform) {
          Out.SetPixel(X, Y, static_cast<int>(Ref(0, 0)));
          continue;
        }
      }
      std::uint32_t Ctx;
      if (P.GRTemplate == 0)
        Ctx = Ref(1, 1) | Ref(0, 1) << 1 | Ref(-1, 1) << 2 | Ref(1, 0) << 3 | Ref(0, 0) << 4 | Ref(-1, 0) << 5 |
              Ref(1, -1) << 6 | Ref(0, -1) << 7 | Ref(P.ATX[1], P.ATY[1]) << 8 | Cur(-1, 0) << 9 | Cur(1, -1) << 10 |
              Cur(0, -1) << 11 | Cur(P.ATX[0], P.ATY[0]) << 12;
      else
        Ctx = Ref(1, 1) | Ref(0, 1) << 1 | Ref(1, 0) << 2 | Ref(0, 0) << 3 | Ref(-1, 0) << 4 | Ref(0, -1) << 5 |
              Cur(-1, 0) << 6 | Cur(1, -1) << 7 | Cur(0, -1) << 8 | Cur(-1, -1) << 9;
      Out.SetPixel(X, Y, D.DecodeBit(S, Ctx));
    }
  }
}

TEST(JBIG2Regions, RefinementRegionMatchesPixelByPixel) {
  struct TOffset {
    int DX, DY;
  };
  std::mt19937 Rng(11);
  for (int T = 0; T < 2; ++T)
    for (bool TPGRON : {false, true})
      for (bool MovedAT : {false, true})
        for (TOffset O : {TOffset{0, 0}, {1, -1}, {-2, 3}, {40, 0}, {0, -40}})
          for (int W : {1, 2, 7, 9, 30}) {
            if (T == 1 && MovedAT) continue;  // template 1 has no adaptive pixels
            SCOPED_TRACE(testing::Message() << "template " << T << " TPGRON " << TPGRON << " moved " << MovedAT << " offset "
                                            << O.DX << "," << O.DY << " width " << W);
            TJBIG2BitmapFactory Factory(kBudget);
            TJBIG2Bitmap& Reference = *Factory.Create(W + 3, W / 2 + 5);
            FillBlocks(Reference, Rng, 4);
            TRefinementParams P;
            P.GRTemplate = T;
            P.Reference = &Reference;
            P.DX = O.DX;
            P.DY = O.DY;
            P.TPGRON = TPGRON;
            if (MovedAT) P.ATX[0] = 2, P.ATY[0] = -1, P.ATX[1] = -2, P.ATY[1] = 1;
            const int H = W / 2 + 4;
            const Bytes Data = RandomBytes(Rng, static_cast<std::size_t>(W * H / 4 + 8));
            TJBIG2Bitmap& Fast = *Factory.Create(W, H);
            TJBIG2Bitmap& Slow = *Factory.Create(W, H);
            TArithmeticDecoder FastDecoder(Data, Factory), SlowDecoder(Data, Factory);
            TArithmeticDecoderStats FastStats(kRefinementContexts), SlowStats(kRefinementContexts);
            DecodeRefinementRegion(Fast, P, FastDecoder, FastStats);
            RefinementPixelByPixel(Slow, P, SlowDecoder, SlowStats);
            EXPECT_TRUE(SameBitmap(Fast, Slow));
            EXPECT_EQ(FastDecoder.Position(), SlowDecoder.Position());
          }
}

// Each decision is charged to the budget, also inside the loops that count their own:
// the run stops at the same decision either way.
TEST(JBIG2Regions, WorkBudgetEndsRegionAtTheSameDecision) {
  const Bytes Data(64, 0x5A);
  TGenericRegionParams P;
  for (std::uint64_t Work : {0ull, 1ull, 37ull, 200ull}) {
    SCOPED_TRACE(Work);
    TJBIG2BitmapFactory Fast({1u << 20, 1u << 22, Work}), Slow({1u << 20, 1u << 22, Work});
    TJBIG2Bitmap& A = *Fast.Create(20, 20);
    TJBIG2Bitmap& B = *Slow.Create(20, 20);
    TArithmeticDecoder FastDecoder(Data, Fast), SlowDecoder(Data, Slow);
    TArithmeticDecoderStats FastStats(kGenericContexts), SlowStats(kGenericContexts);
    EXPECT_THROW(DecodeGenericRegion(A, P, FastDecoder, FastStats), EPDFError);
    EXPECT_THROW(GenericPixelByPixel(B, P, SlowDecoder, SlowStats), EPDFError);
    EXPECT_TRUE(SameBitmap(A, B));
    EXPECT_EQ(Fast.WorkLeft(), 0u);
  }
}

TEST(JBIG2Regions, CombineMatchesPixelByPixel) {
  struct TPlace {
    int X, Y;
  };
  std::mt19937 Rng(3);
  for (int Op = coOr; Op <= coReplace; ++Op)
    for (int W : {1, 7, 8, 9, 17, 40})
      for (TPlace At : {TPlace{0, 0}, {3, 2}, {-5, -1}, {25, 10}, {-50, 0}}) {
        SCOPED_TRACE(testing::Message() << "op " << Op << " width " << W << " at " << At.X << "," << At.Y);
        TJBIG2Bitmap Source(W, 6), Target(30, 12);
        FillBlocks(Source, Rng, 1);
        FillBlocks(Target, Rng, 2);
        TJBIG2Bitmap Expected = Target;
        for (int Y = 0; Y < Source.Height(); ++Y)
          for (int X = 0; X < W; ++X) {
            const int Tx = At.X + X, Ty = At.Y + Y;
            if (Tx < 0 || Ty < 0 || Tx >= 30 || Ty >= 12) continue;
            const int S = Source.GetPixel(X, Y), D = Expected.GetPixel(Tx, Ty);
            const int V = Op == coOr ? (S | D) : Op == coAnd ? (S & D) : Op == coXor ? (S ^ D) : Op == coXnor ? !(S ^ D) : S;
            Expected.SetPixel(Tx, Ty, V);
          }
        Target.Combine(Source, At.X, At.Y, Op);
        EXPECT_TRUE(SameBitmap(Target, Expected));
      }
  // A clip rectangle inside the target bounds the drawing as well.
  TJBIG2Bitmap Black(10, 10, {}, 1), Target(20, 20);
  Target.Combine(Black, 5, 5, coOr, {8, 0, 4, 12});
  int Set = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) {
      Set += Target.GetPixel(X, Y);
      if (Target.GetPixel(X, Y)) {
        EXPECT_TRUE(X >= 8 && X < 12 && Y >= 5 && Y < 12);
      }
    }
  EXPECT_EQ(Set, 4 * 7);
}

// Codes up to nine bits are looked up in one step, longer ones bit by bit; both must
// give the same values, also when a code ends exactly at the end of the data.
TEST(JBIG2Huffman, LongCodesAndCodesAtTheEnd) {
  // Lengths 1..12: the value K has the code of K ones and a zero (the last all ones).
  std::vector<int> Lengths;
  for (int L = 1; L <= 12; ++L) Lengths.push_back(L);
  Lengths.push_back(12);
  const THuffmanTable Table = TableFromCodeLengths(Lengths);
  std::string Stream;
  for (int K = 12; K >= 0; --K) Stream += K == 12 ? std::string(12, '1') : std::string(static_cast<std::size_t>(K), '1') + "0";
  for (std::size_t Pad : {6u, 3u}) {
    SCOPED_TRACE(Pad);
    // 90 bits of codes: after six bits of padding the last code ends the data exactly.
    const Bytes Data = FromBits(std::string(Pad, '0') + Stream);
    TStreamReader R(Data);
    if (Pad) R.ReadBits(static_cast<int>(Pad));
    for (int K = 12; K >= 0; --K) {
      const THuffmanResult V = Table.Decode(R);
      EXPECT_TRUE(V.Valid);
      EXPECT_EQ(V.Value, K);
    }
  }
  // A code cut short by the end of the data is no value.
  const Bytes Short = FromBits("11111111");
  TStreamReader R(Short);
  EXPECT_FALSE(Table.Decode(R).Valid);
  EXPECT_TRUE(R.BufferOverrun());
  // Lengths asking for more codes than exist: the codes that fit still decode.
  const THuffmanTable Over = TableFromCodeLengths({1, 1, 1});
  const Bytes Ones = FromBits("10");
  TStreamReader O(Ones);
  EXPECT_EQ(Over.Decode(O).Value, 1);
  EXPECT_EQ(Over.Decode(O).Value, 0);
}

TEST(JBIG2StreamReader, ReadBitsAcrossBytesAndPastTheEnd) {
  const Bytes Data = {0xA5, 0x3C, 0xFF};
  TStreamReader R(Data);
  EXPECT_EQ(R.ReadBits(3), 0x5u);     // 101
  EXPECT_EQ(R.ReadBits(13), 0x53Cu);  // 0 0101 0011 1100
  EXPECT_EQ(R.PeekBits(4), 0xFu);
  EXPECT_EQ(R.ReadBits(32), 0xFF000000u);  // eight bits there, then zeros
  EXPECT_TRUE(R.BufferOverrun());
  EXPECT_EQ(R.Position(), 3u);
}

}  // namespace
}  // namespace rastelle::jbig2
