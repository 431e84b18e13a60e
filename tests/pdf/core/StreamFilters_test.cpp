#include "pdf/core/StreamFilters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace rastelle {
namespace {

using namespace std::literals;

std::string FromHex(std::string_view Hex) {
  std::string Out;
  for (std::size_t I = 0; I + 1 < Hex.size(); I += 2) {
    const auto Nibble = [](char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; };
    Out.push_back(static_cast<char>(Nibble(Hex[I]) * 16 + Nibble(Hex[I + 1])));
  }
  return Out;
}

std::string ReadFixture(const std::string& Name) {
  std::ifstream In(std::string(RASTELLE_TEST_DIR) + "/fixtures/filters/" + Name, std::ios::binary);
  EXPECT_TRUE(In.good()) << Name;
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// zlib itself, not the code under test, makes the Flate fixtures.
std::string Deflate(std::string_view Data, int Level = Z_DEFAULT_COMPRESSION) {
  uLongf Size = compressBound(static_cast<uLong>(Data.size()));
  std::string Out(Size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Data.data()),
                      static_cast<uLong>(Data.size()), Level),
            Z_OK);
  Out.resize(Size);
  return Out;
}

// Text that compresses the way page content does, a few times over, not a thousand.
std::string SampleText(std::size_t Size) {
  std::mt19937 Rng(11);
  static constexpr std::string_view kWords[] = {"q ", "Q ", "BT ", "ET ", "/F1 12 Tf ", "(Hello) Tj ",
                                                "0 0 1 rg ", "72 720 Td ", "re f ", "1 0 0 1 0 0 cm\n"};
  std::string Out;
  while (Out.size() < Size) Out += kWords[Rng() % std::size(kWords)];
  Out.resize(Size);
  return Out;
}

TFilterParams Predicted(int Predictor, int Colors, int Bits, int Columns) {
  TFilterParams P;
  P.Predictor = Predictor;
  P.Colors = Colors;
  P.BitsPerComponent = Bits;
  P.Columns = Columns;
  return P;
}

// --- names --------------------------------------------------------------------------

TEST(FilterNames, FullAndAbbreviatedNames) {
  struct Case { std::string_view Name; TFilterKind Any; TFilterKind InStream; };
  const Case Cases[] = {
      {"FlateDecode", fkFlate, fkFlate},        {"Fl", fkFlate, fkFlate},
      {"LZWDecode", fkLZW, fkLZW},              {"LZW", fkLZW, fkUnknown},
      {"ASCII85Decode", fkASCII85, fkASCII85},  {"A85", fkASCII85, fkASCII85},
      {"ASCIIHexDecode", fkASCIIHex, fkASCIIHex}, {"AHx", fkASCIIHex, fkUnknown},
      {"RunLengthDecode", fkRunLength, fkRunLength}, {"RL", fkRunLength, fkRunLength},
      {"DCTDecode", fkDCT, fkDCT},              {"DCT", fkDCT, fkDCT},
      {"JPEGDecode", fkDCT, fkDCT},             {"CCITTFaxDecode", fkCCITTFax, fkCCITTFax},
      {"CCF", fkCCITTFax, fkCCITTFax},          {"JBIG2Decode", fkJBIG2, fkJBIG2},
      {"JPXDecode", fkJPX, fkJPX},              {"Crypt", fkCrypt, fkCrypt},
      {"flatedecode", fkUnknown, fkUnknown},    {"", fkUnknown, fkUnknown},
      {"FlateDecode ", fkUnknown, fkUnknown},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(FilterKindFromName(C.Name), C.Any) << C.Name;
    EXPECT_EQ(StreamFilterKindFromName(C.Name), C.InStream) << C.Name;
  }
}

TEST(FilterNames, ImageFiltersAndCryptPassDataThrough) {
  const std::string Data = "\xFF\xD8\xFF\xE0 not decoded\0 here"s;
  for (TFilterKind Kind : {fkDCT, fkCCITTFax, fkJBIG2, fkJPX, fkCrypt, fkUnknown}) {
    EXPECT_EQ(DecodeFilter(Kind, Data, {}), Data) << Kind;
    EXPECT_EQ(IsImageFilter(Kind), Kind != fkCrypt && Kind != fkUnknown) << Kind;
  }
  for (TFilterKind Kind : {fkFlate, fkLZW, fkASCII85, fkASCIIHex, fkRunLength}) EXPECT_FALSE(IsImageFilter(Kind));
}

