#include "pdf/codecs/JBIG2Decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "BilevelTestUtil.h"
#include "pdf/codecs/JBIG2HuffmanTables.h"
#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

using testutil::CountDifferences;
using testutil::FixturePath;
using testutil::ReadBytes;
using testutil::ReadPBM;
using Bytes = std::vector<std::uint8_t>;

Bytes Corpus(const std::string& Name) { return ReadBytes(FixturePath("jbig2/corpus/" + Name + ".jb2")); }

long Black(const TBilevelImage& Image) {
  long N = 0;
  for (auto P : Image.Pixels()) N += P;
  return N;
}

void Put32(Bytes& B, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(V >> (24 - 8 * I));
}

// One segment in the embedded form: number, type, referred-to segments, page 1.
Bytes Segment(std::uint32_t Number, int Type, std::vector<std::uint8_t> Referred, const Bytes& Data) {
  Bytes S(4, 0);
  Put32(S, 0, Number);
  S.push_back(static_cast<std::uint8_t>(Type));
  S.push_back(static_cast<std::uint8_t>(Referred.size() << 5));
  S.insert(S.end(), Referred.begin(), Referred.end());
  S.push_back(1);
  S.resize(S.size() + 4);
  Put32(S, S.size() - 4, static_cast<std::uint32_t>(Data.size()));
  S.insert(S.end(), Data.begin(), Data.end());
  return S;
}

void Append(Bytes& To, const Bytes& More) { To.insert(To.end(), More.begin(), More.end()); }

Bytes PageInfo(std::uint32_t Width, std::uint32_t Height) {
  Bytes D(19, 0);
  Put32(D, 0, Width);
  Put32(D, 4, Height);
  return Segment(0, 48, {}, D);
}

// Every stream of the JBIG2 set shows the same picture (generic regions with every
// template and adaptive pixels, typical prediction, MMR, refinement, symbol dictionaries
// and text regions in both codings, halftones, striping, random access, composition).
// Where the two reference renderers disagree, this picture is what the data says: the
// exceptions below are files that one or both of them decode wrongly.
TEST(JBIG2Decoder, CorpusStreamsShowTheReferencePicture) {
  const auto Expected = ReadPBM(FixturePath("jbig2/smiley.pbm"));
  ASSERT_TRUE(Expected);
  int Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(FixturePath("jbig2/corpus"))) {
    const std::string Name = Entry.path().stem().string();
    if (Entry.path().extension() != ".jb2" || Name == "jbig2_file_header" || Name.find("customdims") != std::string::npos ||
        Name.find("customsize") != std::string::npos)
      continue;
    SCOPED_TRACE(Name);
    EXPECT_EQ(CountDifferences(DecodeJBIG2(ReadBytes(Entry.path().string())), *Expected), 0);
    ++Count;
  }
  EXPECT_EQ(Count, 31);
}

// An embedded stream may not carry the file header, but ours does and decodes: the
// header's flags choose sequential organisation with a known page count.
TEST(JBIG2Decoder, FileHeaderForm) {
  TFPLJBIG2Decoder D;
  ASSERT_TRUE(D.LoadFromByteArray(Corpus("jbig2_file_header")));
  EXPECT_EQ(D.FWidth, 128);
  EXPECT_EQ(D.FHeight, 96);
  EXPECT_EQ(Black(D.FScanlines), 5043);
}

TEST(JBIG2Decoder, TextRegionWithUserTablesDrawsNothing) {
  for (const char* Name : {"bitmap-symbol-texthuffrefinecustomdims", "bitmap-symbol-texthuffrefinecustomsize"}) {
    SCOPED_TRACE(Name);
    TFPLJBIG2Decoder D;
    ASSERT_TRUE(D.LoadFromByteArray(Corpus(Name)));
    ASSERT_FALSE(D.Warnings.empty());
    EXPECT_NE(D.Warnings.back().find("user-supplied Huffman tables"), std::string::npos);
    EXPECT_EQ(Black(D.FScanlines), 0);
  }
}

// The symbol dictionary moved into a globals stream: the text region still finds it.
TEST(JBIG2Decoder, SymbolDictionaryFromGlobals) {
  const Bytes Data = Corpus("bitmap-symbol-textrefine");
  // Segment 0 page information (11 + 19 bytes), segment 1 the dictionary, then the region.
  const std::size_t DictStart = 30;
  const std::size_t DictLength = 11 + (static_cast<std::size_t>(Data[DictStart + 7]) << 24 |
                                       static_cast<std::size_t>(Data[DictStart + 8]) << 16 |
                                       static_cast<std::size_t>(Data[DictStart + 9]) << 8 | Data[DictStart + 10]);
  ASSERT_EQ(Data[DictStart + 4], 0);  // a symbol dictionary
  const Bytes Globals(Data.begin() + DictStart, Data.begin() + static_cast<std::ptrdiff_t>(DictStart + DictLength));
  Bytes Image(Data.begin(), Data.begin() + DictStart);
  Image.insert(Image.end(), Data.begin() + static_cast<std::ptrdiff_t>(DictStart + DictLength), Data.end());
  TJBIG2Params P;
  P.Globals = Globals;
  const auto Expected = ReadPBM(FixturePath("jbig2/smiley.pbm"));
  EXPECT_EQ(CountDifferences(DecodeJBIG2(Image, P), *Expected), 0);
  EXPECT_THROW(DecodeJBIG2(Image), EPDFError);  // without globals the dictionary is missing
}

