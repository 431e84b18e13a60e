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

// Calculator functions run without loops, but "copy" can double the stack at every
// step; past this many values further pushes are dropped.
inline constexpr std::size_t kMaxCalculatorStack = 100000;
// Nested if/ifelse blocks deeper than this are dropped: real functions use a handful.
inline constexpr int kMaxCalculatorNesting = 100;

// A 24-bit page bitmap larger than this is refused with a render error instead of
// being allocated: 400 megapixels is A0 at 600 dpi with room to spare.
inline constexpr std::uint64_t kMaxBitmapPixels = 400ull * 1000 * 1000;

// --- fonts -------------------------------------------------------------------------


// --- image decoders ----------------------------------------------------------------


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
