/*
 * Turns PDF font dictionaries into TPDFFontCollectionData records and answers per-code questions
 * about glyph, width and text for whichever record is currently selected. GetFontData and
 * GetFontDataFromDict run a TAnalysis, which reads the subtype, descriptor, encoding, font program
 * (embedded, standard or system substitute), widths and ToUnicode, and then appends the record.
 * Records reached by object number are indexed in two parallel sorted vectors. Every lookup sets
 * FFoundFontData, which GetCodeList, GetWideMap, GlyphOf and GetGlyphs read, so a font must be
 * selected before they are called. A Type0 font runs a nested analysis on its single descendant,
 * and the descendant's record serves as the composite font's record.
 */
#include "pdf/fonts/PDFFontCollection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/fonts/LorvanePDFLibraryCMapParser.h"
#include "pdf/fonts/PDFCIDToUnicode.h"
#include "pdf/fonts/PDFFontResources.h"
#include "pdf/fonts/PDFGlyphList.h"
#include "pdf/fonts/PDFStandardFonts.h"
#include "pdf/fonts/PDFSystemFontMatch.h"
#include "pdf/fonts/PDFType3Rasterizer.h"
#include "platform/SystemFonts.h"

namespace rastelle {

namespace {

// The value 4 is bit 3 of the descriptor's Flags, which is the symbolic flag.
constexpr std::uint32_t kFlagSymbolic = 4;

// Appends N in decimal to Prefix, e.g. ("CID:", 65) gives "CID:65". 24 bytes hold any 64-bit value
// with its sign.
std::string DecimalKey(std::string_view Prefix, std::int64_t N) {
  char Buf[24];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, N);
  std::string Key(Prefix);
  Key.append(Buf, R.ptr);
  return Key;
}

// The built-in dingbats font, decompressed once per process.
const std::string& DingbatsFont() {
  // A failed resource load leaves an empty string, and ReadStandardFont hands that string to Load
  // as the program data unchanged.
  static const std::string Font = LoadFontResource(kDingbatsFontResource).value_or(std::string());
  return Font;
}

// True when an sfnt table directory lists Tag.
bool SfntHasTable(std::string_view Data, std::string_view Tag) {
  // 12 bytes is the size of the sfnt header. In a "ttcf" collection, bytes 12-15 hold the
  // big-endian offset of the first font's header, and only that font is searched.
  if (Data.size() < 12) return false;
  std::size_t Offset = 0;
  if (Data.substr(0, 4) == "ttcf") {
    if (Data.size() < 16) return false;
    Offset = (std::size_t{static_cast<unsigned char>(Data[12])} << 24) | (std::size_t{static_cast<unsigned char>(Data[13])} << 16) |
             (std::size_t{static_cast<unsigned char>(Data[14])} << 8) | static_cast<unsigned char>(Data[15]);
    // This check keeps the 12-byte header at Offset inside the data before numTables is read at
    // Offset+4.
    if (Offset > Data.size() - 12) return false;
  }
  // numTables is read big-endian at header offset 4. Each 16-byte directory entry starts with its
  // tag. A directory that runs past the end of the data ends the search with false.
  const std::size_t Count = (std::size_t{static_cast<unsigned char>(Data[Offset + 4])} << 8) |
                            static_cast<unsigned char>(Data[Offset + 5]);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Entry = Offset + 12 + I * 16;
    if (Entry + 16 > Data.size()) return false;
    if (Data.substr(Entry, 4) == Tag) return true;
  }
  return false;
}

}  // namespace

// One run of the font analysis over one dictionary (and, for Type0, its descendant).
class TPDFFontCollection::TAnalysis {
 public:
  // Holds the state of one run. Each dictionary gets a fresh instance, and a Type0 descendant gets
  // its own instance.
  TAnalysis(TPDFFontCollection& C) : C(C) {}

  TPDFFontCollectionData* Run(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);

 private:
  TPDFObject* Resolve(TPDFObject* O) const { return C.Resolve(O); }
  template <class T>
  T* Get(TPDFDictionary* D, std::string_view Key) const {
    return D ? PDFAs<T>(Resolve(D->FindValueByKeyName(Key))) : nullptr;
  }
  std::string NameOf(TPDFDictionary* D, std::string_view Key) const {
    const auto* N = Get<TPDFName>(D, Key);
    return N ? N->Value() : std::string();
  }
  // The closure captures this, so it must not outlive the analysis.
  std::function<TPDFObject*(TPDFObject*)> ResolveFn() const {
    return [this](TPDFObject* O) { return Resolve(O); };
  }

  double Metric(std::string_view Key) const;
  void ReadMetrics();
  void ReadBBox(TPDFDictionary* From);
  void ReadCIDFont(TPDFDictionary* ParentDict);
  void ReadTrueType();
  void ReadType1();
  void ChooseCJKFont(bool TableA);
  void RenameAdobeCollectionFont(bool TableA);
  void ReadStandardFont();
  void UseSystemFont(const TPDFSystemFontChoice& Choice, TPDFFontProgramKind Kind);
  bool Load(TPDFFontProgram Program);
  bool HasProgram() const;
  void Fallback();
  void ReadWidths();
  void ReadCIDWidths();
  bool EmbedsOpenType() const;
  void ApplyBuiltInEncoding(bool Replace);
  void ReadToUnicode(TPDFDictionary* From, TPDFFontCollectionData& Record);
  void ApplyDifferencesNow() {
    if (!DifferencesApplied) ApplyDifferencesArray(R->Encoding, Differences, ResolveFn());
    DifferencesApplied = true;
  }

  TPDFFontCollection& C;
  std::unique_ptr<TPDFFontCollectionData> R;
  TPDFDictionary* Dict = nullptr;
  TPDFDictionary* Desc = nullptr;
  int BaseEncoding = beStandard;
  bool HasEncodingName = false;
  bool HasNamedBaseEncoding = false;  // an Encoding name, or a dictionary's BaseEncoding
  TPDFArray* Differences = nullptr;
  bool DifferencesApplied = false;
  bool DifferencesSetAside = false;
  std::string CMapName;
};

