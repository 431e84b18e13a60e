#pragma once
// The 256-entry colour table that the GIF writer's quantiser builds and its colour
// lookup maps pixels onto.
#include <array>
#include <cstdint>

namespace rastelle {

struct TPaletteEntry {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  std::uint8_t Flags = 0;

  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

using TGIFPalette = std::array<TPaletteEntry, 256>;

}  // namespace rastelle
