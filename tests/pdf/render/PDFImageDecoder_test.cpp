/*
 * Checks image decoding by building image XObject streams from dictionary text and raw bytes in a
 * TPDFStructure, loading them into a TPDFImageDecoder, and then reading pixels back from FPicture
 * or drawing them onto small test surfaces. Every decoder shares the one simple colour manager, so
 * expected colours can also be computed directly through it. The cases cover sample depths, Decode
 * arrays, Indexed tables, tint transforms, colour keys, soft masks, stencils, size limits, and
 * JPEG and JPX data. They also check the drawable form that a decoder keeps after its first draw,
 * and where inline image data ends in a content stream.
 */
#include "pdf/render/PDFImageDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFError.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/PDFInlineImage.h"
#include "platform/Files.h"

namespace rastelle {
namespace {

using test::TRGB;
using test::TSurface;
using test::bePlain;
using test::kWhite;

// Shared by every decoder in the file and by the test that recomputes CMYK conversions by hand, so
// both sides convert through the same rules.
TPDFSimpleColorManager kCM;

// Bundles the structure that makes the streams with the decoder that reads them, so one pointer
// keeps both alive while a test inspects the result.
struct TLoaded {
  TPDFStructure Structure;
  TPDFImageDecoder Decoder{kCM};
};

// Decodes an image XObject written as dictionary text plus data; extra objects are
// given as "N 0 obj" bodies through the structure's registry when needed.
std::unique_ptr<TLoaded> Load(const std::string& Dict, const std::string& Data) {
  // Heap-allocated so the caller receives structure and decoder together and can read decoder
  // fields after the load returns.
  auto l = std::make_unique<TLoaded>();
  auto* d = PDFAs<TPDFDictionary>(l->Structure.Decode(Dict));
  EXPECT_NE(d, nullptr) << Dict;
  // The stream pairs the parsed dictionary with the bytes unchanged, so any /Filter named in the
  // dictionary still runs inside the decoder.
  l->Decoder.LoadFromPDFStream(*l->Structure.NewStreamWithDict(d, Data));
  return l;
}

// ColorAt packs red in the low byte, green in the next and blue from bit 16 up; for example
// 0x302010 unpacks to {0x10, 0x20, 0x30}.
TRGB PixelOf(const TPDFImageDecoder& D, int X, int Y = 0) {
  const TPDFColorValue c = D.FPicture.ColorAt(X, Y);
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c >> 16)};
}

TEST(ImageDecoder, RawSampleConversion) {
  struct Case { const char* Dict; std::string Data; int X; TRGB Expect; };
  // Samples are read high bit first. 0x80 at 1 bit gives x=0 the sample 1 (white) and x=1 the
  // sample 0, and Decode [1 0] swaps them. 0x1B at 2 bits is 00 01 10 11, so x=1 is 1*255/3 = 85
  // and x=2 is 170. 0x5F at 4 bits starts with 5, and 5*255/15 = 85. Sixteen-bit samples show
  // their high byte, such as 0x80 from 0x807F. 0x40 at 1 bit gives x=1 index 1, which is the green
  // table entry.
  const Case cases[] = {
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 >>", "\x80", 0, {255, 255, 255}},
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] >>", "\x80", 0, {0, 0, 0}},
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] >>", "\x80", 1, {255, 255, 255}},
      {"<< /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2 >>", "\x1B", 1, {85, 85, 85}},
      {"<< /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2 >>", "\x1B", 2, {170, 170, 170}},
      {"<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 >>", "\x5F", 0, {85, 85, 85}},
      {"<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16 >>", std::string("\x80\x7F", 2), 0, {128, 128, 128}},
      {"<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "\x10\x20\x30", 0, {0x10, 0x20, 0x30}},
      {"<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16 >>", std::string("\x10\x00\x20\x00\x30\x00", 6), 0, {0x10, 0x20, 0x30}},
      {"<< /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 >>", "\x40", 1, {0, 255, 0}},
      // Indices past hival show the last entry; a short table shows black.
      {"<< /Width 1 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8 >>", "\x07", 0, {0, 255, 0}},
      {"<< /Width 1 /Height 1 /ColorSpace [/Indexed /DeviceRGB 5 <FF0000>] /BitsPerComponent 8 >>", "\x03", 0, {0, 0, 0}},
      {"<< /Width 1 /Height 1 /ColorSpace [/Indexed /DeviceGray 1 <00C0>] /BitsPerComponent 8 >>", "\x01", 0, {192, 192, 192}},
      // Decode maps samples onto indices: [hival 0] turns the table round.
      {"<< /Width 1 /Height 1 /ColorSpace [/Indexed /DeviceGray 1 <00C0>] /BitsPerComponent 8 /Decode [1 0] >>", std::string(1, '\0'), 0, {192, 192, 192}},
      {"<< /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 /Decode [1 0] >>", "\x40", 1, {255, 0, 0}},
      {"<< /Width 1 /Height 1 /ColorSpace [/ICCBased << /N 3 >>] /BitsPerComponent 8 >>", "\x01\x02\x03", 0, {1, 2, 3}},
      // Data short of the last rows reads as zeros.
      {"<< /Width 1 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x33", 0, {0x33, 0x33, 0x33}},
  };
  // Each case gets a fresh decoder; the assert ends the test at the first dictionary that fails to
  // give a valid image, naming it.
  for (const Case& c : cases) {
    const auto l = Load(c.Dict, c.Data);
    ASSERT_TRUE(l->Decoder.FValidImage) << c.Dict;
    EXPECT_EQ(PixelOf(l->Decoder, c.X), c.Expect) << c.Dict << " x=" << c.X;
  }
}

