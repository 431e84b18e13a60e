#pragma once
// Every bound the engine puts on untrusted input, in one place. Each line says why the
// bound exists; ordinary files stay far below all of them.
#include <cstddef>
#include <cstdint>

namespace rastelle::limits {

// --- warnings --------------------------------------------------------------------

// Distinct warnings kept per document and per render; the rest are only counted. A list
// longer than this tells a reader nothing more, and a hostile file must not grow it.
inline constexpr std::size_t kMaxWarnings = 100;

// --- numbers ---------------------------------------------------------------------

// Numbers turned into an int (codes, paint types, colour components, rounded page
// coordinates) are clamped to this first: well inside int, far beyond any real value.
inline constexpr double kMaxIntegerValue = 1.0e9;
// Numbers turned into a 64-bit integer (object numbers, rotations) are clamped to this
// first: every integer up to it is exact in a double.
inline constexpr double kMaxIntegralDouble = 1.0e15;

// --- objects and parser ------------------------------------------------------------

// Arrays and dictionaries nested deeper than this end where the limit is reached (the
// parser, serialisation and every walk over a tree of direct objects stop there): it keeps
// recursion off the end of the stack; real files nest a few levels, rarely beyond 20.
inline constexpr int kMaxObjectNesting = 256;


// --- document loading and page tree ------------------------------------------------

// Cross-reference sections followed through Prev; real files have a few dozen at most.
inline constexpr int kMaxXRefSections = 4096;
// Bytes skipped looking for an object header at its recorded offset.
inline constexpr std::size_t kMaxObjectHeaderSkip = 512;
// Indirect objects being parsed at once (a Length or object stream that leads back to
// the object being parsed nests without end otherwise).
inline constexpr int kMaxNestedObjectParses = 64;
// Page-tree levels walked: far beyond any real tree, short enough to end a cycle.
inline constexpr int kMaxPageTreeDepth = 256;


// --- stream filters ----------------------------------------------------------------

// One filter's decoded output stops here, keeping what was decoded: a Flate or LZW bomb
// (ratios of 1000:1 and more) must not take the machine's memory. 1 GiB still holds a
// 16-bit CMYK image of 11000 x 12000 pixels.
inline constexpr std::size_t kMaxDecodedStreamBytes = std::size_t{1} << 30;

// A stream's filters together may expand it this many times, and past kMinBombBytes no
// more: one Flate stage reaches at most 1032:1, LZW about 1400:1 even on blank images, so
// only stacked stages built to explode go beyond. Their output is cut there (a page being
// rendered fails as too large), before it costs seconds and gigabytes.
inline constexpr std::uint64_t kMaxDecodeRatio = 4096;
inline constexpr std::size_t kMinBombBytes = std::size_t{32} << 20;

// A predictor row wider than this comes from damaged parameters (a row of 1M pixels of
// 16-bit CMYK is 8 MiB); such a predictor is not undone, so a tiny stream cannot ask for
// a huge zero-padded row.
inline constexpr std::size_t kMaxPredictorRowBytes = std::size_t{16} << 20;

// Writers chain two or three filters. Every stage may expand its input up to the stream
// limit, so a long chain multiplies the work; the stages after this many are passed over
// like unknown filters.
inline constexpr std::size_t kMaxFilterChain = 8;


// --- security handler --------------------------------------------------------------


// --- rendering ---------------------------------------------------------------------

// Calculator functions run without loops, but "copy" can double the stack at every
// step; past this many values further pushes are dropped.
inline constexpr std::size_t kMaxCalculatorStack = 100000;
// Nested if/ifelse blocks deeper than this are dropped: real functions use a handful.
inline constexpr int kMaxCalculatorNesting = 100;

// Stitching functions nested deeper than this are refused: only a cycle of references
// builds such depth.
inline constexpr int kMaxFunctionNesting = 32;
// Sample bytes of one sampled function: a colour table of 256 steps on each of three
// inputs with three 8-bit outputs is 48 MiB, and real tables are far smaller. Samples past
// this read as 0, so a Size of billions over a huge stream costs no more.
inline constexpr std::size_t kMaxFunctionSampleBytes = std::size_t{64} << 20;
// Forms, annotation appearances and glyph procedures nested deeper than this are not
// run: a form that draws itself would otherwise recurse without end.
inline constexpr int kMaxContentNesting = 28;
// Glyph procedures running inside glyph procedures: a Type 3 glyph may show text in
// another Type 3 font, but a glyph that shows its own font would otherwise multiply.
inline constexpr int kMaxGlyphProcedureNesting = 2;
// Bytes of nested content (forms, appearances, glyph procedures) one page may run, all
// runs together, each run counting kNestedRunCost more: a form drawing another form many
// times, which draws another many times, costs exponential work in a few kilobytes of
// file. 64 MiB is some 60,000 glyph procedures, ten times a dense page of a bitmap font.
inline constexpr std::size_t kMaxNestedContentBytes = std::size_t{64} << 20;
inline constexpr std::size_t kNestedRunCost = 1024;
// Saved graphics states beyond this many are dropped (their Q still pops): each state
// holds strings and a dash array, and content can repeat "q" without end.
inline constexpr std::size_t kMaxGraphicsStateDepth = 10000;
// Annotations beyond this many on one page are not drawn; real pages hold hundreds.
inline constexpr std::size_t kMaxAnnotationsPerPage = 100000;
// Numbers (and ink paths) of one annotation drawn from its entries when it has no
// appearance stream: real annotations carry a few hundred points.
inline constexpr std::size_t kMaxAnnotationPathNumbers = 100000;
// Operands beyond this many pile up only from junk content; the oldest are discarded.
inline constexpr std::size_t kMaxOperandStack = 100000;

// Memory one page's render may take, all together: decoded stream data (content,
// images, fonts, functions), decoded pictures and the page's surfaces (the 24-bit bitmap
// and the drawing surface, 7 bytes a pixel). A page past it fails as too large instead of
// taking the machine's memory; 1 GiB renders A0 at 300 dpi with room for its pictures.
inline constexpr std::uint64_t kMaxPageBytes = std::uint64_t{1} << 30;
// Memory all pages rendered at the same time (parallel pages of one run) may take
// together: as much as one page may, so N parallel pages cost no more than one page does.
// A page that fits alone but not beside the others is rendered again alone afterwards.
inline constexpr std::uint64_t kMaxRenderBytes = kMaxPageBytes;

// A page whose drawing surface (4 bytes a pixel) would be larger than this is drawn in
// horizontal bands of about this size, each band's rows handed to the writer as soon as
// they are drawn, for the writers that take a picture row by row: a page just under the
// pixel limit otherwise needs gigabytes at once. Each band runs the page's content
// again, so ordinary pages (A4 at 600 dpi is 140 MB) stay in one piece.
inline constexpr std::uint64_t kMaxBandSurfaceBytes = std::uint64_t{256} << 20;

// Decoded streams a document keeps for the pages that share them (a content stream
// used by every page): beyond this they are decoded again where they are used.
inline constexpr std::size_t kMaxSharedStreamBytes = std::size_t{256} << 20;

// An object stream decodes to more than this only as a bomb: it holds dictionaries and
// arrays, never stream data, and large real ones stay at a few megabytes.
inline constexpr std::size_t kMaxObjectStreamBytes = std::size_t{256} << 20;

// A 24-bit page bitmap larger than this is refused with a render error instead of
// being allocated: 400 megapixels is A0 at 600 dpi with room to spare.
inline constexpr std::uint64_t kMaxBitmapPixels = 400ull * 1000 * 1000;
// A page bitmap wider or taller than this is refused with a render error: cairo image
// surfaces stop at 32767 pixels a side and would fail inside the drawing calls.
inline constexpr std::int64_t kMaxBitmapSide = 32767;

// Canvas coordinates are clamped to this many device pixels: cairo holds coordinates
// as 24.8 fixed point (about ±8.3 million) and wraps silently beyond.
inline constexpr double kMaxDeviceCoordinate = 4.0e6;

// A wider pen covers any page already; wider ones only push outlines out of range.
inline constexpr double kMaxStrokeWidth = 1.0e5;

// Dash lengths are held as single-precision pen widths; longer ones are as good as solid.
inline constexpr double kMaxDashPens = 1.0e9;
// The dashes of annotation borders, in pen widths: a longer dash is already solid.
inline constexpr double kMaxBorderDashPens = 1.0e6;
// Progress is a percentage of the content read; from this byte offset on the
// percentage would overflow an int, and the page reports 100.
inline constexpr std::size_t kMaxProgressOffset = 21474837;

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

// --- shadings and patterns ----------------------------------------------------------

// The picture of a tiling cell is at most this many pixels a side: finer cells are drawn
// at a lower resolution, which the pattern scales back up.
inline constexpr double kMaxCellPictureSide = 3000;

// Colour stops of one axial shading: the function runs once per stop, and a sampled
// function may claim a Size of billions; beyond this many stops the steps between
// neighbours are finer than any page shows.
inline constexpr int kMaxShadingStops = 4096;

// Vertices (patch corners included) read from one mesh shading: each costs its colour
// values in memory and a piece of painting; a stream of a few megabytes can hold this
// many, and pages never need more.
inline constexpr std::size_t kMaxShadingMeshVertices = std::size_t{1} << 19;
// Triangles and patches one mesh shading is painted with, the pieces that a function's
// colours are cut into included: the most a lattice of the vertex limit gives.
inline constexpr std::size_t kMaxShadingMeshPieces = std::size_t{1} << 20;
// Pixels one sampled shading (function-based, or radial with one end extended) computes:
// the page's clip area at most, and this many at worst.
inline constexpr std::uint64_t kMaxShadingSamplePixels = 64ull * 1000 * 1000;
// Tiling cells drawn inside cells: real files nest one or two; a pattern whose cell uses
// itself (directly or through others) is cut here at the latest.
inline constexpr int kMaxPatternNesting = 8;
// Cell-picture pixels drawn for one page, nested cells included: each picture is at most
// 3000 x 3000 pixels, and many large cells (or cells fanning out into others) would
// otherwise take minutes. Patterns beyond the budget get no picture and paint nothing.
inline constexpr std::uint64_t kMaxCellPixelsPerPage = 64ull * 1000 * 1000;
// A cell texture padded out to a step larger than the cell stays below this many
// pixels; it is made for every fill with the pattern.
inline constexpr double kMaxTilePeriodPixels = 16.0 * 1000 * 1000;

// --- fonts -------------------------------------------------------------------------

// Mapping ranges one CMap may hold: the largest published CMaps hold about 20,000, so
// this only stops a crafted stream from growing a CMap without end (about 40 MB of
// ranges, and as much again for their lookup index).
inline constexpr std::size_t kMaxCMapRanges = std::size_t{1} << 21;

// Components of one colour: a DeviceN space with more colourants takes this many, and a
// tint transform that wants more gives black.
inline constexpr std::size_t kMaxColorComponents = 32;

// usecmap parents followed in one lookup: published CMaps nest one level, and a loop of
// parents must end.
inline constexpr int kMaxCMapUseDepth = 8;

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

// CID widths written from one W array: a CID font has at most 65536 CIDs, so a few
// passes over all of them is plenty; a crafted array of many full-range groups would
// otherwise cost 65536 steps per group.
inline constexpr std::size_t kMaxCIDWidthSteps = std::size_t{1} << 20;
// W2 entries kept from one array: one per CID at most.
inline constexpr std::size_t kMaxW2Entries = 65536;
// Decoded glyph procedures kept for one Type 3 font: bitmap fonts of whole books stay in
// a few megabytes; a font of many decompression bombs would otherwise fill memory.
inline constexpr std::size_t kMaxType3ProcedureBytes = std::size_t{64} << 20;


// --- image decoders ----------------------------------------------------------------

// Pixels of one decoded colour image (DCT, JPX, raw samples) or mask: 128 megapixels is
// A0 at 300 dpi; a hostile Width × Height is refused before any buffer is made, and the
// four bytes per pixel of the largest case stay at half a gigabyte.
inline constexpr std::uint64_t kMaxImagePixels = 128ull * 1024 * 1024;

// Decoded images kept for one page: beyond either bound the cache is emptied before the
// next image is added, so a page of many large images holds at most about this much.
inline constexpr std::uint64_t kMaxImageCacheBytes = 100000000;
inline constexpr std::size_t kMaxImageCacheCount = 100;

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

// Segments read from one JBIG2 stream and its globals together. Each costs a record of its
// own even when it is a few bytes of zeros, so a stream of nothing but headers (megabytes
// of zeros behind a filter) would otherwise cost ten times its size; real streams hold a
// few segments per page and symbol dictionary.
inline constexpr std::size_t kMaxJBIG2Segments = 65536;

// Symbols one JBIG2 symbol dictionary or text region may reference; each costs a
// table entry even when empty, and real documents use a few thousand.
inline constexpr std::uint32_t kMaxJBIG2Symbols = 1u << 20;


// --- writers -----------------------------------------------------------------------


// --- image-page PDF writer ---------------------------------------------------------

// An input image wider or taller than this is refused: PDF readers commonly give up
// beyond 32767 units, and CCITT rows of such widths overflow decoders' run tables.
inline constexpr int kMaxImagePdfSide = 65535;
// An input image with more pixels is refused before its buffer is allocated: 250
// megapixels is an A0 scan at 600 dpi (about 750 MB as 24-bit RGB).
inline constexpr std::uint64_t kMaxImagePdfPixels = 250ull * 1000 * 1000;


// --- application shell -------------------------------------------------------------

// A language file larger than this is read as a file without keys: ours hold a few
// kilobytes, and the window reads the file once per language component and switch.
inline constexpr std::uint64_t kMaxLangFileBytes = 4u << 20;
// The update answer names a version and a size in a few lines; a server sending more is
// cut off here instead of filling memory.
inline constexpr std::uint64_t kMaxUpdateFileBytes = 64u << 10;
// An installer download stops with an error past this size: ours is a few tens of MB.
inline constexpr std::uint64_t kMaxInstallerBytes = 1ull << 30;


}  // namespace rastelle::limits
