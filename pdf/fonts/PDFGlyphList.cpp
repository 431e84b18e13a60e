/*
 * Looks glyph names up in the packed glyph list, which is decompressed once into a function-local
 * static. A name's first letter picks a 3-byte index slot, and the records from there are scanned
 * in order until the first letter changes. "C"-digit names are decoded before the list is
 * consulted.
 */
#include "pdf/fonts/PDFGlyphList.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "pdf/fonts/PDFFontResources.h"

namespace rastelle {

namespace {

// The packed list: 58 three-byte little-endian 1-based positions, one per first letter
// 'A'..'z' (0 = no name with that letter), then records sorted by name: a length byte,
// the name, a 16-bit little-endian value.
constexpr std::size_t kIndexBytes = 58 * 3;

const std::string& GlyphListBlob() {
  // If the resource fails to load the blob is empty, and every list lookup then returns 0 through
  // the size check below.
  static const std::string Blob = LoadFontResource(kGlyphListResource).value_or(std::string());
  return Blob;
}

bool IsCDigitsName(std::string_view Name, int& Value) {
  if (Name.size() < 2 || Name[0] != 'C') return false;
  for (char C : Name.substr(1))
    if (C < '0' || C > '9') return false;
  unsigned long long V = 0;
  const auto [End, Ec] = std::from_chars(Name.data() + 1, Name.data() + Name.size(), V);
  // All-digit names that overflow or exceed 0x10FFFF still return true, with Value 0. They give 0
  // without reaching the list.
  Value = (Ec == std::errc() && End == Name.data() + Name.size() && V <= 0x10FFFF) ? static_cast<int>(V) : 0;
  return true;
}

}  // namespace

int GlyphNameToUnicode(std::string_view Name) {
  if (Name.empty()) return 0;
  if (int Value = 0; IsCDigitsName(Name, Value)) return Value;
  const unsigned char First = static_cast<unsigned char>(Name[0]);
  // Only 'A'..'z' have slots, which is the 58 index entries; other first bytes give 0.
  if (First < 'A' || First > 'z') return 0;
  const std::string& Blob = GlyphListBlob();
  if (Blob.size() < kIndexBytes) return 0;
  // Slot 'B' - 'A' = 1 reads index bytes 3..5. The stored position is 1-based, so 0 means no name
  // starts with that letter.
  const std::size_t Slot = (First - 'A') * 3u;
  const std::size_t Start = std::size_t{static_cast<unsigned char>(Blob[Slot])} |
                            (std::size_t{static_cast<unsigned char>(Blob[Slot + 1])} << 8) |
                            (std::size_t{static_cast<unsigned char>(Blob[Slot + 2])} << 16);
  if (Start == 0) return 0;
  for (std::size_t Pos = Start - 1; Pos < Blob.size();) {
    const std::size_t Len = static_cast<unsigned char>(Blob[Pos]);
    // Stops on a zero length, on a record whose name and 2-byte value would pass the blob end, or
    // when the sorted records move to another first letter.
    if (Len == 0 || Pos + 1 + Len + 2 > Blob.size() || Blob[Pos + 1] != Name[0]) break;
    if (Len == Name.size() && std::string_view(Blob).substr(Pos + 1, Len) == Name)
      return static_cast<unsigned char>(Blob[Pos + 1 + Len]) | (static_cast<unsigned char>(Blob[Pos + 2 + Len]) << 8);
    Pos += 1 + Len + 2;
  }
  return 0;
}

}  // namespace rastelle
