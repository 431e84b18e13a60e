#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Dump.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/StreamFilters.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {
namespace {

using namespace std::string_literals;

// A stream parsed from its dictionary text, with objects 1.. of Table behind the arena.
struct TStreamCase {
  TPDFStructure Arena;
  std::map<std::int32_t, TPDFObject*> Table;
  TStreamCase() {
    Arena.SetOnIndObjLookup([this](std::int32_t Num, std::int32_t) -> TPDFObject* {
      auto It = Table.find(Num);
      return It == Table.end() ? nullptr : It->second;
    });
  }
  TPDFStream* Make(std::string_view Dict, std::string Data) {
    return Arena.NewStreamWithDict(PDFAs<TPDFDictionary>(Arena.Decode(Dict)), std::move(Data));
  }
};

TEST(StreamDecode, FilterChainsByName) {
  const std::string Jpeg = "\xFF\xD8\xFF\xE0 not really a jpeg \xFF\xD9"s;
  struct Case { const char* Dict; std::string Data; std::string Expect; };
  const Case Cases[] = {
      {"<<>>", "stored", "stored"},
      {"<</Filter/FlateDecode>>", FlateEncode("hello"), "hello"},
      {"<</Filter/Fl>>", FlateEncode("hello"), "hello"},
      {"<</Filter[/FlateDecode/DCTDecode]>>", FlateEncode(Jpeg), Jpeg},  // image filter passed over
      {"<</Filter/DCTDecode>>", Jpeg, Jpeg},
      {"<</Filter/ASCIIHexDecode>>", "68 69>", "hi"},
      {"<</Filter/AHx>>", "6869>", "6869>"},                             // abbreviation passed over here
      {"<</Filter[/A85/RL]>>", "!^T.?r^;8~>", "ABCDDD"},              // 02 41 42 43 FE 44 80
      {"<</Filter[/Crypt/Unknown/RunLengthDecode]>>", "\x02" "ABC\x80"s, "ABC"},
      // Past eight stages a chain is cut: the ninth filter is passed over.
      {"<</Filter[/Crypt/Crypt/Crypt/Crypt/Crypt/Crypt/Crypt/RL/RL]>>", "\x04" "\x02" "ABC\x80"s, "\x02" "ABC\x80"s},
      {"<</Filter 5>>", "5 stays", "5 stays"},                           // not a name: no filters
      {"<</Filter[]>>", "none", "none"},
  };
  for (const Case& C : Cases) {
    TStreamCase T;
    EXPECT_EQ(T.Make(C.Dict, C.Data)->GetDecodedStream(), C.Expect) << C.Dict;
  }
}

TEST(StreamDecode, TruncatedFlateGivesWhatInflated) {
  std::string Text;
  for (int I = 0; I < 2000; ++I) Text += "line " + std::to_string(I) + "\n";
  std::string Z = FlateEncode(Text);
  Z.resize(Z.size() / 2);
  TStreamCase T;
  const std::string Out = T.Make("<</Filter/FlateDecode>>", Z)->GetDecodedStream();
  EXPECT_GT(Out.size(), 100u);
  EXPECT_EQ(Out, Text.substr(0, Out.size()));
}

// Two rows of four bytes, PNG "Up" on the second row.
const std::string kUpRows = "\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01"s;
const std::string kUpDecoded = "\x01\x02\x03\x04\x02\x03\x04\x05"s;

TEST(StreamDecode, PredictorsFromDecodeParmsOrDP) {
  struct Case { const char* Dict; std::string Expect; };
  const Case Cases[] = {
      {"<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 4>>>>", kUpDecoded},
      {"<</Filter/FlateDecode/DP<</Predictor 12/Columns 4>>>>", kUpDecoded},
      {"<</Filter/FlateDecode/DecodeParms 7 0 R>>", kUpDecoded},
      {"<</Filter[/FlateDecode]/DecodeParms[<</Predictor 12/Columns 4>>]>>", kUpDecoded},
      {"<</Filter[/FlateDecode]/DecodeParms[7 0 R]>>", kUpDecoded},   // element by reference
      {"<</Filter[/FlateDecode]/DecodeParms[null]>>", kUpRows},
      {"<</Filter/FlateDecode/DecodeParms<</Predictor 1/Columns 4>>>>", kUpRows},
      {"<</Filter/FlateDecode>>", kUpRows},
      // DecodeParms wins over DP when both are there
      {"<</Filter/FlateDecode/DecodeParms<</Predictor 1>>/DP<</Predictor 12/Columns 4>>>>", kUpRows},
  };
  for (const Case& C : Cases) {
    TStreamCase T;
    T.Table[7] = T.Arena.Decode("<</Predictor 12/Columns 4>>");
    EXPECT_EQ(T.Make(C.Dict, FlateEncode(kUpRows))->GetDecodedStream(), C.Expect) << C.Dict;
  }
  // Parameters belong to the filter at the same index.
  TStreamCase T;
  std::string HexOfZ;
  for (unsigned char C : FlateEncode(kUpRows)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    HexOfZ += kHex[C >> 4];
    HexOfZ += kHex[C & 15];
  }
  EXPECT_EQ(T.Make("<</Filter[/ASCIIHexDecode/FlateDecode]/DecodeParms[null<</Predictor 12/Columns 4>>]>>", HexOfZ + ">")
                ->GetDecodedStream(),
            kUpDecoded);
}

TEST(StreamDecode, FilterReferencesResolveThroughArenaOrGivenLookup) {
  TStreamCase T;
  T.Table[3] = T.Arena.Decode("[/ASCIIHexDecode 4 0 R]");
  T.Table[4] = T.Arena.NewName("RunLengthDecode");
  TPDFStream* S = T.Make("<</Filter 3 0 R>>", "024142437F>");  // hex of 02 41 42 43 7F
  EXPECT_EQ(S->GetDecodedStream(), "ABC");
  TPDFStructure Other;
  TPDFObject* OnlyHex = Other.NewName("ASCIIHexDecode");
  const TPDFIndObjLookup Lookup = [&](std::int32_t Num, std::int32_t) -> TPDFObject* { return Num == 3 ? OnlyHex : nullptr; };
  EXPECT_EQ(S->GetDecodedStreamWithLookup(Lookup), "\x02" "ABC\x7F"s);
  EXPECT_EQ(S->GetDecodedStreamWithLookup(TPDFIndObjLookup()), "024142437F>");  // nothing resolves
}

TEST(StreamDecode, BombsAndPageBudgets) {
  // 64 MiB behind two Flate stages expands far more than any honest chain: cut at the
  // bomb bound, and on a page being rendered the page fails instead.
  const std::string Zeros(std::size_t{64} << 20, '\0');
  TStreamCase C;
  TPDFStream* Bomb = C.Make("<</Filter[/FlateDecode/FlateDecode]>>", FlateEncode(FlateEncode(Zeros)));
  EXPECT_EQ(Bomb->GetDecodedStream().size(), limits::kMinBombBytes);
  EXPECT_EQ(Bomb->GetDecodedStream(1000).size(), 1000u);  // what the consumer can use
  {
    TPageBudget Page;
    EXPECT_THROW(Bomb->GetDecodedStream(), EPageTooLarge);
  }
  // An honest stream is charged to the page, and fails it once the page has no room left.
  TPDFStream* Text = C.Make("<</Filter/FlateDecode>>", FlateEncode(std::string(5000, 'x')));
  TPageBudget Small(12000);
  EXPECT_EQ(Text->GetDecodedStream().size(), 5000u);
  EXPECT_EQ(Text->GetDecodedStream().size(), 5000u);
  EXPECT_THROW(Text->GetDecodedStream(), EPageTooLarge);
}

TEST(Stream, NewStreamCompressesAndSetsLength) {
  TPDFStructure A;
  A.OldFormat = false;
  TPDFStream* S = A.NewStream("BT /F1 12 Tf (Hi) Tj ET", true);
  EXPECT_EQ(S->Dictionary()->StringValue("Filter"), "FlateDecode");
  EXPECT_EQ(S->Dictionary()->IntValue("Length"), static_cast<std::int32_t>(S->Stream().size()));
  EXPECT_EQ(S->GetDecodedStream(), "BT /F1 12 Tf (Hi) Tj ET");
  S->SetTo("plain", false);
  EXPECT_EQ(S->Dictionary()->FindValueByKeyName("Filter"), nullptr);
  EXPECT_EQ(S->Output(), "<< /Length 5 >>\nstream\nplain\nendstream");
  EXPECT_TRUE(S->HasChild(S->Dictionary()));
  S->SetStream("\xFE\xFF\x00\x41"s);
  EXPECT_EQ(S->GetDecodedTextStream(), u"A");
}

TEST(Stream, ReadFromStreamAndMarkUnchanged) {
  TPDFStructure A;
  TPDFStream* S = A.NewStreamWithDict(PDFAs<TPDFDictionary>(A.Decode("<</Length 99>>")), "old");
  std::istringstream In("from a stream");
  ASSERT_TRUE(S->ReadFromStream(In, true));
  EXPECT_EQ(S->GetDecodedStream(), "from a stream");
  EXPECT_TRUE(S->HasChanged());
  PDFMarkUnchanged(S);
  EXPECT_FALSE(S->HasChanged());
}

}  // namespace
}  // namespace rastelle
