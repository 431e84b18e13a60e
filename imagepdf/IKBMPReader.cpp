// Windows and OS/2 bitmaps: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE4,
// RLE8 and bit fields, bottom-up or top-down.
#include <algorithm>
#include <bit>
#include <cstring>

#include "imagepdf/IKImageReaders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Reads little-endian fields; any read past the end throws ekFormat, so later code can use header
// fields without checking the length again.
struct TBMPReader {
  std::string_view D;

  std::uint32_t U16(std::size_t At) const {
    if (At + 2 > D.size()) Fail("the bitmap header is truncated");
    return static_cast<std::uint8_t>(D[At]) | static_cast<std::uint8_t>(D[At + 1]) << 8;
  }
  // The low half is read first: bytes 01 02 03 04 give 0x04030201.
  std::uint32_t U32(std::size_t At) const { return U16(At) | U16(At + 2) << 16; }
  [[noreturn]] static void Fail(const std::string& Why) { throw EPDFError(ekFormat, Why); }
};

struct TMask {
  std::uint32_t Mask = 0;
  int Shift = 0;
  // Shift is the position of the lowest set bit: mask 0x7C00 gives shift 10 and a field maximum of
  // 31.
  explicit TMask(std::uint32_t M = 0) : Mask(M), Shift(M ? std::countr_zero(M) : 0) {}
  // The masked field scaled to 0 … 255.
  std::uint8_t Get(std::uint32_t Pixel) const {
    if (!Mask) return 0;
    const std::uint64_t full = Mask >> Shift;
    const std::uint64_t v = (Pixel & Mask) >> Shift;
    // Scales with rounding, so the field's maximum maps to 255: for the 5-bit field above, 31
    // gives 255 and 16 gives (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (v * 255 + full / 2) / full));
  }
};

}  // namespace

