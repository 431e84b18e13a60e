/*
 * Tests the LZW, run-length and CCITT fax encoders. LZW output is compared with a known example
 * and decoded again by an independent reader written here, and streaming encoding is checked
 * against the one-shot call. Run-length output is compared byte by byte as hex. Fax output is
 * wrapped by MakeFaxTiff and decoded by libtiff through ReadTIFFImage, so the encoders are judged
 * by a separate decoder.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imagepdf/IKCCITTEncoder.h"
#include "imagepdf/IKImageReaders.h"
#include "imagepdf/IKLZWEncoder.h"
#include "imagepdf/IKRunLengthEncoder.h"
#include "tests/imagepdf/FaxTiff.h"

namespace rastelle {
namespace {

// Copies the characters into a byte vector for the encoders' input.
std::vector<std::uint8_t> Bytes(std::string_view S) { return {S.begin(), S.end()}; }

// Renders bytes as space-separated uppercase hex pairs so expected streams can be written legibly.
std::string Hex(std::string_view S) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : S) {
    if (!out.empty()) out += ' ';
    out += kHex[static_cast<std::uint8_t>(c) >> 4];
    out += kHex[static_cast<std::uint8_t>(c) & 15];
  }
  return out;
}

// A reader of LZWDecode data with early change 1, written from the filter's definition;
// it rejects codes that do not fit.
std::vector<std::uint8_t> LZWDecode(std::string_view In) {
  std::vector<std::uint8_t> out;
  std::vector<std::vector<std::uint8_t>> table;
  const auto reset = [&] {
    // 256 one-byte entries plus two empty slots for codes 256 (clear) and 257 (end), so the first
    // added string gets code 258.
    table.assign(258, {});
    for (int i = 0; i < 256; ++i) table[i] = {static_cast<std::uint8_t>(i)};
  };
  reset();
  std::size_t bitPos = 0;
  int width = 9;
  int previous = -1;
  for (;;) {
    // Running out of bits before code 257 throws, so a stream that lacks its end code fails the
    // round trip.
    if (bitPos + width > In.size() * 8) throw std::runtime_error("no end code");
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos)
      code = code << 1 | ((static_cast<std::uint8_t>(In[bitPos / 8]) >> (7 - bitPos % 8)) & 1);
    if (code == 257) break;
    if (code == 256) {
      reset();
      width = 9;
      previous = -1;
      continue;
    }
    std::vector<std::uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[code];
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      // A code equal to the next free entry is only decodable after a previous code: it is that
      // previous string plus the string's own first byte.
      entry = table[previous];
      entry.push_back(table[previous][0]);
    } else {
      throw std::runtime_error("code out of range");
    }
    // Right after a clear there is no previous string, so nothing is added for the first code.
    if (previous >= 0) {
      auto added = table[previous];
      added.push_back(entry[0]);
      table.push_back(added);
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
    // Early change: the width grows one code before it must, e.g. once the table holds 511
    // entries, 512 reaches 2^9 and codes become 10 bits; widths stop at 12.
    if (table.size() + 1 >= (1u << width) && width < 12) ++width;
  }
  return out;
}

TEST(LZWEncoder, KnownExample) {
  // The example of the LZWDecode filter's definition.
  EXPECT_EQ(Hex(LZWEncode(Bytes("\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42"))), "80 0B 60 50 22 0C 0C 85 01");
}

TEST(LZWEncoder, RoundTripsAcrossCodeWidthsAndClears) {
  // A fixed seed keeps the random inputs the same on every run.
  std::mt19937 rng(7);
  // Empty and one-byte inputs are the smallest streams the encoder must still end properly.
  std::vector<std::vector<std::uint8_t>> inputs = {{}, {42}};
  // 70000 random bytes produce far more than 4096 codes, so the 12-bit table fills and clear codes
  // must appear.
  for (std::size_t size : {300u, 5000u, 70000u}) {
    std::vector<std::uint8_t> random(size), smooth(size);
    for (std::size_t i = 0; i < size; ++i) {
      random[i] = static_cast<std::uint8_t>(rng());
      // Runs of seven equal values cycling through 0 to 4 make repetitive data that builds long
      // table strings.
      smooth[i] = static_cast<std::uint8_t>((i / 7) % 5);
    }
    inputs.push_back(random);
    inputs.push_back(smooth);
  }
  for (const auto& in : inputs) {
    // Feeding rows piece by piece gives the same single stream.
    std::string pieces;
    TIKLZWEncoder enc(pieces);
    // Chunks of 333 bytes, the last shorter: 5000 bytes give fifteen full chunks and one of 5.
    for (std::size_t at = 0; at < in.size(); at += 333)
      enc.Encode(std::span(in).subspan(at, std::min<std::size_t>(333, in.size() - at)));
    enc.Finish();
    // Equality with the one-shot LZWEncode shows the table and pending bits carry across Encode
    // calls until Finish flushes them.
    EXPECT_EQ(pieces, LZWEncode(in));
    EXPECT_EQ(LZWDecode(pieces), in) << "size " << in.size();
  }
}

TEST(RunLengthEncoder, Blocks) {
  const struct {
    std::string In, Expected;
  } cases[] = {
      {"", "80"},
      {"A", "00 41 80"},
      {"AA", "FF 41 80"},
      {"ABC", "02 41 42 43 80"},
      {"ABBC", "00 41 FF 42 00 43 80"},  // a literal stops before the equal pair
      {std::string(128, 'x'), "81 78 80"},
      {std::string(130, 'x'), "81 78 FF 78 80"},
  };
  // Every stream ends in 80, which is the whole output for empty input.
  for (const auto& c : cases) EXPECT_EQ(Hex(RunLengthEncode(Bytes(c.In))), c.Expected) << c.In.size();

  std::string literal;
  // 130 distinct consecutive bytes have no equal neighbours, so all of them go into literal
  // blocks.
  for (int i = 0; i < 130; ++i) literal += static_cast<char>(i);
  const std::string out = RunLengthEncode(Bytes(literal));
  // A literal block holds at most 128 bytes: a length byte and 128 data bytes, then a length byte
  // and the remaining 2, then the end byte, 133 in all.
  ASSERT_EQ(out.size(), 1 + 128 + 1 + 2 + 1);
  // The length byte is the count minus one: 127 for 128 bytes, 1 for 2.
  EXPECT_EQ(static_cast<std::uint8_t>(out[0]), 127);
  EXPECT_EQ(static_cast<std::uint8_t>(out[129]), 1);
}

TEST(CCITTEncoder, WhiteRowIsOneVerticalCodeThenTwoEOLs) {
  // One 8-pixel row of zero bits, which the encoders treat as white.
  const std::vector<std::uint8_t> row = {0x00};
  EXPECT_EQ(Hex(CCITTG4Encode(row, 8, 1)), "80 08 00 80");
  // Group 3: EOL, tag 1, white run of 8 (10011), closing EOL.
  EXPECT_EQ(Hex(CCITTG3TwoDEncode(row, 8, 1)), "00 1C C0 04");
}

// Images that reach every mode and long runs, decoded again by libtiff.
TEST(CCITTEncoder, RoundTripThroughLibtiff) {
  std::mt19937 rng(3);
  struct TCase {
    const char* Name;
    int Width, Height;
    std::vector<std::uint8_t> Rows;
  };
  std::vector<TCase> cases;
  const auto add = [&](const char* name, int w, int h, auto pixel) {
    // Rows are packed most significant bit first with (w + 7) / 8 bytes each, e.g. 26 bytes for
    // width 203.
    TCase c{name, w, h, std::vector<std::uint8_t>((w + 7) / 8 * h, 0)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (pixel(x, y)) c.Rows[(w + 7) / 8 * y + x / 8] |= 0x80 >> (x % 8);
    cases.push_back(std::move(c));
  };
  add("noise", 203, 40, [&](int, int) { return rng() % 2 == 0; });
  add("sparse noise", 517, 30, [&](int, int) { return rng() % 23 == 0; });
  add("all black", 64, 3, [](int, int) { return true; });
  // Stripes widen with the row from 1000 to 3100 pixels, so runs pass 2560, the longest single
  // make-up code, and need several.
  add("long runs", 6000, 4, [](int x, int y) { return (x / (1000 + 700 * y)) % 2 == 1; });
  add("slanted edges", 300, 60, [](int x, int y) { return (x + y / 2) % 37 < 11; });
  // A one-pixel-wide image tests rows that are a single bit.
  add("one column", 1, 9, [](int, int y) { return y % 3 == 0; });
  for (const auto& c : cases) {
    for (const bool g4 : {true, false}) {
      const std::string fax = g4 ? CCITTG4Encode(c.Rows, c.Width, c.Height)
                                 : CCITTG3TwoDEncode(c.Rows, c.Width, c.Height);
      // Both encodings are read by libtiff, which must return a 1-bit image.
      const TIKImage back = ReadTIFFImage(testing::MakeFaxTiff(fax, c.Width, c.Height, g4));
      ASSERT_EQ(back.Format, ikBlackWhite1);
      // Counts pixels whose bit equals the input bit, because the reader inverts them.
      int wrong = 0;
      for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x) {
          const int in = (c.Rows[(c.Width + 7) / 8 * y + x / 8] >> (7 - x % 8)) & 1;
          const int out = (back.Row(y)[x / 8] >> (7 - x % 8)) & 1;
          wrong += in == out;  // min-is-white: the reader's bits are the inverse
        }
      EXPECT_EQ(wrong, 0) << c.Name << (g4 ? " G4" : " G3");
    }
  }
}

}  // namespace
}  // namespace rastelle