// A stream filtered /FlateDecode /DCTDecode comes out as the inflated JPEG bytes, and one
// filtered /AHx keeps its hex text: both are how the stream object chains these calls.
TEST(FilterNames, ChainsAsAStreamReadsThem) {
  const auto Chain = [](std::vector<std::string_view> Names, std::string Data) {
    for (std::string_view Name : Names) Data = DecodeFilter(StreamFilterKindFromName(Name), Data, {});
    return Data;
  };
  const std::string Jpeg = "\xFF\xD8\xFF\xDB\x00\x43\x00 jpeg body \xFF\xD9"s;
  EXPECT_EQ(Chain({"FlateDecode", "DCTDecode"}, Deflate(Jpeg)), Jpeg);
  EXPECT_EQ(Chain({"AHx"}, "48656C6C6F>"), "48656C6C6F>");
  EXPECT_EQ(Chain({"ASCIIHexDecode", "RL"}, "02414243FE4480>"), "ABCDDD");
}

// --- Flate --------------------------------------------------------------------------

TEST(Flate, InflatesWholeStreams) {
  for (std::size_t Size : {std::size_t{0}, std::size_t{1}, std::size_t{8191}, std::size_t{3} << 20}) {
    const std::string Text = SampleText(Size);
    EXPECT_EQ(DecodeFilter(fkFlate, Deflate(Text), {}), Text) << Size;
  }
  // Highly compressible data outgrows every first guess of the output size.
  const std::string Zeros(8u << 20, '\0');
  EXPECT_EQ(FlateDecode(Deflate(Zeros, 9)), Zeros);
}

TEST(Flate, AnExpectedSizeRightOrWrongGivesTheSameBytes) {
  const std::string Text = SampleText(300000), Zeros(8u << 20, '\0');
  for (const std::string* Original : {&Text, &Zeros}) {
    const std::string Packed = Deflate(*Original, 9);
    const std::size_t Size = Original->size();
    for (std::size_t Expected : {Size, Size - 1, Size + 1, Size / 3, Size * 3, std::size_t{1}, ~std::size_t{0} - 1})
      EXPECT_TRUE(FlateDecode(Packed, limits::kMaxDecodedStreamBytes, Expected) == *Original) << Size << " " << Expected;
    // The bound holds whatever is expected.
    EXPECT_EQ(FlateDecode(Packed, 1000, Size).size(), 1000u);
    EXPECT_EQ(FlateDecode(Packed, 0, Size), "");
  }
  // Damaged data claiming a large picture inflates what it holds.
  EXPECT_EQ(FlateDecode("not zlib at all", limits::kMaxDecodedStreamBytes, 1u << 30), "");
}

TEST(Flate, DamagedStreamsKeepWhatWasInflated) {
  const std::string Text = SampleText(200000);
  const std::string Packed = Deflate(Text);

  // Cut in the middle: a prefix of the text, most of it.
  const std::string Cut = FlateDecode(std::string_view(Packed).substr(0, Packed.size() / 2));
  EXPECT_GT(Cut.size(), Text.size() / 4);
  EXPECT_EQ(Text.compare(0, Cut.size(), Cut), 0);

  // A broken block further on: the bytes before it survive.
  std::string Broken = Packed;
  for (std::size_t I = Broken.size() / 2; I < Broken.size() / 2 + 64; ++I) Broken[I] = '\xFF';
  const std::string Partial = FlateDecode(Broken);
  EXPECT_GT(Partial.size(), Text.size() / 4);
  EXPECT_LT(Partial.size(), Text.size() + 1);
  EXPECT_EQ(Text.compare(0, Partial.size() / 2, Partial.substr(0, Partial.size() / 2)), 0);

  // A wrong checksum at the very end costs nothing; bytes after the stream end are ignored.
  std::string BadSum = Packed;
  BadSum.back() = static_cast<char>(BadSum.back() ^ 1);
  EXPECT_EQ(FlateDecode(BadSum), Text);
  EXPECT_EQ(FlateDecode(Packed + "garbage after the end"), Text);
}

TEST(Flate, UnreadableStreamsGiveNothing) {
  const std::string_view Cases[] = {
      "",                                   // no data
      "not zlib at all",                    // bad header
      std::string_view("\x78\x9C", 2),      // header only
      std::string_view("\x78\xBB\x00\x00\x00\x01\x03\x00", 8),  // asks for a preset dictionary
  };
  for (std::string_view C : Cases) EXPECT_EQ(DecodeFilter(fkFlate, C, {}), "") << C;
}