// An immediate text region ORed into the page is drawn straight into it, other operators
// go through a bitmap of the region: either way the instances are clipped to the region
// (and to the page), and a region offset below 0 puts the region at the page edge.
TEST(JBIG2Decoder, TextRegionInstancesAreClippedToTheRegion) {
  using testutil::FromBits;
  // One black 8 x 8 symbol, Huffman coded with an uncompressed bitmap.
  Bytes Dict = {0x00, 0x01, 0, 0, 0, 1, 0, 0, 0, 1};  // SD_HUFF; one symbol exported, one new
  Append(Dict, FromBits("1110100" "1110101" "111111" "00000"));  // height 8, width 8, end of class, no MMR
  Dict.insert(Dict.end(), 8, 0xFF);
  Append(Dict, FromBits("00000" "00001"));  // export flags: none skipped, one exported
  struct TCase {
    std::int32_t X, Y;
    int Op;
    int Left, Top, Right, Bottom;  // the black pixels in the 64 x 64 page
  };
  const TCase Cases[] = {
      {16, 16, 0, 32, 32, 36, 36},  // OR: straight into the page
      {16, 16, 2, 32, 32, 36, 36},  // XOR and REPLACE through a region bitmap
      {16, 16, 4, 32, 32, 36, 36},
      {-4, 16, 0, 16, 32, 20, 36},  // the region moves to x = 0
      {-4, 16, 2, 16, 32, 20, 36},
      {16, 44, 0, 32, 60, 36, 64},  // the page's bottom edge clips as well
      {16, 44, 4, 32, 60, 36, 64},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y << " op " << C.Op);
    Bytes Region(17, 0);  // 20 x 20 at (X, Y)
    Put32(Region, 0, 20);
    Put32(Region, 4, 20);
    Put32(Region, 8, static_cast<std::uint32_t>(C.X));
    Put32(Region, 12, static_cast<std::uint32_t>(C.Y));
    Region[16] = static_cast<std::uint8_t>(C.Op);
    Append(Region, {0x00, 0x11, 0x00, 0x00, 0, 0, 0, 1});  // SB_HUFF, top-left, OR onto 0; standard tables; one instance
    Append(Region, FromBits("00000001" + std::string(33 * 4, '0') + "0"));  // symbol code lengths: symbol 0 has 1 bit
    Append(Region, FromBits("0" "111101000" "000010000" "0" "01"));  // strip at T 16, S 16, symbol 0, end of strip
    Bytes Data = PageInfo(64, 64);
    Append(Data, Segment(1, 0, {}, Dict));
    Append(Data, Segment(2, 6, {1}, Region));
    const TBilevelImage Page = DecodeJBIG2(Data);
    long Wrong = 0;
    for (int Y = 0; Y < 64; ++Y)
      for (int X = 0; X < 64; ++X)
        Wrong += Page.Pixel(X, Y) != (X >= C.Left && X < C.Right && Y >= C.Top && Y < C.Bottom ? 1 : 0);
    EXPECT_EQ(Wrong, 0);
    EXPECT_EQ(Black(Page), (C.Right - C.Left) * (C.Bottom - C.Top));
  }
}

TEST(JBIG2Decoder, StripedPageOfUnknownHeightGrows) {
  const Bytes Data = ReadBytes(FixturePath("jbig2/img5.jb2"));
  ASSERT_EQ(Data[15], 0xFF);  // the page information's height is 0xFFFFFFFF
  TFPLJBIG2Decoder D;
  ASSERT_TRUE(D.LoadFromByteArray(Data));
  EXPECT_EQ(D.FHeight, 100);  // two stripes of 50 rows
  EXPECT_EQ(CountDifferences(D.FScanlines, *ReadPBM(FixturePath("jbig2/expected.pbm"))), 0);
}

TEST(JBIG2Decoder, GeneratedStreamsMatchPoppler) {
  const auto Expected = ReadPBM(FixturePath("jbig2/expected.pbm"));
  ASSERT_TRUE(Expected);
  // MMR, arithmetic template 0, striped, and a stream without an end-of-page segment.
  for (const char* Name : {"img3", "img4", "img5", "img6"}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(CountDifferences(DecodeJBIG2(ReadBytes(FixturePath(std::string("jbig2/") + Name + ".jb2"))), *Expected), 0);
  }
}

