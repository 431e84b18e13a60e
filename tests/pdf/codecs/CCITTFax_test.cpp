/*
 * Checks the CCITT fax decoding, both the decoder's own path and its libtiff fallback. The inputs
 * are fixture files that hold one picture coded several ways, plus short bit strings written by
 * hand. Bits() packs those strings most significant bit first, and RowText() prints a row back as
 * 0s and 1s, so small cases can be compared as text. Other tests cover the exact error texts of
 * the mixed 1-D/2-D decoder, the size limits, the TIFF wrapper that carries the parameters, and
 * the two-colour palette rule.
 */
#include "pdf/codecs/CCITTFax.h"

#include <gtest/gtest.h>

#include "BilevelTestUtil.h"
#include "pdf/codecs/CCITTDecoder.h"
#include "pdf/core/PDFError.h"

namespace rastelle {
namespace {

using testutil::CountDifferences;
using testutil::FixturePath;
using testutil::ReadBytes;
using testutil::ReadPBM;

// "0010 111" → bytes, zero-padded at the end. Spaces are ignored.
std::vector<std::uint8_t> Bits(std::string_view Text) {
  std::vector<std::uint8_t> Out;
  int N = 0;
  for (char C : Text) {
    if (C != '0' && C != '1') continue;
    // A new zero byte is started every 8 bits, so a partial final byte stays padded with 0.
    if (N % 8 == 0) Out.push_back(0);
    if (C == '1') Out.back() |= static_cast<std::uint8_t>(0x80 >> (N % 8));
    ++N;
  }
  return Out;
}

std::string RowText(const TBilevelImage& Image, int Y) {
  std::string S;
  for (int X = 0; X < Image.Width(); ++X) S += Image.Pixel(X, Y) ? '1' : '0';
  return S;
}

struct TCorpusCase {
  const char* File;
  TCCITTParams Params;
};

// Rows is always 120, the height of the fixture picture. Columns keeps its default.
TCCITTParams Params(int K, bool EncodedByteAlign = false, bool BlackIs1 = false) {
  TCCITTParams P;
  P.K = K;
  P.Rows = 120;
  P.EncodedByteAlign = EncodedByteAlign;
  P.BlackIs1 = BlackIs1;
  return P;
}

// The page 1 images of img-ccitt.pdf: one picture coded eight ways. Every variant must
// come out of our own decoder, pixel for pixel what poppler shows.
TEST(CCITTFax, CorpusVariantsDecodeToTheSamePicture) {
  const auto Expected = ReadPBM(FixturePath("ccitt/expected.pbm"));
  ASSERT_TRUE(Expected);
  const TCorpusCase Cases[] = {
      {"obj3.fax", Params(-1)},              // Group 4
      {"obj4.fax", Params(0)},               // 1-D, every row with an EOL
      {"obj5.fax", Params(0)},               // 1-D, no EOLs
      {"obj6.fax", Params(0, true)},         // 1-D, byte-aligned EOLs
      {"obj7.fax", Params(4)},               // mixed 1-D/2-D with tag bits
      {"obj8.fax", Params(-1, false, true)}, // BlackIs1: same coded runs
      {"obj10.fax", Params(-1)},             // Columns absent: 1728 by default
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    TCCITTDecodeInfo Info;
    const TBilevelImage Image = DecodeCCITTFax(ReadBytes(FixturePath(std::string("ccitt/") + C.File)), C.Params, &Info);
    // UsedFallback means the decoder's own path failed and libtiff produced the image, and
    // OwnError then holds the decoder's reason.
    EXPECT_FALSE(Info.UsedFallback) << Info.OwnError;
    EXPECT_TRUE(Info.Complete);
    EXPECT_EQ(CountDifferences(Image, *Expected), 0);
  }
}

TEST(CCITTFax, ColumnsDefaultAndCutToWidth) {
  const auto Expected = ReadPBM(FixturePath("ccitt/expected.pbm"));
  ASSERT_TRUE(Expected);
  TCCITTParams P = Params(-1);
  // Decoding still uses 1728 columns, and the result is cut to the first 1000 of them.
  P.Width = 1000;  // Columns stays at its default 1728
  const TBilevelImage Image = DecodeCCITTFax(ReadBytes(FixturePath("ccitt/obj10.fax")), P);
  ASSERT_EQ(Image.Width(), 1000);
  ASSERT_EQ(Image.Height(), 120);
  long Diff = 0;
  for (int Y = 0; Y < 120; ++Y)
    for (int X = 0; X < 1000; ++X) Diff += Image.Pixel(X, Y) != Expected->Pixel(X, Y);
  EXPECT_EQ(Diff, 0);
}

// 90 coded rows and an end-of-block for an image of 120 rows: our decoder refuses,
// libtiff decodes the rows that are there.
TEST(CCITTFax, ShortGroup4FallsBackToLibTiff) {
  TCCITTDecodeInfo Info;
  const TBilevelImage Image = DecodeCCITTFax(ReadBytes(FixturePath("ccitt/obj13.fax")), Params(-1), &Info);
  EXPECT_TRUE(Info.UsedFallback);
  EXPECT_FALSE(Info.OwnError.empty());
  const auto Expected = ReadPBM(FixturePath("ccitt/expected.pbm"));
  ASSERT_TRUE(Expected);
  long Diff = 0;
  // Only the 90 coded rows are compared. What fills rows 90 to 119 is not checked.
  for (int Y = 0; Y < 90; ++Y)
    for (int X = 0; X < 1728; ++X) Diff += Image.Pixel(X, Y) != Expected->Pixel(X, Y);
  EXPECT_EQ(Diff, 0);
}

TEST(CCITTFax, TruncatedGroup4KeepsDecodedRows) {
  auto Data = ReadBytes(FixturePath("ccitt/obj3.fax"));
  // Half of the data is dropped, yet at least the first 20 rows must still match the picture.
  Data.resize(Data.size() / 2);
  TCCITTDecodeInfo Info;
  const TBilevelImage Image = DecodeCCITTFax(Data, Params(-1), &Info);
  const auto Expected = ReadPBM(FixturePath("ccitt/expected.pbm"));
  ASSERT_TRUE(Expected);
  long Diff = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 1728; ++X) Diff += Image.Pixel(X, Y) != Expected->Pixel(X, Y);
  EXPECT_EQ(Diff, 0);
}

TEST(CCITTFax, Group4ByteAlignedRows) {
  TCCITTParams P;
  P.K = -1;
  P.Columns = 8;
  P.Rows = 2;
  // Row 1: H(white 2, black 4) V0; row 2: V0 V0 V0.
  const auto Packed = Bits("0010111 011 1 111");
  // The first row takes 11 bits. Five zero bits fill the byte out to 16, so the second row starts
  // on a byte boundary, as EncodedByteAlign expects.
  const auto Aligned = Bits("0010111 011 1 00000 111");
  const TBilevelImage A = DecodeCCITTFax(Packed, P);
  P.EncodedByteAlign = true;
  TCCITTDecodeInfo Info;
  const TBilevelImage B = DecodeCCITTFax(Aligned, P, &Info);
  EXPECT_FALSE(Info.UsedFallback) << Info.OwnError;
  for (const auto* Image : {&A, &B}) {
    EXPECT_EQ(RowText(*Image, 0), "00111100");
    EXPECT_EQ(RowText(*Image, 1), "00111100");
  }
}

TEST(CCITTFax, FillOrderTwoReadsBytesBackwards) {
  auto Data = Bits("0010111 011 1 111");
  for (auto& B : Data) {
    std::uint8_t R = 0;
    // Reverses the bit order inside each byte. The decoder built below must still produce 0x3C
    // (00111100) for both rows.
    for (int K = 0; K < 8; ++K) R = static_cast<std::uint8_t>(R | ((B >> K) & 1) << (7 - K));
    B = R;
  }
  TFPLCCITTDecoder Decoder(8, 1, false, false, 2, 2);
  std::vector<std::uint8_t> Buffer(2, 0);
  ASSERT_TRUE(Decoder.DecodeT6(Buffer, Data)) << Decoder.LastError();
  EXPECT_EQ(Buffer[0], 0x3C);
  EXPECT_EQ(Buffer[1], 0x3C);
}

TEST(CCITTFax, Group4UncompressedMode) {
  TCCITTParams P;
  P.K = -1;
  P.Columns = 8;
  P.Rows = 1;
  // Extension 0000001 111; "01" white+black, "1" black, "0000001 0" exit to white; V0.
  const TBilevelImage Image = DecodeCCITTFax(Bits("0000001 111 01 1 0000001 0 1"), P);
  // Besides the entry and exit codes, the row is "01" then "1", and V0 fills the rest with white,
  // giving 01100000.
  EXPECT_EQ(RowText(Image, 0), "01100000");
}

TEST(CCITTFax, MixedModeErrorTexts) {
  const struct {
    const char* Name;
    std::string_view Data;
    bool FillBits;
    const char* Message;
  } Cases[] = {
      {"no EOL before the first row", "0111 011 0111", false, "Scanline must begin with EOL code word."},
      {"first row two-dimensional", "000000000001 0 1", false, "First scanline must be 1D encoded."},
      {"second row without EOL", "000000000001 1 0111 011 0111 1 1", false, "EOL not found"},
      {"bad 2-D code", "000000000001 1 0111 011 0111 000000000001 0 00000001 1", false,
       "Invalid code encountered while decoding 2D group 3 compressed data."},
      {"bad 1-D code", "000000000001 1 00000000 1111", false, "Invalid code encountered."},
      {"EOL in a black run", "000000000001 1 0111 000000000001", false, "EOL code word encountered in Black run."},
      {"set fill bit", "0001 000000000001 1", true, "All fill bits preceding EOL code must be 0."},
      {"short EOL with fill bits", "0000 0001 000000000001 1", true, "0 bits expected before EOL"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case expects one exact message, so any change to the decoder's wording breaks this
    // test.
    TFPLCCITTDecoder Decoder(8, 1, C.FillBits, C.FillBits, 1, 3);
    std::vector<std::uint8_t> Buffer(3, 0);
    try {
      Decoder.DecodeT42D(Buffer, Bits(C.Data));
      ADD_FAILURE() << "no exception";
    } catch (const EPDFError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

TEST(CCITTFax, OneDimensionalWithAndWithoutEOL) {
  TCCITTParams P;
  P.Columns = 8;
  P.Rows = 2;
  const TBilevelImage A = DecodeCCITTFax(Bits("0111 011 0111  0111 011 0111"), P);
  // 000000000001 is the 12-bit EOL. With an EOL before each row, the rows must decode to the same
  // image as without them.
  const TBilevelImage B = DecodeCCITTFax(Bits("000000000001 0111 011 0111 000000000001 0111 011 0111"), P);
  EXPECT_EQ(RowText(A, 0), "00111100");
  EXPECT_EQ(CountDifferences(A, B), 0);
}

TEST(CCITTFax, RefusesBadSizes) {
  TCCITTParams P;
  P.Rows = 0;
  EXPECT_THROW(DecodeCCITTFax(Bits("1"), P), EPDFError);
  // 2^20 × 2^20 is 2^40 pixels, which must fail with the limit kind rather than any other error.
  P.Rows = 1 << 20;
  P.Columns = 1 << 20;
  try {
    DecodeCCITTFax(Bits("1"), P);
    ADD_FAILURE();
  } catch (const EPDFError& E) {
    EXPECT_EQ(E.Kind(), ekLimit);
  }
}

TEST(CCITTFax, TiffWrapperCarriesTheParameters) {
  TCCITTParams P;
  P.K = 4;
  P.Columns = 100;
  P.Rows = 7;
  P.EncodedByteAlign = true;
  const std::string T = BuildCCITTTiff(Bits("1111"), P);
  ASSERT_GE(T.size(), 160u);
  EXPECT_EQ(T.substr(0, 4), std::string("II*\0", 4));
  // Bits("1111") is the single byte 0xF0 placed at offset 128. The data ends at 129, so the
  // directory goes to 160, the next multiple of 32.
  EXPECT_EQ(static_cast<std::uint8_t>(T[128]), 0xF0);  // the data at offset 128
  EXPECT_EQ(static_cast<std::uint8_t>(T[4]), 160);     // directory at the next multiple of 32
}

TEST(CCITTPalette, BlackIs1AndDecodeSwapEntries) {
  const TBilevelRGB Black{0, 0, 0}, White{255, 255, 255};
  const struct {
    bool BlackIs1, Decode;
    TBilevelRGB One;
  } Cases[] = {{false, false, Black}, {true, false, White}, {true, true, Black}, {false, true, White}};
  for (const auto& C : Cases) {
    TBilevelPaletteParams P;
    P.Space = bcsDeviceGray;
    P.BlackIs1 = C.BlackIs1;
    P.DecodeInverted = C.Decode;
    EXPECT_EQ(CCITTPalette(P).Entry[1], C.One);
  }
  TBilevelPaletteParams Indexed;
  Indexed.Space = bcsIndexedRGB;
  Indexed.Colors[0] = {255, 0, 0};
  Indexed.Colors[1] = {0, 0, 255};
  // With the default flags, an indexed palette puts Colors[0] into entry 1.
  EXPECT_EQ(CCITTPalette(Indexed).Entry[1], (TBilevelRGB{255, 0, 0}));
  TBilevelPaletteParams Other;
  Other.Space = bcsOther;
  EXPECT_EQ(CCITTPalette(Other).Entry[0], Black);
}

}  // namespace
}  // namespace rastelle
