#pragma once
// Type 1 (PFB, PFA and the three portions of an embedded FontFile) and CFF (bare,
// CID-keyed, or the "CFF " table of an OpenType font) font programs. Both charstring
// formats are translated into one command list of text items, from which glyph outlines
// are built in font units and cached per glyph key.
//
// Command items: "hsbw(sbx,wx)", "sbw(sbx,sby,wx,wy)", "rmoveto(dx,dy)",
// "setcurrentpoint(x,y)", "rlineto(dx,dy)", "rrcurveto(6 values)" (Type 2 items carry a
// suffix naming their source operator), "flex(14 values: the reference point and six
// control points, each relative to the one before)", "t2flex(12 relative values,depth)",
// "closepath", "endchar", "seac(asb,adx,ady)", and hint items that drawing ignores.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/PDFGlyphOutline.h"

namespace rastelle {

// The stream lengths of an embedded Type 1 program (FontFile Length1/2/3).
struct TPDFType1Lengths {
  std::int64_t Length1 = 0;
  std::int64_t Length2 = 0;
  std::int64_t Length3 = 0;
};

class TPDFType1Decoder {
 public:
  // Type 1 loading. LoadPFBFromString takes PFB segments or a plain PostScript font
  // program (binary or hex eexec section). Each returns true when glyphs were found.
  bool LoadPFBFromFile(const std::string& Path);
  bool LoadPFBFromString(std::string_view Data);
  bool LoadPFBFromStream(std::string_view Data) { return LoadPFBFromString(Data); }
  bool LoadPFBFromPDFStream(std::string_view Data, const TPDFType1Lengths& Lengths);
  // The steps of a Type 1 load, on the portions already set.
  bool DecodeFontDict();
  bool DecodeEncryptedPortion();
  std::string DecryptedEncryptionPortion() const;

  // CFF loading: a bare CFF program (Type1C, CIDFontType0C) or an OpenType font.
  bool LoadCFFFromStream(std::string_view Data);
  bool LoadCFFFromPDFStream(std::string_view Data) { return LoadCFFFromStream(Data); }
  bool LoadOpenTypeFromStream(std::string_view Data, int FaceIndex = 0);
  // Treat the next CFF program as CID-keyed even without ROS (call before loading).
  void ForceCIDFont() { FForceCIDFont = true; }

  std::array<std::string, 256> GetEncoding() const { return FEncoding; }
  int GetCharStringCount() const { return static_cast<int>(FCharStringNames.size()); }
  std::string GetCharStringName(int Index) const;
  // Index of the charstring a glyph key selects, -1 when none.
  int FindCharString(std::string_view Key) const;

  // Translation into FCharStack; true when the glyph exists.
  bool DecodeCharstring(std::string_view Key);
  bool DecodeType1Charstring(std::string_view Decrypted);
  bool DecodeType2Charstring(std::string_view Charstring);
  const std::vector<std::string>& CharStack() const { return FCharStack; }
  // The advance width of a glyph in font units: hsbw/sbw for Type 1; for CFF the
  // charstring's width operand plus nominalWidthX, or defaultWidthX. False when the key
  // finds no glyph.
  bool GetGlyphWidth(std::string_view Key, double& Width);

  // FontMatrix[0] × 1000, 1.0 when zero: outlines are multiplied by this for drawing.
  double FontMatrixScaling() const { return FFontMatrixScaling; }
  // The whole FontMatrix × 1000 (a b c d e f), for programs that slant, stretch or move
  // their glyphs; {S 0 0 S 0 0} with S = FontMatrixScaling when the program sets no more.
  std::array<double, 6> GlyphMatrix() const;
  const std::array<double, 4>& FontBBox() const { return FFontBBox; }
  bool IsCIDFont() const { return FIsCIDFont; }
  int CharStringType() const { return FCharStringType; }
  int LenIV() const { return FLenIV; }
  bool HasGlyphs() const { return !FCharStringValues.empty(); }
  const std::string& ClearTextPortion() const { return FClearTextPortion; }

