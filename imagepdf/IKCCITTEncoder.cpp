/*
 * Encodes 1-bit rows, a set bit being black, as CCITT Group 4 or as Group 3 two-dimensional fax
 * data. TFaxWriter turns each row into codes that TIKBitWriter packs most significant bit first. A
 * run is written as optional make-up codes and then a terminating code from the tables, and a
 * two-dimensional row is coded against the row above through pass, vertical and horizontal modes.
 */
#include "imagepdf/IKCCITTEncoder.h"

#include <cstdlib>
#include <vector>

#include "imagepdf/IKBitWriter.h"

namespace rastelle {

namespace {

// The code sits in the low Length bits of Bits and is written highest bit first.
struct TCode {
  std::uint16_t Bits;
  std::uint8_t Length;
};

// Terminating codes for runs 0 … 63 (ITU-T T.4 tables 2 and 3).
constexpr TCode kWhiteTerm[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8}};

constexpr TCode kBlackTerm[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12}};

// Make-up codes for 64, 128, … 1728.
constexpr TCode kWhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8}, {0x68, 8},
    {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9},
    {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9}};

constexpr TCode kBlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13}};

// Make-up codes for 1792 … 2560, shared by both colours.
constexpr TCode kExtMakeUp[13] = {{0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12},
                                  {0x14, 12}, {0x15, 12}, {0x16, 12}, {0x17, 12}, {0x1C, 12},
                                  {0x1D, 12}, {0x1E, 12}, {0x1F, 12}};

constexpr TCode kPass = {0x1, 4};
constexpr TCode kHorizontal = {0x1, 3};
constexpr TCode kEOL = {0x001, 12};
// Vertical modes VL3 … V0 … VR3, indexed by a1 − b1 + 3.
constexpr TCode kVertical[7] = {{0x02, 7}, {0x02, 6}, {0x02, 3}, {0x01, 1},
                                {0x03, 3}, {0x03, 6}, {0x03, 7}};

class TFaxWriter {
 public:
  TFaxWriter(std::string& Out, int Width) : FBits(Out), FWidth(Width) {}

  void Put(TCode Code) { FBits.Put(Code.Bits, Code.Length); }
  void Flush() { FBits.Flush(); }

  // Runs split into make-up and terminating codes: 70 is the 64 make-up then term 6, and 1800
  // gives makeUp 28, the first extended code (1792), then term 8.
  void PutRun(int Run, bool Black) {
    // Runs of 2624 or more first spend 2560 each, so makeUp below never exceeds 40.
    while (Run >= 2560 + 64) {
      Put(kExtMakeUp[12]);
      Run -= 2560;
    }
    if (Run >= 64) {
      const int makeUp = Run / 64;  // 1 … 40
      if (makeUp <= 27)
        Put(Black ? kBlackMakeUp[makeUp - 1] : kWhiteMakeUp[makeUp - 1]);
      else
        Put(kExtMakeUp[makeUp - 28]);
      Run -= makeUp * 64;
    }
    // Run is below 64 here.
    Put(Black ? kBlackTerm[Run] : kWhiteTerm[Run]);
  }

  // One row coded as alternating white and black runs, starting with white.
  void OneDimensional(const std::uint8_t* Row) {
    // The first run is white, so a row starting black begins with a white run of length zero.
    int pos = 0;
    bool black = false;
    while (pos < FWidth) {
      const int next = NextColour(Row, pos, !black);
      PutRun(next - pos, black);
      pos = next;
      black = !black;
    }
  }

