#include "pdf/codecs/PDFGIFWriter.h"

#include <gtest/gtest.h>

#include <set>

#include "WriterDecoders.h"
#include "pdf/codecs/ColorQuantizer.h"
#include "pdf/codecs/FastColorLookup.h"
#include "pdf/codecs/GIFEncoder.h"
#include "pdf/core/PDFError.h"

namespace rastelle {
namespace {

using test::LE16;

std::string SaveGIF(const TPDFBitmap& Bitmap) {
  TPDFGIFWriter W;
  W.Assign(Bitmap);
  std::string Out;
  W.SaveToStream(Out);
  return Out;
}

constexpr std::size_t kImageDataAt = 6 + 7 + 10 + 768;

// Reads the LZW codes of GIF image data the way a decoder does, widening the code size as
// its own table fills. Returns the codes up to and including the end code.
std::vector<int> ReadCodes(const std::string& Data) {
  std::string Bytes;
  std::size_t At = 1;  // after the minimum code size
  while (At < Data.size() && Data[At] != 0) {
    const std::size_t N = static_cast<std::uint8_t>(Data[At]);
    Bytes += Data.substr(At + 1, N);
    At += 1 + N;
  }
  std::vector<int> Codes;
  std::size_t Bit = 0;
  int Width = 9, Next = 258;
  bool First = true;
  while (Bit + Width <= Bytes.size() * 8) {
    int Code = 0;
    for (int i = 0; i < Width; ++i, ++Bit)
      Code |= ((static_cast<std::uint8_t>(Bytes[Bit / 8]) >> (Bit % 8)) & 1) << i;
    Codes.push_back(Code);
    if (Code == 257) break;
    if (Code == 256) {
      Width = 9;
      Next = 258;
      First = true;
      continue;
    }
    if (!First && Next < 4096 && ++Next == (1 << Width) && Width < 12) ++Width;
    First = false;
  }
  return Codes;
}

TEST(GIFWriter, HeaderBytes) {
  const TPDFBitmap Bitmap = test::MakeBitmap(300, 2, [](int x, int) { return x < 150 ? 0xFF0000u : 0x0000FFu; });
  const std::string Out = SaveGIF(Bitmap);
  EXPECT_EQ(Out.substr(0, 6), "GIF87a");
  EXPECT_EQ(LE16(Out, 6), 300);
  EXPECT_EQ(LE16(Out, 8), 2);
  EXPECT_EQ(Out.substr(10, 4), std::string("\x70\0\0,", 4));
  EXPECT_EQ(Out.substr(14, 4), std::string(4, '\0'));
  EXPECT_EQ(LE16(Out, 18), 300);
  EXPECT_EQ(LE16(Out, 20), 2);
  EXPECT_EQ(Out[22], '\x87');
  // Leaves in octree order: blue (child 1) before red (child 4).
  EXPECT_EQ(Out.substr(23, 6), std::string("\x00\x00\xFF\xFF\x00\x00", 6));
  EXPECT_EQ(Out[kImageDataAt], 8);
  EXPECT_EQ(Out.back(), ';');
  EXPECT_EQ(Out[Out.size() - 2], 0) << "zero-length block before the trailer";
}

TEST(GIFWriter, SingleColourPageIsClearRunCodesAndEnd) {
  const TPDFBitmap Bitmap = test::MakeBitmap(10, 1, [](int, int) { return 0x336699u; });
  const std::string Out = SaveGIF(Bitmap);
  // Clear 256, then 0, 258 (0 0), 259 (0 0 0), 260 (0 0 0 0) for ten pixels, end 257, all at
  // 9 bits: seven bytes in one sub-block, then the terminator and the trailer.
  EXPECT_EQ(Out.substr(kImageDataAt), std::string("\x08\x07\x00\x01\x08\x1C\x48\x30\x20\x00;", 11));
  EXPECT_EQ(Out.substr(23, 3), "\x33\x66\x99");
  EXPECT_EQ(Out.substr(26, 3), "\x33\x66\x99") << "unused entries repeat the last leaf";
}

TEST(GIFWriter, ClearCodeAfterTheLastOf3837Entries) {
  std::uint32_t Seed = 7;
  std::vector<std::uint8_t> Pixels(40000);
  for (auto& P : Pixels) P = static_cast<std::uint8_t>((Seed = Seed * 1103515245u + 12345u) >> 16);
  std::string Data;
  TGIFEncoder().Encode(Pixels, Data);
  const std::vector<int> Codes = ReadCodes(Data);
  ASSERT_FALSE(Codes.empty());
  EXPECT_EQ(Codes.front(), 256);
  EXPECT_EQ(Codes.back(), 257);
  std::vector<std::size_t> Clears;
  for (std::size_t i = 0; i < Codes.size(); ++i)
    if (Codes[i] == 256) Clears.push_back(i);
  ASSERT_GE(Clears.size(), 3u);
  // Each written code but the last before a clear enters one string: codes 258..4094.
  for (std::size_t i = 1; i < Clears.size(); ++i) EXPECT_EQ(Clears[i] - Clears[i - 1] - 1, 3838u) << i;
  // Stray codes would show as values the decoder cannot know yet.
  for (int C : Codes) EXPECT_LE(C, 4094);
}

TEST(GIFWriter, FewColoursKeptExactly) {
  // 256 colours, each in its own 5-bit cell of the colour lookup.
  const auto Color = [](int x, int y) {
    const std::uint32_t i = static_cast<std::uint32_t>(y * 16 + x);
    return ((i & 7) << 21) | (((i >> 3) & 7) << 13) | ((i >> 6) << 5) | 0x040404u;
  };
  const TPDFBitmap Bitmap = test::MakeBitmap(16, 16, Color);
  TPDFGIFWriter W;
  W.Assign(Bitmap);
  std::set<std::uint32_t> Palette;
  for (const TPaletteEntry& E : W.Palette()) Palette.insert(E.Red << 16 | E.Green << 8 | E.Blue);
  EXPECT_EQ(Palette.size(), 256u);
  std::string Out;
  W.SaveToStream(Out);
  const test::TDecodedImage D = test::DecodeGIF(Out);
  ASSERT_TRUE(D.Ok) << D.Error;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(D.RGB(x, y), Color(x, y)) << x << "," << y;
}

TEST(GIFWriter, ManyColoursReduceTo256AndStayClose) {
  const auto Color = [](int x, int y) { return static_cast<std::uint32_t>(x << 16 | y << 8 | ((x + y) & 0xFF)); };
  const TPDFBitmap Bitmap = test::MakeBitmap(256, 256, Color);
  TColorQuantizer Q;
  Q.ProcessImage(Bitmap);
  EXPECT_LE(Q.LeafCount(), 256);
  EXPECT_GT(Q.LeafCount(), 200);
  const test::TDecodedImage D = test::DecodeGIF(SaveGIF(Bitmap));
  ASSERT_TRUE(D.Ok) << D.Error;
  ASSERT_EQ(D.Width, 256);
  ASSERT_EQ(D.Height, 256);
  long Error = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint32_t A = D.RGB(x, y), B = Color(x, y);
      for (int s = 0; s < 24; s += 8) Error += std::abs(int((A >> s) & 0xFF) - int((B >> s) & 0xFF));
    }
  EXPECT_LT(Error / (256.0 * 256 * 3), 24.0) << "mean channel error";
}

TEST(GIFWriter, DominantColoursOfARichPageStayExact) {
  // A white page with black text and grey anti-aliasing, plus a colourful band: far more
  // than 256 colours, so neighbouring shades share leaves.
  const auto Color = [](int x, int y) -> std::uint32_t {
    if (y < 40) return static_cast<std::uint32_t>(x << 16 | (y * 6) << 8 | ((x * 3 + y) & 0xFF));
    if (y % 8 == 0) return static_cast<std::uint32_t>(0xF0 + x % 15) * 0x010101u;  // near-white edges
    if (y % 8 == 1 && x % 2 == 0) return static_cast<std::uint32_t>(x % 12) * 0x010101u;  // near-black edges
    if (y % 8 == 2 && x % 4 == 0) return 0x00C000u;                                 // a green mark
    if (y % 8 < 4) return 0;
    return 0xFFFFFFu;
  };
  const TPDFBitmap Bitmap = test::MakeBitmap(256, 200, Color);
  const test::TDecodedImage D = test::DecodeGIF(SaveGIF(Bitmap));
  ASSERT_TRUE(D.Ok) << D.Error;
  const std::pair<int, int> Kept[] = {{5, 100}, {5, 99}, {4, 98}, {7, 196}};  // white, black, green, white
  for (auto [x, y] : Kept) EXPECT_EQ(D.RGB(x, y), Color(x, y)) << x << "," << y;
}

TEST(GIFWriter, SizesDecodeIncludingOnePixel) {
  const std::pair<int, int> Sizes[] = {{1, 1}, {1, 700}, {700, 1}, {37, 23}};
  for (auto [W, H] : Sizes) {
    SCOPED_TRACE(W * 1000 + H);
    const auto Color = [](int x, int y) { return (x * 37 + y * 11) % 3 == 0 ? 0u : 0xFFFFFFu; };
    const test::TDecodedImage D = test::DecodeGIF(SaveGIF(test::MakeBitmap(W, H, Color)));
    ASSERT_TRUE(D.Ok) << D.Error;
    ASSERT_EQ(D.Width, W);
    ASSERT_EQ(D.Height, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(D.RGB(x, y), Color(x, y));
  }
}

TEST(GIFWriter, RefusesWhatGIFCannotHold) {
  TPDFGIFWriter W;
  std::string Out;
  EXPECT_THROW(W.SaveToStream(Out), EPDFError);
  EXPECT_THROW(W.Assign(TPDFBitmap()), EPDFError);
  EXPECT_THROW(W.Assign(TPDFBitmap(65536, 1)), EPDFError);
}

TEST(FastColorLookup, CellsAnswerWithTheFirstColourFound) {
  TGIFPalette Palette{};
  Palette.fill({255, 255, 255, 0});
  Palette[0] = {0, 0, 0, 0};
  Palette[1] = {200, 0, 0, 0};
  Palette[2] = {203, 0, 0, 0};  // same cell as entry 1
  Palette[3] = {0, 100, 0, 0};
  Palette[5] = {0, 80, 0, 0};
  TFastColorLookup L(Palette);
  struct {
    std::uint8_t R, G, B;
    int Index;
  } const Cases[] = {
      {200, 0, 0, 1}, {203, 0, 0, 1},     // a seeded cell wins over the exact entry 2
      {255, 255, 255, 4},                  // first of the equal white entries
      {0, 90, 2, 3},                       // a tie with entry 5: the first wins
      {0, 88, 0, 3},                       // entry 5 is nearer, but the cell already answers 3
      {10, 10, 10, 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(L.Lookup(C.R, C.G, C.B), C.Index) << int(C.R) << "," << int(C.G);
}

}  // namespace
}  // namespace rastelle