// Returns 0 when the key is missing or not numeric. When AsInteger has a magnitude of at most 1
// the value is scaled by 1000, so 0.8 gives 800. Otherwise the integer value is used, so 750 stays
// 750.
double TPDFFontCollection::TAnalysis::Metric(std::string_view Key) const {
  const auto* N = Get<TPDFNumeric>(Desc, Key);
  if (!N) return 0;
  // Values of magnitude up to 1 are fractions of the em written by broken producers.
  const double V = N->AsDouble();
  const double I = static_cast<double>(N->AsInteger());
  return std::abs(I) <= 1 ? V * 1000 : I;
}

void TPDFFontCollection::TAnalysis::ReadMetrics() {
  if (!Desc) return;
  double A = Metric("Ascent"), D = Metric("Descent");
  const double Cap = Metric("CapHeight");
  // When both values are zero, Ascent becomes CapHeight. For example, Ascent 0, Descent 0 and
  // CapHeight 700 give Ascent 700 and Descent 0. An inverted pair (Ascent below Descent) is
  // rebuilt the same way.
  if (A < D || (A == 0 && D == 0)) {
    A = Cap - A;
    D = -D;
  }
  R->Ascent = A;
  R->Descent = D;
  // A missing Flags entry keeps the record's default flags.
  if (const auto* F = Get<TPDFNumeric>(Desc, "Flags")) R->Flags = static_cast<std::uint32_t>(F->AsInteger());
}

void TPDFFontCollection::TAnalysis::ReadBBox(TPDFDictionary* From) {
  const auto* Box = Get<TPDFArray>(From, "FontBBox");
  if (!Box || Box->Count() != 4) return;
  std::array<int, 4> B{};
  for (std::size_t I = 0; I < 4; ++I) {
    const auto* N = PDFAs<TPDFNumeric>(Resolve(Box->Items(static_cast<std::int64_t>(I))));
    if (!N) return;
    const double V = N->AsDouble();
    // V == V is false only for NaN, which gives 0. Other values are truncated and clamped to ±2e9,
    // so the int cast stays in range. A non-numeric entry returns before Bound is touched.
    B[I] = V == V ? static_cast<int>(std::clamp(std::trunc(V), -2.0e9, 2.0e9)) : 0;
  }
  R->Bound = B;
}

bool TPDFFontCollection::TAnalysis::Load(TPDFFontProgram Program) {
  R->Program = std::move(Program);
  // With a loader, the rasterizer comes from FOnLoadProgram. Without one, Rasterizer stays empty
  // and HasProgram goes by the program's kind.
  if (C.FOnLoadProgram) R->Rasterizer = C.FOnLoadProgram(R->Program);
  return HasProgram();
}

// Without a loader the record still names its program, and the analysis proceeds as if
// the program had loaded: what a program would change is asked of the rasterizer only.
bool TPDFFontCollection::TAnalysis::HasProgram() const {
  if (C.FOnLoadProgram) return R->Rasterizer != nullptr;
  return R->Program.Kind != fpNone;
}

// With Replace, the program's built-in encoding takes the place of the record's names entirely.
// Otherwise codes are swapped one by one, as described below. The call does nothing when there is
// no rasterizer or the program has no built-in encoding.
void TPDFFontCollection::TAnalysis::ApplyBuiltInEncoding(bool Replace) {
  if (!R->Rasterizer) return;
  auto Builtin = R->Rasterizer->BuiltInEncoding();
  if (!Builtin) return;
  if (Replace) {
    R->Encoding = std::move(*Builtin);
    return;
  }
  // A named base encoding may name glyphs the program does not have (a bullet the program
  // calls otherwise); where the program's own encoding has a glyph for the code, that
  // glyph is drawn rather than the missing-glyph box.
  for (std::size_t Code = 0; Code < Builtin->size(); ++Code) {
    const std::string& Own = (*Builtin)[Code];
    if (Own.empty() || Own == ".notdef" || Own == R->Encoding[Code]) continue;
    if (!R->Rasterizer->GlyphWidth(R->Encoding[Code]) && R->Rasterizer->GlyphWidth(Own)) R->Encoding[Code] = Own;
  }
}

// CIDSystemInfo becomes "Registry-Ordering-Supplement", with a missing string left empty and a
// missing supplement written as 0. ParentDict is the Type0 dictionary. Its Encoding either names a
// CMap or embeds one, and an embedded stream is registered under its own CMapName and marks
// EncodingBuiltIn.
void TPDFFontCollection::TAnalysis::ReadCIDFont(TPDFDictionary* ParentDict) {
  if (auto* Info = Get<TPDFDictionary>(Dict, "CIDSystemInfo")) {
    const auto* Registry = Get<TPDFString>(Info, "Registry");
    const auto* Ordering = Get<TPDFString>(Info, "Ordering");
    const auto* Supplement = Get<TPDFNumeric>(Info, "Supplement");
    R->CIDSystemInfo = (Registry ? Registry->AsString() : std::string()) + "-" +
                       (Ordering ? Ordering->AsString() : std::string()) + "-" +
                       DecimalKey("", Supplement ? Supplement->AsInteger() : 0);
  }
  if (ParentDict) {
    TPDFObject* Enc = Resolve(ParentDict->FindValueByKeyName("Encoding"));
    if (const auto* Name = PDFAs<TPDFName>(Enc)) {
      CMapName = Name->Value();
    } else if (auto* Stream = PDFAs<TPDFStream>(Enc)) {
      CMapName = NameOf(Stream->Dictionary(), "CMapName");
      C.ResourcesAddCMapFromString(CMapName, C.ReadStream(ParentDict->FindValueByKeyName("Encoding")));
      R->EncodingBuiltIn = true;
    }
    // Without a CMap name or an embedded CMap, GIDToCIDMap keeps the record's default. GetCMAP
    // gives -1 for a name that is neither registered nor predefined.
    if (!CMapName.empty() || R->EncodingBuiltIn) R->GIDToCIDMap = C.GetCMAP(CMapName);
  }
  R->CIDEncoding = CMapName;
  if (auto* Style = Get<TPDFDictionary>(Desc, "Style"))
    if (const auto* P = Get<TPDFString>(Style, "Panose")) R->Panose = P->AsString();
}

