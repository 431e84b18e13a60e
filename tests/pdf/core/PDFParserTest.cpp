/*
 * Tests the object parser through TPDFStructure's Decode and DecodeWithLength and through the
 * standalone DecodeString and DecodeHex helpers. ParseOne is value-parameterised: each TParseCase
 * gives the source bytes, the expected Dump of the result and the number of bytes consumed. The
 * four instantiations group containers, numbers, strings and names, and keywords. The remaining
 * tests cover the one-based start position, the nesting limit, large dictionaries with repeated
 * keys and array allocation.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dump.h"
#include "pdf/core/PDFParser.h"
#include "pdf/core/PDFStructure.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

using test::Dump;

struct TParseCase {
  std::string Source;
  std::string Expect;   // Dump of the result; "null" with length 0 when nothing was read
  std::int64_t Length;  // bytes consumed; -1 for the whole source
};

// GoogleTest uses this to print the parameter in test names and failure messages, through
// test::Bytes instead of raw bytes.
void PrintTo(const TParseCase& C, std::ostream* Os) { *Os << test::Bytes(C.Source); }

class ParseOne : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseOne, GivesObjectAndLength) {
  const TParseCase& C = GetParam();
  TPDFStructure Arena;
  // Starting from -99 catches a decoder that never sets the length.
  std::int64_t Length = -99;
  // Position 1 is the first byte, since start positions are one-based.
  TPDFObject* O = Arena.DecodeWithLength(C.Source, Length, 1);
  EXPECT_EQ(Dump(O), C.Expect);
  EXPECT_EQ(Length, C.Length < 0 ? static_cast<std::int64_t>(C.Source.size()) : C.Length);
  // Freshly parsed objects must not count as edited.
  EXPECT_FALSE(O->HasChanged());
}

INSTANTIATE_TEST_SUITE_P(Containers, ParseOne, testing::Values(
    TParseCase{"<</A 1/B[2 3 0 R]>>", "{/A 1 /B [2 3 0 R]}", -1},
    TParseCase{"<</A 1 /B>>", "{/A 1}", -1},                  // a key without value ends it
    TParseCase{"<</A 1 /A 2 /B 3>>", "{/A 2 /B 3}", -1},       // repeated key replaced in place
    TParseCase{"<</A 1 (k) 2 /B 3>>", "{/A 1}", 12},          // a string key ends it, ">>" not there
    TParseCase{"<<>>", "{}", -1},
    TParseCase{"<</A<</B<</C 1>>>>>>", "{/A {/B {/C 1}}}", -1},
    TParseCase{"<</A 1", "{/A 1}", -1},                       // unterminated: what was read
    TParseCase{"[1 2 R]", "[1 2 R]", -1},
    TParseCase{"[1.0 2 R]", "[1 2]", 7},                       // "R" ends the array, unconsumed
    TParseCase{"[]", "[]", -1},
    TParseCase{"[[1][2]]", "[[1] [2]]", -1},
    TParseCase{"[1 0 R 2 0 R 3 0 R]", "[1 0 R 2 0 R 3 0 R]", -1},
    TParseCase{"[1 % comment ]\n 0 R]", "[1 0 R]", -1},       // comments between tokens
    TParseCase{"[/a/b(c)<64>]", "[/a /b s\"c\" h\"d\"]", -1},
    TParseCase{"[1 2 3 >> 4]", "[1 2 3]", 7},
    TParseCase{"[{1}]", "[]", 1},
    TParseCase{"[1 [2 <</K (open", "[1 [2 {}]]", 11}));  // every container ends at the string

// A lone sign or dot reads as 0. "--5" consumes only the first minus as the number 0. A leading
// plus is not a number start.
INSTANTIATE_TEST_SUITE_P(Numbers, ParseOne, testing::Values(
    TParseCase{"1.5E2", "150", -1},
    TParseCase{"-.5", "-0.5", -1},
    TParseCase{".5", "0.5", -1},
    TParseCase{"5.", "5", -1},
    TParseCase{"-", "0", -1},
    TParseCase{".", "0", -1},
    TParseCase{"123456789", "123456789", -1},                  // nine digits: read as a real
    TParseCase{"12345678901234567890", "12345678901234567168", -1},
    TParseCase{"1.2.3", "1.2", 3},                             // a second "." ends the number
    TParseCase{"2E-3", "0.002", -1},
    TParseCase{"2E3x", "2000", 3},
    TParseCase{"2E1E", "2", -1},                               // exponent not an integer: 10^0
    TParseCase{"1E999", "0", -1},                              // beyond a double: 0, never inf
    TParseCase{"1 0 obj", "1", 1},
    TParseCase{"12 7 R", "12 7 R", -1},
    TParseCase{"12 7.9 R", "12 7 R", -1},                      // generation truncated
    TParseCase{"12\r\n%c\n7 R/x", "12 7 R", 10},
    TParseCase{"-3 0 R", "-3 0 R", -1},
    TParseCase{"99999999999 0 R", "2147483647 0 R", -1},        // saturated, never wraps
    TParseCase{"5 R", "5", 1},
    TParseCase{"+5", "null", 0},
    TParseCase{"--5", "0", 1}));

// End-of-line bytes inside a literal, whether CR or CR LF, become one line feed, while a backslash
// before a line end drops the break. Unbalanced parentheses or a missing close give nothing read.
INSTANTIATE_TEST_SUITE_P(Strings, ParseOne, testing::Values(
    TParseCase{"(a\\101)", "s\"aA\"", -1},
    TParseCase{"(a\\8)", "s\"a\\08\"", -1},
    TParseCase{"(a\\qb)", "s\"a\\5cqb\"", -1},                 // unknown escape keeps the backslash
    TParseCase{"(line1\\\r\nline2)", "s\"line1line2\"", -1},
    TParseCase{"(a\\\nb)", "s\"ab\"", -1},
    TParseCase{"(a\r\nb)", "s\"a\\0ab\"", -1},
    TParseCase{"(a\rb)", "s\"a\\0ab\"", -1},
    TParseCase{"(a(b)c)", "s\"a(b)c\"", -1},
    TParseCase{"(a\\)b)", "s\"a)b\"", -1},
    TParseCase{"(\\b\\f\\n\\r\\t\\(\\\\)", "s\"\\08\\0c\\0a\\0d\\09(\\5c\"", -1},
    TParseCase{"(\\0053)", "s\"\\053\"", -1},                   // at most three octal digits
    TParseCase{"(\\777)", "s\"\\ff\"", -1},                     // taken modulo 256
    TParseCase{"(unterminated", "null", 0},
    TParseCase{"(a(b)", "null", 0},
    TParseCase{"<48 65 6c 6C 6f7>", "h\"Hellop\"", -1},
    TParseCase{"<4x8>", "h\"H\"", -1},
    TParseCase{"<>", "h\"\"", -1},
    TParseCase{"<414", "h\"A@\"", -1},                          // unterminated hex: to the end
    TParseCase{"/A#20B", "/A B", -1},
    TParseCase{"/A#2", "/A#2", -1},
    TParseCase{"/A#zz", "/A#zz", -1},
    TParseCase{"/", "/", -1},
    TParseCase{"/a/b", "/a", 2},
    TParseCase{"/a\x0b", "/a\\0b", -1}));                      // byte 11 is no whitespace

// A keyword must end at a delimiter or whitespace, so "truex" and "nul" read nothing.
INSTANTIATE_TEST_SUITE_P(Keywords, ParseOne, testing::Values(
    TParseCase{"true", "true", -1},
    TParseCase{"false]", "false", 5},
    TParseCase{"null", "null", -1},
    TParseCase{"  %x\n true ", "true", 10},                     // leading white and comments count
    TParseCase{"truex", "null", 0},
    TParseCase{"nul", "null", 0},
    TParseCase{"R", "null", 0},
    TParseCase{"endobj", "null", 0},
    TParseCase{"]", "null", 0},
    TParseCase{"", "null", 0},
    TParseCase{"   % only a comment", "null", 0}));

TEST(Parser, StartsAtOneBasedPositionAndStaysInsideSource) {
  TPDFStructure Arena;
  // "1 0 obj\n" is eight bytes, so position 8 is its newline. Parsing skips it and reads the
  // 14-byte dictionary, consuming 1 + 14 = 15.
  const std::string Src = "1 0 obj\n<</Type/Page>>\nendobj";
  std::int64_t Length = 0;
  EXPECT_EQ(Dump(Arena.DecodeWithLength(Src, Length, 8)), "{/Type /Page}");
  EXPECT_EQ(Length, 15);
  // Zero, negative, past-the-end and very large starts all return null with a length of 0.
  for (std::int64_t Bad : {std::int64_t{0}, std::int64_t{-5}, static_cast<std::int64_t>(Src.size()) + 1, std::int64_t{1} << 40}) {
    EXPECT_EQ(Dump(Arena.DecodeWithLength(Src, Length, Bad)), "null") << Bad;
    EXPECT_EQ(Length, 0) << Bad;
  }
  // A view that ends in the middle of a token is never read beyond.
  const std::string Big = "[1 2 3 4 5]";
  // The six-byte view "[1 2 3" ends inside the array, and the parser stops at the view's end.
  EXPECT_EQ(Dump(Arena.Decode(std::string_view(Big).substr(0, 6))), "[1 2 3]");
}

TEST(Parser, NestingBeyondTheLimitEndsTheContainers) {
  TPDFStructure Arena;
  const int Deep = limits::kMaxObjectNesting + 50;
  const std::string Src = std::string(Deep, '[') + "1" + std::string(Deep, ']');
  TPDFObject* O = Arena.Decode(Src);
  int Depth = 0;
  // Counts arrays by following each first item down to the innermost array.
  for (TPDFObject* A = O; PDFAs<TPDFArray>(A); A = PDFAs<TPDFArray>(A)->Items(0)) ++Depth;
  EXPECT_EQ(Depth, limits::kMaxObjectNesting);
  const int Ordinary = 40;
  const std::string Fine = std::string(Ordinary, '[') + "1" + std::string(Ordinary, ']');
  std::int64_t Length = 0;
  // Forty levels stay within the limit, so the whole source is consumed.
  Arena.DecodeWithLength(Fine, Length, 1);
  EXPECT_EQ(Length, static_cast<std::int64_t>(Fine.size()));
}

TEST(Parser, LargeDictionaryKeepsLastValueOfRepeatedKeys) {
  std::string Src = "<<";
  for (int I = 0; I < 100; ++I) Src += "/K" + std::to_string(I) + " " + std::to_string(I) + " ";
  // K3 and K70 repeat at the end. Replacement in place keeps 100 entries and K70 at index 70.
  Src += "/K3 -1 /K70 -2>>";
  TPDFStructure Arena;
  auto* D = PDFAs<TPDFDictionary>(Arena.Decode(Src));
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->Count(), 100u);
  EXPECT_EQ(D->IntValue("K3"), -1);
  EXPECT_EQ(D->IntValue("K70"), -2);
  EXPECT_EQ(D->KeyAt(70), "K70");
  EXPECT_EQ(D->IntValue("K99"), 99);
}

TEST(Parser, ReferenceArrayIsAllocatedOnce) {
  std::string Src = "[";
  for (int I = 1; I <= 1000; ++I) Src += std::to_string(I) + " 0 R ";
  Src += "]";
  TPDFStructure Arena;
  auto* A = PDFAs<TPDFArray>(Arena.Decode(Src));
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->Count(), 1000u);
  // The references are counted before the array is filled, so capacity equals count.
  EXPECT_EQ(A->Reserved(), 0u);  // room for exactly the references counted up front
}

struct TDecodeCase {
  std::string Source;
  std::string Expect;
};

TEST(DecodeString, ContentStreamEscapes) {
  const TDecodeCase Cases[] = {
      {"(abc)", "abc"},
      {"(\\b\\t\\n\\f\\r\\(\\)\\\\)", "\b\t\n\f\r()\\"},
      {"(a\\\r\nb)", "ab"},
      {"(a\\\rb)", "ab"},
      {"(a\\\nb)", "ab"},
      {"(a\rb)", "a\rb"},                 // no CR conversion here
      {"(\\101)", "A"},
      {"(\\0411)", "!1"},
      {"(\\18)", "\x10"},                 // two digits "18" spell 18 <= 77: 1*8+8
      {"(\\789)", "\x07" "89"},           // 789 > 777, 78 > 77, 7 <= 7
      {"(\\8)", "8"},                     // not octal: the backslash alone is dropped
      {"(\\q)", "q"},
      {"(\\777)", "\xFF"},
      {"(a\\)", "a"},                     // lone backslash at the end
      {"()", ""},
      {"(", ""},
      {"", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(DecodeString(C.Source), C.Expect) << test::Bytes(C.Source);
}

TEST(DecodeHex, PairsLettersAndDigits) {
  const TDecodeCase Cases[] = {
      {"<48656c6C6f>", "Hello"},
      {"<4 8\n6>", "H`"},
      {"<414>", "A@"},
      {"<4G41>", std::string("\0A", 2)},  // a pair that is not hex gives 0
      {"<41>42", "A"},
      {"<", ""},
      {"4142", "AB"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DecodeHex(C.Source), C.Expect) << test::Bytes(C.Source);
}

}  // namespace
}  // namespace rastelle
