#pragma once
// Text showing over the font records of a TPDFFontCollection: the default fonts of every
// render. TPDFDocumentFonts owns one collection (with the program loader attached) and
// hands out one TPDFCollectionTextFont per font record, so a repeated Tf costs one
// lookup by object number. A collection is not thread-safe: each render job (or each
// facade, which belongs to one thread) owns its own TPDFDocumentFonts; the process-wide
// font data behind it is shared.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/fonts/PDFFontCollection.h"
#include "pdf/render/PDFTextFont.h"

namespace rastelle {

class TPDFDictionary;

// One font record seen through the text font seam. Glyph keys, widths and outlines are
// worked out once per code and kept.
class TPDFCollectionTextFont : public TPDFTextFont {
 public:
  TPDFCollectionTextFont(TPDFFontCollection& Collection, TPDFFontCollectionData& Record);

  std::vector<TPDFCharCode> SplitCodes(std::string_view Bytes) const override;
  double GlyphWidth(std::uint32_t Code) const override;
  bool IsType3() const override { return FType3; }
  TPDFXForm FontMatrix() const override;
  bool IsVertical() const override { return FRecord.Vertical; }
  // Outline points are in 1000-unit glyph space with the FontMatrix of a Type 1/CFF
  // program already applied, so the pen needs no font-matrix factor.
  void AddGlyphPath(TPDFDevice& Device, std::uint32_t Code, const TPDFXForm& GlyphToDevice) override;
  std::string GlyphProcedure(std::uint32_t Code) const override;
  TPDFObject* GlyphResources() const override;
  std::string StandIn() const override;

  const TPDFFontCollectionData& Record() const noexcept { return FRecord; }
  // The glyph key of a code (empty: nothing to draw). Codes are those SplitCodes gives.
  const std::string& GlyphKey(std::uint32_t Code) const { return Glyph(Code).Key; }

 private:
  struct TGlyph {
    std::string Key;
    double Width = 0;          // horizontal advance, glyph units
    double VerticalAdvance = 0;
    bool OutlineLooked = false;
    const TPDFGlyphOutline* Outline = nullptr;
  };
  TGlyph& Glyph(std::uint32_t Code) const;  // made on first use

  TPDFFontCollection& FCollection;
  TPDFFontCollectionData& FRecord;
  bool FType3 = false;
  mutable std::unordered_map<std::uint32_t, TGlyph> FGlyphs;
};

class TPDFDocumentFonts {
 public:
  TPDFDocumentFonts();
  TPDFDocumentFonts(const TPDFDocumentFonts&) = delete;
  TPDFDocumentFonts& operator=(const TPDFDocumentFonts&) = delete;

  // The font of a font resource value (a reference to a font dictionary, or a direct
  // one); nullptr when it is no dictionary.
  std::shared_ptr<TPDFTextFont> Select(TPDFObject* FontResource);
  TPDFFontCollection& Collection() noexcept { return FCollection; }

 private:
  TPDFFontCollection FCollection;
  std::unordered_map<const TPDFFontCollectionData*, std::shared_ptr<TPDFCollectionTextFont>> FFonts;
  std::unordered_map<const TPDFDictionary*, TPDFFontCollectionData*> FDirect;
  std::unordered_set<const TPDFDictionary*> FFailed;
};

// A font selector over Fonts; the selector keeps Fonts alive.
TPDFFontSelector MakeDocumentFontSelector(std::shared_ptr<TPDFDocumentFonts> Fonts);

}  // namespace rastelle