// The script comes from the CMap name and CIDSystemInfo. When it has a code page, that code page's
// CIDToUnicode table is stored as the CID-to-GID map, so CompositeGlyph turns each CID into that
// table's value before it draws from the system font.
void TPDFFontCollection::TAnalysis::ChooseCJKFont(bool TableA) {
  const TPDFCJKScript Script = CJKScriptOf(CMapName, R->CIDSystemInfo);
  if (Script.CodePage) {
    const auto Table = CIDToUnicodeTable(Script.CodePage);
    R->CIDToGIDMap.assign(Table.begin(), Table.end());
  }
  const std::string Family = ChooseCJKFamily(R->FontName, R->Panose, R->Flags, TableA);
  UseSystemFont(ApplyCJKFamily(Family, R->FontName, R->Flags, Script.Charset), fpSystemCJK);
}

void TPDFFontCollection::TAnalysis::RenameAdobeCollectionFont(bool TableA) {
  // Identity collections are left alone. Otherwise AdobeGIDType0 makes CompositeGlyph map CIDs
  // through AdobeCIDUnicode whenever there is no CIDToGIDMap. The system font chosen here replaces
  // any font ChooseCJKFont picked, because UseSystemFont clears the program first.
  if (R->CIDSystemInfo.empty() || R->CIDSystemInfo == "Adobe-Identity-0") return;
  R->AdobeGIDType0 = true;
  R->FontName = RenameAdobeCIDFont(R->FontName);
  const TPDFCJKScript Script = CJKScriptOf(CMapName, R->CIDSystemInfo);
  const std::string Family = ChooseCJKFamily(R->FontName, R->Panose, R->Flags, TableA);
  UseSystemFont(ApplyCJKFamily(Family, R->FontName, R->Flags, Script.Charset), fpSystemCJK);
}

void TPDFFontCollection::TAnalysis::UseSystemFont(const TPDFSystemFontChoice& Choice, TPDFFontProgramKind Kind) {
  // The program is cleared before the search. If no family is given, installation is off or no
  // face is found, the record ends up with no program.
  R->Rasterizer.reset();
  R->Program = {};
  // Without installed programs only the record's data matters: no font file is looked up.
  if (Choice.Family.empty() || !C.FInstallFonts) return;
  const auto Face = FindSystemFont(Choice.Family, Choice.Bold, Choice.Italic, Choice.Charset);
  if (!Face) return;
  TPDFFontProgram P;
  P.Kind = Kind;
  P.FileName = Face->FileName;
  P.FaceIndex = Face->FaceIndex;
  P.Family = Choice.Family;
  P.Bold = Choice.Bold;
  P.Italic = Choice.Italic;
  P.Charset = Choice.Charset;
  P.Flags = R->Flags;
  Load(std::move(P));
}

// FontFile2 data is sorted by content, not by name. An "!PS-AdobeFont" header in the first 100
// bytes means Type1, an sfnt with a "CFF " table means OpenType, and anything else is loaded as
// TrueType.
void TPDFFontCollection::TAnalysis::ReadTrueType() {
  ReadMetrics();
  TPDFObject* File = Desc ? Desc->FindValueByKeyName("FontFile2") : nullptr;
  if (C.FInstallFonts && PDFAs<TPDFStream>(Resolve(File))) {
    std::string Data = C.ReadStream(File);
    R->Embedded = true;
    TPDFFontProgram P;
    P.Flags = R->Flags;
    if (std::string_view(Data).substr(0, 100).find("!PS-AdobeFont") != std::string_view::npos) {
      P.Kind = fpType1;
      P.Data = std::move(Data);
      Load(std::move(P));
      // The program's encoding replaces the record's names when no base encoding was named or the
      // font is flagged symbolic. Otherwise it only fills names the program lacks.
      ApplyBuiltInEncoding(!HasNamedBaseEncoding || (R->Flags & kFlagSymbolic));
    } else if (SfntHasTable(Data, "CFF ")) {
      P.Kind = fpOpenType;
      P.Data = std::move(Data);
      Load(std::move(P));
    } else {
      P.Kind = fpTrueType;
      P.Data = std::move(Data);
      Load(std::move(P));
      const bool Symbolic = R->Rasterizer ? R->Rasterizer->Symbolic() : (R->Flags & kFlagSymbolic) != 0;
      // Symbolic is taken from the rasterizer when there is one, and from the Flags bit otherwise.
      // Each code is then named by its number, e.g. 65 becomes "CID:65". Differences are set aside
      // unless FUsingTextFunnel is on, so they cannot overwrite these names.
      if (Symbolic && HasProgram()) {
        R->Symbolic = true;
        for (int Code = 0; Code < 256; ++Code) R->Encoding[static_cast<std::size_t>(Code)] = DecimalKey("CID:", Code);
        DifferencesSetAside = !C.FUsingTextFunnel;
      }
    }
  }
  // Without a program, a font reached through a CMap gets a CJK system font. A CIDFontType2 from
  // an Adobe collection is then renamed and matched again.
  if (HasProgram()) return;
  if (!CMapName.empty()) ChooseCJKFont(true);
  if (R->SubType == "CIDFontType2") RenameAdobeCollectionFont(true);
}

