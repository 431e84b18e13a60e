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


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------

// An input image wider or taller than this is refused: PDF readers commonly give up
// beyond 32767 units, and CCITT rows of such widths overflow decoders' run tables.
inline constexpr int kMaxImagePdfSide = 65535;
// An input image with more pixels is refused before its buffer is allocated: 250
// megapixels is an A0 scan at 600 dpi (about 750 MB as 24-bit RGB).
inline constexpr std::uint64_t kMaxImagePdfPixels = 250ull * 1000 * 1000;


}  // namespace rastelle::limits
