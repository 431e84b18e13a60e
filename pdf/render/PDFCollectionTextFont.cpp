#include "pdf/render/PDFCollectionTextFont.h"

#include <cmath>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFError.h"
#include "pdf/core/PDFObject.h"
#include "pdf/fonts/PDFFontProgramLoader.h"
#include "pdf/render/PDFDevice.h"

namespace rastelle {

namespace {

// The code handed to the interpreter. A composite font's multi-byte code carries its
// length above its 16-bit value, so that <20> and <0020> stay different codes; a one-byte
// code keeps its plain value (word spacing looks for the one-byte code 32).
std::uint32_t CodeHandle(TCMapCode C) { return C.Size == 1 ? C.Value : C.Value | std::uint32_t{C.Size} << 16; }

// A plain value above one byte has no length written (0: not known).
TCMapCode CodeOfHandle(std::uint32_t Handle) {
  const auto Size = static_cast<std::uint8_t>(Handle >> 16 ? Handle >> 16 : Handle <= 0xFF ? 1 : 0);
  return {static_cast<std::uint16_t>(Handle & 0xFFFF), Size};
}

}  // namespace

TPDFCollectionTextFont::TPDFCollectionTextFont(TPDFFontCollection& Collection, TPDFFontCollectionData& Record)
    : FCollection(Collection), FRecord(Record), FType3(Record.SubType == "Type3") {}

TPDFCollectionTextFont::TGlyph& TPDFCollectionTextFont::Glyph(std::uint32_t Code) const {
  auto It = FGlyphs.find(Code);
  if (It != FGlyphs.end()) return It->second;
  FCollection.SelectFontData(&FRecord);
  TPDFShownGlyph G;
  if (FRecord.IsComposite) {
    const TCMapCode C = CodeOfHandle(Code);
    G = FCollection.GlyphOf(C.Value, C.Size);
  } else {
    G = FCollection.GlyphOf(Code);
  }
  TGlyph Entry;
  Entry.Key = std::move(G.Key);
  Entry.Width = std::isfinite(G.Width) ? G.Width : 0;
  Entry.VerticalAdvance = std::isfinite(G.VerticalAdvance) ? G.VerticalAdvance : 0;
  return FGlyphs.emplace(Code, std::move(Entry)).first->second;
}

std::vector<TPDFCharCode> TPDFCollectionTextFont::SplitCodes(std::string_view Bytes) const {
  if (!FRecord.IsComposite) return TPDFTextFont::SplitCodes(Bytes);
  FCollection.SelectFontData(&FRecord);
  std::vector<TCMapCode> Codes;
  FCollection.GetCodeList(Bytes, Codes);
  std::vector<TPDFCharCode> Out;
  Out.reserve(Codes.size());
  for (const TCMapCode Code : Codes) Out.push_back({CodeHandle(Code), Code.Size});
  return Out;
}

double TPDFCollectionTextFont::GlyphWidth(std::uint32_t Code) const {
  const TGlyph& G = Glyph(Code);
  // Vertical fonts advance downwards by w1y (negative); the interpreter moves y by minus
  // the advance.
  return FRecord.Vertical ? -G.VerticalAdvance : G.Width;
}

TPDFXForm TPDFCollectionTextFont::FontMatrix() const { return FType3 ? FRecord.FontMatrix : TPDFXForm{}; }

void TPDFCollectionTextFont::AddGlyphPath(TPDFDevice& Device, std::uint32_t Code, const TPDFXForm& GlyphToDevice) {
  if (FType3 || !FRecord.Rasterizer) return;
  TGlyph& G = Glyph(Code);
  if (!G.OutlineLooked) {
    G.OutlineLooked = true;
    if (!G.Key.empty()) G.Outline = FRecord.Rasterizer->GetGlyphOutline(G.Key);
  }
  if (!G.Outline) return;
  TPDFXForm M = GlyphToDevice;
  if (FRecord.Vertical) {
    // Vertical glyphs hang from their origin: half the horizontal width to the left, the
    // vertical origin above.
    M = Multiply(TPDFXForm{1, 0, 0, 1, -G.Width / 2, -static_cast<double>(FRecord.DW2_v)}, M);
  }
  auto X = [&](const TPDFOutlinePoint& P) { return P.X * M.eM11 + P.Y * M.eM21 + M.eDx; };
  auto Y = [&](const TPDFOutlinePoint& P) { return P.X * M.eM12 + P.Y * M.eM22 + M.eDy; };
  for (const TPDFOutlineCommand& C : G.Outline->Commands()) {
    switch (C.Op) {
      case ooMoveTo: Device.MoveTo(X(C.P[0]), Y(C.P[0])); break;
      case ooLineTo: Device.AddLineToPath(X(C.P[0]), Y(C.P[0])); break;
      case ooCurveTo:
        Device.AddBezierToPath(X(C.P[0]), Y(C.P[0]), X(C.P[1]), Y(C.P[1]), X(C.P[2]), Y(C.P[2]));
        break;
      case ooClosePath: Device.ClosePath(); break;
    }
  }
}

std::string TPDFCollectionTextFont::GlyphProcedure(std::uint32_t Code) const {
  if (!FType3 || !FRecord.Rasterizer) return {};
  const std::string& Key = Glyph(Code).Key;
  return Key.empty() ? std::string() : FRecord.Rasterizer->GetCharProc(Key);
}

TPDFObject* TPDFCollectionTextFont::GlyphResources() const {
  if (!FType3 || !FRecord.Type3Dict) return nullptr;
  return PDFResolveAs<TPDFDictionary>(FRecord.Type3Dict->FindValueByKeyName("Resources"));
}

// ---------------------------------------------------------------------------------

TPDFDocumentFonts::TPDFDocumentFonts() {
  FCollection.FInstallFonts = true;
  FCollection.FOnLoadProgram = LoadFontProgram;
}

std::shared_ptr<TPDFTextFont> TPDFDocumentFonts::Select(TPDFObject* FontResource) {
  TPDFFontCollectionData* Record = nullptr;
  auto* Dict = PDFResolveAs<TPDFDictionary>(FontResource);
  if (!Dict) return nullptr;
  // A font whose analysis failed once (damaged streams) shows no text, without being
  // analysed again at every Tf.
  if (FFailed.contains(Dict)) return nullptr;
  try {
    if (PDFAs<TPDFIndRef>(FontResource)) {
      Record = FCollection.GetFontData(FontResource);
    } else {
      // A direct font dictionary is analysed once per dictionary, not once per Tf.
      auto& Known = FDirect[Dict];
      if (!Known) Known = FCollection.GetFontDataFromDict(Dict);
      Record = Known;
    }
  } catch (const EPDFError&) {
    FFailed.insert(Dict);
    return nullptr;
  }
  if (!Record) return nullptr;
  auto& Font = FFonts[Record];
  if (!Font) Font = std::make_shared<TPDFCollectionTextFont>(FCollection, *Record);
  return Font;
}

std::string TPDFCollectionTextFont::StandIn() const {
  return FType3 || FRecord.Embedded || FRecord.StandardRow > 0 ? std::string() : FRecord.FontName;
}

TPDFFontSelector MakeDocumentFontSelector(std::shared_ptr<TPDFDocumentFonts> Fonts) {
  return [Fonts = std::move(Fonts)](TPDFObject* FontResource) { return Fonts->Select(FontResource); };
}

}  // namespace rastelle