  // The glyph's outline in font units, cached; empty when the key finds no glyph.
  const TPDFGlyphOutline& GetGlyphOutline(const std::string& Key);
  std::size_t CachedShapeCount() const { return FCharShapes.size(); }
  // Builds an outline from a command list.
  static void BuildOutline(const std::vector<std::string>& Commands, TPDFGlyphOutline& Out);

  // The standard Type 1 cipher: drops the first Skip plain bytes.
  static std::string Decrypt(std::string_view Cipher, std::uint16_t Key, std::size_t Skip);
  // Pushes a charstring operand. Values are kept finite and within ±1e9 so that every
  // later conversion to an index or code is defined; the stack is capped.
  static void PushOperand(std::vector<double>& Stack, double V);
  // The number that the byte V (already read) starts at Code[I], I moving past its
  // bytes; false when V starts no number. Both charstring formats take 32..254 as one or
  // two bytes and 255 as four: an integer in Type 1, 16.16 fixed point in Type 2, which
  // also reads 28 as a 16-bit integer. Bytes beyond the end read as 0.
  static bool ReadCharstringNumber(std::string_view Code, std::size_t& I, int V, bool Type2, double& Out);

 private:
  struct TCFFWidths {
    double Default = 0;
    double Nominal = 0;
  };
  struct TType1Run;
  struct TType2Run;
  void Reset();
  // FontMatrix values as the program writes them (six, or fewer in a damaged program).
  void SetFontMatrix(std::span<const double> V);
  bool SplitPlainProgram(std::string_view Data);
  void ParsePrivate(std::string_view Text);
  void AddCharString(std::string Name, std::string_view Value);
  bool Type1Exec(TType1Run& S, std::string_view Code, int Depth);
  bool Type1Other(TType1Run& S);
  bool Type2Exec(TType2Run& S, std::string_view Code, int Depth);
  bool Type2Seac(TType2Run& S, int Depth);
  bool LoadCFF(std::string_view Data);
  const std::vector<std::string_view>& LocalSubrs() const;
  TCFFWidths CurrentWidths() const;
  void Emit(std::string_view Name, const double* Args, std::size_t Count, std::string_view Suffix = {});

  std::vector<std::string_view> FSubrs;
  std::vector<std::string_view> FGlobalSubrs;
  std::vector<std::vector<std::string_view>> FCIDSubrs;
  std::vector<std::uint8_t> FCIDSelect;
  TCFFWidths FWidths;                    // of the top Private DICT
  std::vector<TCFFWidths> FCIDWidths;    // one per Font DICT
  double FGlyphWidth = 0;                // of the glyph translated last
  std::string FClearTextPortion, FEncryptedPortion, FFixedContentPortion;
  std::vector<std::string> FCharStack;
  std::vector<std::string> FCharStringNames;
  std::vector<std::string_view> FCharStringValues;
  std::unordered_map<std::string, int> FNameIndex;
  int FFDSel = -1;
  std::string FRDAlias = "RD", FNDAlias = "ND", FNPAlias = "NP";
  int FCharStringType = 1;
  std::array<std::string, 256> FEncoding;
  std::array<double, 4> FFontBBox{};
  double FFontMatrixScaling = 1.0;
  std::optional<std::array<double, 6>> FFontMatrix;  // × 1000, when the program gives all six
  bool FIsCIDFont = false;
  bool FForceCIDFont = false;
  int FLenIV = 4;
  std::unordered_map<std::string, TPDFGlyphOutline> FCharShapes;
  // Owned bytes the subroutine and charstring views point into; held by pointer so that
  // moving a decoder keeps the views valid. Decoders are not copied.
  std::unique_ptr<std::string> FData = std::make_unique<std::string>();
  std::size_t FWork = 0;  // charstring bytes interpreted for the current glyph
};

}  // namespace rastelle
