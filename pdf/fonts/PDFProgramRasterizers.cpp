/*
 * Adapts the engine's own font readers to the rasterizer interface. The TrueType rasterizer passes
 * glyph keys straight to its font object. The Type 1 rasterizer first turns a key into a name its
 * decoder knows, trying Unicode names and an OpenType cmap, and for a non-identity glyph matrix
 * transforms and caches the outline. Both use one name map, built on first use, for glyph-name and
 * Unicode lookups.
 */
#include "pdf/fonts/PDFProgramRasterizers.h"

#include <array>
#include <cstdio>
#include <map>

#include "pdf/fonts/PDFEncodings.h"
#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFGlyphList.h"

namespace rastelle {

namespace {

class TTextGlyphNameMap : public TPDFGlyphNameMap {
 public:
  TTextGlyphNameMap() {
    // Latin names by Unicode, for fonts that name their glyphs only in the post table.
    for (int Base : {beStandard, beWinAnsi, beMacRoman, bePDFDoc, beSymbol})
      for (const std::string& Name : BuildBaseEncoding(Base))
        if (const int U = GlyphNameToUnicode(Name); U > 0) FNames.emplace(U, Name);
    for (int Code = 0; Code < 256; ++Code) {
      const std::string_view Name = DingbatsGlyphName(static_cast<std::uint8_t>(Code));
      if (!Name.empty()) FDingbats.emplace(std::string(Name), DingbatsToUnicode(static_cast<std::uint8_t>(Code)));
    }
  }
  int NameToUnicode(std::string_view Name) const override {
    const int U = GlyphNameToUnicode(Name);
    // Glyph List names are tried first; other names fall back to UnicodeOfUniName.
    return U > 0 ? U : UnicodeOfUniName(Name);
  }
  std::string UnicodeToName(int Unicode) const override {
    const auto It = FNames.find(Unicode);
    return It == FNames.end() ? std::string() : It->second;
  }
  int DingbatsUnicode(std::string_view Name) const override {
    const auto It = FDingbats.find(std::string(Name));
    // A stored Unicode of 0 counts as unknown, like a missing name: both give -1.
    return It == FDingbats.end() || It->second == 0 ? -1 : It->second;
  }

