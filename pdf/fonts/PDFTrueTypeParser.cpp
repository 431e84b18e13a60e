/*
 * Parses an sfnt font program (TrueType outlines or CFF in an OpenType wrapper, alone or one face
 * of a collection) from bytes held through a shared pointer, with every table read as a view into
 * them. Loading reads the table directory, then head, maxp, loca, glyf, post, cmap, hhea, hmtx and
 * name in that order, because later readers use unitsPerEm, numGlyphs, indexToLocFormat and
 * numberOfHMetrics found by earlier ones. The glyf walk only records each glyph's share of a
 * font-wide element budget; Glyph() decodes a glyph on first request and caches it. FindGlyph
 * resolves a glyph key through cmap subtables and post names, and BuildGlyphOutline draws a glyph,
 * composites included, at 1000 units per em.
 */
#include "pdf/fonts/PDFTrueTypeParser.h"

#include <algorithm>

#include "pdf/fonts/PDFFontReader.h"
#include "pdf/fonts/PDFFontProgramTables.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

// Packs a four-character tag big-endian, first character in the top byte, so it compares directly
// with a U32 read from the file.
constexpr std::uint32_t Tag(const char (&T)[5]) {
  return (std::uint32_t(std::uint8_t(T[0])) << 24) | (std::uint32_t(std::uint8_t(T[1])) << 16) |
         (std::uint32_t(std::uint8_t(T[2])) << 8) | std::uint32_t(std::uint8_t(T[3]));
}

// 16.16 fixed point: 0x00010000 gives 1.0 and 0x00018000 gives 1.5; a set top bit reads as
// negative through the signed cast.
double Fixed(std::uint32_t V) { return static_cast<std::int32_t>(V) / 65536.0; }

// Top two bits a signed integer, low 14 bits the fraction.
double F2Dot14(std::int16_t V) { return V / 16384.0; }

// Scales font units to 1000 per em through 64 bits so large values cannot overflow: 1024 at 2048
// per em gives 500; the division truncates toward zero. UnitsPerEm must not be zero.
int Scale1000(int V, int UnitsPerEm) { return static_cast<int>(static_cast<long long>(V) * 1000 / UnitsPerEm); }

// Version 1.0 and "true" mark TrueType outlines, "OTTO" CFF outlines; "typ1" is accepted too.
bool IsSfntVersion(std::uint32_t V) {
  return V == 0x00010000 || V == Tag("true") || V == Tag("typ1") || V == Tag("OTTO");
}

}  // namespace

// --- loading ---------------------------------------------------------------------

bool TPDFTrueTypeParser::ReadDirectory(std::size_t Start) {
  // Start is 0 for a single font, or the chosen face's offset inside a collection.
  TPDFFontReader R(FStream, Start);
  std::uint32_t Version = R.U32();
  if (R.Truncated() || !IsSfntVersion(Version)) return false;
  FOffsetTable.snftVersion = Fixed(Version);
  FOffsetTable.numTables = R.U16();
  FOffsetTable.searchRange = R.U16();
  FOffsetTable.entrySelector = R.U16();
  FOffsetTable.rangeShift = R.U16();
  // Stops early when fewer than 16 bytes remain for an entry, so a numTables larger than the data
  // only yields the entries actually present.
  for (int I = 0; I < FOffsetTable.numTables && R.Remaining() >= 16; ++I) {
    TPDFTTTableDirEntry E;
    for (char& C : E.tag) C = static_cast<char>(R.U8());
    E.tagName.assign(E.tag.begin(), E.tag.end());
    E.checkSum = R.U32();
    // The position of the offset field itself is kept so ShiftTableOffsets can rewrite it in
    // place.
    E.offsetFieldPos = R.Position();
    // Offsets are stored relative to TableOffset; one below it wraps to a huge unsigned value,
    // which TableData then treats as a missing table.
    E.offset = R.U32() - TableOffset;
    E.length = R.U32();
    FTableDirectory.push_back(std::move(E));
  }
  return true;
}

// OnlyTables is forced for this load so only the directory is read, then the caller's setting is
// put back.
bool TPDFTrueTypeParser::LoadTablesFromStream(std::string_view Data) {
  bool Saved = OnlyTables;
  OnlyTables = true;
  bool Ok = LoadFromString(std::string(Data));
  OnlyTables = Saved;
  return Ok;
}

bool TPDFTrueTypeParser::LoadFromString(std::string Data, int FaceIndex) {
  return LoadFromShared(std::make_shared<const std::string>(std::move(Data)), FaceIndex);
}

// The reset below clears every field, so the two settings that configure loading are saved first
// and restored afterwards.
bool TPDFTrueTypeParser::LoadFromShared(std::shared_ptr<const std::string> Data, int FaceIndex) {
  const std::uint32_t Offset = TableOffset;
  const bool Only = OnlyTables;
  *this = TPDFTrueTypeParser();
  TableOffset = Offset;
  OnlyTables = Only;
  if (!Data || Data->empty()) return false;
  FBytes = std::move(Data);
  // FStream views the string FBytes owns; the glyph-name views from post point into the same bytes
  // and stay valid while FBytes does.
  FStream = *FBytes;
  std::size_t Start = 0;
  TPDFFontReader R(FStream);
  // A collection header is "ttcf", a version, the face count, then one 32-bit directory offset per
  // face.
  if (R.U32() == Tag("ttcf")) {
    R.Skip(4);  // collection version
    std::uint32_t NumFonts = R.U32();
    // A negative or too large face index fails the load.
    if (FaceIndex < 0 || static_cast<std::uint32_t>(FaceIndex) >= NumFonts) return false;
    R.Skip(4 * static_cast<std::size_t>(FaceIndex));
    Start = R.U32();
    if (R.Truncated()) return false;
  }
  if (!ReadDirectory(Start)) return false;
  FLoaded = true;
  // Table-only loads end with the directory; none of the Read functions run.
  if (OnlyTables) return true;
  ReadHead();
  ReadMaxp();
  ReadLoca();
  ReadGlyf();
  ReadPost();
  ReadCmap();
  ReadHhea();
  ReadHmtx();
  ReadNameTable();
  return true;
}

