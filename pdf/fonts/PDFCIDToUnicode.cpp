/*
 * Loads one CID-to-Unicode table per supported code page from a font resource on first request,
 * and answers single-CID lookups from it. Each code page has its own slot guarded by a once_flag,
 * so concurrent first callers load and unpack the resource only once. A resource that fails to
 * load leaves its slot empty for good, so later lookups for that code page return 0.
 */
#include "pdf/fonts/PDFCIDToUnicode.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/fonts/PDFFontResources.h"

namespace rastelle {

namespace {

constexpr std::array<int, 4> kCodePages = {932, 936, 949, 950};

struct TCIDTableSlot {
  std::once_flag Once;
  std::vector<std::uint16_t> Values;
};

std::array<TCIDTableSlot, kCodePages.size()>& Slots() {
  static std::array<TCIDTableSlot, kCodePages.size()> S;
  return S;
}

std::vector<std::uint16_t> Unpack(const std::string& Bytes) {
  // The bytes are little-endian pairs: 0x41 0x30 gives 0x3041. A trailing odd byte is ignored.
  std::vector<std::uint16_t> Values(Bytes.size() / 2);
  for (std::size_t I = 0; I < Values.size(); ++I)
    Values[I] = static_cast<std::uint16_t>(static_cast<unsigned char>(Bytes[2 * I]) |
                                           (static_cast<unsigned char>(Bytes[2 * I + 1]) << 8));
  return Values;
}

}  // namespace

std::span<const std::uint16_t> CIDToUnicodeTable(int CodePage) {
  for (std::size_t I = 0; I < kCodePages.size(); ++I) {
    if (kCodePages[I] != CodePage) continue;
    auto& Slot = Slots()[I];
    std::call_once(Slot.Once, [&] {
      if (const auto Bytes = LoadFontResource(11000 + CodePage)) Slot.Values = Unpack(*Bytes);
    });
    return Slot.Values;
  }
  return {};
}

int CIDToUnicode(int CodePage, int CID) {
  const auto Table = CIDToUnicodeTable(CodePage);
  if (CID < 0 || static_cast<std::size_t>(CID) >= Table.size()) return 0;
  return Table[static_cast<std::size_t>(CID)];
}

}  // namespace rastelle
