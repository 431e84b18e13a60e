#pragma once
// The seam between text showing and the font subsystem. The interpreter asks the
// renderer's font selector for a font when Tf (or Q, or gs /Font) names one, splits
// shown strings into codes, advances by the widths and asks the font to add each
// glyph's outline to the device path; it then paints the path by the rendering mode.
// The fonts of a render come from the font collection (PDFCollectionTextFont.h); this
// base font advances by nothing and draws nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFXForm.h"

namespace rastelle {

class TPDFObject;
class TPDFDevice;

struct TPDFCharCode {
  std::uint32_t Code = 0;
  std::uint8_t Length = 1;  // bytes; word spacing applies to the one-byte code 32 only
};

class TPDFTextFont {
 public:
  virtual ~TPDFTextFont() = default;
  // The codes of a shown string; simple fonts take one byte per code.
  virtual std::vector<TPDFCharCode> SplitCodes(std::string_view Bytes) const {
    std::vector<TPDFCharCode> codes;
    codes.reserve(Bytes.size());
    for (unsigned char c : Bytes) codes.push_back({c, 1});
    return codes;
  }
  // Advance of a code in glyph units: 1/1000 text-space unit, or font-matrix units for
  // Type 3 fonts (IsType3).
  virtual double GlyphWidth(std::uint32_t Code) const { return 0; }
  virtual bool IsType3() const { return false; }
  // The font matrix (Type 3 fonts; identity for the others).
  virtual TPDFXForm FontMatrix() const { return {}; }
  // Vertical writing: advances and TJ numbers move y.
  virtual bool IsVertical() const { return false; }
  // Adds the outline of Code to the device path; GlyphToDevice maps glyph units (with
  // the glyph origin at 0, 0) to device space. Type 3 fonts draw their procedures
  // instead.
  virtual void AddGlyphPath(TPDFDevice& Device, std::uint32_t Code, const TPDFXForm& GlyphToDevice) {}
  // Type 3 fonts: the decoded glyph procedure that draws Code (empty: the glyph draws
  // nothing) and the resources it runs with (nullptr: those of the enclosing run).
  virtual std::string GlyphProcedure(std::uint32_t Code) const { return {}; }
  virtual TPDFObject* GlyphResources() const { return nullptr; }
  // The name of the font drawn in place of a font whose program the file lacks and which
  // is none of the standard fonts; empty when the font is drawn as the file means it.
  virtual std::string StandIn() const { return {}; }
};

// Chooses the font for a font resource value (a font dictionary, or a reference to
// one). nullptr means "no font": text showing then does nothing.
using TPDFFontSelector = std::function<std::shared_ptr<TPDFTextFont>(TPDFObject* FontResource)>;

}  // namespace rastelle