// Reparses Source with a fresh table-only parser and writes offset minus Offset big-endian into
// every directory entry: an offset of 0x120 with Offset 0x20 is written back as 0x100.
bool TPDFTrueTypeParser::ShiftTableOffsets(std::string& Source, std::uint32_t Offset) {
  TPDFTrueTypeParser P;
  P.OnlyTables = true;
  if (!P.LoadFromString(Source)) return false;
  for (const TPDFTTTableDirEntry& E : P.FTableDirectory) {
    std::uint32_t V = E.offset - Offset;
    // The four bytes of the field must lie inside Source, otherwise the shift stops and reports
    // failure.
    if (E.offsetFieldPos + 4 > Source.size()) return false;
    for (int I = 0; I < 4; ++I) Source[E.offsetFieldPos + static_cast<std::size_t>(I)] = static_cast<char>(V >> (24 - 8 * I));
  }
  return true;
}

// Linear search; with duplicate tags the first entry wins.
const TPDFTTTableDirEntry* TPDFTrueTypeParser::FindTable(std::string_view TagName) const {
  for (const TPDFTTTableDirEntry& E : FTableDirectory)
    if (E.tagName == TagName) return &E;
  return nullptr;
}

// A table's bytes, cut to what the data holds.
std::string_view TPDFTrueTypeParser::TableData(std::string_view TagName) const {
  const TPDFTTTableDirEntry* E = FindTable(TagName);
  // substr clips the length to the data, so a table whose length runs past the end yields only the
  // bytes present.
  if (!E || E->offset >= FStream.size()) return {};
  return FStream.substr(E->offset, E->length);
}

void TPDFTrueTypeParser::ReadHead() {
  std::string_view T = TableData("head");
  if (T.empty()) return;
  TPDFFontReader R(T);
  TPDFTTheadTable H;
  H.version = Fixed(R.U32());
  H.fontRevision = Fixed(R.U32());
  R.Skip(8);  // checkSumAdjustment, magicNumber
  H.flags = R.U16();
  H.unitsPerEm = R.U16();
  R.Skip(4);
  H.created = R.U32();
  R.Skip(4);
  H.modified = R.U32();
  H.xMin = R.S16();
  H.yMin = R.S16();
  H.xMax = R.S16();
  H.yMax = R.S16();
  H.macStyle = R.U16();
  R.Skip(2);  // lowestRecPPEM
  H.fontDirectionHint = R.S16();
  H.indexToLocFormat = R.S16();
  H.glyphDataFormat = R.S16();
  // A zero em would divide every coordinate by zero; such a head is as good as none.
  if (H.unitsPerEm == 0) H.unitsPerEm = 2048;
  FheadTable = H;
}

void TPDFTrueTypeParser::ReadMaxp() {
  std::string_view T = TableData("maxp");
  if (T.empty()) return;
  TPDFFontReader R(T);
  FMaxpVersion = Fixed(R.U32());
  // numGlyphs bounds loca, the glyph walk and the side bearings read from hmtx.
  FNumGlyphs = R.U16();
}

void TPDFTrueTypeParser::ReadLoca() {
  std::string_view T = TableData("loca");
  // Without maxp, numGlyphs stays 0 and no glyph gets offsets, so the font has no outlines.
  if (T.empty() || FNumGlyphs == 0) return;
  TPDFFontReader R(T);
  FGlyphOffsets.assign(static_cast<std::size_t>(FNumGlyphs) + 1, 0);
  const int Format = FheadTable.indexToLocFormat;
  for (std::uint32_t& Off : FGlyphOffsets) {
    if (R.Remaining() == 0) break;
    if (Format == 0) {
      // The short format stores half the offset: a stored 0x40 means byte 0x80.
      Off = std::uint32_t(R.U16()) * 2;
    } else if (Format == 1 || Format == 256) {
      // Format 256 is read like the long format.
      Off = R.U32();
      // An offset beyond 0xFFFFFF is replaced by 0, the table start.
      if (Off > 0xFFFFFF) Off = 0;
    } else {
      // An unknown format leaves every offset 0, so every glyph is empty.
      break;
    }
  }
  // A sorted copy without duplicates, searched by GlyphBytes for glyphs stored out of order.
  FSortedGlyphOffsets = FGlyphOffsets;
  std::sort(FSortedGlyphOffsets.begin(), FSortedGlyphOffsets.end());
  FSortedGlyphOffsets.erase(std::unique(FSortedGlyphOffsets.begin(), FSortedGlyphOffsets.end()),
                            FSortedGlyphOffsets.end());
}

