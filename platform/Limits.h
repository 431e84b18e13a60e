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

// Canvas coordinates are clamped to this many device pixels: cairo holds coordinates
// as 24.8 fixed point (about ±8.3 million) and wraps silently beyond.
inline constexpr double kMaxDeviceCoordinate = 4.0e6;

// A wider pen covers any page already; wider ones only push outlines out of range.
inline constexpr double kMaxStrokeWidth = 1.0e5;

// A dash pattern that would cut one stroke into more pieces than this is drawn solid:
// cairo walks every dash, and a hair-fine pattern on a long path would take minutes.
inline constexpr double kMaxDashesPerStroke = 1.0e6;

// A path whose edges cross more device rows than this in sum (about a second of full
// anti-aliasing) is sampled on a coarser grid; past four times as many, aliased. Dense
// scribbles in damaged or hostile files would otherwise take minutes per page.
inline constexpr double kFullAntiAliasEdgeRows = 1.5e6;

// Strokes are painted in pieces of at most this many segments: coverage computation
// slows down with the square of the edges crossing a row, and one stroke of 100000
// long segments would take minutes in one piece.
inline constexpr std::size_t kStrokePieceSegments = 500;

// --- fonts -------------------------------------------------------------------------


// --- image decoders ----------------------------------------------------------------


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
