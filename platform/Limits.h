#pragma once
// Every bound the engine puts on untrusted input, in one place. Each line says why the
// bound exists; ordinary files stay far below all of them.
#include <cstddef>
#include <cstdint>

namespace rastelle::limits {

// --- objects and parser ------------------------------------------------------------

// Arrays and dictionaries nested deeper than this end where the limit is reached (the
// parser, serialisation and every walk over a tree of direct objects stop there): it keeps
// recursion off the end of the stack; real files nest a few levels, rarely beyond 20.
inline constexpr int kMaxObjectNesting = 256;


// --- document loading and page tree ------------------------------------------------


// --- stream filters ----------------------------------------------------------------


// --- security handler --------------------------------------------------------------


// --- rendering ---------------------------------------------------------------------

// A 24-bit page bitmap larger than this is refused with a render error instead of
// being allocated: 400 megapixels is A0 at 600 dpi with room to spare.
inline constexpr std::uint64_t kMaxBitmapPixels = 400ull * 1000 * 1000;

// --- fonts -------------------------------------------------------------------------


// --- image decoders ----------------------------------------------------------------


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
