/*
 * Checks each of the four function types against results worked out by hand. For type 4 that
 * covers the calculator operators, stack order, range clipping and surviving hostile programs. It
 * also covers the exponential form of type 2, how type 3 picks its piece, and the sampled grid of
 * type 0 with interpolation, narrow samples and short data.
 */
#include "pdf/render/PDFFunction.h"

#include <gtest/gtest.h>

namespace rastelle {
namespace {

// Every input and output gets the range -1e9 to 1e9 so clipping never changes a result, and only
// the first output is returned.
double Calc(const std::string& Code, TDoubles In = {}, int Outputs = 1) {
  TDoubles range;
  for (int i = 0; i < Outputs; ++i) range.insert(range.end(), {-1e9, 1e9});
  TDoubles domain;
  for (std::size_t i = 0; i < In.size(); ++i) domain.insert(domain.end(), {-1e9, 1e9});
  TPDFType4Function f(domain, range, Code);
  return f.RunFunction(In)[0];
}

TEST(Type4Function, Operators) {
  struct Case { const char* Code; double Expect; };
  // The cases pin the calculator rules: 2.5 rounds to 3, cvi truncates, a negative bitshift shifts
  // right, and mod keeps the dividend's sign. idiv by zero gives 0, atan answers in degrees, sqrt
  // of a negative gives 0, and an empty stack gives 0. exit is skipped, and any nonzero number
  // counts as true.
  const Case cases[] = {
      {"{ 2.5 round }", 3},          {"{ -2.5 cvi }", -2},          {"{ 8 -2 bitshift }", 2},
      {"{ 1 3 bitshift }", 8},       {"{ 7 2 idiv }", 3},           {"{ -7 2 mod }", -1},
      {"{ 7 0 idiv }", 0},           {"{ 1 2 div }", 0.5},          {"{ 0 1 atan }", 0},
      {"{ -1 0 atan }", 270},        {"{ 90 sin }", 1},             {"{ 2 10 exp }", 1024},
      {"{ 100 log }", 2},            {"{ 3 4 exch sub }", 1},       {"{ 1 2 3 3 1 roll pop pop }", 3},
      {"{ 1 2 3 2 index }", 1},      {"{ 1 2 2 copy add add add }", 6}, {"{ 5 3 and }", 1},
      {"{ 5 3 xor }", 6},            {"{ 3 4 lt }", 1},             {"{ 3 4 gt not }", 1},
      {"{ 1 1 eq { 10 } if }", 10},  {"{ 0 { 10 } { 20 } ifelse }", 20},
      {"{ 1 { 10 return 99 } if 5 }", 10}, {"{ pop pop pop }", 0},  {"{ -2.7 truncate }", -2},
      {"{ -2.2 floor }", -3},        {"{ 2.2 ceiling }", 3},        {"{ -4 sqrt }", 0},
      {"{ true { 1 } { 2 } ifelse }", 1}, {"{ 1 exit 7 }", 7},      {"{ 0.6 { 1 } { 2 } ifelse }", 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(Calc(c.Code), c.Expect, 1e-9) << c.Code;
}

TEST(Type4Function, InputsOutputsAndRangeClipping) {
  // Inputs are pushed in order and outputs are read from the bottom: 0.25 0.5 exch gives 0.5 0.25,
  // and 10 mul leaves 0.5 and 2.5.
  TPDFType4Function f({0, 1, 0, 1}, {0, 1, 0, 10}, "{ exch 10 mul }");
  const TDoubles out = f.RunFunction({0.25, 0.5});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0], 0.5);
  EXPECT_DOUBLE_EQ(out[1], 2.5);
  // 5 × 0.5 = 2.5 is clipped to the range top of 1.
  TPDFType4Function clipped({0, 1}, {0, 1}, "{ 5 mul }");
  EXPECT_DOUBLE_EQ(clipped.RunFunction({0.5})[0], 1);
}

TEST(Type4Function, HostileProgramsStayBounded) {
  // Every "copy" doubles the stack.
  std::string grow = "{ 1";
  for (int i = 0; i < 40; ++i) grow += " " + std::to_string(1LL << i) + " copy";
  grow += " }";
  Calc(grow);  // must return, with a bounded stack
  std::string deep = "{ ";
  for (int i = 0; i < 5000; ++i) deep += "1 { ";
  deep += "7";
  for (int i = 0; i < 5000; ++i) deep += " } if";
  deep += " }";
  Calc(deep);
  // Each of these must return without crashing, whatever value it computes.
  for (const char* junk : {"", "{", "}", "{ { } }", "{ if ifelse }", "{ { 1 } { 2 } }", "{ 1e999 2 mul }",
                           "{ 9e18 9e18 mul cvi 3 idiv }", "{ -9.3e18 -1 idiv }", "{ 1 1e30 bitshift }"})
    Calc(junk);
}

TEST(Type2Function, Exponential) {
  // C0 + x^N × (C1 − C0) at x = 0.5 gives 0.25 × 1 = 0.25 and 0.5 + 0.25 × 0.5 = 0.625; a C0 of
  // two values gives two outputs.
  TPDFType2Function f({0, 1}, {}, {0, 0.5}, {1, 1}, 2);
  EXPECT_EQ(f.OutputValueCount(), 2);
  const TDoubles out = f.RunFunction({0.5});
  EXPECT_DOUBLE_EQ(out[0], 0.25);
  EXPECT_DOUBLE_EQ(out[1], 0.625);
  // Empty C0 and C1 default to 0 and 1, so with exponent 1 the output equals the input.
  TPDFType2Function defaults({0, 1}, {}, {}, {}, 1);
  EXPECT_DOUBLE_EQ(defaults.RunFunction({0.3})[0], 0.3);
}

TEST(Type3Function, BoundsSelectTheLowerInterval) {
  std::vector<std::shared_ptr<TPDFFunction>> parts;
  parts.push_back(std::make_shared<TPDFType2Function>(TDoubles{0, 1}, TDoubles{}, TDoubles{0}, TDoubles{1}, 1));
  parts.push_back(std::make_shared<TPDFType2Function>(TDoubles{0, 1}, TDoubles{}, TDoubles{10}, TDoubles{20}, 1));
  // The bound 5 splits the domain into 0..5 and 5..10, each encoded to 0..1: 7 becomes (7 − 5) / 5
  // = 0.4, and the second piece gives 10 + 0.4 × 10 = 14.
  TPDFType3Function f({0, 10}, {}, std::move(parts), {5}, {0, 1, 0, 1});
  EXPECT_DOUBLE_EQ(f.RunFunction({7})[0], 14);  // second piece, 7 maps to 0.4
  EXPECT_DOUBLE_EQ(f.RunFunction({5})[0], 1);   // a bound belongs to the lower piece
  EXPECT_DOUBLE_EQ(f.RunFunction({-3})[0], 0);  // clipped to the domain
  EXPECT_EQ(f.Steps(), 6);
}

TEST(Type0Function, SamplesInterpolateAndDecode) {
  // Two inputs, 2×2 grid, one 8-bit output: 0, 255 / 255, 0.
  TPDFType0Function f({0, 1, 0, 1}, {0, 1}, {2, 2}, 8, {}, {}, std::string("\x00\xFF\xFF\x00", 4));
  EXPECT_DOUBLE_EQ(f.RunFunction({0, 0})[0], 0);
  EXPECT_DOUBLE_EQ(f.RunFunction({1, 0})[0], 1);
  EXPECT_DOUBLE_EQ(f.RunFunction({0.5, 0.5})[0], 0.5);
  EXPECT_EQ(f.Steps(), 2);
  // 4-bit samples, three outputs, read MSB first; data cut short reads as 0.
  TPDFType0Function g({0, 1}, {0, 1, 0, 1, 0, 1}, {2}, 4, {}, {}, std::string("\xF0\x0F", 2));
  const TDoubles a = g.RunFunction({0});
  EXPECT_DOUBLE_EQ(a[0], 1);
  EXPECT_DOUBLE_EQ(a[1], 0);
  EXPECT_DOUBLE_EQ(a[2], 0);
  const TDoubles b = g.RunFunction({1});
  EXPECT_DOUBLE_EQ(b[0], 1);  // sample 3 is 0xF
  EXPECT_DOUBLE_EQ(b[1], 0);  // past the end
  // Nonsense sizes and depths do not crash.
  TPDFType0Function bad({0, 1, 0, 1, 0, 1}, {0, 1}, {-5}, 99, {1}, {}, "");
  bad.RunFunction({0.5, 0.5, 0.5});
}

}  // namespace
}  // namespace rastelle