// Three bytes fill only row 0 (1, 1) and the first pixel of row 1. Every sample after that,
// including (1,1) and rows 2 and 3, reads as index 0, which is red. The key [0 0] then gives each
// of those pixels an alpha of 0.
TEST(ImageDecoder, RowsPastTheDataAreZeroSamples) {
  // Index 0 is red, and the colour key hides it: every row the data does not reach.
  const auto l = Load("<< /Width 2 /Height 4 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8 "
                      "/Mask [0 0] >>", "\x01\x01\x01");
  const TPDFImageDecoder& d = l->Decoder;
  ASSERT_TRUE(d.FValidImage);
  EXPECT_EQ(PixelOf(d, 0, 0), (TRGB{0, 255, 0}));
  EXPECT_EQ(PixelOf(d, 1, 1), (TRGB{255, 0, 0}));
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(PixelOf(d, x, y), (TRGB{255, 0, 0})) << x << "," << y;
      // Alpha holds one byte per pixel, row after row, so with width 2 pixel (x, y) sits at y*2+x.
      EXPECT_EQ(d.FPicture.Alpha[static_cast<std::size_t>(y) * 2 + x], 0) << x << "," << y;
    }
  // Pixel (0,0) has index 1, outside the key, so it stays opaque.
  EXPECT_EQ(d.FPicture.Alpha[0], 255);
}

// The colour manager's exact output is not pinned; the bounds only need no ink to come out near
// white and full ink near black.
TEST(ImageDecoder, CMYKAndLabThroughTheColourManager) {
  const auto white = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", std::string(4, '\0'));
  const TRGB w = PixelOf(white->Decoder, 0);
  EXPECT_GT(w[0] + w[1] + w[2], 3 * 240);
  const auto black = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", std::string(4, '\xFF'));
  const TRGB b = PixelOf(black->Decoder, 0);
  EXPECT_LT(b[0] + b[1] + b[2], 3 * 40);
  // L 0xFF is the top of the lightness range, and a and b at 0x80 sit near the middle of [-128
  // 127], so the colour should be close to white.
  const auto lab = Load("<< /Width 1 /Height 1 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] /BitsPerComponent 8 >>",
                        "\xFF\x80\x80");
  const TRGB l = PixelOf(lab->Decoder, 0);
  EXPECT_GT(l[0] + l[1] + l[2], 3 * 240);
}