void TPDFFontCollection::TAnalysis::ReadType1() {
  // A font without a descriptor is treated as one of the standard fonts, or left as it is when its
  // name is not one of them.
  if (!Desc) {
    ReadStandardFont();
    return;
  }
  ReadMetrics();
  ReadBBox(Desc);
  if (C.FInstallFonts) {
    TPDFObject* File = Desc->FindValueByKeyName("FontFile");
    TPDFObject* File3 = Desc->FindValueByKeyName("FontFile3");
    // FontFile (Type1 with Length1-3) takes precedence over FontFile3. FontFile3 becomes OpenType
    // when its Subtype says so and CFF otherwise.
    if (auto* S = PDFAs<TPDFStream>(Resolve(File))) {
      TPDFFontProgram P;
      P.Kind = fpType1;
      P.Flags = R->Flags;
      if (auto* D = S->Dictionary()) {
        P.Length1 = D->IntValue("Length1");
        P.Length2 = D->IntValue("Length2");
        P.Length3 = D->IntValue("Length3");
      }
      P.Data = C.ReadStream(File);
      R->Embedded = true;
      Load(std::move(P));
    } else if (auto* S3 = PDFAs<TPDFStream>(Resolve(File3))) {
      TPDFFontProgram P;
      P.Kind = S3->Dictionary() && S3->Dictionary()->StringValue("Subtype") == "OpenType" ? fpOpenType : fpCFF;
      P.Flags = R->Flags;
      P.Data = C.ReadStream(File3);
      R->Embedded = true;
      Load(std::move(P));
    }
    // This runs even when nothing is embedded, and then does nothing because there is no
    // rasterizer. The program's encoding replaces the names unless a base encoding was named.
    ApplyBuiltInEncoding(!HasNamedBaseEncoding);
  }
  if (!HasProgram() && !CMapName.empty()) {
    ChooseCJKFont(false);
    if (R->SubType == "CIDFontType0") RenameAdobeCollectionFont(false);
  }
}

void TPDFFontCollection::TAnalysis::ReadStandardFont() {
  const std::string Name = StripStandardFontMT(R->FontName);
  const int Row = FindStandardFontRow(Name);
  // Row 0 means the name is not a standard font, and the record is left unchanged.
  if (Row == 0) return;
  const TPDFStandardFontRow& S = *StandardFontRow(Row);
  R->StandardRow = Row;
  R->Ascent = S.Ascent;
  R->Descent = S.Descent;
  if (Row == kStandardSymbolRow) BaseEncoding = beSymbol;
  if (!C.FInstallFonts) return;
  // ZapfDingbats gets the built-in dingbats program, loaded as TrueType. Any other standard font
  // takes its row's substitute name and is matched against the installed fonts. FontName changes
  // only when font installation is on.
  if (Row == kStandardDingbatsRow) {
    R->FontName = "LVNDingbats";
    TPDFFontProgram P;
    P.Kind = fpTrueType;
    P.Data = DingbatsFont();
    P.IsZapfDingbats = true;
    P.Family = "LVNDingbats";
    Load(std::move(P));
    return;
  }
  R->FontName = std::string(S.Substitute);
  UseSystemFont(MatchSystemFont(R->FontName, R->Flags), fpTrueType);
}

void TPDFFontCollection::TAnalysis::Fallback() {
  // Only simple, non-Type3 fonts with no program yet reach the system-font search. ZapfDingbats
  // falls back to the system Symbol font.
  if (!C.FInstallFonts || HasProgram() || R->SubType == "Type3" || R->SubType == "Type0") return;
  if (R->FontName == "ZapfDingbats") UseSystemFont({"Symbol", false, false, fcsSymbol}, fpTrueType);
  else UseSystemFont(MatchSystemFont(R->FontName, R->Flags), fpTrueType);
  if (!R->Rasterizer) return;
  // A substitute that carries a CFF table is loaded again as OpenType. Without a loader the
  // rasterizer becomes null, and no widths are read from it.
  if (R->Rasterizer->HasCFFTable()) {
    R->Program.Kind = fpOpenType;
    R->Rasterizer = C.FOnLoadProgram ? C.FOnLoadProgram(R->Program) : nullptr;
    return;
  }
  // Differences are applied first, so widths are looked up under the final glyph names. Codes
  // whose name the substitute lacks keep their earlier width. ReadWidths overwrites every width
  // when the dictionary has FirstChar, LastChar and Widths.
  ApplyDifferencesNow();
  for (std::size_t Code = 0; Code < 256; ++Code)
    if (auto W = R->Rasterizer->GlyphWidth(R->Encoding[Code])) R->Widths[Code] = *W;
}

bool TPDFFontCollection::TAnalysis::EmbedsOpenType() const {
  const auto* S3 = Desc ? PDFAs<TPDFStream>(Resolve(Desc->FindValueByKeyName("FontFile3"))) : nullptr;
  return S3 && S3->Dictionary() && S3->Dictionary()->StringValue("Subtype") == "OpenType";
}

// DW defaults to 1000. A CIDFontType0 named HeiseiKakuGo-W5 uses a built-in width table in place
// of W. DW2 is taken only when both of its entries are numeric.
void TPDFFontCollection::TAnalysis::ReadCIDWidths() {
  R->CIDWidths.Default = Dict->IntValue("DW", 1000);
  if (R->SubType == "CIDFontType0" && R->FontName.starts_with("HeiseiKakuGo-W5")) FillHeiseiKakuGoW5Widths(R->CIDWidths);
  else ParseCIDWidths(Get<TPDFArray>(Dict, "W"), R->CIDWidths, ResolveFn());
  if (const auto* DW2 = Get<TPDFArray>(Dict, "DW2"); DW2 && DW2->Count() == 2) {
    const auto* V = PDFAs<TPDFNumeric>(Resolve(DW2->Items(0)));
    const auto* W1 = PDFAs<TPDFNumeric>(Resolve(DW2->Items(1)));
    if (V && W1) {
      R->DW2_v = V->AsInteger();
      R->DW2_w1 = W1->AsInteger();
    }
  }
  R->W2 = ParseW2(Get<TPDFArray>(Dict, "W2"), ResolveFn());
  // The map belongs to TrueType CIDFonts; a CFF CIDFont embedded as OpenType reaches
  // its glyphs by index too, and files that give it a map mean it as both peers read it.
  if (R->SubType != "CIDFontType2" && !(R->SubType == "CIDFontType0" && EmbedsOpenType())) return;
  TPDFObject* Map = Dict->FindValueByKeyName("CIDToGIDMap");
  if (PDFAs<TPDFStream>(Resolve(Map))) {
    const std::string Bytes = C.ReadStream(Map);
    // Two big-endian bytes per CID, capped at 65536 entries, with an odd trailing byte ignored.
    // For example, bytes 00 05 00 07 map CID 0 to 5 and CID 1 to 7.
    const std::size_t N = std::min<std::size_t>(Bytes.size() / 2, 0x10000);
    R->CIDToGIDMap.resize(N);
    for (std::size_t I = 0; I < N; ++I)
      R->CIDToGIDMap[I] = static_cast<std::uint16_t>((static_cast<unsigned char>(Bytes[2 * I]) << 8) |
                                                     static_cast<unsigned char>(Bytes[2 * I + 1]));
    R->HasOwnCIDToGIDMap = true;
  } else if (const auto* Name = PDFAs<TPDFName>(Resolve(Map)); Name && R->CIDEncoding.empty()) {
    R->CIDEncoding = Name->Value();
  }
}

