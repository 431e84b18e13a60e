#pragma once
// The rasterizers that draw from a font program read by this engine: TrueType (embedded,
// installed, the dingbats font) and Type 1 / CFF / OpenType CFF. They answer glyph
// outlines by glyph key in 1000-unit glyph space, each built once and kept.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/fonts/PDFFontRasterizer.h"
#include "pdf/fonts/PDFTrueTypeParser.h"
#include "pdf/fonts/PDFTrueTypeRasterizer2.h"
#include "pdf/fonts/PDFType1Decoder.h"

namespace rastelle {

// Glyph-name knowledge of the text layer (Adobe Glyph List, the dingbats names) for the
// TrueType lookup of glyph names.
const TPDFGlyphNameMap& TextGlyphNameMap();

class TPDFTrueTypeProgramRasterizer : public TPDFFontRasterizer {
 public:
  // False when Data is no TrueType program (or a face without glyphs).
  bool Load(std::shared_ptr<const std::string> Data, int FaceIndex, std::uint32_t Flags, bool IsZapfDingbats);

  bool Symbolic() const override { return FFont.Symbolic(); }
  bool HasCFFTable() const override { return FFont.HasCFFTable(); }
  std::optional<double> GlyphWidth(std::string_view Name) const override;
  const TPDFGlyphOutline* GetGlyphOutline(const std::string& Key) override;
  const TPDFTrueTypeRasterizer2& Font() const { return FFont; }

 private:
  TPDFTrueTypeRasterizer2 FFont;
};

// Type 1 (PFB/PFA or the portions of an embedded FontFile), bare CFF (Type1C,
// CIDFontType0C) and OpenType fonts with a "CFF " table. Outlines go from font units to
// glyph space through the program's whole FontMatrix (times 1000), so slanted and
// extended variants keep their shape. An OpenType font also keeps its sfnt tables, so
// that keys the CFF program cannot name (codes of a symbolic font, Unicode values) still
// find glyphs through its cmap.
class TPDFType1ProgramRasterizer : public TPDFFontRasterizer {
 public:
  bool LoadType1(std::string_view Data, std::int64_t Length1, std::int64_t Length2, std::int64_t Length3);
  bool LoadCFF(std::string_view Data);
  bool LoadOpenType(std::shared_ptr<const std::string> Data, int FaceIndex, std::uint32_t Flags);

  double FontMatrixScaling() const override { return FDecoder.FontMatrixScaling(); }
  std::optional<std::array<std::string, 256>> BuiltInEncoding() const override;
  std::optional<double> GlyphWidth(std::string_view Name) const override;
  const TPDFGlyphOutline* GetGlyphOutline(const std::string& Key) override;
  TPDFType1Decoder& Decoder() { return FDecoder; }

 private:
  // The key the CFF program knows the glyph by, or empty when none.
  std::string ProgramKey(const std::string& Key) const;

  mutable TPDFType1Decoder FDecoder;  // width queries run the charstring interpreter
  std::unique_ptr<TPDFTrueTypeParser> FSfnt;
  bool FSymbolic = false;
  std::unordered_map<std::string, TPDFGlyphOutline> FScaled;
};

}  // namespace rastelle
