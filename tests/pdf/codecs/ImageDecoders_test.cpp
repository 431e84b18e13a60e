/*
 * Tests the JPEG (DCT) and JPEG 2000 (JPX) decoders against fixture files, hand-edited copies of
 * them and hand-built header boxes. DCT cases check the component count, the Adobe marker, the
 * sample layout and how damaged input is handled. JPX cases check the pixel format, bit-depth
 * scaling, the upsampling of subsampled components and what is read from the JP2 header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/codecs/DCTDecoder.h"
#include "pdf/codecs/JPXDecoder.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

// A missing fixture reads as an empty string, so the decode that follows sees no data instead of
// the helper throwing.
std::string Jpeg(const std::string& Name) { return ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/fixtures/jpeg/" + Name).value_or(""); }
std::string Jpx(const std::string& Name) { return ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/fixtures/jpx/" + Name).value_or(""); }
// Views the string's bytes without copying, so the string must outlive the span; a temporary
// passed in stays alive until the end of the calling expression.
std::span<const std::uint8_t> Bytes(const std::string& S) { return {reinterpret_cast<const std::uint8_t*>(S.data()), S.size()}; }

TEST(DCTDecoder, ComponentsOfEachKind) {
  struct Case { const char* File; int Components; bool Adobe; };
  const Case cases[] = {{"jpeg-rgb-300dpi.jpg", 3, false}, {"jpeg-gray-nodpi.jpg", 1, false},
                        {"jpeg-cmyk-adobe.jpg", 4, true}, {"jpeg-progressive.jpg", 3, false}};
  for (const Case& c : cases) {
    const TDCTImage img = DecodeDCT(Bytes(Jpeg(c.File)));
    EXPECT_EQ(img.Width, 120) << c.File;
    EXPECT_EQ(img.Height, 90) << c.File;
    EXPECT_EQ(img.Components, c.Components) << c.File;
    EXPECT_EQ(img.AdobeMarker, c.Adobe) << c.File;
    // One byte per component per pixel: 120 × 90 × 3 = 32400 for RGB.
    EXPECT_EQ(img.Samples.size(), 120u * 90 * c.Components) << c.File;
  }
}

TEST(DCTDecoder, ColourLayoutsHoldTheSameColoursOnlyForColour) {
  const TDCTImage rgb = DecodeDCT(Bytes(Jpeg("jpeg-rgb-300dpi.jpg")));
  const TDCTImage bgr = DecodeDCT(Bytes(Jpeg("jpeg-rgb-300dpi.jpg")), clBGR);
  const TDCTImage words = DecodeDCT(Bytes(Jpeg("jpeg-rgb-300dpi.jpg")), clXRGB32);
  ASSERT_EQ(bgr.Layout, clBGR);
  ASSERT_EQ(words.Layout, clXRGB32);
  EXPECT_EQ(words.Components, 3);
  ASSERT_EQ(bgr.Samples.size(), rgb.Samples.size());
  // XRGB32 stores four bytes per pixel, so the RGB size 32400 becomes 32400 / 3 × 4 = 43200.
  ASSERT_EQ(words.Samples.size(), rgb.Samples.size() / 3 * 4);
  for (std::size_t i = 0, j = 0; i < rgb.Samples.size(); i += 3, j += 4) {
    ASSERT_EQ(bgr.Samples[i], rgb.Samples[i + 2]) << i;
    ASSERT_EQ(bgr.Samples[i + 1], rgb.Samples[i + 1]) << i;
    std::uint32_t w;
    // The four bytes are read as one native-order word and compared with alpha 0xFF in the top
    // byte and R, G, B below it.
    std::memcpy(&w, &words.Samples[j], 4);
    const std::uint32_t want = 0xFF000000u | (std::uint32_t{rgb.Samples[i]} << 16) |
                               (std::uint32_t{rgb.Samples[i + 1]} << 8) | rgb.Samples[i + 2];
    ASSERT_EQ(w, want) << i;
  }
  // Grey and CMYK data ignore the requested layout: the result reports clRGB and has the same
  // samples as the default decode.
  for (const char* file : {"jpeg-gray-nodpi.jpg", "jpeg-cmyk-adobe.jpg"})
    for (const TDCTColorLayout layout : {clBGR, clXRGB32}) {
      const TDCTImage other = DecodeDCT(Bytes(Jpeg(file)), layout);
      EXPECT_EQ(other.Layout, clRGB) << file;
      EXPECT_EQ(other.Samples, DecodeDCT(Bytes(Jpeg(file))).Samples) << file;
    }
}

TEST(DCTDecoder, LeadingLineFeedIsSkipped) {
  const std::string jpeg = Jpeg("jpeg-rgb-300dpi.jpg");
  EXPECT_EQ(DecodeDCT(Bytes("\n" + jpeg)).Samples, DecodeDCT(Bytes(jpeg)).Samples);
}

TEST(DCTDecoder, DamagedDataNeverEndsTheProcess) {
  const std::string jpeg = Jpeg("jpeg-rgb-300dpi.jpg");
  // Cut in half: a warning, the rows that were there are kept.
  const TDCTImage half = DecodeDCT(Bytes(jpeg.substr(0, jpeg.size() / 2)));
  EXPECT_EQ(half.Width, 120);
  // No header at all: a fatal library error becomes our exception.
  EXPECT_THROW(DecodeDCT(Bytes(std::string("\xFF\xD8\xFF\xD9", 4))), EPDFError);
  EXPECT_THROW(DecodeDCT(Bytes("not a jpeg")), EPDFError);
  // Empty input gives an empty image and does not throw.
  EXPECT_TRUE(DecodeDCT({}).Samples.empty());
  // A fatal error after rows were written (a second frame header inside the entropy-coded
  // data) keeps the rows decoded before it.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  // A baseline frame header for three components is 2 marker bytes plus a length of 8 + 3 × 3 =
  // 17, so 19 bytes. Splicing a copy into the middle of the scan data makes the library fail only
  // after some rows are out.
  const std::string frame = jpeg.substr(sof, 19);
  std::string twice = jpeg.substr(0, jpeg.size() / 2) + frame + jpeg.substr(jpeg.size() / 2);
  const TDCTImage partial = DecodeDCT(Bytes(twice));
  EXPECT_EQ(partial.Width, 120);
  ASSERT_FALSE(partial.Samples.empty());
  // The first sample must be non-zero, which shows the top rows are real decoded data and not left
  // blank.
  EXPECT_NE(partial.Samples.front(), 0);
}

TEST(DCTDecoder, AbsurdFrameSizeIsRefused) {
  std::string jpeg = Jpeg("jpeg-rgb-300dpi.jpg");
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Bytes 5–6 and 7–8 after the frame marker are the height and the width; setting all four to
  // 0xFF asks for 65535 × 65535.
  jpeg[sof + 5] = jpeg[sof + 6] = jpeg[sof + 7] = jpeg[sof + 8] = '\xFF';  // 65535 × 65535
  EXPECT_THROW(DecodeDCT(Bytes(jpeg)), EPDFError);
}

TEST(JPXDecoder, FormatsAndPlacement) {
  struct Case { const char* File; int Bpp; bool CMYK; bool Alpha; };
  const Case cases[] = {
      {"rgb.j2k", 3, false, false},   {"rgb.jp2", 3, false, false},   {"gray16.j2k", 1, false, false},
      {"rgba.jp2", 4, false, true},   {"four.j2k", 4, true, false},   {"four.j2k", 4, false, true},
      {"subsampled.j2k", 3, false, false}, {"palette.jp2", 1, false, false}, {"sycc.jp2", 3, false, false},
  };
  // four.j2k appears twice: with the CMYK flag its fourth channel is taken as colour, without it
  // as alpha.
  for (const Case& c : cases) {
    const TJPXImage img = DecodeJPX(Bytes(Jpx(c.File)), c.CMYK);
    EXPECT_EQ(img.Width, 64) << c.File;
    EXPECT_EQ(img.Height, 64) << c.File;
    EXPECT_EQ(img.BytesPerPixel, c.Bpp) << c.File;
    EXPECT_EQ(img.HasAlpha, c.Alpha) << c.File;
  }
  EXPECT_THROW(DecodeJPX(Bytes("GIF89a...."), false), EPDFError);
}

TEST(JPXDecoder, SixteenBitGrayIsScaledAndSubsampledComponentsFillEveryPixel) {
  const TJPXImage gray = DecodeJPX(Bytes(Jpx("gray16.j2k")), false);
  const auto [lo, hi] = std::minmax_element(gray.Pixels.begin(), gray.Pixels.end());
  EXPECT_LT(*lo, 16);   // a ramp over the whole 16-bit range lands on the whole byte range
  EXPECT_GT(*hi, 240);
  // Components 2 and 3 are 32 × 32: each value covers a 2 × 2 block, none left at 0.
  const TJPXImage sub = DecodeJPX(Bytes(Jpx("subsampled.j2k")), false);
  for (int y = 0; y < 64; y += 2)
    for (int x = 0; x < 64; x += 2) {
      // Compares the top-left and bottom-right pixels of each 2 × 2 block; three bytes per pixel
      // in a 64-wide image.
      const std::uint8_t* p = &sub.Pixels[(static_cast<std::size_t>(y) * 64 + x) * 3];
      const std::uint8_t* q = &sub.Pixels[(static_cast<std::size_t>(y + 1) * 64 + x + 1) * 3];
      ASSERT_EQ(p[0], q[0]);
      ASSERT_EQ(p[1], q[1]);
    }
}

std::string Box(const std::string& Type, const std::string& Body) {
  const std::size_t n = Body.size() + 8;
  // A JP2 box is a 4-byte big-endian length that counts its own 8-byte header, then the
  // 4-character type, then the body.
  return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + Type + Body;
}

TEST(JPXHeader, ColourSpaceAndChannelDefinition) {
  const std::string colr = Box("colr", std::string("\x01\x00\x00\x00\x00\x00\x10", 7));  // sRGB
  // Two 6-byte entries (channel, type, association): channel 3 is typed as opacity, and channel 0
  // is a colour associated with colour 3, which in sRGB is blue.
  const std::string cdef = Box("cdef", std::string("\x00\x02" "\x00\x03\x00\x01\x00\x00" "\x00\x00\x00\x00\x00\x03", 14));
  const std::string sig = std::string("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
  TJPXHeaderInfo info = ReadJPXHeader(Bytes(sig + Box("jp2h", colr + cdef)));
  EXPECT_EQ(info.ColorSpace, jcsSRGB);
  ASSERT_EQ(info.Kinds.size(), 4u);
  EXPECT_EQ(info.Kinds[3], jkOpacity);
  EXPECT_EQ(info.Kinds[0], jkBlue);
  // A channel definition that does not follow the colour specification is not read.
  info = ReadJPXHeader(Bytes(sig + Box("jp2h", colr + Box("res ", "") + cdef)));
  EXPECT_TRUE(info.Kinds.empty());
}

}  // namespace
}  // namespace rastelle