std::string_view TPDFTrueTypeParser::GlyphBytes(std::string_view T, std::size_t Index) const {
  // Index must be below numGlyphs, since the entry after it is read too.
  const std::uint32_t Start = FGlyphOffsets[Index];
  std::uint32_t End = FGlyphOffsets[Index + 1];
  if (Start >= T.size() || End == Start) return {};  // equal offsets: a glyph without outline
  if (End < Start) {
    // Some producers store the glyphs out of order; the glyph then runs to the next glyph
    // that starts after it (its own header says how much of that it uses).
    const auto Next = std::upper_bound(FSortedGlyphOffsets.begin(), FSortedGlyphOffsets.end(), Start);
    // Offsets {300, 100, 400}: glyph 0 has End 100 < Start 300, so it runs to 400, the next start
    // after 300; the highest start runs to the end of the table.
    End = Next == FSortedGlyphOffsets.end() ? static_cast<std::uint32_t>(T.size()) : *Next;
  }
  // substr clips an End beyond the table to its size.
  return T.substr(Start, End - Start);
}

// Walks the glyph headers only: each glyph's share of the element budget is what it would
// have had if every glyph were decoded in index order.
void TPDFTrueTypeParser::ReadGlyf() {
  static_assert(limits::kMaxTrueTypeGlyphElements <= UINT32_MAX);
  std::string_view T = TableData("glyf");
  // Without glyf or loca, FGlyphBudget stays empty, and every range check against its size then
  // rejects all glyphs.
  if (T.empty() || FGlyphOffsets.empty()) return;
  FGlyfOffset = static_cast<std::size_t>(T.data() - FStream.data());
  FGlyfSize = T.size();
  FGlyphBudget.resize(FNumGlyphs);
  std::size_t Budget = limits::kMaxTrueTypeGlyphElements;
  for (std::size_t I = 0; I < FNumGlyphs; ++I) {
    FGlyphBudget[I] = static_cast<std::uint32_t>(Budget);
    if (const std::string_view G = GlyphBytes(T, I); !G.empty()) ReadGlyph(G, nullptr, Budget);
  }
}

// The record of a glyph in range, decoded with the budget the load-time walk left it.
const TPDFTTglyfTable& TPDFTrueTypeParser::Glyph(std::size_t Index) const {
  // A glyph is decoded at most once; failed and empty glyphs are cached as the default record.
  // Index must be below the glyph count, as callers check.
  auto [It, Added] = FGlyphData.try_emplace(Index);
  if (!Added) return It->second;
  const std::string_view T = FStream.substr(FGlyfOffset, FGlyfSize);
  const std::string_view G = GlyphBytes(T, Index);
  if (G.empty()) return It->second;
  std::size_t Budget = FGlyphBudget[Index];
  // A glyph that fails to decode is cached with no data, not partially.
  if (!ReadGlyph(G, &It->second, Budget)) It->second = {};
  return It->second;
}

