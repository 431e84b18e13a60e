#pragma once
// Maps 24-bit colours onto a 256-entry palette. Colours are cached by their top five
// bits per channel, so the full palette search runs at most once per cache cell; every
// later colour falling into a cell gets the index found for the first one.
#include <array>
#include <cstdint>

#include "pdf/codecs/GIFPalette.h"

namespace rastelle {

class TFastColorLookup {
 public:
  // Seeds each cell with the first palette entry (in index order) whose colour falls in it.
  explicit TFastColorLookup(const TGIFPalette& Palette);

  std::uint8_t Lookup(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) noexcept {
    std::int16_t& Cell = FInverseLookup[CellOf(Red, Green, Blue)];
    if (Cell < 0) Cell = static_cast<std::int16_t>(Nearest(Red, Green, Blue));
    return static_cast<std::uint8_t>(Cell);
  }

  static constexpr int CellOf(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) noexcept {
    return (Blue >> 3) * 1024 + (Green >> 3) * 32 + (Red >> 3);
  }

 private:
  // The entry with the smallest sum of channel distances; the first of equals wins.
  int Nearest(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) const noexcept;

  TGIFPalette FPalette;
  int FColors = 256;
  std::array<std::int16_t, 32768> FInverseLookup;
};

}  // namespace rastelle
