/*
 * Checks the BMP writer's 54-byte header fields, the bottom-up and padded pixel rows, the empty
 * bitmap, and patching the resolution into a stream that has already been written. The 110 dpi
 * used throughout appears in the header as 4330 pixels per metre, since 110 / 0.0254 = 4330.7 and
 * that is cut down to 4330. Decoding goes through the shared WriterDecoders helpers.
 */
#include "pdf/codecs/BMPWriter.h"

#include <gtest/gtest.h>

#include "WriterDecoders.h"

namespace rastelle {
namespace {

using test::LE16;
using test::LE32;

TEST(BMPWriter, HeaderFieldsAt110DPI) {
  // 3 × 2 pixels: 9 bytes of pixels per row, padded to 12.
  const TPDFBitmap Bitmap = test::MakeBitmap(3, 2, [](int x, int y) { return 0x102030u * (x + 1) + y; });
  std::string Out;
  WriteBMP(Bitmap, 110, Out);
  // The 54 header bytes are followed by 2 rows of 12 bytes each. This is why the file size field
  // is 78 and the image size field at offset 34 is 24.
  ASSERT_EQ(Out.size(), 54u + 24u);
  struct {
    std::size_t Offset;
    int Size;
    std::uint32_t Value;
  } const Fields[] = {
      {2, 4, 78},   {6, 4, 0},    {10, 4, 54}, {14, 4, 40}, {18, 4, 3},    {22, 4, 2},  {26, 2, 1},
      {28, 2, 24},  {30, 4, 0},   {34, 4, 24}, {38, 4, 4330}, {42, 4, 4330}, {46, 4, 0}, {50, 4, 0},
  };
  EXPECT_EQ(Out.substr(0, 2), "BM");
  for (const auto& F : Fields) {
    SCOPED_TRACE(F.Offset);
    EXPECT_EQ(F.Size == 4 ? LE32(Out, F.Offset) : LE16(Out, F.Offset), F.Value);
  }
}

TEST(BMPWriter, RowsAreStoredBottomUpWithPadding) {
  const TPDFBitmap Bitmap = test::MakeBitmap(3, 2, [](int x, int y) { return y == 0 ? 0xFF0000u : 0x0000FFu + x; });
  std::string Out;
  WriteBMP(Bitmap, 110, Out);
  // The first stored row is the bottom one, each pixel blue, green, red, then zero padding.
  EXPECT_EQ(Out.substr(54, 12), std::string("\xFF\x00\x00" "\x00\x01\x00" "\x01\x01\x00" "\x00\x00\x00", 12));
  const test::TDecodedImage D = test::DecodeBMP(Out);
  ASSERT_TRUE(D.Ok) << D.Error;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(D.RGB(x, y), test::BitmapRGB(Bitmap, x, y)) << x << "," << y;
}

TEST(BMPWriter, PatchNeedsFortyEightBytes) {
  struct {
    std::size_t Size;
    bool Patched;
  } const Cases[] = {{0, false}, {47, false}, {48, true}, {54, true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Size);
    std::string Stream(C.Size, '\0');
    PatchBMPResolution(Stream, 4330);
    ASSERT_EQ(Stream.size(), C.Size);
    if (C.Patched) {
      EXPECT_EQ(LE32(Stream, 38), 4330u);
      EXPECT_EQ(LE32(Stream, 42), 4330u);
    } else {
      EXPECT_EQ(Stream, std::string(C.Size, '\0'));
    }
  }
}

TEST(BMPWriter, EmptyBitmapGivesAHeaderOnlyFile) {
  std::string Out;
  // A default bitmap has zero width and height. The header is still complete and still carries the
  // 110 dpi resolution.
  WriteBMP(TPDFBitmap(), 110, Out);
  ASSERT_EQ(Out.size(), 54u);
  EXPECT_EQ(LE32(Out, 2), 54u);
  EXPECT_EQ(LE32(Out, 18), 0u);
  EXPECT_EQ(LE32(Out, 22), 0u);
  EXPECT_EQ(LE32(Out, 38), 4330u);
}

}  // namespace
}  // namespace rastelle