TEST(Flate, BombStopsAtTheBoundWithWhatWasInflated) {
  const std::string Bomb = Deflate(std::string(16u << 20, 'A'), 9);  // 16 MiB from 16 KiB
  const std::string Out = DecodeFilter(fkFlate, Bomb, {}, 5u << 20);
  EXPECT_EQ(Out, std::string(5u << 20, 'A'));
  EXPECT_EQ(DecodeFilter(fkFlate, Bomb, {}, 0), "");
}

TEST(Flate, EncodeRoundTrips) {
  const std::string Text = SampleText(100000);
  const std::string Packed = FlateEncode(Text);
  EXPECT_LT(Packed.size(), Text.size() / 2);
  EXPECT_EQ(FlateDecode(Packed), Text);
  EXPECT_EQ(FlateDecode(FlateEncode("")), "");
}

// --- predictors -----------------------------------------------------------------------

// Encoded rows come from an independent forward encoder (a few lines of Python beside
// make_fixtures.py's LZW encoder): each case undoes to the raw rows exactly.
TEST(Predictors, UndoTIFFAndPNGRows) {
  struct Case { const char* Name; int Predictor, Colors, Bits, Columns; const char* Encoded; const char* Raw; };
  const Case Cases[] = {
      {"PNG Up, as the edge case writes it", 12, 1, 8, 4, "0201020304" "0204040404" "0204040404",
       "0102030405060708090A0B0C"},
      {"PNG all tags, RGB", 15, 3, 8, 3, "007942BDF22106F084770162F0F3695D83827A9102BE6122CFC213A5FFD303BABB3A09B8AC6F82F904BAFC5653946F8B79F9010E8F5399A619E15CD3021267A4867BB64ABCCB", "7942BDF22106F0847762F0F3CB4D764DC7072051159A0F89F2C6DACAE344BB311245FD6F84DF9AD7C5B3D076AC0E8F53A7356C88913F20F6F72DB022D24D0A"},
      {"PNG Paeth rows", 15, 1, 8, 5, "0096DAD43C1604812BE852EA04FBDD652410", "96DAD43C1617C1A98E78129E032737"},
      {"PNG tag picks Sub under predictor 10", 10, 2, 8, 4, "011065C030B6BA8F5E01A0B8A6097A2A0549", "1065D095864F15ADA0B846C1C0EBC534"},
      {"PNG 4-bit RGB filters two bytes back", 15, 3, 4, 4, "018ADCEFBE66EA03563F7B312F5E04259719664DAA", "8ADC799ADF849BAD05D4A10AC0441EAAEEB4"},
      {"PNG 16-bit gray filters two bytes back", 15, 1, 16, 3, "01B48E467D25FF0409F2EF8D84C2", "B48EFA0B1F0ABD80E998A35A"},
      {"PNG 1-bit one byte back", 15, 1, 1, 20, "01BAA442020329F90404AED8", "BA5EA0BD8799C1350D"},
      {"PNG unknown tag keeps the row", 11, 1, 8, 3, "07010203" "05040506", "010203040506"},
      {"PNG short last row is zero-padded", 12, 1, 8, 3, "00010203" "0201", "010203020203"},
      {"TIFF 8-bit RGB", 2, 3, 8, 3, "439E7146DC36D6648A34A4AA3E3CACB6CC19", "439E71897AA75FDE3134A4AA72E05628AC6F"},
      {"TIFF 1-bit", 2, 1, 1, 10, "95C04A80", "E6807300"},
      {"TIFF 2-bit two colors", 2, 2, 2, 3, "1050AB40", "1160A150"},
      {"TIFF 4-bit RGB", 2, 3, 4, 2, "8EA641B047D3", "8EAE2BB042D7"},
      {"TIFF 4-bit gray odd columns", 2, 1, 4, 5, "9C3240B6C840", "958AE0B1D590"},
      {"TIFF 16-bit two colors", 2, 2, 16, 3, "D6D112D37895F0218F0B0DF593AE7422FE8F08F57F285F02", "D6D112D34F6602F4DE7110E993AE7422923D7D171165DC19"},
      {"TIFF short last row is zero-padded", 2, 1, 8, 3, "010101" "05", "010203050505"},
  };
  for (const Case& C : Cases) {
    const TFilterParams P = Predicted(C.Predictor, C.Colors, C.Bits, C.Columns);
    EXPECT_EQ(UndoPredictor(FromHex(C.Encoded), P), FromHex(C.Raw)) << C.Name;
    EXPECT_EQ(DecodeFilter(fkFlate, Deflate(FromHex(C.Encoded)), P), FromHex(C.Raw)) << C.Name;
  }
  // LZW undoes the same predictors (streams from the fixture script's encoder).
  EXPECT_EQ(DecodeFilter(fkLZW, FromHex("8000802020181004048441A1204808"), Predicted(12, 1, 8, 4)),
            FromHex("0102030405060708090A0B0C"));
  EXPECT_EQ(DecodeFilter(fkLZW, FromHex("8010D3C71233706CD63222868A4550F878AC5B33033010"), Predicted(2, 3, 8, 3)),
            FromHex("439E71897AA75FDE3134A4AA72E05628AC6F"));
}