// A generic region of unknown data length is found by its end sequence and row count.
TEST(JBIG2Decoder, GenericRegionOfUnknownLength) {
  Bytes Data = Corpus("bitmap-template2");
  const std::size_t Header = 30;  // page information; then the region's 11-byte header
  ASSERT_EQ(Data[Header + 4], 39);
  ASSERT_EQ(Data[Data.size() - 2], 0xFF);
  ASSERT_EQ(Data[Data.size() - 1], 0xAC);
  Put32(Data, Header + 7, 0xFFFFFFFF);
  Data.insert(Data.end(), {0, 0, 0x01, 0x90});  // 400 rows
  const auto Expected = ReadPBM(FixturePath("jbig2/smiley.pbm"));
  EXPECT_EQ(CountDifferences(DecodeJBIG2(Data), *Expected), 0);
}

// Data that ends early keeps the page: first rows decoded, no exception.
TEST(JBIG2Decoder, TruncatedStreamKeepsThePageSoFar) {
  const auto Expected = ReadPBM(FixturePath("jbig2/smiley.pbm"));
  for (const char* Name : {"bitmap-template2", "bitmap-symbol-textrefine", "bitmap-halftone-template2", "bitmap-stripe"}) {
    SCOPED_TRACE(Name);
    Bytes Data = Corpus(Name);
    for (std::size_t Cut : {Data.size() - 1, Data.size() * 3 / 4, std::size_t{40}}) {
      const TBilevelImage Image = DecodeJBIG2(std::span(Data.data(), Cut));
      EXPECT_EQ(Image.Width(), 399);
    }
  }
  Bytes Data = Corpus("bitmap-stripe");
  TFPLJBIG2Decoder D;
  ASSERT_TRUE(D.LoadFromByteArray(std::span(Data.data(), Data.size() - 20)));
  long TopDiff = 0;
  for (int Y = 0; Y < 50; ++Y)
    for (int X = 0; X < 399; ++X) TopDiff += D.FScanlines.Pixel(X, Y) != Expected->Pixel(X, Y);
  EXPECT_EQ(TopDiff, 0);
}

TEST(JBIG2Decoder, RefusesWhatCannotBeShown) {
  TFPLJBIG2Decoder D;
  EXPECT_FALSE(D.LoadFromByteArray({}));
  EXPECT_FALSE(D.LoadFromByteArray(Segment(3, 49, {}, {})));  // no page information
  EXPECT_FALSE(D.LoadFromByteArray(PageInfo(0, 10)));
  Bytes Missing = PageInfo(8, 8);
  const Bytes Refine = Segment(1, 42, {7}, Bytes(18, 0));  // refers to segment 7
  Missing.insert(Missing.end(), Refine.begin(), Refine.end());
  EXPECT_THROW(D.LoadFromByteArray(Missing), EPDFError);
  // Unknown segment types end the reading; what came before stays.
  Bytes Unknown = PageInfo(8, 8);
  const Bytes Odd = Segment(1, 33, {}, Bytes(4, 0xFF));
  Unknown.insert(Unknown.end(), Odd.begin(), Odd.end());
  EXPECT_TRUE(D.LoadFromByteArray(Unknown));
}

TEST(JBIG2Decoder, GiantPagesAreRefusedQuickly) {
  const auto Start = std::chrono::steady_clock::now();
  try {
    DecodeJBIG2(PageInfo(100000, 100000));
    ADD_FAILURE();
  } catch (const EPDFError& E) {
    EXPECT_EQ(E.Kind(), ekLimit);
  }
  // The corpus bomb: three such pages with regions of unknown length.
  const std::string Bomb = std::string(RASTELLE_CORPUS_DIR) + "/jbig2/bomb_giant.pdf";
  if (std::filesystem::exists(Bomb)) {
    const Bytes Pdf = ReadBytes(Bomb);
    const std::string Text(Pdf.begin(), Pdf.end());
    const std::size_t Obj = Text.find("6 0 obj");
    ASSERT_NE(Obj, std::string::npos);
    const std::size_t Begin = Text.find("stream", Obj) + 7;
    const std::size_t End = Text.find("endstream", Begin);
    EXPECT_THROW(DecodeJBIG2(std::span(Pdf.data() + Begin, End - Begin)), EPDFError);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(30));  // not a benchmark: a hang guard
}

