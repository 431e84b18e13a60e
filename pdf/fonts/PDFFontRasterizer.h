#pragma once
// The glyph source attached to a font record, and the description of the font program a
// record was analysed with. The font analysis only decides *which* program draws a font
// (embedded bytes, an installed font's file, the built-in dingbats font) and asks the
// loaded program the few questions that change the record (symbolic, built-in encoding,
// widths by glyph name). Loading programs and drawing glyphs belong to the rasterizers;
// a collection without a loader keeps the description and attaches no rasterizer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/fonts/PDFGlyphOutline.h"

namespace rastelle {

enum TPDFFontProgramKind {
  fpNone,
  fpTrueType,   // FontFile2, an installed TrueType face, or the dingbats font
  fpType1,      // FontFile (PFB/PFA portions), or FontFile2 holding "!PS-AdobeFont"
  fpCFF,        // FontFile3 (Type1C, CIDFontType0C), or the "CFF " table of an OpenType face
  fpOpenType,   // FontFile3/OpenType
  fpSystemCJK,  // an installed CJK font drawn by character code (Unicode)
};

struct TPDFFontProgram {
  TPDFFontProgramKind Kind = fpNone;
  std::string Data;         // the program bytes (decoded stream, or the built-in font)
  std::string FileName;     // an installed font's file when Data is empty
  int FaceIndex = 0;        // face within a collection file
  std::string Family;       // the installed family (system fonts)
  bool Bold = false, Italic = false;  // style asked of a system font
  int Charset = 0;          // charset of a CJK system font
  std::int64_t Length1 = 0, Length2 = 0, Length3 = 0;  // Type 1 portion lengths
  std::uint32_t Flags = 0;  // the descriptor's Flags
  bool IsZapfDingbats = false;
};

class TPDFFontRasterizer {
 public:
  virtual ~TPDFFontRasterizer() = default;
  // The text rendering mode, set by the interpreter before each string.
  int RenderingMode = 0;

  // FontMatrix[0] x 1000 for Type 1/CFF programs (1.0 when zero); 1.0 otherwise.
  virtual double FontMatrixScaling() const { return 1.0; }
  // A TrueType program that chooses its glyphs by code (descriptor Flags bit 3).
  virtual bool Symbolic() const { return false; }
  // The program carries a "CFF " table (an OpenType font): drawn through a CFF decoder.
  virtual bool HasCFFTable() const { return false; }
  // A Type 1/CFF program's built-in encoding, when it has one.
  virtual std::optional<std::array<std::string, 256>> BuiltInEncoding() const { return std::nullopt; }
  // The advance width (1/1000 em) of a glyph by name; nullopt when the program lacks it.
  virtual std::optional<double> GlyphWidth(std::string_view) const { return std::nullopt; }
  // The outline of a glyph by glyph key in 1000-unit glyph space (a Type 1/CFF program's
  // FontMatrix already applied); nullptr when the program has no such glyph. Built once
  // per key; the outline stays valid as long as the rasterizer.
  virtual const TPDFGlyphOutline* GetGlyphOutline(const std::string& /*Key*/) { return nullptr; }
  // Type 3 fonts: the decoded glyph procedure of a glyph name; empty when it has none.
  virtual std::string GetCharProc(std::string_view CharName) const { return {}; }
};

// Loads a program into a rasterizer; nullptr when the program cannot be used.
using TPDFFontProgramLoader = std::function<std::unique_ptr<TPDFFontRasterizer>(const TPDFFontProgram&)>;

}  // namespace rastelle