// toRed maps tint 0 to white (C0) and tint 1 to red (C1). With 1 bit, 0x80 is tint 1, and Decode
// [1 0] turns 0xFF into tint 0. An unknown function type yields black. The Indexed table over the
// tint space has one byte per entry, so index 1 reads 0xFF, which is red.
TEST(ImageDecoder, SpacesWithFunctionsConvertThroughTheirColourSpaces) {
  // Tint transforms act on images as on fills; Indexed tables over such spaces too.
  const std::string toRed = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>";
  const std::string cyanInk = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";
  const std::string twoInks = "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 20 >>";
  struct Case { std::string Space; int Bits; std::vector<int> Data; std::string Decode; TRGB Expect; };
  const Case cases[] = {
      {"[/Separation /Spot /DeviceRGB " + toRed + "]", 8, {0xFF}, "", {255, 0, 0}},
      {"[/Separation /Spot /DeviceRGB " + toRed + "]", 8, {0x00}, "", {255, 255, 255}},
      {"[/Separation /Spot /DeviceRGB " + toRed + "]", 1, {0x80}, "", {255, 0, 0}},
      {"[/Separation /Spot /DeviceRGB " + toRed + "]", 8, {0xFF}, "[1 0]", {255, 255, 255}},
      {"[/Separation /Spot /DeviceCMYK " + cyanInk + "]", 8, {0xFF}, "", {0, 173, 239}},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 7 >>]", 8, {0xFF}, "", {0, 0, 0}},
      {"[/Indexed [/Separation /Spot /DeviceRGB " + toRed + "] 1 <00FF>]", 8, {0x01}, "", {255, 0, 0}},
      {"[/Indexed [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] 0 <FF8080>]", 8, {0x00}, "", {255, 255, 255}},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]", 8, {0x00, 0x80, 0x80}, "", {0, 0, 0}},
      // Two inks whose transform copies them into red and green.
      {"[/DeviceN [/A /B] /DeviceRGB " + twoInks + "]", 8, {0xFF, 0x00}, "", {255, 0, 0}},
      {"[/DeviceN [/A /B] /DeviceRGB " + twoInks + "]", 8, {0x00, 0xFF}, "", {0, 255, 0}},
      // Three components for a transform of two inputs: black.
      {"[/DeviceN [/A /B /C] /DeviceRGB " + twoInks + "]", 8, {0xFF, 0x00, 0x00}, "", {0, 0, 0}},
  };
  // Each case builds its dictionary text here rather than through Load, because a type 4 function
  // needs its stream put into the array before decoding.
  for (const Case& c : cases) {
    TLoaded l;
    const std::string text = "<< /Width 1 /Height 1 /BitsPerComponent " + std::to_string(c.Bits) + " /ColorSpace " +
                             c.Space + (c.Decode.empty() ? "" : " /Decode " + c.Decode) + " >>";
    auto* dict = PDFAs<TPDFDictionary>(l.Structure.Decode(text));
    ASSERT_NE(dict, nullptr) << text;
    std::string data;
    // Turns the listed component values into raw sample bytes, one byte per entry.
    for (int v : c.Data) data += static_cast<char>(v);
    // The type 4 function's program is a stream; give it one where the space names it.
    if (auto* space = dict->ValueAs<TPDFArray>("ColorSpace"); space && c.Space.find("/FunctionType 4") != std::string::npos) {
      auto* fn = PDFAs<TPDFDictionary>(space->Items(3));
      space->ReplaceNoKill(3, l.Structure.NewStreamWithDict(fn, "{ 0 }"));
    }
    l.Decoder.LoadFromPDFStream(*l.Structure.NewStreamWithDict(dict, data));
    ASSERT_TRUE(l.Decoder.FValidImage) << text;
    EXPECT_EQ(PixelOf(l.Decoder, 0), c.Expect) << text;
  }
}

// Decodes a 64x64 CMYK image and compares every seventh pixel with kCM's direct CMYK2RGB then
// RGB2Color result. Pixel i is at (i % 64, i / 64).
TEST(ImageDecoder, RememberedConversionsEqualDirectOnes) {
  // Many distinct CMYK samples: the conversion memory never hands back another colour's value.
  std::string data;
  for (int i = 0; i < 4096; ++i)
    for (int k = 0; k < 4; ++k) data += static_cast<char>((i * (37 + 11 * k) + k * 7) & 0xFF);
  const auto l = Load("<< /Width 64 /Height 64 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>", data);
  for (int i = 0; i < 4096; i += 7) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(data.data()) + 4 * i;
    const TPDFColorValue want = kCM.RGB2Color(kCM.CMYK2RGB({s[0] / 255.0, s[1] / 255.0, s[2] / 255.0, s[3] / 255.0}));
    EXPECT_EQ(PixelOf(l->Decoder, i % 64, i / 64),
              (TRGB{static_cast<std::uint8_t>(want), static_cast<std::uint8_t>(want >> 8), static_cast<std::uint8_t>(want >> 16)}))
        << i;
  }
}

