#pragma once
// Wraps CCITT data in the smallest TIFF file libtiff reads, so the image reader can decode
// what the fax encoders wrote. Photometric is min-is-white: the reader's bits come back
// inverted relative to the encoder's input (the encoder's 0 is the fax white).
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle::testing {

inline std::string MakeFaxTiff(std::string_view Fax, std::uint32_t Width, std::uint32_t Height, bool Group4) {
  std::string t("II*\0", 4);
  const auto u16 = [&](std::uint32_t v) { t += static_cast<char>(v & 255); t += static_cast<char>((v >> 8) & 255); };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  const std::uint32_t entries = Group4 ? 8 : 9;
  const std::uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  u32(8);
  u16(entries);
  const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    if (type == 3) { u16(value); u16(0); } else { u32(value); }
  };
  entry(256, 4, Width);
  entry(257, 4, Height);
  entry(258, 3, 1);
  entry(259, 3, Group4 ? 4 : 3);
  entry(262, 3, 0);
  entry(273, 4, dataAt);
  entry(278, 4, Height);
  entry(279, 4, static_cast<std::uint32_t>(Fax.size()));
  if (!Group4) entry(292, 4, 1);  // T4Options: two-dimensional coding
  u32(0);
  t += Fax;
  return t;
}

}  // namespace rastelle::testing
