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

// Mapping ranges one CMap may hold: the largest published CMaps hold about 20,000, so
// this only stops a crafted stream from growing a CMap without end (about 40 MB of
// ranges, and as much again for their lookup index).
inline constexpr std::size_t kMaxCMapRanges = std::size_t{1} << 21;

// usecmap parents followed in one lookup: published CMaps nest one level, and a loop of
// parents must end.
inline constexpr int kMaxCMapUseDepth = 8;


// --- image decoders ----------------------------------------------------------------


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