void TPDFFontCollection::TAnalysis::ReadWidths() {
  // Standard-font widths come first. The CID width tables or the Widths array then override them.
  if (R->StandardRow == kStandardSymbolRow) {
    // Widths go by the Symbol glyph names; the record's names are "U+" keys by then.
    TPDFGlyphNames Names = BuildBaseEncoding(beSymbol);
    ApplyDifferencesArray(Names, Differences, ResolveFn());
    FillStandardFontWidths(R->StandardRow, Names, R->Widths);
  } else if (R->StandardRow > 0) {
    FillStandardFontWidths(R->StandardRow, R->Encoding, R->Widths);
  }
  if (R->SubType == "CIDFontType0" || R->SubType == "CIDFontType2") {
    ReadCIDWidths();
    return;
  }
  const auto* First = Get<TPDFNumeric>(Dict, "FirstChar");
  const auto* Last = Get<TPDFNumeric>(Dict, "LastChar");
  const auto* Widths = Get<TPDFArray>(Dict, "Widths");
  // FirstChar and LastChar are recorded even when Widths is missing, and in that case the earlier
  // widths stay.
  if (First) R->FirstChar = First->AsInteger();
  if (Last) R->LastChar = Last->AsInteger();
  if (!First || !Last || !Widths) return;
  // Every code is reset to MissingWidth, which also drops standard or substitute widths. For
  // example, FirstChar 30, LastChar 32 and five entries set codes 30-32 and ignore the rest. Codes
  // above 255 stop the loop, and negative codes are skipped.
  R->Widths.fill(R->MissingWidth);
  const std::int64_t F = First->AsInteger();
  const std::int64_t L = std::min<std::int64_t>(Last->AsInteger(), 255);
  for (std::size_t I = 0; I < Widths->Count(); ++I) {
    const std::int64_t Code = F + static_cast<std::int64_t>(I);
    if (Code > L) break;
    if (Code < 0) continue;
    const auto* W = PDFAs<TPDFNumeric>(Resolve(Widths->Items(static_cast<std::int64_t>(I))));
    const double V = W ? W->AsDouble() : 0;
    // Non-numeric or non-finite entries give width 0.
    R->Widths[static_cast<std::size_t>(Code)] = std::isfinite(V) ? V : 0;
  }
}

// A ToUnicode stream is parsed, and its bfranges that fit in 16 bits go to DisplayCS2 with 1 to 4
// result units. A name in place of the stream gives an identity map.
void TPDFFontCollection::TAnalysis::ReadToUnicode(TPDFDictionary* From, TPDFFontCollectionData& Record) {
  TPDFObject* ToUnicode = From ? From->FindValueByKeyName("ToUnicode") : nullptr;
  TPDFObject* Value = Resolve(ToUnicode);
  if (PDFAs<TPDFStream>(Value)) {
    Record.ToUnicodeMap = TLorvanePDFLibraryCMapParser().ParseCMap(C.ReadStream(ToUnicode));
    for (const auto& Range : Record.ToUnicodeMap->FBFRanges) {
      if (Range.StartCode > 0xFFFF || Range.EndCode > 0xFFFF || Range.EndCode < Range.StartCode) continue;
      TPDFCMapEntry E;
      E.StartCode = static_cast<std::uint16_t>(Range.StartCode);
      E.EndCode = static_cast<std::uint16_t>(Range.EndCode);
      E.ResultCodes.assign(Range.Value.begin(), Range.Value.begin() + std::clamp<int>(Range.ValueCount, 1, 4));
      Record.DisplayCS2.push_back(std::move(E));
    }
  } else if (PDFAs<TPDFName>(Value)) {
    Record.ToUnicodeMap = std::make_unique<TLorvanePDFLibraryCMap>();
    Record.ToUnicodeMap->SetIdentityMapping();
  }
  // The text of single-byte codes: the code itself, the glyph name's Unicode, then ToUnicode.
  TPDFGlyphNames Names = Record.Encoding;
  // A symbolic font's names are "CID:" keys, so without ToUnicode its text comes from the base
  // encoding plus Differences.
  if (Record.Symbolic && !Record.ToUnicodeMap) {
    Names = BuildBaseEncoding(BaseEncoding);
    ApplyDifferencesArray(Names, Differences, ResolveFn());
  }
  for (std::size_t Code = 0; Code < 256; ++Code) {
    Record.DisplayCSW[Code] = std::u16string(1, static_cast<char16_t>(Code));
    if (const int U = GlyphNameToUnicode(Names[Code]); U > 0 && U <= 0xFFFF)
      Record.DisplayCSW[Code] = std::u16string(1, static_cast<char16_t>(U));
  }
  for (const auto& E : Record.DisplayCS2) {
    // Only range codes below 256 reach DisplayCSW. Each unit is offset by the code's distance from
    // the range start, so a range <20><22> to 0x41 gives code 0x21 the text "B". Zero units are
    // left out.
    for (std::uint32_t Code = E.StartCode; Code <= E.EndCode && Code < 256; ++Code) {
      std::u16string Text;
      for (const std::uint32_t Unit : E.ResultCodes)
        if (Unit) Text.push_back(static_cast<char16_t>(Unit + (Code - E.StartCode)));
      Record.DisplayCSW[Code] = std::move(Text);
    }
  }
}

