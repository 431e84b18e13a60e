/*
 * Turns pictures into the text an EPS file carries: raw pixel rows with red first, a 1-bit mask
 * stretched to twice the size and dithered with Stucki error diffusion, and zlib-compressed data
 * written as ASCII85 ending in "~>". EPSImageRows and EPSDitheredMask return an empty result for a
 * bitmap that fails Valid. EPSEncodeData compresses first and then hands the packed bytes to
 * ASCII85Encode. Sizes that would overflow are reported as an EPDFError of kind ekLimit.
 */
#include "pdf/render/PDFEPSEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "pdf/core/PDFError.h"

namespace rastelle {

bool TPDFEPSBitmap::Valid() const noexcept {
  if (Width <= 0 || Height <= 0) return false;
  if (BitsPerPixel != 1 && BitsPerPixel != 8 && BitsPerPixel != 24 && BitsPerPixel != 32) return false;
  const std::size_t row = RowBytes();
  // Checks that RowBytes × Height cannot overflow before comparing it with the pixel count; Pixels
  // may be longer than needed but not shorter.
  return row <= std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(Height) &&
         Pixels.size() >= row * static_cast<std::size_t>(Height);
}

std::string EPSImageRows(const TPDFEPSBitmap& Bitmap) {
  if (!Bitmap.Valid()) return {};
  const std::size_t bytes = Bitmap.RowBytes() * static_cast<std::size_t>(Bitmap.Height);
  std::string rows(reinterpret_cast<const char*>(Bitmap.Pixels.data()), bytes);
  // 24-bit pixels are stored blue, green, red; swapping the first and third byte of each triple
  // puts red first.
  if (Bitmap.BitsPerPixel == 24)
    for (std::size_t i = 0; i + 2 < bytes; i += 3) std::swap(rows[i], rows[i + 2]);
  return rows;
}

namespace {

// 77 × red + 150 × green + 29 × blue of one pixel of Mask.
int Luminance(const TPDFEPSBitmap& Mask, const std::uint8_t* Row, int X) {
  switch (Mask.BitsPerPixel) {
    // Every case returns 0 to kWhite on one scale: the weights 77 + 150 + 29 sum to 256, so white
    // (255, 255, 255) gives 65280, the same as an 8-bit 255 or a set 1-bit pixel.
    case 1: return (Row[X >> 3] >> (7 - (X & 7)) & 1) ? 255 * 256 : 0;
    case 8: return Row[X] * 256;
    case 24: {
      const std::uint8_t* p = Row + static_cast<std::size_t>(X) * 3;  // blue, green, red
      return 77 * p[2] + 150 * p[1] + 29 * p[0];
    }
    default: {
      // Four components are taken as CMYK, the way the 24-bit copy would show them.
      const std::uint8_t* p = Row + static_cast<std::size_t>(X) * 4;
      // Ink is (255 − C)(255 − K) / 255; for example C = 0 and K = 0 give 255, while K = 255 gives
      // 0 for every channel.
      auto ink = [&](int I) { return (255 - p[I]) * (255 - p[3]) / 255; };
      return 77 * ink(0) + 150 * ink(1) + 29 * ink(2);
    }
  }
}

constexpr int kWhite = 255 * 256;
// 127 × 256 on the luminance scale, so with no carried error a grey of 128 turns white and 127
// turns black.
constexpr int kThreshold = 32512;

}  // namespace

TPDFEPSBitmap EPSDitheredMask(const TPDFEPSBitmap& Mask) {
  TPDFEPSBitmap out;
  if (!Mask.Valid()) return out;
  // Both dimensions are doubled and must still fit an int; the width keeps room for the four
  // margin pixels of the error buffers.
  if (Mask.Width > std::numeric_limits<int>::max() / 2 - 4 || Mask.Height > std::numeric_limits<int>::max() / 2)
    throw EPDFError(ekLimit, "Image mask too large for EPS output");
  out.Width = Mask.Width * 2;
  out.Height = Mask.Height * 2;
  out.BitsPerPixel = 1;
  const std::size_t outRow = out.RowBytes();
  out.Pixels.assign(outRow * static_cast<std::size_t>(out.Height), 0);
  // The stretched copy is never held whole: each row is read from its source row, and
  // the errors of the two rows below travel in three rolling buffers (two pixels of
  // margin on either side).
  const int w = out.Width;
  std::array<std::vector<int>, 3> err;
  for (auto& e : err) e.assign(static_cast<std::size_t>(w) + 4, 0);
  const std::size_t inRow = Mask.RowBytes();
  for (int y = 0; y < out.Height; ++y) {
    // Output row y reads source row y / 2 and column x / 2, so each source pixel fills a 2 × 2
    // block.
    const std::uint8_t* src = Mask.Pixels.data() + static_cast<std::size_t>(y / 2) * inRow;
    std::uint8_t* dst = out.Pixels.data() + static_cast<std::size_t>(y) * outRow;
    // Rows alternate direction (serpentine), and step mirrors the spread offsets so error always
    // moves ahead of the scan.
    const bool leftToRight = y % 2 == 0;
    const int step = leftToRight ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = leftToRight ? i : w - 1 - i;
      const std::size_t c = static_cast<std::size_t>(x) + 2;
      const int value = Luminance(Mask, src, x / 2) + err[0][c];
      const bool white = value > kThreshold;
      if (white) dst[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      // The error is negative when a pixel rounds up to white and positive when it rounds down to
      // black.
      const int e = value - (white ? kWhite : 0);
      // Stucki: 8 4 ahead on this row; 2 4 8 4 2 and 1 2 4 2 1 on the next two; of 42.
      auto spread = [&](int Row, int Dx, int Weight) {
        err[static_cast<std::size_t>(Row)][static_cast<std::size_t>(static_cast<int>(c) + Dx * step)] += e * Weight / 42;
      };
      spread(0, 1, 8), spread(0, 2, 4);
      spread(1, -2, 2), spread(1, -1, 4), spread(1, 0, 8), spread(1, 1, 4), spread(1, 2, 2);
      spread(2, -2, 1), spread(2, -1, 2), spread(2, 0, 4), spread(2, 1, 2), spread(2, 2, 1);
    }
    // The buffer of the next row moves to the front; the old current buffer, now cleared, becomes
    // the row two below.
    std::rotate(err.begin(), err.begin() + 1, err.end());
    std::fill(err[2].begin(), err[2].end(), 0);
  }
  return out;
}

std::string ASCII85Encode(std::string_view Data) {
  std::string out;
  out.reserve(Data.size() / 4 * 5 + Data.size() / 70 * 2 + 8);
  std::size_t lineLength = 0;
  auto endGroup = [&](std::size_t Added) {
    lineLength += Added;
    // A break follows the group that carries a line past 70 characters, so no line exceeds 75.
    if (lineLength > 70) {
      out += "\r\n";
      lineLength = 0;
    }
  };
  const std::size_t n = Data.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(Data[i + k]);
    // A group of four zero bytes is written as the single 'z'.
    if (v == 0) {
      out += 'z';
      endGroup(1);
      continue;
    }
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(group, 5);
    endGroup(5);
  }
  // A final partial group is padded with zero bytes and only rest + 1 characters are kept, e.g. 2
  // bytes give 3 characters; it is never shortened to 'z'.
  if (const std::size_t rest = n - i; rest > 0) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (k < rest ? static_cast<std::uint8_t>(Data[i + k]) : 0u);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(group, rest + 1);
    endGroup(rest + 1);
  }
  out += "~>";
  return out;
}

std::string EPSEncodeData(std::string_view Data) {
  if (Data.size() > std::numeric_limits<uLong>::max() / 2) throw EPDFError(ekLimit, "Image too large for EPS output");
  uLongf bound = compressBound(static_cast<uLong>(Data.size()));
  std::string packed(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(Data.data()),
                static_cast<uLong>(Data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("Image data could not be compressed");
  // compress2 has replaced bound with the actual compressed length.
  packed.resize(bound);
  return ASCII85Encode(packed);
}

}  // namespace rastelle