 private:
  std::map<int, std::string> FNames;
  std::map<std::string, int, std::less<>> FDingbats;
};

// M maps font units to the 1000-unit glyph space: the program's FontMatrix × 1000.
TPDFGlyphOutline Transformed(const TPDFGlyphOutline& In, const std::array<double, 6>& M) {
  // x' = M0·x + M2·y + M4 and y' = M1·x + M3·y + M5. With M = {1,0,0.2,1,0,0}, the point (100,500)
  // becomes (200,500); this is how a slanted program's shear reaches the outline.
  auto X = [&](const TPDFOutlinePoint& P) { return P.X * M[0] + P.Y * M[2] + M[4]; };
  auto Y = [&](const TPDFOutlinePoint& P) { return P.X * M[1] + P.Y * M[3] + M[5]; };
  TPDFGlyphOutline Out;
  Out.Reserve(In.Count());
  for (const TPDFOutlineCommand& C : In.Commands()) {
    switch (C.Op) {
      case ooMoveTo: Out.MoveTo(X(C.P[0]), Y(C.P[0])); break;
      case ooLineTo: Out.LineTo(X(C.P[0]), Y(C.P[0])); break;
      case ooCurveTo: Out.CurveTo(X(C.P[0]), Y(C.P[0]), X(C.P[1]), Y(C.P[1]), X(C.P[2]), Y(C.P[2])); break;
      case ooClosePath: Out.ClosePath(); break;
    }
  }
  // Finish closes the last contour and drops a trailing empty move, since the source outline may
  // end open.
  Out.Finish();
  return Out;
}

}  // namespace

const TPDFGlyphNameMap& TextGlyphNameMap() {
  // Function-local static: built on the first call, then shared by every rasterizer.
  static const TTextGlyphNameMap Map;
  return Map;
}

// --- TrueType ------------------------------------------------------------------------

bool TPDFTrueTypeProgramRasterizer::Load(std::shared_ptr<const std::string> Data, int FaceIndex, std::uint32_t Flags,
                                         bool IsZapfDingbats) {
  FFont.SetGlyphNameMap(&TextGlyphNameMap());
  FFont.SetFlags(Flags);
  FFont.SetZapfDingbats(IsZapfDingbats);
  // A face that loads but has neither glyph outlines nor a CFF table counts as a failure.
  return FFont.LoadFromShared(std::move(Data), FaceIndex) && (FFont.HasGlyphs() || FFont.HasCFFTable());
}

std::optional<double> TPDFTrueTypeProgramRasterizer::GlyphWidth(std::string_view Name) const {
  const int Glyph = FFont.Parser().HasPostName(Name);
  if (Glyph < 0) return std::nullopt;
  return FFont.Parser().GetWidth(Glyph);
}

const TPDFGlyphOutline* TPDFTrueTypeProgramRasterizer::GetGlyphOutline(const std::string& Key) {
  const TPDFGlyphOutline& O = FFont.GetGlyphOutline(Key);
  return O.Empty() ? nullptr : &O;
}

// --- Type 1 and CFF ------------------------------------------------------------------

bool TPDFType1ProgramRasterizer::LoadType1(std::string_view Data, std::int64_t Length1, std::int64_t Length2,
                                           std::int64_t Length3) {
  // The portion lengths of an embedded program are often wrong; the whole data read as
  // a font file is the second chance.
  if (Length1 > 0 && Length2 > 0 && FDecoder.LoadPFBFromPDFStream(Data, {Length1, Length2, Length3})) return true;
  // Only this fallback path requires HasGlyphs; a successful portion-based load is accepted as is.
  return FDecoder.LoadPFBFromString(Data) && FDecoder.HasGlyphs();
}

bool TPDFType1ProgramRasterizer::LoadCFF(std::string_view Data) {
  return FDecoder.LoadCFFFromStream(Data) && FDecoder.HasGlyphs();
}

bool TPDFType1ProgramRasterizer::LoadOpenType(std::shared_ptr<const std::string> Data, int FaceIndex, std::uint32_t Flags) {
  if (!Data || !FDecoder.LoadOpenTypeFromStream(*Data, FaceIndex) || !FDecoder.HasGlyphs()) return false;
  // Flag value 4 is kept for the cmap lookup in ProgramKey.
  FSymbolic = (Flags & 4) != 0;
  auto Sfnt = std::make_unique<TPDFTrueTypeParser>();
  // If the sfnt parse fails, the CFF program stays usable and only the cmap fallback is lost.
  if (Sfnt->LoadFromShared(std::move(Data), FaceIndex)) FSfnt = std::move(Sfnt);
  return true;
}

std::optional<std::array<std::string, 256>> TPDFType1ProgramRasterizer::BuiltInEncoding() const {
  std::array<std::string, 256> E = FDecoder.GetEncoding();
  bool Any = false;
  for (std::string& Name : E) {
    // Empty slots become ".notdef" so every code has a name; if all 256 slots are empty, no
    // encoding is reported.
    if (Name.empty()) Name = ".notdef";
    else Any = true;
  }
  if (!Any) return std::nullopt;
  return E;
}

std::string TPDFType1ProgramRasterizer::ProgramKey(const std::string& Key) const {
  if (FDecoder.FindCharString(Key) >= 0) return Key;
  // A Unicode key (the standard Symbol font) finds a named glyph by its Latin or Symbol
  // name, or by its "uniXXXX" name.
  if (const TPDFGlyphKey K = ParseGlyphKey(Key); K.Kind == gkUnicode) {
    std::string Name = TextGlyphNameMap().UnicodeToName(static_cast<int>(K.Number));
    if (!Name.empty() && FDecoder.FindCharString(Name) >= 0) return Name;
    char Uni[8];
    // The code point is cut to 16 bits and written as four uppercase hex digits: 0x3B1 becomes
    // "uni03B1", which with its terminator fills the 8-byte buffer.
    std::snprintf(Uni, sizeof Uni, "uni%04X", static_cast<unsigned>(K.Number & 0xFFFF));
    if (FDecoder.FindCharString(Uni) >= 0) return Uni;
  }
  if (!FSfnt) return {};
  const int Glyph = FSfnt->FindGlyph(Key, FSymbolic, TextGlyphNameMap());
  // The sfnt lookup gives a glyph index, which goes back as a "GID:" key for the decoder.
  return Glyph >= 0 ? MakeGlyphKey("GID:", static_cast<std::uint32_t>(Glyph)) : std::string();
}

std::optional<double> TPDFType1ProgramRasterizer::GlyphWidth(std::string_view Name) const {
  const std::string Key = ProgramKey(std::string(Name));
  double W = 0;
  if (Key.empty() || !FDecoder.GetGlyphWidth(Key, W)) return std::nullopt;
  // The decoder's width is in font units; FontMatrixScaling brings it to glyph space.
  return W * FDecoder.FontMatrixScaling();
}

const TPDFGlyphOutline* TPDFType1ProgramRasterizer::GetGlyphOutline(const std::string& Key) {
  const std::array<double, 6> M = FDecoder.GlyphMatrix();
  // With an identity glyph matrix, the decoder's outline is used directly, without transforming or
  // copying it.
  if (M == std::array<double, 6>{1, 0, 0, 1, 0, 0}) {
    const std::string ProgKey = ProgramKey(Key);
    if (ProgKey.empty()) return nullptr;
    const TPDFGlyphOutline& O = FDecoder.GetGlyphOutline(ProgKey);
    return O.Empty() ? nullptr : &O;
  }
  // Transformed outlines are cached under the caller's key, empty ones included, so a key that
  // names no glyph is resolved only once.
  auto It = FScaled.find(Key);
  if (It == FScaled.end()) {
    const std::string ProgKey = ProgramKey(Key);
    TPDFGlyphOutline O;
    if (!ProgKey.empty()) O = Transformed(FDecoder.GetGlyphOutline(ProgKey), M);
    It = FScaled.emplace(Key, std::move(O)).first;
  }
  return It->second.Empty() ? nullptr : &It->second;
}

}  // namespace rastelle
