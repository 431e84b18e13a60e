/*
 * Builds the inverse lookup table from a copy of the palette and finds the nearest entry for
 * colours whose cell is still empty.
 */
#include "pdf/codecs/FastColorLookup.h"

#include <cstdlib>

namespace rastelle {

TFastColorLookup::TFastColorLookup(const TGIFPalette& Palette) : FPalette(Palette) {
  FInverseLookup.fill(-1);
  for (int i = 0; i < FColors; ++i) {
    const TPaletteEntry& E = FPalette[i];
    std::int16_t& Cell = FInverseLookup[CellOf(E.Red, E.Green, E.Blue)];
    // Only the first entry landing in a cell is kept; later duplicates never seed it.
    if (Cell < 0) Cell = static_cast<std::int16_t>(i);
  }
}

int TFastColorLookup::Nearest(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) const noexcept {
  int Best = 0;
  // 768 is above the largest possible distance of 3 × 255, so the first entry always becomes Best.
  int BestDistance = 3 * 256;
  for (int i = 0; i < FColors; ++i) {
    const TPaletteEntry& E = FPalette[i];
    const int Distance = std::abs(E.Red - Red) + std::abs(E.Green - Green) + std::abs(E.Blue - Blue);
    if (Distance < BestDistance) {
      Best = i;
      BestDistance = Distance;
    }
  }
  return Best;
}

}  // namespace rastelle
