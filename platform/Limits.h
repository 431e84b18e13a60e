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

// TrueType composite glyphs nest a few levels in real fonts; deeper chains are broken or
// built to loop, and are cut here.
inline constexpr int kMaxCompositeDepth = 16;
// Components drawn for one glyph, all levels together: shared components can otherwise
// multiply into exponential work.
inline constexpr int kMaxCompositeComponents = 4096;
// Points, contours and components of all parsed TrueType glyphs together. Repeat flags
// and shared glyf ranges let a small file claim billions of them; the largest CJK fonts
// hold about 2M.
inline constexpr std::size_t kMaxTrueTypeGlyphElements = 4u * 1024 * 1024;
// (code, glyph) pairs and format 4 segments read from all cmap subtables together: a
// full 16-bit subtable is 65536 pairs, and many records may point at such subtables.
inline constexpr std::size_t kMaxCmapPairs = 1u << 20;
// Type 1 subroutine calls below the charstring that are still followed.
inline constexpr int kMaxType1SubrDepth = 18;
// Type 2 subroutine nesting; the charstring format itself allows 10.
inline constexpr int kMaxType2SubrDepth = 10;
// Charstring bytes interpreted for one glyph, subroutines included: a subroutine that
// calls others many times would otherwise cost exponential time.
inline constexpr std::size_t kMaxCharstringWork = 1u << 20;
// Operand stack depth of a charstring interpreter (48 is the Type 2 maximum).
inline constexpr std::size_t kMaxCharstringStack = 48;
// Commands of one glyph's decoded command list or outline; real glyphs use hundreds.
inline constexpr std::size_t kMaxGlyphCommands = 1u << 16;
// Type 1 Subrs count and CharStrings entries taken from a Private dictionary.
inline constexpr std::size_t kMaxType1Entries = 1u << 16;


// --- image decoders ----------------------------------------------------------------


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------


}  // namespace rastelle::limits