// Width, height and depth that cannot hold an image must set FLoadException instead of allocating
// or crashing.
TEST(ImageDecoder, AbsurdSizesAndDepthsAreBounded) {
  // 100000 × 100000 in a few bytes: refused before any buffer.
  EXPECT_TRUE(Load("<< /Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "abc")->Decoder.FLoadException);
  EXPECT_TRUE(Load("<< /Width -3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "abc")->Decoder.FLoadException);
  EXPECT_TRUE(Load("<< /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "abc")->Decoder.FLoadException);
  // A depth the rules do not know leaves the samples unset.
  const auto odd = Load("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 5 >>", "abcdef");
  EXPECT_FALSE(odd->Decoder.FLoadException);
  EXPECT_EQ(PixelOf(odd->Decoder, 1, 1), (TRGB{0, 0, 0}));
}

TEST(ImageDecoder, StencilIsPaintedInTheFillColour) {
  // 0x40 gives x=0 the bit 0 and x=1 the bit 1; for this mask the zero sample is the one painted.
  const auto l = Load("<< /Width 2 /Height 1 /ImageMask true >>", "\x40");  // sample 0 paints
  TSurface s(20, 10, bePlain);
  s.Bitmap.Fill(255, 255, 255);
  // The matrix maps the unit square onto the 20x10 surface with y flipped, so image column 0
  // covers surface x 0..9 and column 1 covers x 10..19.
  l->Decoder.Draw(s.Canvas, TPDFXForm{20, 0, 0, -10, 0, 10}, PackRGB(1, 0, 0));
  EXPECT_EQ(s.Pixel(5, 5), (TRGB{255, 0, 0}));
  EXPECT_EQ(s.Pixel(15, 5), kWhite);  // unmarked: the page stays visible
}

// The 1x1 mask sample is 0, which is fully transparent. Stretching it over the 2x2 image must hide
// every pixel, not only the one it would cover at its own size.
TEST(ImageDecoder, SoftMaskOfHalfResolutionIsStretched) {
  TLoaded l;
  auto* mask = l.Structure.NewStreamWithDict(
      PDFAs<TPDFDictionary>(l.Structure.Decode("<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>")), "\x00");
  auto* dict = PDFAs<TPDFDictionary>(l.Structure.Decode("<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
  dict->Add("SMask", mask);
  l.Decoder.LoadFromPDFStream(*l.Structure.NewStreamWithDict(dict, std::string(4, '\0')));
  EXPECT_EQ(l.Decoder.FMaskType, mtSoft);
  TSurface s(20, 20, bePlain);
  s.Bitmap.Fill(255, 255, 255);
  l.Decoder.Draw(s.Canvas, TPDFXForm{20, 0, 0, -20, 0, 20}, 0);
  EXPECT_EQ(s.Pixel(5, 5), kWhite);  // fully masked everywhere: the black image leaves no mark
  EXPECT_EQ(s.Pixel(15, 15), kWhite);
}

TEST(ImageDecoder, ColourKeyMakesMatchingSamplesTransparent) {
  // Grey 5 lies within the key range 0..10 and is hidden; 0x80 lies outside it and draws as grey
  // 128.
  const auto l = Load("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [0 10] >>", "\x05\x80");
  TSurface s(20, 10, bePlain);
  s.Bitmap.Fill(255, 255, 255);
  l->Decoder.Draw(s.Canvas, TPDFXForm{20, 0, 0, -10, 0, 10}, 0);
  EXPECT_EQ(s.Pixel(5, 5), kWhite);
  EXPECT_EQ(s.Pixel(15, 5), (TRGB{128, 128, 128}));
  // An Indexed image is keyed on its indices: index 0 (red) goes, index 1 (black) stays
  // although black lies within the key range read as colours.
  const auto idx = Load("<< /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000000000>] /BitsPerComponent 8 /Mask [0 0] >>",
                        std::string("\x00\x01", 2));
  TSurface t(20, 10, bePlain);
  t.Bitmap.Fill(255, 255, 255);
  idx->Decoder.Draw(t.Canvas, TPDFXForm{20, 0, 0, -10, 0, 10}, 0);
  // The second draw goes through the form kept from the first one and must key the same pixels.
  idx->Decoder.Draw(t.Canvas, TPDFXForm{20, 0, 0, -10, 0, 10}, 0);  // drawn again from the cache's form
  EXPECT_EQ(t.Pixel(5, 5), kWhite);
  EXPECT_EQ(t.Pixel(15, 5), (TRGB{0, 0, 0}));
}

// A canvas on cairo that asks for pictures with straight colours, as the EPS canvas does.
class TStraightCanvas : public TPDFPictra {
 public:
  // Reporting false makes the decoder build its drawable form with straight colour instead of
  // premultiplied colour.
  bool PrefersPremultipliedImages() const override { return false; }
};

// The decoder drawn on a fresh white bitmap; with Straight on a TStraightCanvas.
std::vector<std::uint8_t> Drawn(TPDFImageDecoder& D, bool Straight = false, TPDFColorValue Fill = 0) {
  // Returns the raw bitmap bytes, so two draws can be compared byte for byte.
  TPDFBitmap bitmap(24, 18);
  const std::unique_ptr<TPDFPictra> canvas = Straight ? std::make_unique<TStraightCanvas>() : std::make_unique<TPDFPictra>();
  canvas->UseGDIPlusModel(bitmap, TGDIPlusSettings{});
  // Scaled, sheared and mirrored, so that every pixel is sampled through the matrix.
  D.Draw(*canvas, TPDFXForm{20, 4, -3, -14, 2, 16}, Fill);
  canvas->Flush();
  return {bitmap.Pixels().begin(), bitmap.Pixels().end()};
}

// For each case: a second draw must match the first one exactly. Except for stencils, the data
// size after drawing must not grow. A fresh decoder that first draws on a straight canvas must
// give the same bytes on both kinds of canvas.
TEST(ImageDecoder, TheDrawableFormIsMadeOnceAndDrawsTheSameAgain) {
  // A missing fixture reads as empty data, so the cases that use it fail on the assertion below
  // rather than on the read.
  const std::string rgbJPEG = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-rgb-300dpi.jpg").value_or("");
  const std::string cmykJPEG = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-cmyk-adobe.jpg").value_or("");
  auto softMasked = [] {
    auto l = std::make_unique<TLoaded>();
    auto* mask = l->Structure.NewStreamWithDict(
        PDFAs<TPDFDictionary>(l->Structure.Decode("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>")), "\x80\xF0");
    auto* dict = PDFAs<TPDFDictionary>(l->Structure.Decode("<< /Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    dict->Add("SMask", mask);
    l->Decoder.LoadFromPDFStream(*l->Structure.NewStreamWithDict(dict, "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x40\x80\xC0\x10\x20\x30\xFF\xFF\x00"));
    return l;
  };
  struct TCase { const char* Name; std::function<std::unique_ptr<TLoaded>()> Make; };
  const TCase cases[] = {
      {"raw RGB", [] { return Load("<< /Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                   "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x40\x80\xC0\x10\x20\x30\xFF\xFF\x00"); }},
      {"RGB JPEG", [&] { return Load("<< /Width 120 /Height 90 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>", rgbJPEG); }},
      {"soft mask of another size", softMasked},
      {"keyed samples", [] { return Load("<< /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [0 10] >>", "\x05\x80"); }},
      {"colour key on a CMYK JPEG", [&] {
         return Load("<< /Width 120 /Height 90 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode"
                     " /Mask [0 255 0 255 0 255 0 60] >>", cmykJPEG); }},
      {"stencil", [] { return Load("<< /Width 2 /Height 1 /ImageMask true >>", "\x40"); }},
  };
  for (const TCase& c : cases) {
    const auto first = c.Make();
    ASSERT_TRUE(first->Decoder.FValidImage) << c.Name;
    // Measured before the first draw, so the later check can see whether building the drawable
    // form replaced the decoded picture.
    const std::size_t decodedBytes = first->Decoder.GetImageDataSize();
    const auto once = Drawn(first->Decoder);
    EXPECT_EQ(Drawn(first->Decoder), once) << c.Name << ": drawn again from the kept form";
    if (first->Decoder.FMaskType != mtStencil)
      EXPECT_LE(first->Decoder.GetImageDataSize(), decodedBytes) << c.Name << ": the drawable form replaces the picture";
    // A decoder that made its form with straight colours draws the same, on either canvas.
    const auto other = c.Make();
    EXPECT_EQ(Drawn(other->Decoder, true), once) << c.Name;
    EXPECT_EQ(Drawn(other->Decoder), once) << c.Name;
  }
}

// A stencil's kept form must not fix the colour it was first drawn in: blue must equal what a
// fresh decoder draws in blue, and red again must match the first red.
TEST(ImageDecoder, AStencilDrawnAgainTakesTheNewFillColour) {
  const auto l = Load("<< /Width 2 /Height 1 /ImageMask true >>", "\x40");
  const auto red = Drawn(l->Decoder, false, PackRGB(1, 0, 0));
  const auto blue = Drawn(l->Decoder, false, PackRGB(0, 0, 1));
  EXPECT_NE(red, blue);
  EXPECT_EQ(blue, Drawn(Load("<< /Width 2 /Height 1 /ImageMask true >>", "\x40")->Decoder, false, PackRGB(0, 0, 1)));
  EXPECT_EQ(Drawn(l->Decoder, false, PackRGB(1, 0, 0)), red);
}

TEST(ImageDecoder, JPEGDecodeArrayRules) {
  const std::string cmyk = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-cmyk-adobe.jpg").value_or("");
  const auto plain = Load("<< /Width 120 /Height 90 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode >>", cmyk);
  const auto decoded = Load("<< /Width 120 /Height 90 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0] >>", cmyk);
  ASSERT_TRUE(plain->Decoder.FValidImage);
  // The fixture holds Adobe's inverted samples: without a Decode they are ink and the picture
  // is nearly black; [1 0 1 0 1 0 1 0] turns them round into the picture.
  auto brightness = [](const std::vector<std::uint8_t>& Pixels) {
    double sum = 0;
    for (std::size_t i = 0; i < Pixels.size(); ++i)
      if (i % 4 != 3) sum += Pixels[i];
    return sum / (Pixels.size() / 4 * 3);
  };
  EXPECT_LT(brightness(plain->Decoder.FPicture.Pixels), 60);
  EXPECT_GT(brightness(decoded->Decoder.FPicture.Pixels), 120);
  // One-component JPEGs take [1 0] as the samples turned round, in a grey or a tint space.
  const std::string gray = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-gray-nodpi.jpg").value_or("");
  // In the tint spaces the function maps tint t to grey 1 - t, so each space is tried with and
  // without the Decode array.
  for (const char* space : {"/DeviceGray", "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]",
                            "[/DeviceN [/Spot] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]"}) {
    const std::string dict = std::string("<< /Width 120 /Height 90 /BitsPerComponent 8 /Filter /DCTDecode /ColorSpace ") + space;
    const auto straight = Load(dict + " >>", gray);
    const auto turned = Load(dict + " /Decode [1 0] >>", gray);
    ASSERT_TRUE(straight->Decoder.FValidImage) << space;
    const auto& a = straight->Decoder.FPicture.Pixels;
    const auto& b = turned->Decoder.FPicture.Pixels;
    ASSERT_EQ(a.size(), b.size()) << space;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int{a[i]} + int{b[i]} - 255));
    EXPECT_LE(worst, 1) << space;
  }
  // A broken JPEG raises out of the decoder (the run that draws it ends).
  EXPECT_THROW(Load("<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCT >>", "\xFF\xD8garbage"), EPDFError);
}

// The hex text decodes to the whole JPEG even though the dictionary claims 1x1; the decoded pixels
// must match the direct 120x90 decode.
TEST(ImageDecoder, FiltersBeforeAJPEGPassItWhole) {
  // The output of a general filter is bounded by what the image can use; a dictionary that
  // understates the JPEG's size must still leave the coded data intact.
  const std::string jpeg = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-cmyk-adobe.jpg").value_or("");
  std::string hex;
  // Two hex digits per byte, high nibble first; the trailing ">" ends the ASCIIHex data.
  for (unsigned char c : jpeg) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  const auto direct = Load("<< /Width 120 /Height 90 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode >>", jpeg);
  const auto wrapped = Load("<< /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter [/AHx /DCTDecode] >>", hex + ">");
  ASSERT_TRUE(wrapped->Decoder.FValidImage);
  EXPECT_EQ(wrapped->Decoder.FPicture.Pixels, direct->Decoder.FPicture.Pixels);
}

// The same four-component JPX data decodes as CMYK with no alpha, or as RGB with the fourth
// component kept as a 64x64 alpha plane.
TEST(ImageDecoder, JPXCMYKAndAlpha) {
  const std::string four = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpx/four.j2k").value_or("");
  const auto cmyk = Load("<< /Width 64 /Height 64 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /JPXDecode >>", four);
  const auto rgb = Load("<< /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode >>", four);
  EXPECT_TRUE(cmyk->Decoder.FPicture.Alpha.empty());
  EXPECT_EQ(rgb->Decoder.FPicture.Alpha.size(), 64u * 64);
  EXPECT_FALSE(Load("<< /Width 4 /Height 4 /Filter /JPXDecode >>", "nonsense")->Decoder.FValidImage);
}

// Builds a zlib stream by hand: header 78 01, one final stored block whose length is 8 and whose
// complement is 0xFFF7, the eight bytes, then the big-endian Adler-32 sum. Without a filter, 8x1
// pixels at 8 bits come to 8 bytes, which steps over the " EI " inside the data. The A85 data ends
// at "~>" and the AHx data at ">". In every case End must point just before " Q".
TEST(InlineImage, EndOfDataByFilter) {
  // A stored deflate block whose bytes hold " EI ": only the expected size finds the end.
  const std::string pixels = "ab EI cd";
  // Adler-32: a starts at 1, b at 0, both taken modulo 65521.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : pixels) { a = (a + c) % 65521; b = (b + a) % 65521; }
  const std::uint32_t adler = (b << 16) | a;
  const std::string flate = std::string("\x78\x01\x01\x08\x00\xF7\xFF", 7) + pixels +
                            std::string{char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
  struct Case { std::string Content; std::string Data; };
  const Case cases[] = {
      {" /W 8 /H 1 /CS /G /BPC 8 /F /Fl ID " + flate + "\nEI Q", flate},
      {" /W 8 /H 1 /CS /G /BPC 8 ID ab EI cd EI Q", "ab EI cd"},
      {" /W 2 /H 1 /CS /RGB /F /A85 ID !!*'!z~> EI Q", "!!*'!z~>"},
      {" /Width 2 /Height 1 /ColorSpace /DeviceRGB /Filter /AHx ID 00ff00ff0000> EI Q", "00ff00ff0000>"},
  };
  for (const Case& c : cases) {
    TPDFStructure st;
    const TPDFInlineImage img = ReadInlineImage(st, c.Content, 0);
    EXPECT_EQ(img.Data, c.Data) << c.Content;
    EXPECT_EQ(c.Content.substr(img.End), " Q") << c.Content;
  }
  TPDFStructure st;
  const std::string content = " /W 8 /H 1 /CS /G /BPC 8 /F /Fl ID " + flate + "\nEI Q";
  const TPDFInlineImage img = ReadInlineImage(st, content, 0);
  TPDFImageDecoder d(kCM);
  d.LoadFromInlineImage(*img.Dict, img.Data, nullptr);
  // The eighth byte of "ab EI cd" is 'd', and it shows as a grey pixel of that level.
  EXPECT_EQ(PixelOf(d, 7), (TRGB{'d', 'd', 'd'}));
}

// The JPEG contains bytes that could be taken for an end of the data, so the inline data must run
// to the JPEG's end-of-image marker and match the whole file.
TEST(InlineImage, DCTDataEndsAtTheEndOfImageMarker) {
  const std::string jpeg = ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/../codecs/fixtures/jpeg/jpeg-gray-nodpi.jpg").value_or("");
  const std::string content = " /W 120 /H 90 /CS /G /BPC 8 /F /DCT ID " + jpeg + "\nEI Q";
  TPDFStructure st;
  const TPDFInlineImage img = ReadInlineImage(st, content, 0);
  EXPECT_EQ(img.Data, jpeg);
  EXPECT_EQ(content.substr(img.End), " Q");
}

}  // namespace
}  // namespace rastelle