  // One row coded against Ref (the row above, or an all-white row).
  void TwoDimensional(const std::uint8_t* Cur, const std::uint8_t* Ref) {
    // a0 = −1 is the imaginary white element before the row.
    int a0 = -1;
    bool colour = false;  // the colour of a0; the element before the row is white
    while (a0 < FWidth) {
      const int a1 = NextColour(Cur, a0 + 1, !colour);
      // b1 is the first change on the reference row past a0 to the colour opposite a0, and b2 is
      // the next change after b1.
      const int b1 = ChangeTo(Ref, a0 + 1, !colour);
      const int b2 = b1 < FWidth ? NextColour(Ref, b1 + 1, colour) : FWidth;
      // Pass mode: the reference run ends before a1, so a0 jumps to b2 and keeps its colour.
      if (b2 < a1) {
        Put(kPass);
        a0 = b2;
      } else if (std::abs(a1 - b1) <= 3) {
        Put(kVertical[a1 - b1 + 3]);
        a0 = a1;
        colour = !colour;
      } else {
        const int a2 = a1 < FWidth ? NextColour(Cur, a1 + 1, colour) : FWidth;
        Put(kHorizontal);
        // Horizontal mode writes two runs; the first is counted from 0 when a0 is still −1.
        PutRun(a1 - (a0 < 0 ? 0 : a0), colour);
        PutRun(a2 - a1, !colour);
        a0 = a2;
      }
    }
  }

 private:
  static bool Pixel(const std::uint8_t* Row, int X) { return (Row[X >> 3] >> (7 - (X & 7))) & 1; }

  // The first position ≥ From whose pixel has colour Black, or the width when none.
  int NextColour(const std::uint8_t* Row, int From, bool Black) const {
    int x = From;
    const std::uint8_t skip = Black ? 0x00 : 0xFF;
    while (x < FWidth) {
      // At a byte boundary a whole byte of the colour not sought is skipped: 0x00 when looking for
      // black.
      if ((x & 7) == 0 && Row[x >> 3] == skip) {
        x += 8;
        continue;
      }
      if (Pixel(Row, x) == Black) return x;
      ++x;
    }
    return FWidth;
  }

  // The first changing element ≥ From whose new colour is Black (the element before
  // position 0 counts as white).
  int ChangeTo(const std::uint8_t* Row, int From, bool Black) const {
    // Positions at or before 0 count as having white before them.
    const bool before = From > 0 && From <= FWidth ? Pixel(Row, From - 1) : false;
    int x = From;
    // When the pixel before From already has the sought colour, the run is skipped first so that
    // only a real change is found.
    if (before == Black) x = NextColour(Row, x, !Black);
    return NextColour(Row, x, Black);
  }

  TIKBitWriter FBits;
  int FWidth;
};

std::size_t RowBytes(int Width) { return (static_cast<std::size_t>(Width) + 7) / 8; }

}  // namespace

std::string CCITTG4Encode(std::span<const std::uint8_t> Rows, int Width, int Height) {
  std::string out;
  // An empty result means non-positive dimensions or fewer bytes than Height rows of
  // RowBytes(Width).
  if (Width <= 0 || Height <= 0 || Rows.size() < RowBytes(Width) * static_cast<std::size_t>(Height)) return out;
  TFaxWriter fax(out, Width);
  // The first row is coded against an all-zero, that is all-white, row.
  const std::vector<std::uint8_t> white(RowBytes(Width), 0);
  const std::uint8_t* ref = white.data();
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* cur = Rows.data() + RowBytes(Width) * static_cast<std::size_t>(y);
    fax.TwoDimensional(cur, ref);
    ref = cur;
  }
  // Two EOL codes end the Group 4 data.
  fax.Put(kEOL);
  fax.Put(kEOL);
  fax.Flush();
  return out;
}

std::string CCITTG3TwoDEncode(std::span<const std::uint8_t> Rows, int Width, int Height) {
  std::string out;
  if (Width <= 0 || Height <= 0 || Rows.size() < RowBytes(Width) * static_cast<std::size_t>(Height)) return out;
  TFaxWriter fax(out, Width);
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* cur = Rows.data() + RowBytes(Width) * static_cast<std::size_t>(y);
    // Each row starts with an EOL and one tag bit: 1 for the one-dimensional first row, 0 for rows
    // coded against the one above.
    fax.Put(kEOL);
    if (y == 0) {
      fax.Put({1, 1});
      fax.OneDimensional(cur);
    } else {
      fax.Put({0, 1});
      fax.TwoDimensional(cur, cur - RowBytes(Width));
    }
  }
  fax.Put(kEOL);
  fax.Flush();
  return out;
}

}  // namespace rastelle
