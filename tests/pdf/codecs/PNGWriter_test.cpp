/*
 * Checks the PNG writer at the byte level as well as by decoding. Chunks splits a saved file into
 * its chunks and verifies each CRC with zlib, and Inflate unpacks compressed chunk data. The tests
 * then compare chunk order, header and pHYs bytes, the exact deflated IDAT, the optional tRNS and
 * iCCP chunks and alpha output against values worked out from the input bitmap and settings.
 */
#include "pdf/codecs/PNGWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "WriterDecoders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {
namespace {

using test::BE32;

// One parsed chunk; CRCOk records whether the stored CRC matched the one computed over type and
// data.
struct TChunk {
  std::string Type;
  std::string Data;
  bool CRCOk;
};

// Starts after the 8-byte signature; each chunk is a 4-byte length, a 4-byte type, the data and a
// 4-byte CRC, hence the step of 12 plus Length. The loop stops once fewer than 12 bytes remain, so
// a cut-off tail is dropped. An IEND with length 0 spans exactly 12 bytes.
std::vector<TChunk> Chunks(const std::string& File) {
  std::vector<TChunk> Result;
  for (std::size_t At = 8; At + 12 <= File.size();) {
    const std::uint32_t Length = BE32(File, At);
    TChunk C{File.substr(At + 4, 4), File.substr(At + 8, Length), false};
    // The CRC covers the type and the data, so it starts at At + 4 and runs Length + 4 bytes.
    const uLong CRC = crc32(0, reinterpret_cast<const Bytef*>(File.data() + At + 4), Length + 4);
    C.CRCOk = CRC == BE32(File, At + 8 + Length);
    Result.push_back(C);
    At += 12 + Length;
  }
  return Result;
}

// uncompress needs the output capacity up front, so the caller passes the expected size. On
// failure the function returns a marker text that cannot equal the expected bytes, so the
// comparison fails with a readable message.
std::string Inflate(const std::string& Data, std::size_t Expected) {
  std::string Out(Expected, '\0');
  uLongf Size = Expected;
  if (uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Data.data()),
                 Data.size()) != Z_OK)
    return "inflate failed";
  Out.resize(Size);
  return Out;
}

std::string Save(const TPNGWriter& W) {
  std::string Out;
  W.SaveToStream(Out);
  return Out;
}

// Pixel (x, y) is 0x203040 times x+1 plus 0x010000 times y; for example (2, 1) gives 0x6090C0 +
// 0x010000 = 0x6190C0. No byte carries, so every channel value is distinct.
const TPDFBitmap kSmall = test::MakeBitmap(3, 2, [](int x, int y) { return 0x203040u * (x + 1) + 0x010000u * y; });

TEST(PNGWriter, SignatureHeaderAndResolutionBytes) {
  TPNGWriter W(kSmall);
  W.SetDPI(110);
  const std::string Out = Save(W);
  EXPECT_EQ(Out.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  // IHDR: length 13, type, 3 × 2, depth 8, colour type 2, compression, filter, interlace 0.
  EXPECT_EQ(Out.substr(8, 25 - 4),
            std::string("\0\0\0\x0DIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 21));
  const std::vector<TChunk> C = Chunks(Out);
  // Without transparency, alpha or profile settings, exactly these four chunks appear.
  ASSERT_EQ(C.size(), 4u);
  const char* Order[] = {"IHDR", "pHYs", "IDAT", "IEND"};
  for (std::size_t i = 0; i < C.size(); ++i) {
    EXPECT_EQ(C[i].Type, Order[i]);
    EXPECT_TRUE(C[i].CRCOk) << C[i].Type;
  }
  // pHYs: 4331 pixels per metre both ways (0x10EB), unit metre.
  EXPECT_EQ(C[1].Data, std::string("\0\0\x10\xEB\0\0\x10\xEB\x01", 9));
  EXPECT_TRUE(C[3].Data.empty());
}

TEST(PNGWriter, OneIDATHoldingFilterNoneRowsDeflatedAtTheImageDataLevel) {
  // Noise does not compress, so the IDAT is large; it must still be a single chunk.
  std::uint32_t Seed = 1;
  const TPDFBitmap Noise = test::MakeBitmap(400, 300, [&](int, int) { return (Seed = Seed * 1103515245u + 12345u) >> 8; });
  TPNGWriter W(Noise);
  const std::vector<TChunk> C = Chunks(Save(W));
  ASSERT_EQ(C.size(), 4u);
  ASSERT_EQ(C[2].Type, "IDAT");

  // Rebuilds the raw image data: each row is a filter byte 0 followed by R, G, B per pixel, so 400
  // pixels give 1201 bytes a row.
  std::string Filtered;
  for (int y = 0; y < Noise.Height(); ++y) {
    Filtered.push_back(0);
    for (int x = 0; x < Noise.Width(); ++x) {
      const std::uint32_t RGB = test::BitmapRGB(Noise, x, y);
      Filtered += {char(RGB >> 16), char(RGB >> 8), char(RGB)};
    }
  }
  EXPECT_EQ(Inflate(C[2].Data, Filtered.size()), Filtered);
  // Recompressing with kPNGImageDataLevel must give identical bytes, which pins the level and
  // shows that a single deflate stream holds the whole image.
  std::string Expected(compressBound(Filtered.size()), '\0');
  uLongf Size = Expected.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(Expected.data()), &Size,
                      reinterpret_cast<const Bytef*>(Filtered.data()), Filtered.size(), kPNGImageDataLevel),
            Z_OK);
  Expected.resize(Size);
  EXPECT_EQ(C[2].Data, Expected);
}

TEST(PNGWriter, DecodesToTheSamePixels) {
  const TPDFBitmap Bitmaps[] = {kSmall, TPDFBitmap(1, 1),
                                test::MakeBitmap(17, 5, [](int x, int y) { return 0x0F1E2Du * (x ^ y); })};
  for (const TPDFBitmap& B : Bitmaps) {
    SCOPED_TRACE(B.Width());
    TPNGWriter W(B);
    const test::TDecodedImage D = test::DecodePNG(Save(W));
    ASSERT_TRUE(D.Ok) << D.Error;
    ASSERT_EQ(D.Width, B.Width());
    ASSERT_EQ(D.Height, B.Height());
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) EXPECT_EQ(D.RGB(x, y), test::BitmapRGB(B, x, y));
  }
}

