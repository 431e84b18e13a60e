#pragma once
// Every bound the engine puts on untrusted input, in one place. Each line says why the
// bound exists; ordinary files stay far below all of them.
#include <cstddef>
#include <cstdint>

namespace rastelle::limits {

// --- objects and parser ------------------------------------------------------------


// --- document loading and page tree ------------------------------------------------


// --- stream filters ----------------------------------------------------------------


// --- security handler --------------------------------------------------------------


// --- rendering ---------------------------------------------------------------------

// A 24-bit page bitmap larger than this is refused with a render error instead of
// being allocated: 400 megapixels is A0 at 600 dpi with room to spare.
inline constexpr std::uint64_t kMaxBitmapPixels = 400ull * 1000 * 1000;

// --- fonts -------------------------------------------------------------------------


// --- image decoders ----------------------------------------------------------------

// A bilevel image (CCITT or JBIG2) holds one byte per pixel while it is decoded; 256
// megapixels is A0 at 400 dpi and keeps a hostile Width × Height from asking for more
// than a quarter gigabyte.
inline constexpr std::uint64_t kMaxBilevelPixels = 256ull * 1024 * 1024;

// Every bitmap a JBIG2 run creates (page, regions, symbols, patterns) is charged to one
// budget, so a stream of many small symbols cannot add up to more than the largest page.
inline constexpr std::uint64_t kMaxJBIG2TotalPixels = 2 * kMaxBilevelPixels;

// Arithmetic decisions and pixel copies of one JBIG2 run: a few per pixel of the
// largest page. Ends streams that loop on decoded counts (instances, symbols, rows)
// without ever running out of coded bytes.
inline constexpr std::uint64_t kMaxJBIG2Work = 8 * kMaxBilevelPixels;

// Symbols one JBIG2 symbol dictionary or text region may reference; each costs a
// table entry even when empty, and real documents use a few thousand.
inline constexpr std::uint32_t kMaxJBIG2Symbols = 1u << 20;


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