// Budget counts the points, contours and components still allowed for the whole font.
// Without Into only the budget is taken: the walk stops once the glyph's share is known.
bool TPDFTrueTypeParser::ReadGlyph(std::string_view Data, TPDFTTglyfTable* Into, std::size_t& Budget) {
  TPDFFontReader R(Data);
  TPDFTTglyfTable Scratch;
  // Scratch takes the fields when only the budget is wanted.
  TPDFTTglyfTable& G = Into ? *Into : Scratch;
  const std::int16_t Contours = R.S16();
  G.xMin = R.S16();
  G.yMin = R.S16();
  G.xMax = R.S16();
  G.yMax = R.S16();
  // A glyph needs at least its 10-byte header.
  if (R.Truncated()) return false;
  // A negative contour count marks a composite glyph: a list of component records, each a
  // transformed reference to another glyph.
  if (Contours < 0) {
    std::uint16_t Flags;
    do {
      TPDFTTComposite C;
      Flags = C.flags = R.U16();
      C.glyphIndex = R.U16();
      if (Flags & ttARG_1_AND_2_ARE_WORDS) {
        C.argument1 = R.S16();
        C.argument2 = R.S16();
      } else {
        C.argument1 = R.S8();
        C.argument2 = R.S8();
      }
      if (Flags & ttWE_HAVE_A_SCALE) {
        C.xx = C.yy = F2Dot14(R.S16());
      } else if (Flags & ttWE_HAVE_AN_X_AND_Y_SCALE) {
        C.xx = F2Dot14(R.S16());
        C.yy = F2Dot14(R.S16());
      } else if (Flags & ttWE_HAVE_A_TWO_BY_TWO) {
        C.xx = F2Dot14(R.S16());
        C.xy = F2Dot14(R.S16());
        C.yx = F2Dot14(R.S16());
        C.yy = F2Dot14(R.S16());
      }
      // Point-matching arguments are not supported: such a component gets no offset.
      if (Flags & ttARGS_ARE_XY_VALUES) {
        C.dx = C.argument1;
        C.dy = C.argument2;
      }
      // Each component costs one budget unit; a truncated record or an exhausted budget drops that
      // component and ends the list, keeping the earlier ones, and the glyph still counts as read.
      if (R.Truncated() || Budget == 0) break;
      --Budget;
      if (Into) G.Composites.push_back(C);
    } while (Flags & ttMORE_COMPONENTS);
    return true;
  }
  // The contour count is checked against the budget before any end points are read.
  if (static_cast<std::size_t>(Contours) > Budget) return false;
  Budget -= static_cast<std::size_t>(Contours);
  G.numberOfContours = Contours;
  if (Into) G.endPtsOfContours.resize(static_cast<std::size_t>(Contours));
  std::size_t NumPoints = 0;
  for (std::size_t I = 0; I < static_cast<std::size_t>(Contours); ++I) {
    const std::uint16_t E = R.U16();
    if (Into) G.endPtsOfContours[I] = E;
    // The point count is one more than the largest end point: end points 3 and 9 give 10 points.
    NumPoints = std::max<std::size_t>(NumPoints, std::size_t(E) + 1);
  }
  if (Contours == 0) NumPoints = 0;
  R.Skip(R.U16());  // instructions are not used
  // Points are checked against the budget only after the instructions are skipped, so a truncated
  // header fails first.
  if (R.Truncated() || NumPoints > Budget) return false;
  Budget -= NumPoints;
  // The budget walk ends here; flags and coordinates are only read when filling a record.
  if (!Into) return true;
  G.Flags.resize(NumPoints);
  for (std::size_t I = 0; I < NumPoints;) {
    std::uint8_t F = R.U8();
    // Bit 3 repeats the flag: a following byte of 4 applies it to 5 points in all.
    std::size_t Repeat = (F & 8) ? std::size_t(R.U8()) + 1 : 1;
    // Repeats past the last point are dropped rather than spilling over.
    for (; Repeat > 0 && I < NumPoints; --Repeat) G.Flags[I++] = F;
    if (R.Truncated()) return false;
  }
  G.Points.resize(NumPoints);
  std::int32_t V = 0;
  for (std::size_t I = 0; I < NumPoints; ++I) {
    std::uint8_t F = G.Flags[I];
    // x uses bits 1 and 4: a one-byte delta whose sign bit 4 sets positive, else with bit 4 an
    // unchanged x, else a 16-bit delta; coordinates are running sums of these deltas.
    if (F & 2) V += (F & 16) ? R.U8() : -R.U8();
    else if (!(F & 16)) V += R.S16();
    G.Points[I].x = V;
  }
  V = 0;
  for (std::size_t I = 0; I < NumPoints; ++I) {
    std::uint8_t F = G.Flags[I];
    // y follows the same rule with bits 2 and 5 in place of 1 and 4.
    if (F & 4) V += (F & 32) ? R.U8() : -R.U8();
    else if (!(F & 32)) V += R.S16();
    G.Points[I].y = V;
  }
  return !R.Truncated();
}

void TPDFTrueTypeParser::ReadPost() {
  std::string_view T = TableData("post");
  if (T.empty()) return;
  TPDFFontReader R(T);
  TPDFTTpostTable& P = FpostTable;
  std::uint32_t Version = R.U32();
  P.version = Fixed(Version);
  P.italicAngle = Fixed(R.U32());
  P.underlinePosition = R.S16();
  P.underlineThickness = R.S16();
  P.isFixedPitch = R.U32();
  R.Skip(16);  // memory usage fields
  // Version 1 uses the standard Macintosh names in order, at most one per glyph when the glyph
  // count is known.
  if (Version == 0x00010000) {
    std::size_t N = std::min<std::size_t>(kMacGlyphNameCount, FNumGlyphs ? FNumGlyphs : kMacGlyphNameCount);
    for (std::size_t I = 0; I < N; ++I) P.GlyphNames.emplace_back(MacGlyphName(static_cast<int>(I)));
  } else if (Version == 0x00020000) {
    // Version 2: one name index per glyph, then Pascal strings for the names outside the standard
    // set.
    std::uint16_t N = R.U16();
    std::vector<std::uint16_t> Index;
    Index.reserve(std::min<std::size_t>(N, R.Remaining() / 2));
    for (std::uint16_t I = 0; I < N && R.Remaining() >= 2; ++I) Index.push_back(R.U16());
    std::vector<std::string_view> Extra;
    while (R.Remaining() > 0) {
      std::uint8_t Len = R.U8();
      Extra.push_back(R.Bytes(Len));
    }
    P.GlyphNames.reserve(Index.size());
    for (std::uint16_t Ix : Index) {
      // Indices below the standard count name a standard glyph; higher ones pick the string at
      // index minus that count; an index with no string gives an empty name.
      if (Ix < kMacGlyphNameCount) P.GlyphNames.emplace_back(MacGlyphName(Ix));
      else if (std::size_t(Ix - kMacGlyphNameCount) < Extra.size()) P.GlyphNames.emplace_back(Extra[Ix - kMacGlyphNameCount]);
      else P.GlyphNames.emplace_back();
    }
  } else if (Version == 0x00025000) {
    // Version 2.5 stores a signed offset per glyph into the standard order: glyph 5 with offset +2
    // takes standard name 7.
    std::uint16_t N = R.U16();
    for (std::uint16_t I = 0; I < N && R.Remaining() >= 1; ++I)
      P.GlyphNames.emplace_back(MacGlyphName(I + R.S8()));
  }
}