TEST(Predictors, ParametersThatDescribeNoRowLeaveDataAlone) {
  const std::string Data = FromHex("0201020304" "0204040404");
  const TFilterParams Cases[] = {
      Predicted(1, 1, 8, 4),  Predicted(3, 1, 8, 4),  Predicted(9, 1, 8, 4),  Predicted(0, 0, 0, 0),
      Predicted(12, 0, 8, 4), Predicted(12, 1, 3, 4), Predicted(12, 1, 8, 0), Predicted(2, -1, 8, 4),
      Predicted(12, 1, 32, 4),
      Predicted(12, 1, 8, 1 << 30),                 // a gigabyte row from a ten-byte stream
      Predicted(12, 1 << 30, 16, 1 << 30),          // products that overflow 32 and 64 bits
      Predicted(2, 0x7FFFFFFF, 16, 0x7FFFFFFF),
  };
  for (const TFilterParams& P : Cases) {
    EXPECT_EQ(UndoPredictor(Data, P), Data) << P.Predictor << " " << P.Colors << " " << P.BitsPerComponent
                                            << " " << P.Columns;
  }
  EXPECT_EQ(UndoPredictor("", Predicted(12, 1, 8, 4)), "");
}

// --- LZW ------------------------------------------------------------------------------

TEST(LZW, DecodesWithEarlyAndLateCodeWidthChange) {
  EXPECT_EQ(DecodeFilter(fkLZW, FromHex("800B6050220C0C8501"), {}), "-----A---B");

  const std::string Text = ReadFixture("lzw_text.txt");
  TFilterParams Late;
  Late.EarlyChange = 0;
  EXPECT_EQ(DecodeFilter(fkLZW, ReadFixture("lzw_text_early.lzw"), {}), Text);
  EXPECT_EQ(DecodeFilter(fkLZW, ReadFixture("lzw_text_late.lzw"), Late), Text);
  // The wrong width rule goes astray at the first width change and never reaches the end.
  EXPECT_NE(DecodeFilter(fkLZW, ReadFixture("lzw_text_late.lzw"), {}), Text);
}

TEST(LZW, DamagedStreamsEndWithTheInput) {
  const std::string Text = ReadFixture("lzw_text.txt");
  const std::string Packed = ReadFixture("lzw_text_early.lzw");
  // Without the end code (cut anywhere) the decoded text is a prefix of the whole text,
  // apart from the last few bytes that the cut code and the zero padding produce.
  for (std::size_t Cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{777}, Packed.size() - 2}) {
    const std::string Out = LZWDecode(std::string_view(Packed).substr(0, Cut));
    const std::size_t Sure = Out.size() > 4100 ? Out.size() - 4100 : 0;
    EXPECT_EQ(Text.compare(0, Sure, Out, 0, Sure), 0) << Cut;
    EXPECT_LE(Out.size(), Text.size() + 2) << Cut;
  }
  // Codes beyond the table, a stream of clear codes, and noise decode without harm.
  EXPECT_EQ(LZWDecode(FromHex("8000")), "");  // clear code only
  std::mt19937 Rng(5);
  for (int Round = 0; Round < 200; ++Round) {
    std::string Noise(1 + Rng() % 3000, '\0');
    for (char& C : Noise) C = static_cast<char>(Rng());
    EXPECT_LE(LZWDecode(Noise).size(), Noise.size() * 8 / 9 * 4096);
  }
}

