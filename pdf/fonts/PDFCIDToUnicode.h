#pragma once
// The CID -> Unicode tables of the four Adobe character collections, decompressed once per
// process on first use (thread-safe) and kept. A system font that stands in for a
// non-embedded CID font draws each CID by its Unicode value through these.
#include <cstdint>
#include <span>
#include <string_view>

namespace rastelle {

// Code pages naming the tables: 932 Adobe-Japan1, 936 Adobe-GB1, 949 Adobe-Korea1,
// 950 Adobe-CNS1. Entry i is the Unicode value of CID i (0 = none; CID 0 gives 0xFFFD).
// An empty span for any other code page.
std::span<const std::uint16_t> CIDToUnicodeTable(int CodePage);

// The Unicode value of CID in that table, 0 when outside it or unmapped.
int CIDToUnicode(int CodePage, int CID);

}  // namespace rastelle
