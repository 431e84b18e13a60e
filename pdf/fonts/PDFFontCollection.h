#pragma once
// Font records: what the content stream interpreter needs to show a string with a PDF font
// resource. TPDFFontCollection analyses a font dictionary once (widths, encoding, CMaps,
// ToUnicode, the program or system font that draws it) into a TPDFFontCollectionData and
// keeps it by object number for the collection's life. All per-code queries act on the
// record selected by the last lookup (FoundFontData).
//
// For text showing, after GetFontData/GetFontDataFromDict:
//   std::vector<TPDFShownGlyph> Glyphs;
//   Fonts.GetGlyphs(StringBytes, Glyphs);  // one entry per code: glyph key, width, space flag
//   Fonts.FoundFontData()->FontMatrix      // glyph space -> text space
// Not thread-safe: a collection serves one renderer at a time. The process-wide data it
// reads (glyph list, CID tables, dingbats font, installed families) is shared safely.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/fonts/LorvanePDFLibraryCMap.h"
#include "pdf/fonts/PDFCMapList.h"
#include "pdf/fonts/PDFEncodings.h"
#include "pdf/fonts/PDFFontRasterizer.h"

namespace rastelle {

class TPDFObject;
class TPDFDictionary;
class TPDFArray;
class TPDFIndRef;

struct TPDFW2Entry {
  std::int32_t StartCID = 0, EndCID = 0;
  std::int32_t w1y = 0, v1x = 0, v1y = 0;
};

// A ToUnicode range: code StartCode + k gives each of ResultCodes plus k.
struct TPDFCMapEntry {
  std::uint16_t StartCode = 0, EndCode = 0;
  std::vector<std::uint32_t> ResultCodes;
};

// Widths of CIDs (1/1000 text space) with the font's default; the first width given for a
// CID wins. CIDs are 16-bit.
class TPDFCIDWidths {
 public:
  int Default = 1000;
  // Gives CIDs First..Last (clamped to 0..0xFFFF) the width W where none was given yet.
  // Returns the number of CIDs walked, for the caller's work bound.
  std::size_t SetRange(std::int64_t First, std::int64_t Last, int W);
  std::optional<int> Find(std::int64_t CID) const;
  int WidthOf(std::int64_t CID) const { return Find(CID).value_or(Default); }
  bool Empty() const noexcept { return FCount == 0; }

 private:
  static constexpr std::int32_t kNone = INT32_MIN;
  std::vector<std::int32_t> FWidths;  // indexed by CID, kNone where unset
  std::size_t FCount = 0;
};

struct TPDFFontCollectionData {
  std::int32_t ObjNum = 0;                 // 0 for a direct dictionary
  std::array<double, 256> Widths{};        // single-byte codes, glyph-space units
  std::int32_t DW2_v = 880, DW2_w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  std::string FontName;                    // BaseFont after substitution
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  TPDFGlyphNames Encoding;                 // glyph key of each single-byte code
  bool IsComposite = false;
  TPDFCIDWidths CIDWidths;
  double Ascent = 0, Descent = 0;
  std::array<int, 4> Bound{};              // FontBBox left, bottom, right, top
  std::array<std::u16string, 256> DisplayCSW;  // text of single-byte codes
  std::vector<TPDFCMapEntry> DisplayCS2;   // ToUnicode ranges
  std::int32_t FirstChar = 0, LastChar = 0;
  std::vector<std::uint16_t> CIDToGIDMap;  // entry k is the value of key k; 0 = none
  bool HasOwnCIDToGIDMap = false;
  bool EncodingBuiltIn = false;
  std::int32_t GIDToCIDMap = -1;           // CMap id of the encoding CMap
  std::unique_ptr<TLorvanePDFLibraryCMap> ToUnicodeMap;
  bool SingleByteCMap = false;
  std::string CIDEncoding;                 // encoding CMap name
  std::string CIDSystemInfo;               // Registry-Ordering-Supplement
  bool AdobeGIDType0 = false;
  std::uint8_t Enc = 0;
  std::string Panose;
  bool Embedded = false;
  bool Subsetted = false;
  std::string SubType;

  // Beyond the classic record: what the analysis found, for the rasterizers and the
  // interpreter.
  TPDFFontProgram Program;                 // the program chosen to draw this font
  std::uint32_t Flags = 0;                 // FontDescriptor Flags
  int StandardRow = 0;                     // standard-14 row matched (1-14), 0 = none
  bool Symbolic = false;                   // a symbolic TrueType drawn by code ("CID:" keys)
  bool Vertical = false;                   // encoding CMap name ends "-V"
  // Glyph space -> text space: FontMatrix of a Type3 font (identity when absent or not six
  // numbers), 0.001 scaling for every other font.
  TPDFXForm FontMatrix{0.001, 0, 0, 0.001, 0, 0};
  TPDFDictionary* Type3Dict = nullptr;     // the Type3 font dictionary (CharProcs, Resources)
  double MissingWidth = 0;
};

// One shown code of a string.
struct TPDFShownGlyph {
  std::uint32_t Code = 0;
  std::string Key;        // glyph key for the rasterizer; empty: nothing to draw
  // Horizontal advance in glyph-space units: 1/1000 text space for every font but Type3,
  // whose glyph space the FontMatrix maps (text-space advance = Width x FontMatrix.eM11).
  double Width = 0;
  bool IsSpace = false;   // word spacing applies (single-byte code 32)
  double VerticalAdvance = 0;  // vertical fonts: w1y (negative: downwards), glyph units
};

class TPDFFontCollection {
 public:
  TPDFFontCollection();
  ~TPDFFontCollection();
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;