void TPDFTrueTypeParser::ReadCmap() {
  std::string_view T = TableData("cmap");
  if (T.empty()) return;
  TPDFFontReader R(T);
  FcmapTable.version = R.U16();
  FcmapTable.numTables = R.U16();
  // One pair budget serves all subtables together, so the first subtables read can use it up.
  std::size_t PairBudget = limits::kMaxCmapPairs;
  for (int I = 0; I < FcmapTable.numTables && R.Remaining() >= 8; ++I) {
    TPDFTTEncodingRecord E;
    E.platformID = R.U16();
    E.encodingID = R.U16();
    E.offset = R.U32();
    // Subtable offsets count from the cmap start; a record whose subtable is out of range or
    // unread is still kept so Findcmap indices match record order.
    if (E.offset < T.size() && PairBudget > 0) ReadSubtable(E, T.substr(E.offset), PairBudget);
    FcmapTable.encodingRecords.push_back(std::move(E));
  }
}

// Fills the record's parallel Codes and GlyfID arrays, both cut to 16 bits; Add returning false
// ends the subtable.
void TPDFTrueTypeParser::ReadSubtable(TPDFTTEncodingRecord& E, std::string_view Table, std::size_t& PairBudget) {
  TPDFFontReader R(Table);
  E.format = R.U16();
  auto Add = [&](std::uint32_t Code, std::uint32_t Glyph) {
    if (PairBudget == 0) return false;
    --PairBudget;
    E.Codes.push_back(static_cast<std::uint16_t>(Code));
    E.GlyfID.push_back(static_cast<std::uint16_t>(Glyph));
    return true;
  };
  // Format 0 maps codes 0 to 255 to one-byte glyph ids.
  if (E.format == 0) {
    R.Skip(4);  // length, language
    for (std::uint32_t C = 0; C < 256 && R.Remaining() > 0; ++C)
      if (!Add(C, R.U8())) return;
  } else if (E.format == 4) {
    // Format 4 keeps four parallel arrays of segCount entries (end codes, start codes, deltas,
    // range offsets); each segment reads its four entries with a fresh reader seeking into them.
    R.Skip(4);
    const std::size_t SegCount = R.U16() / 2;
    R.Skip(6);  // searchRange, entrySelector, rangeShift
    const std::size_t EndPos = R.Position();
    const std::size_t StartPos = EndPos + 2 * SegCount + 2;  // reservedPad after the end codes
    const std::size_t DeltaPos = StartPos + 2 * SegCount;
    const std::size_t RangePos = DeltaPos + 2 * SegCount;
    for (std::size_t S = 0; S < SegCount; ++S) {
      if (PairBudget == 0) return;
      --PairBudget;  // empty segments cost work too
      TPDFFontReader F(Table);
      F.Seek(EndPos + 2 * S);
      const std::uint16_t End = F.U16();
      F.Seek(StartPos + 2 * S);
      const std::uint16_t Start = F.U16();
      F.Seek(DeltaPos + 2 * S);
      const std::uint16_t Delta = F.U16();
      const std::size_t RangeAt = RangePos + 2 * S;
      F.Seek(RangeAt);
      const std::uint16_t RangeOffset = F.U16();
      if (F.Truncated()) return;
      if (Start == 0xFFFF) continue;  // the closing segment
      // C is 32-bit, so a segment ending at 0xFFFF still terminates; a segment with End below
      // Start yields no codes.
      for (std::uint32_t C = Start; C <= End; ++C) {
        std::uint32_t Glyph;
        if (RangeOffset == 0) {
          // Delta addition is modulo 65536: code 0x41 with delta 0xFFE3 gives glyph 0x24.
          Glyph = (C + Delta) & 0xFFFF;
        } else {
          // The glyph-id entry addressed from the idRangeOffset field itself.
          F.Seek(RangeAt + RangeOffset + 2 * (C - Start));
          Glyph = F.U16();
          // A glyph-id entry past the data ends only this segment.
          if (F.Truncated()) break;
        }
        if (!Add(C, Glyph)) return;
      }
    }
  } else if (E.format == 6) {
    R.Skip(4);
    // Format 6 maps Count consecutive codes from First to the glyph ids that follow.
    const std::uint32_t First = R.U16();
    const std::uint16_t Count = R.U16();
    for (std::uint32_t I = 0; I < Count && R.Remaining() >= 2; ++I)
      if (!Add(First + I, R.U16())) return;
  } else if (E.format == 12) {
    // Segmented coverage, also written for fonts that stay within the Basic Multilingual
    // Plane, which is all a PDF's codes can reach.
    R.Skip(10);  // reserved, length, language
    const std::uint32_t Groups = R.U32();
    for (std::uint32_t G = 0; G < Groups && R.Remaining() >= 12; ++G) {
      const std::uint32_t Start = R.U32(), End = R.U32(), Glyph = R.U32();
      // Codes above 0xFFFF are dropped; group glyphs rise by one per code from Glyph.
      for (std::uint32_t C = Start; C <= std::min<std::uint32_t>(End, 0xFFFF); ++C)
        if (!Add(C, Glyph + (C - Start))) return;
    }
  }
}

