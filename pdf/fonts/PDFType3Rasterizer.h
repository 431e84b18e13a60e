#pragma once
// The glyph source of a Type 3 font: its glyph procedures, decoded once when the font
// is analysed, and its font matrix. The content interpreter draws Type 3 glyphs itself
// by running GetCharProc's text as nested content; RenderToCanvas is a reduced reading
// of a procedure (paths, fills and cm only) for destinations that take outlines.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/fonts/PDFFontRasterizer.h"
#include "pdf/fonts/PDFGlyphOutline.h"

namespace rastelle {

class TPDFObject;
class TPDFDictionary;
class TPDFIndRef;

class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  // The collection's callbacks: reference resolution (the arena's when unset) and the
  // decryption bracket around every read of a procedure's data.
  std::function<TPDFObject*(TPDFIndRef&)> FOnFindObject;
  std::function<void(TPDFObject*, TPDFIndRef*)> FOnDecrypt, FOnEncrypt;

  // Reads FontMatrix (exactly six finite numbers, identity otherwise) and decodes every
  // CharProcs entry that is a stream. Procedures shared by several names are decoded
  // once; decoding stops adding procedures once their total size passes the limit.
  void LoadFromPDFDict(TPDFDictionary* Dict);

  // The decoded procedure of a glyph name; empty when the font has none for it.
  std::string GetCharProc(std::string_view CharName) const override;

  // Appends the procedure's path outline to Outline, each point mapped by the glyph
  // matrix (Mat after a move to RX, RY in glyph units). Only m, l, c, v, y, re, h, q, Q
  // and cm are read; colours, text, images and everything else are passed over. False
  // when the name has no procedure.
  bool RenderToCanvas(double RX, double RY, std::string_view CharName, const TPDFXForm& Mat,
                      TPDFGlyphOutline& Outline) const;

  TPDFDictionary* Dict() const noexcept { return FDict; }
  // The sorted glyph names with their index into CharProcs.
  const std::vector<std::pair<std::string, std::size_t>>& CharNames() const noexcept { return FCharNames; }
  const std::vector<std::string>& CharProcs() const noexcept { return FCharProcs; }

  TPDFXForm FontMatrix;

 private:
  TPDFObject* Resolve(TPDFObject* O) const;
  const std::string* FindProc(std::string_view CharName) const;

  TPDFDictionary* FDict = nullptr;
  std::vector<std::pair<std::string, std::size_t>> FCharNames;
  std::vector<std::string> FCharProcs;
};

}  // namespace rastelle
