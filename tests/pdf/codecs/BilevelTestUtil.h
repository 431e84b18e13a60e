#pragma once
// Shared helpers of the bilevel decoder tests: fixture files and PBM bitmaps.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pdf/codecs/BilevelImage.h"

namespace rastelle::testutil {

inline std::string FixturePath(const std::string& Name) { return std::string(RASTELLE_TEST_DIR) + "/fixtures/" + Name; }

inline std::vector<std::uint8_t> ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// A binary PBM (P4) as a bilevel image, 1 = black.
inline std::optional<TBilevelImage> ReadPBM(const std::string& Path) {
  const auto Bytes = ReadBytes(Path);
  std::size_t Pos = 0;
  auto Token = [&]() {
    std::string T;
    while (Pos < Bytes.size()) {
      const char C = static_cast<char>(Bytes[Pos]);
      if (C == '#') {
        while (Pos < Bytes.size() && Bytes[Pos] != '\n') ++Pos;
      } else if (C == ' ' || C == '\n' || C == '\r' || C == '\t') {
        if (!T.empty()) break;
        ++Pos;
      } else {
        T += C;
        ++Pos;
      }
    }
    return T;
  };
  if (Token() != "P4") return std::nullopt;
  const int W = std::stoi(Token());
  const int H = std::stoi(Token());
  ++Pos;  // the single whitespace before the raster
  TBilevelImage Image(W, H);
  if (Pos > Bytes.size()) return std::nullopt;
  Image.SetFromPacked(std::span<const std::uint8_t>(Bytes.data() + Pos, Bytes.size() - Pos),
                      (static_cast<std::size_t>(W) + 7) / 8);
  return Image;
}

// Bits written as text, most significant first, padded with 0 to whole bytes.
inline std::vector<std::uint8_t> FromBits(const std::string& Bits) {
  std::vector<std::uint8_t> B((Bits.size() + 7) / 8, 0);
  for (std::size_t I = 0; I < Bits.size(); ++I)
    if (Bits[I] == '1') B[I / 8] |= static_cast<std::uint8_t>(0x80 >> (I % 8));
  return B;
}

// Pixels that differ between two images of the same size (or -1 when the sizes differ).
inline long CountDifferences(const TBilevelImage& A, const TBilevelImage& B, bool InvertB = false) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return -1;
  long N = 0;
  for (std::size_t I = 0; I < A.Pixels().size(); ++I) N += A.Pixels()[I] != (B.Pixels()[I] ^ (InvertB ? 1 : 0));
  return N;
}

}  // namespace rastelle::testutil