void TPDFTrueTypeParser::ReadHhea() {
  std::string_view T = TableData("hhea");
  if (T.empty()) return;
  TPDFFontReader R(T);
  // Only version 1.0 is read; anything else leaves the hhea values at their defaults,
  // numberOfHMetrics included, and hmtx then yields no widths.
  if (R.U32() != 0x00010000) return;
  const int U = FheadTable.unitsPerEm;
  TPDFTThheaTable& H = FhheaTable;
  // Every metric here, the caret slope included, is scaled to 1000 per em with head's unitsPerEm.
  H.Ascender = Scale1000(R.S16(), U);
  H.Descender = Scale1000(R.S16(), U);
  H.LineGap = Scale1000(R.S16(), U);
  H.advanceWidthMax = Scale1000(R.U16(), U);
  H.minLeftSideBearing = Scale1000(R.S16(), U);
  H.minRightSideBearing = Scale1000(R.S16(), U);
  H.xMaxExtent = Scale1000(R.S16(), U);
  H.caretSlopeRise = Scale1000(R.S16(), U);
  H.caretSlopeRun = Scale1000(R.S16(), U);
  H.caretOffset = Scale1000(R.S16(), U);
  R.Skip(10);  // reserved, metricDataFormat
  H.numberOfHMetrics = R.U16();
}

void TPDFTrueTypeParser::ReadHmtx() {
  std::string_view T = TableData("hmtx");
  if (T.empty()) return;
  TPDFFontReader R(T);
  // Each long metric is an advance, scaled to 1000 per em, and a side bearing, left in font units
  // for BuildGlyphOutline to scale.
  for (int I = 0; I < FhheaTable.numberOfHMetrics && R.Remaining() >= 2; ++I) {
    FhmtxTable.Widths.push_back(Scale1000(R.U16(), FheadTable.unitsPerEm));
    if (R.Remaining() >= 2) FhmtxTable.LeftSideBearings.push_back(R.S16());
  }
  // Glyphs past the long metrics have only their side bearing.
  while (FhmtxTable.LeftSideBearings.size() < FNumGlyphs && R.Remaining() >= 2)
    FhmtxTable.LeftSideBearings.push_back(R.S16());
}

void TPDFTrueTypeParser::ReadNameTable() {
  std::string_view T = TableData("name");
  if (T.empty()) return;
  TPDFFontReader R(T);
  R.Skip(2);
  const std::uint16_t Count = R.U16();
  const std::uint16_t StringOffset = R.U16();
  for (int I = 0; I < Count && R.Remaining() >= 12; ++I) {
    const std::uint16_t Platform = R.U16(), Encoding = R.U16();
    R.Skip(2);
    const std::uint16_t NameID = R.U16(), Length = R.U16(), Offset = R.U16();
    // Only the Macintosh Roman full name (name id 4) is taken; if several records match, the last
    // one wins.
    if (Platform != 1 || Encoding != 0 || NameID != 4) continue;
    // Record offsets count from the string storage start given in the header.
    TPDFFontReader S(T, std::size_t(StringOffset) + Offset);
    FFontName = std::string(S.Bytes(Length));
  }
}

// --- queries ---------------------------------------------------------------------

int TPDFTrueTypeParser::GlyphCount() const {
  return FGlyphBudget.empty() ? FNumGlyphs : static_cast<int>(FGlyphBudget.size());
}

TPDFTTglyfTable TPDFTrueTypeParser::GetGlyphData(int Index) const {
  // Out-of-range indices, and every index when glyf is missing, give an empty record; the result
  // is a copy.
  if (Index < 0 || static_cast<std::size_t>(Index) >= FGlyphBudget.size()) return {};
  return Glyph(static_cast<std::size_t>(Index));
}

int TPDFTrueTypeParser::Findcmap(std::uint16_t PlatformID, std::uint16_t EncodingID) const {
  // With several records for one platform and encoding, the last one is returned; -1 when there is
  // none.
  int Found = -1;
  for (std::size_t I = 0; I < FcmapTable.encodingRecords.size(); ++I) {
    const TPDFTTEncodingRecord& E = FcmapTable.encodingRecords[I];
    if (E.platformID == PlatformID && E.encodingID == EncodingID) Found = static_cast<int>(I);
  }
  return Found;
}

const TPDFTTEncodingRecord* TPDFTrueTypeParser::Getcmap(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FcmapTable.encodingRecords.size()) return nullptr;
  return &FcmapTable.encodingRecords[static_cast<std::size_t>(Index)];
}

int TPDFTrueTypeParser::CodeToGlyph(int Record, std::uint32_t Code) const { return FindInCmapByCode(Record, Code); }

// Linear scan, first match wins; codes above 0xFFFF are refused because none are stored.
int TPDFTrueTypeParser::FindInCmapByCode(int Record, std::uint32_t Code) const {
  const TPDFTTEncodingRecord* E = Getcmap(Record);
  if (!E || Code > 0xFFFF) return -1;
  for (std::size_t I = 0; I < E->Codes.size(); ++I)
    if (E->Codes[I] == Code) return E->GlyfID[I];
  return -1;
}

// Matches on the low byte of the stored code, so a symbol subtable's 0xF041 answers code 0x41;
// codes above 0xFF never match.
int TPDFTrueTypeParser::FindByLowByte(int Record, std::uint32_t Code) const {
  const TPDFTTEncodingRecord* E = Getcmap(Record);
  if (!E) return -1;
  for (std::size_t I = 0; I < E->Codes.size(); ++I)
    if ((E->Codes[I] & 0xFF) == Code) return E->GlyfID[I];
  return -1;
}

