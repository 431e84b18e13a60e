#pragma once
// TrueType (sfnt) font program reader: table directory, head, maxp, loca/glyf, post,
// cmap, hhea, hmtx, name and the faces of a TrueType collection. The tables that glyph
// lookup and metrics need are parsed at load; a glyph's glyf record is decoded the first
// time it is asked for and kept. Loading still walks every glyph header once to share out
// the font's element budget by glyph order, so which glyphs a damaged font keeps never
// depends on the order they are asked for. The const queries fill that glyph cache: a
// parser is used by one thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFGlyphOutline.h"

namespace rastelle {

struct TPDFTTOffsetTable {
  double snftVersion = 0;
  std::uint16_t numTables = 0;
  std::uint16_t searchRange = 0;
  std::uint16_t entrySelector = 0;
  std::uint16_t rangeShift = 0;
};

struct TPDFTTTableDirEntry {
  std::array<char, 4> tag{};
  std::string tagName;
  std::uint32_t checkSum = 0;
  std::uint32_t offset = 0;  // already reduced by TableOffset
  std::uint32_t length = 0;
  std::size_t offsetFieldPos = 0;  // where the offset was read, for ShiftTableOffsets
};

struct TPDFTTheadTable {
  double version = 0;
  double fontRevision = 0;
  std::uint16_t flags = 0;
  std::uint16_t unitsPerEm = 2048;
  std::uint32_t created = 0;
  std::uint32_t modified = 0;
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::uint16_t macStyle = 0;
  std::int16_t fontDirectionHint = 0;
  std::int16_t indexToLocFormat = 0;
  std::int16_t glyphDataFormat = 0;
};

struct TPDFTTPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Component flags of composite glyphs.
enum : std::uint16_t {
  ttARG_1_AND_2_ARE_WORDS = 0x0001,
  ttARGS_ARE_XY_VALUES = 0x0002,
  ttWE_HAVE_A_SCALE = 0x0008,
  ttMORE_COMPONENTS = 0x0020,
  ttWE_HAVE_AN_X_AND_Y_SCALE = 0x0040,
  ttWE_HAVE_A_TWO_BY_TWO = 0x0080,
};

struct TPDFTTComposite {
  std::uint16_t flags = 0;
  std::uint16_t glyphIndex = 0;
  std::int16_t argument1 = 0;
  std::int16_t argument2 = 0;
  // Row-vector transform: x' = x*xx + y*yx + dx, y' = x*xy + y*yy + dy.
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
};

struct TPDFTTglyfTable {
  std::int16_t numberOfContours = 0;  // 0 for composites (see Composites)
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<std::uint16_t> endPtsOfContours;
  std::vector<TPDFTTPoint> Points;  // absolute font units
  std::vector<std::uint8_t> Flags;  // one per point; bit 0 = on curve
  std::vector<TPDFTTComposite> Composites;
};

struct TPDFTTpostTable {
  double version = 0;
  double italicAngle = 0;
  std::int16_t underlinePosition = 0;
  std::int16_t underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
  // One per glyph, empty without names; they view the parser's font bytes (or the
  // standard Macintosh names) and live as long as the parser.
  std::vector<std::string_view> GlyphNames;
};

struct TPDFTTEncodingRecord {
  std::uint16_t platformID = 0;
  std::uint16_t encodingID = 0;
  std::uint32_t offset = 0;
  std::uint16_t format = 0;
  std::vector<std::uint16_t> Codes;  // parallel to GlyfID
  std::vector<std::uint16_t> GlyfID;
};

struct TPDFTTcmapTable {
  std::uint16_t version = 0;
  std::uint16_t numTables = 0;
  std::vector<TPDFTTEncodingRecord> encodingRecords;
};

// Metrics scaled to 1000 units per em.
struct TPDFTThheaTable {
  int Ascender = 0, Descender = 0, LineGap = 0, advanceWidthMax = 0;
  int minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  int caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
  std::uint16_t numberOfHMetrics = 0;
};

struct TPDFTThmtxTable {
  std::vector<int> Widths;  // advance widths × 1000 / unitsPerEm, truncated
  std::vector<std::int16_t> LeftSideBearings;  // per glyph, font units, as far as the table goes
};

class TPDFTrueTypeParser {
 public:
  TPDFTrueTypeParser() = default;

  // Loads a font program (an sfnt, or one face of a "ttcf" collection). False when the
  // data is not a TrueType/OpenType program; tables that are cut short load partly.
  bool LoadFromString(std::string Data, int FaceIndex = 0);
  // The same over bytes that other readers share (an installed font file read once).
  bool LoadFromShared(std::shared_ptr<const std::string> Data, int FaceIndex = 0);
  bool LoadFromStream(std::string_view Data, int FaceIndex = 0) { return LoadFromString(std::string(Data), FaceIndex); }
  // Reads only the offset table and the table directory.
  bool LoadTablesFromStream(std::string_view Data);
  // Rewrites every table offset of Source's directory (big-endian) reduced by Offset.
  static bool ShiftTableOffsets(std::string& Source, std::uint32_t Offset);

  // Subtracted from every table offset; set before loading a face cut out of a collection.
  std::uint32_t TableOffset = 0;
  bool OnlyTables = false;