TPDFFontCollectionData* TPDFFontCollection::TAnalysis::Run(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  R = std::make_unique<TPDFFontCollectionData>();
  // "Arial" is the name used when the dictionary has no BaseFont. A missing dictionary still
  // yields a record with the Standard encoding.
  R->FontName = "Arial";
  Dict = PDFAs<TPDFDictionary>(Resolve(RefOrDict));
  if (const auto* Ref = PDFAs<TPDFIndRef>(RefOrDict)) R->ObjNum = Ref->ObjNum();
  if (!Dict) {
    R->Encoding = BuildBaseEncoding(beStandard);
    return &C.Append(std::move(R));
  }
  R->SubType = NameOf(Dict, "Subtype");
  // 1-3: descriptor, missing width, font name.
  Desc = Get<TPDFDictionary>(Dict, "FontDescriptor");
  if (const auto* MW = Get<TPDFNumeric>(Desc, "MissingWidth"); MW && std::isfinite(MW->AsDouble()))
    R->MissingWidth = MW->AsDouble();
  R->Widths.fill(R->MissingWidth);
  if (const auto* Base = Get<TPDFName>(Dict, "BaseFont")) {
    R->FontName = Base->Value();
    // A subset name has a six-character tag and then "+", as in "ABCDEF+Name". The size check
    // requires at least one character after the "+".
    R->Subsetted = R->FontName.size() > 7 && R->FontName[6] == '+';
  }
  // 4: encoding; the Differences wait until the program has had its say.
  TPDFObject* Enc = Resolve(Dict->FindValueByKeyName("Encoding"));
  if (const auto* Name = PDFAs<TPDFName>(Enc)) {
    HasEncodingName = HasNamedBaseEncoding = true;
    BaseEncoding = BaseEncodingFromName(Name->Value());
  } else if (auto* EncDict = PDFAs<TPDFDictionary>(Enc)) {
    // A dictionary counts as having a named base when BaseEncoding is one of the five known names.
    // A missing or unknown name maps to beStandard and does not count.
    const std::string Base = NameOf(EncDict, "BaseEncoding");
    BaseEncoding = BaseEncodingFromName(Base);
    // A named base encoding overrides the program's own one just as a plain encoding name
    // does; only a dictionary without it builds on the program's encoding.
    HasNamedBaseEncoding = Base == "StandardEncoding" || BaseEncoding != beStandard;
    Differences = Get<TPDFArray>(EncDict, "Differences");
  }
  // 5: bounding box.
  ReadBBox(Dict);
  if (R->SubType == "Type0") {
    // 7: the descendant carries the record; a Type0 below a Type0 is not followed.
    TPDFFontCollectionData* Record = nullptr;
    // The descendant is followed only when there is exactly one and this Type0 is not itself below
    // a parent. When the descendant yields a record, this analysis's own R is discarded.
    if (const auto* Kids = Get<TPDFArray>(Dict, "DescendantFonts"); Kids && Kids->Count() == 1 && !ParentDict)
      Record = TAnalysis(C).Run(Kids->Items(0), Dict);
    if (!Record) {
      R->Encoding = BuildBaseEncoding(BaseEncoding);
      Record = &C.Append(std::move(R));
    }
    Record->IsComposite = true;
    // A one-byte encoding CMap marks the font single-byte. Without a registered encoding CMap, a
    // one-byte ToUnicode CMap does the same.
    if (const auto* CMap = C.CMapList.CMap(Record->GIDToCIDMap); CMap && CMap->FSingleByteCMap)
      Record->SingleByteCMap = true;
    // The Type0's ToUnicode fills the descendant's record, because the descendant skipped
    // ReadToUnicode when it had a parent.
    ReadToUnicode(Dict, *Record);
    if (Record->ToUnicodeMap && Record->ToUnicodeMap->FSingleByteCMap && Record->GIDToCIDMap < 0)
      Record->SingleByteCMap = true;
    return Record;
  }
  R->Encoding = BuildBaseEncoding(BaseEncoding);
  if (R->SubType == "CIDFontType0" || R->SubType == "CIDFontType2") ReadCIDFont(ParentDict);
  // Vertical writing follows the CMap name's suffix, e.g. "UniJIS-UCS2-V".
  R->Vertical = R->CIDEncoding.ends_with("-V");
  if (R->SubType == "Type3") {
    R->Type3Dict = Dict;
    // FontMatrix is taken only when all six entries are finite numbers. Otherwise it stays at its
    // default.
    R->FontMatrix = {};
    if (const auto* M = Get<TPDFArray>(Dict, "FontMatrix"); M && M->Count() == 6) {
      double V[6];
      bool Ok = true;
      for (std::size_t I = 0; I < 6; ++I) {
        const auto* N = PDFAs<TPDFNumeric>(Resolve(M->Items(static_cast<std::int64_t>(I))));
        Ok = Ok && N && std::isfinite(N->AsDouble());
        V[I] = N ? N->AsDouble() : 0;
      }
      if (Ok) R->FontMatrix = {V[0], V[1], V[2], V[3], V[4], V[5]};
    }
    // 8: the glyph procedures, decoded once for the record's life.
    if (C.FInstallFonts) {
      // The Type3 rasterizer uses the collection's own object lookup and decrypt/encrypt
      // callbacks, so it reads the glyph streams the same way ReadStream does.
      auto Type3 = std::make_unique<TPDFType3Rasterizer>();
      Type3->FOnFindObject = C.FOnFindObject;
      Type3->FOnDecrypt = C.FOnDecrypt;
      Type3->FOnEncrypt = C.FOnEncrypt;
      Type3->LoadFromPDFDict(Dict);
      R->Rasterizer = std::move(Type3);
    }
  } else if (R->SubType == "TrueType" || R->SubType == "CIDFontType2") {
    ReadTrueType();
  } else {
    ReadType1();
  }
  // The Symbol font's names become "U+" keys. Its widths are read from the Symbol names in
  // ReadWidths instead.
  if (R->StandardRow == kStandardSymbolRow) R->Encoding = SymbolUnicodeGlyphKeys();
  // ZapfDingbats names its glyphs a1 ... a191 by its own encoding; the standard Latin names
  // a missing Encoding would give select nothing in a dingbats program.
  if (R->StandardRow == kStandardDingbatsRow && !HasEncodingName)
    for (int Code = 0; Code < 256; ++Code)
      R->Encoding[static_cast<std::size_t>(Code)] = std::string(DingbatsGlyphName(static_cast<std::uint8_t>(Code)));
  Fallback();
  // 12: widths from the final glyph names.
  if (!DifferencesSetAside && R->StandardRow != kStandardSymbolRow) ApplyDifferencesNow();
  ReadWidths();
  // 13: the record and its text.
  TPDFFontCollectionData& Record = C.Append(std::move(R));
  if (!ParentDict) ReadToUnicode(Dict, Record);
  return &Record;
}