TIKImage ReadBMPImage(std::string_view Data) {
  TBMPReader r{Data};
  // 26 bytes is the 14-byte file header plus the smallest, 12-byte, core header.
  if (Data.size() < 26 || Data[0] != 'B' || Data[1] != 'M') TBMPReader::Fail("not a BMP file");
  const std::uint32_t pixelOffset = r.U32(10);
  const std::uint32_t headerSize = r.U32(14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bpp = 0, compression = 0, colorsUsed = 0, xppm = 0, yppm = 0;
  // The palette follows the header directly.
  std::size_t paletteAt = 14 + headerSize;
  int paletteEntry = 4;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // The 12-byte core header has 16-bit signed dimensions and palette entries of 3 bytes.
  if (headerSize == 12) {
    width = static_cast<std::int16_t>(r.U16(18));
    height = static_cast<std::int16_t>(r.U16(20));
    bpp = r.U16(24);
    paletteEntry = 3;
  } else if (headerSize >= 40 && headerSize <= 1024) {
    width = static_cast<std::int32_t>(r.U32(18));
    height = static_cast<std::int32_t>(r.U32(22));
    bpp = r.U16(28);
    compression = r.U32(30);
    xppm = r.U32(38);
    yppm = r.U32(42);
    colorsUsed = r.U32(46);
    // Compression 3 gives three colour masks, 6 gives a fourth for alpha.
    if (compression == 3 || compression == 6) {
      const int count = compression == 6 ? 4 : 3;
      // A 40-byte header is followed by the masks; larger headers hold them inside.
      for (int i = 0; i < count; ++i) masks[i] = r.U32(54 + 4 * static_cast<std::size_t>(i));
      if (headerSize == 40) paletteAt += 4 * static_cast<std::size_t>(count);
    }
    // Headers of 56 bytes or more hold the alpha mask at file offset 66, whatever the compression.
    if (headerSize >= 56) masks[3] = r.U32(66);
  } else {
    TBMPReader::Fail("the BMP header size is not supported");
  }
  // A negative height marks rows stored top row first.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) TBMPReader::Fail("the BMP image has no pixels");
  if (width > 0xFFFF || height > 0xFFFF) throw EPDFError(ekLimit, "the BMP image is too large");
  const bool rle = compression == 1 || compression == 2;
  // Only RLE8 at 8 bits, RLE4 at 4 bits and bit fields at 16 or 32 bits are accepted besides
  // uncompressed data.
  if (!(compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
        ((compression == 3 || compression == 6) && (bpp == 16 || bpp == 32))))
    throw EPDFError(ekUnsupported, "the BMP compression is not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw EPDFError(ekUnsupported, "BMP images of " + std::to_string(bpp) + " bits per pixel are not supported");

  // Palette.
  std::uint8_t palette[256][3] = {};
  int paletteSize = 0;
  if (bpp <= 8) {
    // A count of zero or one above 2^bpp means the full table: 4 bits with colorsUsed 0 gives 16
    // entries.
    paletteSize = colorsUsed == 0 || colorsUsed > (1u << bpp) ? (1 << bpp) : static_cast<int>(colorsUsed);
    if (paletteAt + static_cast<std::size_t>(paletteSize) * paletteEntry > Data.size())
      TBMPReader::Fail("the BMP palette is truncated");
    for (int i = 0; i < paletteSize; ++i) {
      const std::size_t at = paletteAt + static_cast<std::size_t>(i) * paletteEntry;
      // Entries are stored blue, green, red and are reordered to RGB here.
      palette[i][0] = static_cast<std::uint8_t>(Data[at + 2]);
      palette[i][1] = static_cast<std::uint8_t>(Data[at + 1]);
      palette[i][2] = static_cast<std::uint8_t>(Data[at]);
    }
  }
  if (pixelOffset >= Data.size()) TBMPReader::Fail("the BMP pixel data is missing");

  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  TIKImage image;
  // The header gives pixels per metre: 2835 × 0.0254 is about 72 DPI.
  image.DpiX = xppm * 0.0254;
  image.DpiY = yppm * 0.0254;

  // Indices of palette images, one byte per pixel, in file row order.
  const std::string_view pixels = Data.substr(pixelOffset);
  // In a bottom-up file the first stored row is the bottom one: with h = 10, image row 0 is file
  // row 9.
  const auto fileRow = [&](int Y) { return topDown ? Y : h - 1 - Y; };  // file row of image row Y

  bool oneIsWhite = false;
  // Such images stay at 1 bit; bytes are inverted unless a set file bit is white, so in the image
  // a set bit always means white.
  if (bpp == 1 && !rle && IKIsBlackWhitePalette(palette[0], palette[1], oneIsWhite)) {
    IKAllocateImage(image, w, h, ikBlackWhite1);
    // Rows are padded to 4 bytes: w = 10 needs 2 bytes and takes 4.
    const std::size_t stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    if (stride * static_cast<std::size_t>(h) > pixels.size()) TBMPReader::Fail("the BMP pixel data is truncated");
    for (int y = 0; y < h; ++y) {
      const auto* src = reinterpret_cast<const std::uint8_t*>(pixels.data()) + stride * fileRow(y);
      std::uint8_t* dst = image.Row(y);
      for (std::size_t i = 0; i < image.RowBytes(); ++i) dst[i] = oneIsWhite ? src[i] : static_cast<std::uint8_t>(~src[i]);
      // Bits past the width are set, that is white: w = 10 ORs 0x3F into the last byte.
      if (w % 8) dst[image.RowBytes() - 1] |= static_cast<std::uint8_t>(0xFF >> (w % 8));
    }
    return image;
  }

  IKAllocateImage(image, w, h, ikRGB24);
  const auto put = [&](int Y, int X, const std::uint8_t* Rgb) { std::memcpy(image.Row(Y) + 3 * X, Rgb, 3); };

  // Codes come in byte pairs: a nonzero count repeats a value, while a zero count is an escape
  // where 0 ends the line, 1 ends the bitmap, 2 moves the position and 3 or more starts an
  // absolute run.
  if (rle) {
    // Pixels not reached by the codes stay black (the first palette entry would also do).
    std::size_t at = 0;
    int x = 0, row = 0;  // row counts file rows from the bottom
    const auto setIndex = [&](int Index) {
      // Pixels outside the image are dropped but still advance x, and an index past the palette
      // uses entry 0.
      if (x < w && row < h) put(topDown ? row : h - 1 - row, x, palette[Index < paletteSize ? Index : 0]);
      ++x;
    };
    const auto byteAt = [&](std::size_t i) -> int {
      if (i >= pixels.size()) TBMPReader::Fail("the BMP run-length data is truncated");
      return static_cast<std::uint8_t>(pixels[i]);
    };
    while (row < h) {
      const int count = byteAt(at), value = byteAt(at + 1);
      at += 2;
      if (count > 0) {
        for (int i = 0; i < count; ++i)
          setIndex(bpp == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
      } else if (value == 0) {
        x = 0;
        ++row;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        // The delta moves right by one byte and up by the next, since rows count from the bottom.
        x += byteAt(at);
        row += byteAt(at + 1);
        at += 2;
      } else {
        const int n = value;
        const std::size_t bytes = bpp == 8 ? n : (n + 1) / 2;
        for (int i = 0; i < n; ++i) {
          const int b = byteAt(at + (bpp == 8 ? i : i / 2));
          setIndex(bpp == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 15));
        }
        // Absolute runs are padded to an even byte count: five RLE8 pixels take 6 bytes, five RLE4
        // pixels 3 bytes padded to 4.
        at += (bytes + 1) & ~std::size_t{1};
      }
    }
    return image;
  }

  // 3 pixels at 24 bits: (72 + 31) / 32 × 4 = 12 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  if (stride * static_cast<std::size_t>(h) > pixels.size()) TBMPReader::Fail("the BMP pixel data is truncated");
  TMask mr, mg, mb, ma;
  if (bpp == 16 || bpp == 32) {
    if (compression == 0) {
      // Uncompressed 16- and 32-bit pixels use fixed 5-5-5 and 8-8-8 masks and have no alpha.
      masks[0] = bpp == 16 ? 0x7C00 : 0xFF0000;
      masks[1] = bpp == 16 ? 0x03E0 : 0x00FF00;
      masks[2] = bpp == 16 ? 0x001F : 0x0000FF;
    }
    mr = TMask(masks[0]);
    mg = TMask(masks[1]);
    mb = TMask(masks[2]);
    ma = TMask(masks[3]);
  }
  bool anyAlpha = false;
  std::vector<std::uint8_t> alpha;
  if (ma.Mask) alpha.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(pixels.data()) + stride * fileRow(y);
    for (int x = 0; x < w; ++x) {
      std::uint8_t rgb[3];
      switch (bpp) {
        case 1: case 4: case 8: {
          const int bit = x * static_cast<int>(bpp);
          // Indices are packed most significant bits first: at 4 bits, x = 3 is bit 12, so byte 1
          // shifted by 8 − 4 − 4 = 0, the low nibble.
          const int index = (src[bit >> 3] >> (8 - static_cast<int>(bpp) - (bit & 7))) & ((1 << bpp) - 1);
          std::memcpy(rgb, palette[index < paletteSize ? index : 0], 3);
          break;
        }
        case 24:
          rgb[0] = src[3 * x + 2];
          rgb[1] = src[3 * x + 1];
          rgb[2] = src[3 * x];
          break;
        default: {
          // Pixels are little-endian, so the masks apply to the value as read.
          const std::uint32_t p = bpp == 16 ? src[2 * x] | src[2 * x + 1] << 8
                                            : src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16 |
                                                  static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
          rgb[0] = mr.Get(p);
          rgb[1] = mg.Get(p);
          rgb[2] = mb.Get(p);
          if (ma.Mask) {
            const std::uint8_t a = ma.Get(p);
            alpha[static_cast<std::size_t>(y) * w + x] = a;
            anyAlpha |= a != 0;
          }
        }
      }
      put(y, x, rgb);
    }
  }
  // Many writers leave the alpha bytes zero: such a bitmap is opaque, not invisible.
  if (anyAlpha) image.Alpha = std::move(alpha);
  return image;
}

}  // namespace rastelle