// Width queries ask this for every code of a font, so the names are indexed once.
int TPDFTrueTypeParser::HasPostName(std::string_view CharName) const {
  // The index of (name, glyph) pairs is built on the first call and reused afterwards; with no
  // post names it stays empty and every lookup gives -1.
  const std::vector<std::string_view>& N = FpostTable.GlyphNames;
  if (FPostIndex.empty() && !N.empty()) {
    FPostIndex.reserve(N.size());
    for (std::size_t I = 0; I < N.size(); ++I) FPostIndex.emplace_back(N[I], static_cast<int>(I));
    std::sort(FPostIndex.begin(), FPostIndex.end());
  }
  // The last of the entries with that name holds the highest glyph.
  const auto It = std::upper_bound(FPostIndex.begin(), FPostIndex.end(), CharName,
                                   [](std::string_view Name, const auto& E) { return Name < E.first; });
  return It == FPostIndex.begin() || std::prev(It)->first != CharName ? -1 : std::prev(It)->second;
}

// Negative indices, or a font without widths, give 750; glyphs past the long metrics take the last
// advance.
int TPDFTrueTypeParser::GetWidth(int Index) const {
  const std::vector<int>& W = FhmtxTable.Widths;
  if (Index < 0 || W.empty()) return 750;
  return static_cast<std::size_t>(Index) < W.size() ? W[static_cast<std::size_t>(Index)] : W.back();
}

// A copy of the CFF table's bytes, empty when the font has none.
std::string TPDFTrueTypeParser::GetCFFData() const { return std::string(TableData("CFF ")); }

std::size_t TPDFTrueTypeParser::GetCFFDataPosition() const {
  // The offset is into FStream, after TableOffset was taken off.
  return TableData("CFF ").empty() ? 0 : FindTable("CFF ")->offset;
}

// --- glyph lookup ----------------------------------------------------------------

// A Unicode value through the (3,1) subtable, or as a Latin name among the post names
// when the font has no Unicode subtable.
int TPDFTrueTypeParser::FindByUnicode(int Value, const TPDFGlyphNameMap& Names) const {
  // Negative values never map.
  if (Value < 0) return -1;
  const int Unicode = Findcmap(3, 1);
  if (Unicode >= 0) return FindInCmapByCode(Unicode, static_cast<std::uint32_t>(Value));
  const std::string Name = Names.UnicodeToName(Value);
  return Name.empty() ? -1 : HasPostName(Name);
}

int TPDFTrueTypeParser::FindGlyph(std::string_view Key, bool Symbolic, const TPDFGlyphNameMap& Names) const {
  // Tries in order, and the first hit wins: the key's own Unicode, post name or glyph id; for
  // symbolic fonts a CID by low byte; the key as a glyph name through (3,1); its Mac Roman code
  // through (1,0); the key among post names; then a uniXXXX or dingbat value.
  const TPDFGlyphKey K = ParseGlyphKey(Key);
  int G = -1;
  if (K.Kind == gkUnicode && (G = FindByUnicode(static_cast<int>(K.Number), Names)) >= 0) return G;
  if (K.Kind == gkPostName && (G = HasPostName(K.Name)) >= 0) return G;
  // A glyph id is returned as is; GetGlyphData, BuildGlyphOutline and DrawGlyph reject ids past
  // the glyph count.
  if (K.Kind == gkGID) return K.Number < 0x10000 ? static_cast<int>(K.Number) : -1;
  if (Symbolic && K.Kind == gkCID) {
    // A missing subtable makes Findcmap give -1, Getcmap null and FindByLowByte -1, so the next
    // pair is tried.
    for (auto [P, E] : {std::pair{3, 0}, std::pair{1, 0}, std::pair{3, 1}})
      if ((G = FindByLowByte(Findcmap(static_cast<std::uint16_t>(P), static_cast<std::uint16_t>(E)), K.Number)) >= 0)
        return G;
  }
  const int Unicode = Findcmap(3, 1);
  if (Unicode >= 0) {
    const int U = Names.NameToUnicode(Key);
    if (U >= 0 && (G = FindInCmapByCode(Unicode, static_cast<std::uint32_t>(U))) >= 0) return G;
  }
  const int Mac = Findcmap(1, 0);
  // Only a subtable with exactly 256 pairs, as a full format 0 gives, is used for Mac Roman codes.
  if (Mac >= 0 && Getcmap(Mac)->Codes.size() == 256) {
    const int Code = MacRomanCodeOfGlyphIndex(MacGlyphIndex(Key));
    if (Code >= 0 && (G = FindInCmapByCode(Mac, static_cast<std::uint32_t>(Code))) >= 0) return G;
  }
  if ((G = HasPostName(Key)) >= 0) return G;
  // A uniXXXX name gives its code; otherwise a dingbat name is tried.
  int Value = Key.starts_with("uni") ? UnicodeOfUniName(Key) : -1;
  if (Value < 0) Value = Names.DingbatsUnicode(Key);
  if (Value >= 0 && (G = FindByUnicode(Value, Names)) >= 0) return G;
  return -1;
}

// --- outlines --------------------------------------------------------------------