// ---------------------------------------------------------------------------------

TPDFFontCollection::TPDFFontCollection() = default;
TPDFFontCollection::~TPDFFontCollection() = default;

TPDFObject* TPDFFontCollection::Resolve(TPDFObject* O) const {
  // Indirect references go through FOnFindObject when it is set, and through PDFResolve otherwise.
  // Other objects are returned unchanged.
  if (auto* Ref = PDFAs<TPDFIndRef>(O)) return FOnFindObject ? FOnFindObject(*Ref) : PDFResolve(O);
  return O;
}

std::string TPDFFontCollection::ReadStream(TPDFObject* RefOrStream) const {
  auto* Stream = PDFAs<TPDFStream>(Resolve(RefOrStream));
  if (!Stream) return {};
  auto* Ref = PDFAs<TPDFIndRef>(RefOrStream);
  // Ref is null when a direct stream is passed. The decrypt callback runs before decoding and the
  // encrypt callback runs after it, on the same stream and reference. A non-stream gives an empty
  // string.
  if (FOnDecrypt) FOnDecrypt(Stream, Ref);
  std::string Data = Stream->GetDecodedStream();
  if (FOnEncrypt) FOnEncrypt(Stream, Ref);
  return Data;
}

TPDFFontCollectionData& TPDFFontCollection::Append(std::unique_ptr<TPDFFontCollectionData> Data) {
  // Records are held by unique_ptr, so the returned reference stays valid as FFontData grows.
  FFontData.push_back(std::move(Data));
  return *FFontData.back();
}

void TPDFFontCollection::IndexObjNum(std::int32_t ObjNum, std::size_t Index) {
  // FMapObjNum is kept sorted and FMapIndex parallel to it. Inserting at the same position keeps
  // each pair aligned.
  const auto It = std::lower_bound(FMapObjNum.begin(), FMapObjNum.end(), ObjNum);
  const auto Pos = It - FMapObjNum.begin();
  FMapObjNum.insert(It, ObjNum);
  FMapIndex.insert(FMapIndex.begin() + Pos, Index);
}

TPDFFontCollectionData* TPDFFontCollection::AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  return TAnalysis(*this).Run(RefOrDict, ParentDict);
}

TPDFFontCollectionData* TPDFFontCollection::GetFontData(TPDFObject* Ref) {
  const auto* IndRef = PDFAs<TPDFIndRef>(Ref);
  // A direct dictionary is analysed again on every call and is never indexed.
  if (!IndRef) return Ref ? GetFontDataFromDict(PDFAs<TPDFDictionary>(Ref)) : nullptr;
  const std::int32_t ObjNum = IndRef->ObjNum();
  if (const auto It = std::lower_bound(FMapObjNum.begin(), FMapObjNum.end(), ObjNum);
      It != FMapObjNum.end() && *It == ObjNum) {
    FFoundFontData = FFontData[FMapIndex[static_cast<std::size_t>(It - FMapObjNum.begin())]].get();
    return FFoundFontData;
  }
  TPDFFontCollectionData* Record = AnalyseFont(Ref, nullptr);
  Record->ObjNum = ObjNum;
  // For a Type0 font, Run returns the descendant's record, so its index is found by pointer. The
  // record's ObjNum becomes the outer font's number.
  const auto Index = static_cast<std::size_t>(
      std::find_if(FFontData.begin(), FFontData.end(), [&](const auto& D) { return D.get() == Record; }) -
      FFontData.begin());
  IndexObjNum(ObjNum, Index);
  FFoundFontData = Record;
  return Record;
}

TPDFFontCollectionData* TPDFFontCollection::FastGetFontData(std::int32_t ObjNum) {
  // An unknown ObjNum leaves the previous selection in place, null included, and returns it.
  if (const auto It = std::lower_bound(FMapObjNum.begin(), FMapObjNum.end(), ObjNum);
      It != FMapObjNum.end() && *It == ObjNum)
    FFoundFontData = FFontData[FMapIndex[static_cast<std::size_t>(It - FMapObjNum.begin())]].get();
  return FFoundFontData;
}

TPDFFontCollectionData* TPDFFontCollection::GetFontDataFromDict(TPDFDictionary* Dict) {
  FFoundFontData = AnalyseFont(Dict, nullptr);
  return FFoundFontData;
}

int TPDFFontCollection::GetCodeList(std::string_view Text, std::vector<TCMapCode>& CodeList) const {
  const TPDFFontCollectionData* R = FFoundFontData;
  // With no selection, or a font without CIDSystemInfo, the bytes are split as two-byte codes.
  // With CIDSystemInfo but no registered CMap, or with empty text, no codes are produced. A CMap
  // split that yields none falls back to two-byte codes.
  if (!R || R->CIDSystemInfo.empty()) return SplitTwoByteCodes(Text, CodeList);
  if (R->GIDToCIDMap < 0 || Text.empty()) return 0;
  const int N = CMapList.ResourceCMapCodeSplit(R->GIDToCIDMap, Text, CodeList);
  return N > 0 ? N : SplitTwoByteCodes(Text, CodeList);
}