TEST(LZW, BombStopsAtTheBound) {
  // One clear code, then "A" followed by codes that each name the longest entry so far.
  std::string Bits;
  const auto Put = [&Bits](unsigned Code, int Width) {
    for (int B = Width - 1; B >= 0; --B) Bits.push_back(static_cast<char>('0' + ((Code >> B) & 1)));
  };
  Put(256, 9);
  Put('A', 9);
  unsigned Next = 258;
  int Width = 9;
  for (int I = 0; I < 3000; ++I) {
    Put(Next, Width);  // always the code being defined: the sequence grows by one each time
    ++Next;
    if (Next + 1 >= (1u << Width) && Width < 12) ++Width;
  }
  std::string Packed((Bits.size() + 7) / 8, '\0');
  for (std::size_t I = 0; I < Bits.size(); ++I)
    if (Bits[I] == '1') Packed[I / 8] = static_cast<char>(Packed[I / 8] | (0x80 >> (I % 8)));
  const std::string Whole = LZWDecode(Packed);
  EXPECT_EQ(Whole.find_first_not_of('A'), std::string::npos);
  EXPECT_EQ(Whole.size(), 3001u * 3002u / 2);  // 1 + 2 + ... + 3001
  const std::string Bounded = DecodeFilter(fkLZW, Packed, {}, 100000);
  EXPECT_EQ(Bounded.size(), 100000u);
  EXPECT_EQ(Bounded.find_first_not_of('A'), std::string::npos);
}

// --- ASCII85, ASCIIHex, RunLength ------------------------------------------------------

TEST(ASCII85, DecodesGroupsAndTheEnd) {
  struct Case { std::string_view In; std::string_view Out; };
  const Case Cases[] = {
      {"9jqo^~>", "Man "},
      {"z~>", std::string_view("\0\0\0\0", 4)},
      {"9jqo~>", "Man"},
      {"9j qo\n^\r\t~>", "Man "},                                 // white space between digits
      {"9jqo^BlbD-~>", "Man is d"},
      {"9jqo^Bl~>", "Man i"},                                    // two-character group
      {"9jqo^B~", "Man "},                                       // end mark cut: complete groups only
      {"9jqo^B", "Man "},
      {"9jqo^~>Bl garbage", "Man "},                             // nothing after the end mark counts
      {"9jqo^ ~ \n> ", "Man "},                                  // end mark split by white space
      {"9jqo^z9jqo~>", std::string_view("Man \0\0\0\0Man", 11)},
      {"9jqo^u~>", "Man "},                                       // a lone last character adds nothing
      {"s8W-!~>", "\xFF\xFF\xFF\xFF"},
      {"uuuuu9jqo^~>", std::string_view("\0\0\0\0Man ", 8)},     // a group above 2^32-1 counts as 0
      {"s8W-~>", std::string_view("\0\0\0", 3)},                 // so does a padded one
      {"~>", ""},
      {"", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(DecodeFilter(fkASCII85, C.In, {}), C.Out) << C.In;
}

TEST(ASCIIHex, DecodesPairsUpToTheEnd) {
  struct Case { std::string_view In; std::string_view Out; };
  const Case Cases[] = {
      {"48656C6C6F>", "Hello"},
      {"48 65\n6c\t6C 6f", "Hello"},          // white space, lower case, no end mark
      {"486>", "H`"},                         // an odd count gets a trailing 0
      {"48>65", "H"},                         // the end mark ends the data
      {"4G41", std::string_view("\0A", 2)},   // a letter beyond F pairs into a zero byte
      {"4-1", "A"},                           // punctuation is skipped
      {"", ""},
      {">", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(DecodeFilter(fkASCIIHex, C.In, {}), C.Out) << C.In;
}

TEST(RunLength, DecodesRunsAndStops) {
  struct Case { const char* In; std::string Out; };
  const Case Cases[] = {
      {"02414243FE4480", "ABCDDD"},
      {"0041FF42", "AB\x42"},        // 255 repeats twice
      {"8144", std::string(128, 'D')},
      {"0441", "A"},                 // a literal run cut short by the end of the data
      {"0041FE", "A"},               // a repeat length at the very end is ignored
      {"00418000414141", "A"},       // 128 ends the data
      {"", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(DecodeFilter(fkRunLength, FromHex(C.In), {}), C.Out) << C.In;
  EXPECT_EQ(DecodeFilter(fkRunLength, FromHex("8144814400414141"), {}, 130), std::string(130, 'D'));
}

}  // namespace
}  // namespace rastelle