  bool Loaded() const { return FLoaded; }
  const TPDFTTOffsetTable& OffsetTable() const { return FOffsetTable; }
  const std::vector<TPDFTTTableDirEntry>& TableDirectory() const { return FTableDirectory; }
  const TPDFTTTableDirEntry* FindTable(std::string_view Tag) const;
  const TPDFTTheadTable& GetHeadTable() const { return FheadTable; }
  const TPDFTThheaTable& GetHheaTable() const { return FhheaTable; }
  const TPDFTTpostTable& GetPostTable() const { return FpostTable; }
  std::uint16_t NumGlyphs() const { return FNumGlyphs; }
  int GlyphCount() const;
  // A copy of a glyph record; out of range gives an empty record.
  TPDFTTglyfTable GetGlyphData(int Index) const;
  // Index of the last cmap encoding record with that pair, -1 when none.
  int Findcmap(std::uint16_t PlatformID, std::uint16_t EncodingID) const;
  const TPDFTTEncodingRecord* Getcmap(int Index) const;
  const TPDFTTcmapTable& GetcmapTable() const { return FcmapTable; }
  // Glyph of a code in one subtable (by record index), -1 when absent.
  int CodeToGlyph(int Record, std::uint32_t Code) const;
  std::size_t PostCount() const { return FpostTable.GlyphNames.size(); }
  // Index of the last glyph whose post name equals CharName, -1 when none.
  int HasPostName(std::string_view CharName) const;
  // Advance width in 1000 units per em; beyond the table the last width, 750 when none.
  int GetWidth(int Index) const;
  const std::vector<int>& Widths() const { return FhmtxTable.Widths; }
  const std::string& FontName() const { return FFontName; }
  std::uint16_t UnitsPerEm() const { return FheadTable.unitsPerEm; }
  // The "CFF " table of an OpenType font, empty when absent, and its offset (0 when absent).
  std::string GetCFFData() const;
  std::size_t GetCFFDataPosition() const;

  // Glyph lookup by glyph key. Symbolic is the descriptor's symbolic flag; Names answers
  // glyph-name questions (glyph list, dingbats). Returns -1 when nothing is found.
  int FindGlyph(std::string_view Key, bool Symbolic, const TPDFGlyphNameMap& Names = DefaultGlyphNameMap()) const;
  // The outline of a glyph in 1000-unit glyph space. False (and an empty outline) for an
  // unknown index; composites are followed to a bounded depth and never into themselves.
  bool BuildGlyphOutline(int Index, TPDFGlyphOutline& Out) const;

 private:
  struct TMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  bool ReadDirectory(std::size_t Start);
  void ReadHead();
  void ReadMaxp();
  void ReadLoca();
  // The bytes of glyph Index within the glyf table T: from its loca offset to the next one,
  // or, where loca is not in glyph order, to the nearest offset above its start.
  std::string_view GlyphBytes(std::string_view T, std::size_t Index) const;
  void ReadGlyf();
  static bool ReadGlyph(std::string_view Data, TPDFTTglyfTable* Into, std::size_t& Budget);
  const TPDFTTglyfTable& Glyph(std::size_t Index) const;
  void ReadPost();
  void ReadCmap();
  void ReadSubtable(TPDFTTEncodingRecord& R, std::string_view Table, std::size_t& PairBudget);
  void ReadHhea();
  void ReadHmtx();
  void ReadNameTable();
  std::string_view TableData(std::string_view Tag) const;
  int FindInCmapByCode(int Record, std::uint32_t Code) const;
  int FindByLowByte(int Record, std::uint32_t Code) const;
  int FindByUnicode(int Value, const TPDFGlyphNameMap& Names) const;
  void DrawSimple(const TPDFTTglyfTable& G, const TMatrix& M, TPDFGlyphOutline& Out) const;
  void DrawGlyph(int Index, const TMatrix& M, int Depth, std::vector<int>& Chain, int& Budget,
                 TPDFGlyphOutline& Out) const;

  std::shared_ptr<const std::string> FBytes;  // kept: glyphs are decoded from them on demand
  std::string_view FStream;                     // all of FBytes
  TPDFTTOffsetTable FOffsetTable;
  std::vector<TPDFTTTableDirEntry> FTableDirectory;
  std::uint16_t FNumGlyphs = 0;
  double FMaxpVersion = 0;
  TPDFTTheadTable FheadTable;
  std::vector<std::uint32_t> FGlyphOffsets;
  std::vector<std::uint32_t> FSortedGlyphOffsets;  // ascending, without repeats
  std::size_t FGlyfOffset = 0;  // the glyf table's bytes in FStream
  std::size_t FGlyfSize = 0;
  // Per glyph, the element budget left before it; empty without glyf and loca.
  std::vector<std::uint32_t> FGlyphBudget;
  mutable std::unordered_map<std::size_t, TPDFTTglyfTable> FGlyphData;  // decoded on first use
  TPDFTTpostTable FpostTable;
  TPDFTTcmapTable FcmapTable;
  TPDFTThheaTable FhheaTable;
  TPDFTThmtxTable FhmtxTable;
  // (name, glyph) of every post name, sorted, made on first use.
  mutable std::vector<std::pair<std::string_view, int>> FPostIndex;
  std::string FFontName;
  bool FLoaded = false;
};

}  // namespace rastelle