std::u16string TPDFFontCollection::GetWideMap(std::uint32_t CharCode) const {
  const TPDFFontCollectionData* R = FFoundFontData;
  if (!R) return {};
  // A composite code takes the first DisplayCS2 range that holds it, offset as in ReadToUnicode.
  // When there are no ranges, a font with CIDSystemInfo gives the code itself and any other gives
  // empty text.
  if (R->IsComposite) {
    for (const auto& E : R->DisplayCS2) {
      if (CharCode < E.StartCode || CharCode > E.EndCode) continue;
      std::u16string Text;
      for (const std::uint32_t Unit : E.ResultCodes)
        if (Unit) Text.push_back(static_cast<char16_t>(Unit + (CharCode - E.StartCode)));
      return Text;
    }
    if (R->DisplayCS2.empty() && !R->CIDSystemInfo.empty()) return std::u16string(1, static_cast<char16_t>(CharCode));
    return {};
  }
  if (CharCode > 255) return {};
  const auto& Text = R->DisplayCSW[CharCode];
  // An empty entry gives the code itself as one UTF-16 unit.
  return Text.empty() ? std::u16string(1, static_cast<char16_t>(CharCode)) : Text;
}

TPDFShownGlyph TPDFFontCollection::CompositeGlyph(const TPDFFontCollectionData& R, std::uint32_t Code,
                                                  int CodeSize) const {
  std::int64_t Key = Code;
  bool FromToUnicode = false;
  // ToUnicode picks the key only for fonts that are not embedded. An identity map keeps the code,
  // and any other map uses the first Unicode unit it gives.
  if (R.ToUnicodeMap && !R.Embedded) {
    TCMapUnits Units{};
    if (R.ToUnicodeMap->FIdentityMapping) {
      FromToUnicode = true;
    } else if (R.ToUnicodeMap->GetValue(Code, Units, CodeSize) > 0) {
      Key = Units[0];
      FromToUnicode = true;
    }
  }
  // Every code goes through the encoding CMap, an embedded one too, and the one-byte code
  // 32 like any other (value and length pick its mapping); only when nothing maps it does
  // it stay a space of its own.
  const bool SingleByteSpace = Code == 32 && R.SingleByteCMap && CodeSize <= 1;
  bool Mapped = false;
  std::int64_t CMapCID = -1;
  if (!FromToUnicode) {
    if (const int CID = CMapList.ResourceCMapGetValue(R.GIDToCIDMap, Code, CodeSize); CID >= 0) {
      Key = CID;
      Mapped = true;
    }
  }
  std::int64_t N = Key;
  // A GID is derived only for embedded fonts or fonts without ToUnicode. A CIDToGIDMap entry of 0,
  // or a key outside the map, keeps the key itself, e.g. CID 34 with entry 0 draws GID 34.
  if (R.Embedded || !R.ToUnicodeMap) {
    if (SingleByteSpace && !Mapped) {
      N = 32;
    } else if (!R.CIDToGIDMap.empty()) {
      const std::uint16_t G = Key >= 0 && static_cast<std::size_t>(Key) < R.CIDToGIDMap.size()
                                  ? R.CIDToGIDMap[static_cast<std::size_t>(Key)]
                                  : 0;
      N = G ? G : Key;
    } else if (R.AdobeGIDType0 && !R.Embedded) {
      // The clamp keeps the value in int range. Keys outside 1-354 get -1 and stay unchanged.
      const int U = AdobeCIDUnicode(static_cast<int>(std::clamp<std::int64_t>(Key, -1, 100000)));
      N = U == -1 ? Key : (R.SubType != "CIDFontType0" ? U - 2 : U);
    }
  }
  TPDFShownGlyph G;
  G.Code = Code;
  G.Key = DecimalKey("GID:", N);
  // Width is looked up by the key first. CID fonts then try the encoding CMap's CID, and DW
  // applies when neither is found.
  std::optional<int> W = R.CIDWidths.Find(Key);
  if (!W && (R.SubType == "CIDFontType0" || R.SubType == "CIDFontType2")) {
    CMapCID = CMapList.ResourceCMapGetValue(R.GIDToCIDMap, Code, CodeSize);
    if (CMapCID >= 0) W = R.CIDWidths.Find(CMapCID);
  }
  G.Width = W.value_or(R.CIDWidths.Default);
  G.IsSpace = SingleByteSpace;
  // The vertical advance is DW2's w1 unless a W2 range covers the key.
  G.VerticalAdvance = R.DW2_w1;
  for (const auto& E : R.W2)
    if (Key >= E.StartCID && Key <= E.EndCID) {
      G.VerticalAdvance = E.w1y;
      break;
    }
  return G;
}

TPDFShownGlyph TPDFFontCollection::GlyphOf(std::uint32_t Code, int CodeSize) const {
  const TPDFFontCollectionData* R = FFoundFontData;
  // With no selection, or a simple-font code above 255, the glyph has an empty key and zero width.
  if (!R) return {Code, {}, 0, false, 0};
  if (R->IsComposite) return CompositeGlyph(*R, Code, CodeSize);
  if (Code > 255) return {Code, {}, 0, false, 0};
  // A simple font indexes Encoding and Widths directly by code, and only code 32 is flagged as a
  // space.
  return {Code, R->Encoding[Code], R->Widths[Code], Code == 32, 0};
}

void TPDFFontCollection::GetGlyphs(std::string_view Text, std::vector<TPDFShownGlyph>& Out) const {
  const TPDFFontCollectionData* R = FFoundFontData;
  if (!R) return;
  if (!R->IsComposite) {
    // Output is appended to Out without clearing it. A simple font gives one glyph per byte, and a
    // composite font gives one per code from GetCodeList, with that code's size.
    for (const char Byte : Text) Out.push_back(GlyphOf(static_cast<unsigned char>(Byte)));
    return;
  }
  std::vector<TCMapCode> Codes;
  GetCodeList(Text, Codes);
  for (const TCMapCode Code : Codes) Out.push_back(CompositeGlyph(*R, Code.Value, Code.Size));
}

}  // namespace rastelle