TEST(PNGWriter, TransparencyColourAndProfileChunks) {
  TPNGWriter W(kSmall);
  W.SetTransparencyColor(0x00332211);  // red 0x11, green 0x22, blue 0x33
  const std::string Profile(300, 'p');
  W.AddColorProfile(Profile);
  const std::vector<TChunk> C = Chunks(Save(W));
  ASSERT_EQ(C.size(), 6u);
  EXPECT_EQ(C[2].Type, "tRNS");
  // For colour type 2, tRNS holds three 16-bit samples in red, green, blue order, each with a zero
  // high byte.
  EXPECT_EQ(C[2].Data, std::string("\0\x11\0\x22\0\x33", 6));
  EXPECT_EQ(C[3].Type, "iCCP");
  // The 12 bytes are a 10-byte profile name, its terminating zero and compression method 0; the
  // zlib stream follows.
  ASSERT_EQ(C[3].Data.substr(0, 12), std::string("FPLProfile\0\0", 12));
  EXPECT_EQ(Inflate(C[3].Data.substr(12), Profile.size()), Profile);
  EXPECT_EQ(C[4].Type, "IDAT");
}

TEST(PNGWriter, AlphaMaskOfEqualOrOtherSize) {
  const TPDFBitmap Image = test::MakeBitmap(3, 3, [](int, int) { return 0x808080u; });
  // Mask blue bytes: 10, 20 / 30, 40; a 2 × 2 mask samples columns and rows 0, 0, 1.
  const TPDFBitmap SmallMask = test::MakeBitmap(2, 2, [](int x, int y) { return 10u * (1 + x + 2 * y); });
  const TPDFBitmap SameMask = test::MakeBitmap(3, 3, [](int x, int y) { return 7u * (x + 3 * y); });
  // The expected alpha is the mask's blue byte, or 255 minus it when Reverse is set; for example 7
  // becomes 248.
  struct {
    const TPDFBitmap* Mask;
    bool Reverse;
    std::uint8_t Expected[3][3];
  } const Cases[] = {
      {&SameMask, false, {{0, 7, 14}, {21, 28, 35}, {42, 49, 56}}},
      {&SameMask, true, {{255, 248, 241}, {234, 227, 220}, {213, 206, 199}}},
      {&SmallMask, false, {{10, 10, 20}, {10, 10, 20}, {30, 30, 40}}},
  };
  for (const auto& C : Cases) {
    TPNGWriter W(Image);
    W.SetAlphaChannel(*C.Mask, C.Reverse);
    W.SetTransparencyColor(0x808080);  // not allowed beside an alpha channel: left out
    const std::string Out = Save(W);
    // Offset 25 is 8 signature bytes, 8 bytes of IHDR length and type, then 9 bytes into IHDR
    // (width, height, depth), which is the colour type.
    EXPECT_EQ(Out[8 + 8 + 9], 6) << "colour type RGBA";
    for (const TChunk& Chunk : Chunks(Out)) EXPECT_NE(Chunk.Type, "tRNS");
    const test::TDecodedImage D = test::DecodePNG(Out);
    ASSERT_TRUE(D.Ok) << D.Error;
    ASSERT_EQ(D.Channels, 4);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(D.Alpha(x, y), C.Expected[y][x]) << x << "," << y;
        EXPECT_EQ(D.RGB(x, y), 0x808080u);
      }
  }
}

TEST(PNGWriter, EmptyMaskRemovesAlphaAndEmptyImageIsRefused) {
  TPNGWriter W(kSmall);
  // An empty mask must leave colour type 2, with no alpha channel.
  W.SetAlphaChannel(TPDFBitmap(), false);
  EXPECT_EQ(Save(W)[8 + 8 + 9], 2);
  const TPDFBitmap Empty;
  TPNGWriter E(Empty);
  std::string Out;
  EXPECT_THROW(E.SaveToStream(Out), EPDFError);
}

}  // namespace
}  // namespace rastelle