TEST(JBIG2Decoder, SegmentCountIsBounded) {
  // Globals of nothing but empty segments (what megabytes of zeros behind a filter make):
  // reading stops at the limit, with a word, before the records pile up.
  Bytes Globals;
  const Bytes Empty = Segment(0, 62, {}, {});
  for (std::size_t I = 0; I < limits::kMaxJBIG2Segments + 100; ++I) Append(Globals, Empty);
  TFPLJBIG2Decoder D;
  EXPECT_FALSE(D.LoadFromByteArray(PageInfo(8, 8), Globals));  // the page's own segments come too late
  ASSERT_FALSE(D.Warnings.empty());
  EXPECT_NE(D.Warnings.back().find("segments"), std::string::npos) << D.Warnings.back();
  Globals.resize(Empty.size() * 100);
  EXPECT_TRUE(D.LoadFromByteArray(PageInfo(8, 8), Globals));
}

TEST(JBIG2Decoder, ResultIsCutOrPaddedToTheImageSize) {
  TJBIG2Params P;
  P.Width = 200;
  P.Height = 450;
  const TBilevelImage Image = DecodeJBIG2(Corpus("bitmap-template2"), P);
  const auto Expected = ReadPBM(FixturePath("jbig2/smiley.pbm"));
  EXPECT_EQ(Image.Width(), 200);
  EXPECT_EQ(Image.Height(), 450);
  EXPECT_EQ(Image.Pixel(100, 399), Expected->Pixel(100, 399));
  EXPECT_EQ(Image.Pixel(100, 420), 0);
}

TEST(JBIG2Decoder, GetScanlineOutsideThePage) {
  TFPLJBIG2Decoder D;
  ASSERT_TRUE(D.LoadFromByteArray(Corpus("bitmap-template2")));
  std::vector<std::uint8_t> Row(399, 7);
  EXPECT_FALSE(D.GetScanline(400, Row));
  EXPECT_EQ(Row[0], 0);
  EXPECT_TRUE(D.GetScanline(200, Row));
}

TEST(JBIG2Palette, DecodeAndColourSpaces) {
  const TBilevelRGB Black{0, 0, 0}, White{255, 255, 255};
  TBilevelPaletteParams P;
  P.Space = bcsDeviceGray;
  EXPECT_EQ(JBIG2Palette(P).Entry[1], Black);
  P.DecodeInverted = true;  // Decode [1 0] shows inverted colours
  EXPECT_EQ(JBIG2Palette(P).Entry[1], White);
  EXPECT_FALSE(JBIG2Palette(P).InvertPixels);
  P.SoftMaskChild = true;
  EXPECT_TRUE(JBIG2Palette(P).InvertPixels);
  TBilevelPaletteParams None;
  None.Space = bcsNone;
  EXPECT_EQ(JBIG2Palette(None).Entry[0], Black);
  TBilevelPaletteParams Indexed;
  Indexed.Space = bcsIndexedRGB;
  Indexed.IndexedHival = 1;
  Indexed.Colors[0] = {10, 20, 30};
  Indexed.Colors[1] = {40, 50, 60};
  EXPECT_EQ(JBIG2Palette(Indexed).Entry[0], (TBilevelRGB{40, 50, 60}));
  TBilevelPaletteParams Mask;
  Mask.ImageMask = true;
  Mask.Space = bcsNone;
  EXPECT_EQ(JBIG2Palette(Mask).Entry[1], Black);
}

// Standard tables decode hand-made codes: lower and upper ranges, out-of-band values.
TEST(JBIG2Huffman, StandardTables) {
  struct TCase {
    int Table;
    Bytes Data;
    std::int32_t Value;
    bool OOB;
  };
  const TCase Cases[] = {
      {1, {0x28}, 5, false},                          // 0 0101
      {1, {0xBF, 0xC0}, 16 + 255, false},             // 10 11111111
      {2, {0xFC}, 0, true},                           // 111111: OOB
      {3, {0xFF, 0x00, 0x00, 0x00, 0x02}, -259, false},  // lower range: 11111111 then 32 bits of 2
      {3, {0xFE, 0x01}, -255, false},                 // 11111110 00000001
      {11, {0x00}, 1, false},                         // 0
      {14, {0x80}, -2, false},                        // 100
      {15, {0xFE, 0x00, 0x00, 0x00, 0x02}, 26, false},  // upper range: 1111111 then 32 bits of 1
      {8, {0x40}, 0, true},                           // 01: OOB
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Table);
    jbig2::TStreamReader R(C.Data);
    const auto Res = jbig2::StandardHuffmanTable(C.Table).Decode(R);
    EXPECT_TRUE(Res.Valid);
    EXPECT_EQ(Res.OOB, C.OOB);
    if (!C.OOB) {
      EXPECT_EQ(Res.Value, C.Value);
    }
  }
  jbig2::TStreamReader Empty;
  EXPECT_FALSE(jbig2::StandardHuffmanTable(1).Decode(Empty).Valid);
}

}  // namespace
}  // namespace rastelle
