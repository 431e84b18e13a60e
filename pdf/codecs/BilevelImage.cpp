/*
 * Keeps a bilevel picture as one byte per pixel, 0 or 1, and converts it to and from rows packed
 * eight pixels to a byte, leftmost pixel in the top bit. Also picks the colours shown for pixel
 * values 0 and 1 of CCITT and JBIG2 data, from the colour space, mask flags and Decode inversion.
 */
#include "pdf/codecs/BilevelImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace rastelle {

// Negative sizes clamp to 0; every pixel starts at 0.
TBilevelImage::TBilevelImage(int Width, int Height)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0) {}

TBilevelImage::TBilevelImage(int Width, int Height, std::vector<std::uint8_t> Pixels)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)), FPixels(std::move(Pixels)) {
  // The given pixels are cut or zero-padded to exactly Width × Height.
  FPixels.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0);
}

std::vector<std::uint8_t> TBilevelImage::Packed() const {
  // Rows round up to whole bytes: a width of 10 takes 2 bytes, and the 6 unused bits stay 0.
  const std::size_t PackedStride = (static_cast<std::size_t>(FWidth) + 7) / 8;
  std::vector<std::uint8_t> Out(PackedStride * static_cast<std::size_t>(FHeight), 0);
  for (int Y = 0; Y < FHeight; ++Y) {
    const std::uint8_t* Src = Row(Y);
    std::uint8_t* Dst = Out.data() + static_cast<std::size_t>(Y) * PackedStride;
    for (int X = 0; X < FWidth; ++X)
      if (Src[X]) Dst[X >> 3] |= static_cast<std::uint8_t>(0x80 >> (X & 7));
  }
  return Out;
}

void TBilevelImage::SetFromPacked(std::span<const std::uint8_t> Packed, std::size_t PackedStride) {
  if (PackedStride == 0) return;
  // Each packed byte becomes eight pixel bytes through one table lookup.
  static const auto Expand = [] {
    std::array<std::array<std::uint8_t, 8>, 256> T{};
    for (int B = 0; B < 256; ++B)
      for (int K = 0; K < 8; ++K) T[static_cast<std::size_t>(B)][static_cast<std::size_t>(K)] = (B >> (7 - K)) & 1;
    return T;
  }();
  // Only whole rows present in Packed are read, up to the image height; rows beyond keep their
  // pixels.
  const std::size_t Rows = std::min<std::size_t>(static_cast<std::size_t>(FHeight), Packed.size() / PackedStride);
  // Columns stop at the image width or at the bits a stride holds, whichever is smaller.
  const std::size_t Cols = std::min<std::size_t>(static_cast<std::size_t>(FWidth), PackedStride * 8);
  for (std::size_t Y = 0; Y < Rows; ++Y) {
    const std::uint8_t* Src = Packed.data() + Y * PackedStride;
    std::uint8_t* Dst = Row(static_cast<int>(Y));
    std::size_t X = 0;
    // Whole groups of eight pixels are copied from the table; the remaining columns are taken bit
    // by bit.
    for (; X + 8 <= Cols; X += 8) std::memcpy(Dst + X, Expand[Src[X >> 3]].data(), 8);
    for (; X < Cols; ++X) Dst[X] = (Src[X >> 3] >> (7 - (X & 7))) & 1;
  }
}

namespace {

constexpr TBilevelRGB kBlack{0, 0, 0};
constexpr TBilevelRGB kWhite{255, 255, 255};

void Swap(TBilevelPalette& P) { std::swap(P.Entry[0], P.Entry[1]); }

}  // namespace

// CCITT pixel 1 is a coded black run. Gray and masks show it black; an Indexed image
// shows lookup colour 0 for it (sample value 0 is "black" in the fax sense).
TBilevelPalette CCITTPalette(const TBilevelPaletteParams& P) {
  TBilevelPalette R;
  if (P.ImageMask || P.Space == bcsDeviceGray) {
    R.Entry[0] = kWhite;
    R.Entry[1] = kBlack;
  } else if (P.Space == bcsIndexedGray || P.Space == bcsIndexedRGB || P.Space == bcsIndexedCMYK) {
    // The lookup colours are exchanged because CCITT pixel 1 is sample value 0.
    R.Entry[0] = P.Colors[1];
    R.Entry[1] = P.Colors[0];
  } else {
    R.Entry[0] = kBlack;
    R.Entry[1] = kWhite;
  }
  // Each flag swaps the entries once, so BlackIs1 together with an inverted Decode cancel out; a
  // soft mask child ignores the Decode inversion.
  if (P.BlackIs1) Swap(R);
  if (!P.SoftMaskChild && P.DecodeInverted) Swap(R);
  return R;
}

// JBIG2 pixel 1 is black, i.e. sample value 0 of the image.
TBilevelPalette JBIG2Palette(const TBilevelPaletteParams& P) {
  TBilevelPalette R;
  if (P.ImageMask || P.Space == bcsDeviceGray) {
    R.Entry[0] = kWhite;
    R.Entry[1] = kBlack;
  } else if (P.Space == bcsIndexedRGB && P.IndexedHival > 0) {
    R.Entry[0] = P.Colors[1];
    R.Entry[1] = P.Colors[0];
  } else if (P.Space == bcsNone) {
    R.Entry[0] = kBlack;
    R.Entry[1] = kWhite;
  } else {
    R.Entry[0] = P.Colors[1];
    R.Entry[1] = P.Colors[0];
  }
  if (P.DecodeInverted) {
    Swap(R);
    // For a soft mask child, an inverted Decode both swaps the palette and asks for the pixels to
    // be inverted.
    if (P.SoftMaskChild) R.InvertPixels = true;
  }
  return R;
}

}  // namespace rastelle