bool TPDFTrueTypeParser::BuildGlyphOutline(int Index, TPDFGlyphOutline& Out) const {
  Out = {};
  if (Index < 0 || static_cast<std::size_t>(Index) >= FGlyphBudget.size()) return false;
  // Font units to 1000 per em: at 2048 units per em the scale is 0.48828125.
  const double S = 1000.0 / FheadTable.unitsPerEm;
  TMatrix M;
  M.a = M.d = S;
  // The glyph's left edge goes where hmtx puts it: a program whose side bearing differs from
  // the outline's xMin (some subsetters write 0) is drawn shifted by the difference, as
  // TrueType engines place it.
  const auto Slot = static_cast<std::size_t>(Index);
  if (Slot < FhmtxTable.LeftSideBearings.size()) {
    const TPDFTTglyfTable& G = Glyph(Slot);
    // Side bearing 50, xMin 30, 1000 units per em: the glyph moves 20 right. Empty glyphs are not
    // shifted.
    if (G.numberOfContours != 0 || !G.Composites.empty()) M.e = (FhmtxTable.LeftSideBearings[Slot] - G.xMin) * S;
  }
  std::vector<int> Chain;
  // One budget counts component draws over the whole composite tree, however deep.
  int Budget = limits::kMaxCompositeComponents;
  DrawGlyph(Index, M, 0, Chain, Budget, Out);
  Out.Finish();
  return true;
}

// Chain holds the composite glyphs on the path from the root; each is popped after its components
// are drawn, so a glyph may appear again in a sibling branch.
void TPDFTrueTypeParser::DrawGlyph(int Index, const TMatrix& M, int Depth, std::vector<int>& Chain, int& Budget,
                                   TPDFGlyphOutline& Out) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FGlyphBudget.size()) return;
  // A glyph already on the chain would draw itself forever.
  if (Depth > limits::kMaxCompositeDepth || std::find(Chain.begin(), Chain.end(), Index) != Chain.end()) return;
  // Decoding more glyphs keeps this reference valid: the cache's nodes never move.
  const TPDFTTglyfTable& G = Glyph(static_cast<std::size_t>(Index));
  if (G.Composites.empty()) {
    DrawSimple(G, M, Out);
    return;
  }
  Chain.push_back(Index);
  for (const TPDFTTComposite& C : G.Composites) {
    // Drawing stops once the component budget is gone or the outline reports overflow.
    if (--Budget < 0 || Out.Overflowed()) break;
    // The component's own transform applies first, then the parent's.
    TMatrix N;
    // N = component matrix × M in the row-vector form x' = x·a + y·c + e: a component scale of 0.5
    // under a parent scale of 0.5 gives N.a = 0.25, and an offset dx of 100 moves N.e by 50.
    N.a = C.xx * M.a + C.xy * M.c;
    N.b = C.xx * M.b + C.xy * M.d;
    N.c = C.yx * M.a + C.yy * M.c;
    N.d = C.yx * M.b + C.yy * M.d;
    N.e = C.dx * M.a + C.dy * M.c + M.e;
    N.f = C.dx * M.b + C.dy * M.d + M.f;
    DrawGlyph(C.glyphIndex, N, Depth + 1, Chain, Budget, Out);
  }
  Chain.pop_back();
}

// Draws each contour as lines and quadratic curves, with points mapped through M.
void TPDFTrueTypeParser::DrawSimple(const TPDFTTglyfTable& G, const TMatrix& M, TPDFGlyphOutline& Out) const {
  auto Pt = [&](std::size_t I) {
    const TPDFTTPoint& P = G.Points[I];
    return TPDFOutlinePoint{P.x * M.a + P.y * M.c + M.e, P.x * M.b + P.y * M.d + M.f};
  };
  auto OnCurve = [&](std::size_t I) { return (G.Flags[I] & 1) != 0; };
  auto Mid = [](TPDFOutlinePoint A, TPDFOutlinePoint B) { return TPDFOutlinePoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2}; };
  std::size_t First = 0;
  for (std::uint16_t EndPt : G.endPtsOfContours) {
    const std::size_t Last = EndPt;
    // Contours with an end point outside the points or before their first point end the drawing.
    if (Last >= G.Points.size() || Last < First || Out.Overflowed()) break;
    // Start on an on-curve point: the first, else the last, else the midpoint between them.
    TPDFOutlinePoint Start;
    std::size_t From = First, To = Last;
    if (OnCurve(First)) {
      Start = Pt(First);
      From = First + 1;
    } else if (OnCurve(Last)) {
      Start = Pt(Last);
      To = Last - 1;
    } else {
      // With both ends off-curve, control points (0,0) last and (10,0) first give a start at
      // (5,0).
      Start = Mid(Pt(Last), Pt(First));
    }
    Out.MoveTo(Start.X, Start.Y);
    bool Pending = false;
    TPDFOutlinePoint Control;
    // When the start is the last point, To is Last-1, so that point is not drawn twice.
    for (std::size_t I = From; I <= To && I <= Last; ++I) {
      const TPDFOutlinePoint P = Pt(I);
      if (OnCurve(I)) {
        if (Pending) Out.QuadTo(Control.X, Control.Y, P.X, P.Y);
        else Out.LineTo(P.X, P.Y);
        Pending = false;
      } else {
        if (Pending) {
          // Two off-curve points in a row imply an on-curve point halfway: controls (0,0) and
          // (10,0) end a curve at (5,0).
          const TPDFOutlinePoint Implied = Mid(Control, P);
          Out.QuadTo(Control.X, Control.Y, Implied.X, Implied.Y);
        }
        Control = P;
        Pending = true;
      }
    }
    // Closing draws the straight way back to the start; a pending control point curves it.
    if (Pending) Out.QuadTo(Control.X, Control.Y, Start.X, Start.Y);
    Out.ClosePath();
    // The next contour starts after this one's last point.
    First = Last + 1;
  }
}

}  // namespace rastelle