  // Resolves an indirect reference; when unset, references resolve themselves.
  std::function<TPDFObject*(TPDFIndRef&)> FOnFindObject;
  // Called around every read of a stream's decoded data (font files, CMaps, ToUnicode,
  // CIDToGIDMap); the stream and, when it is indirect, its reference.
  std::function<void(TPDFObject*, TPDFIndRef*)> FOnDecrypt, FOnEncrypt;
  // Loads font programs when FInstallFonts is set; without it no rasterizer is attached
  // but the record still names its program.
  TPDFFontProgramLoader FOnLoadProgram;

  bool FInstallFonts = false;
  bool FUsingTextFunnel = false;
  bool FDirectFonts = false;
  std::vector<std::string> ResourceList;

  // Selects (building on first use) the record of an indirect font object; a direct
  // dictionary is analysed anew. Never nullptr for a non-null Ref.
  TPDFFontCollectionData* GetFontData(TPDFObject* Ref);
  // Selects an existing record by object number; unknown numbers keep the selection.
  TPDFFontCollectionData* FastGetFontData(std::int32_t ObjNum);
  TPDFFontCollectionData* GetFontDataFromDict(TPDFDictionary* Dict);
  // Builds and appends a record; returns it (the descendant's record for a Type0 font).
  TPDFFontCollectionData* AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);
  TPDFFontCollectionData* FoundFontData() const noexcept { return FFoundFontData; }
  // Selects a record this collection made (a font object met before, direct ones too).
  void SelectFontData(TPDFFontCollectionData* Data) noexcept { FFoundFontData = Data; }
  std::size_t Count() const noexcept { return FFontData.size(); }

  // Codes of a composite font's string (selected record); returns how many were appended.
  int GetCodeList(std::string_view Text, std::vector<TCMapCode>& CodeList) const;
  // Unicode text of one code of the selected font.
  std::u16string GetWideMap(std::uint32_t CharCode) const;

  // Glyph key and width of one code of the selected font. A composite font's code is
  // told apart by its length in bytes as well (CodeSize; 0 when not known).
  TPDFShownGlyph GlyphOf(std::uint32_t Code, int CodeSize = 0) const;
  // Every code of a string operand of the selected font, in order (appended to Out):
  // bytes for simple fonts, codes from GetCodeList for composite fonts.
  void GetGlyphs(std::string_view Text, std::vector<TPDFShownGlyph>& Out) const;

  // The CMap registry (see TPDFCMapList).
  int GetCMAP(std::string_view Encoding) { return CMapList.GetCMAP(Encoding); }
  int ResourcesAddCMapFromString(std::string_view Encoding, std::string_view Text) {
    return CMapList.ResourcesAddCMapFromString(Encoding, Text);
  }
  int ResourcesAddCMapFromStream(std::string_view Encoding, std::string_view Stream) {
    return CMapList.ResourcesAddCMapFromStream(Encoding, Stream);
  }
  int ResourceCMapGetValue(int CMapId, std::uint32_t Code, int CodeSize = 0) const {
    return CMapList.ResourceCMapGetValue(CMapId, Code, CodeSize);
  }
  int ResourceCMapCodeSplit(int GIDToCIDMap, std::string_view Text, std::vector<TCMapCode>& CodeList) const {
    return CMapList.ResourceCMapCodeSplit(GIDToCIDMap, Text, CodeList);
  }
  int CMapCount() const noexcept { return CMapList.CMapCount(); }
  const TPDFCMapList& CMaps() const noexcept { return CMapList; }

 private:
  class TAnalysis;
  friend class TAnalysis;
  TPDFObject* Resolve(TPDFObject* O) const;
  std::string ReadStream(TPDFObject* RefOrStream) const;
  TPDFFontCollectionData& Append(std::unique_ptr<TPDFFontCollectionData> Data);
  void IndexObjNum(std::int32_t ObjNum, std::size_t Index);
  TPDFShownGlyph CompositeGlyph(const TPDFFontCollectionData& R, std::uint32_t Code, int CodeSize) const;

  std::vector<std::int32_t> FMapObjNum;  // ascending
  std::vector<std::size_t> FMapIndex;    // index into FFontData for each FMapObjNum
  std::vector<std::unique_ptr<TPDFFontCollectionData>> FFontData;
  TPDFFontCollectionData* FFoundFontData = nullptr;
  TPDFCMapList CMapList;
};

// Parsers of the width arrays, also used on their own by tests and the fuzz target.
// W: "c [w1 ... wn]" and "cfirst clast w" groups; a group that fits neither ends the parse.
void ParseCIDWidths(const TPDFArray* W, TPDFCIDWidths& Widths, const std::function<TPDFObject*(TPDFObject*)>& Resolve);
// W2: "c [w1y v1x v1y ...]" and "cfirst clast w1y v1x v1y" groups.
std::vector<TPDFW2Entry> ParseW2(const TPDFArray* W2, const std::function<TPDFObject*(TPDFObject*)>& Resolve);
// Differences: numbers set the current code, names are stored at it.
void ApplyDifferencesArray(TPDFGlyphNames& Names, const TPDFArray* Differences,
                           const std::function<TPDFObject*(TPDFObject*)>& Resolve);

}  // namespace rastelle
