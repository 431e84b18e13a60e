// Arbitrary bytes as the glyph procedure of a Type 3 font and as the page content that
// shows it: the font is loaded by the font collection, its procedure read as an outline
// and run by the interpreter for every glyph shown (the procedure may show its own font).
// Input: procedure, byte 0xFF, page content.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/fonts/PDFFontCollection.h"
#include "pdf/fonts/PDFType3Rasterizer.h"
#include "pdf/render/PDFRenderer.h"
#include "tests/support/MiniPDF.h"

namespace {

using namespace rastelle;

// Length is always the byte count of Data, and Dict comes after it so a caller can add keys such
// as the form XObject's type and bounding box.
std::string Stream(std::string_view Data, const std::string& Dict = "") {
  return "<< /Length " + std::to_string(Data.size()) + " " + Dict + " >>\nstream\n" + std::string(Data) + "\nendstream";
}

// The references in these bodies expect them to become objects 1 to 7 in this order. Object 5 is
// the Type 3 font: codes 97 and 98 both run procedure object 6, which holds the input, and the
// font's own resources name font 5 itself and form 7, so a procedure can show its own font again
// or paint the form.
std::string BuildPDF(std::string_view Proc, std::string_view Content) {
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 4 0 R /Resources << /Font << /T 5 0 R >> >> >>",
      Stream(Content),
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0.002 0.01 0 0] /CharProcs << /a 6 0 R /b 6 0 R >>"
      " /Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [80 120]"
      " /Resources << /Font << /T 5 0 R >> /XObject << /X 7 0 R >> >> >>",
      Stream(Proc),
      Stream("0 0 1 rg 0 0 10 10 re f /X Do", "/Type /XObject /Subtype /Form /BBox [0 0 10 10]"),
  };
  return rastelle::testing::MiniPDF(bodies, "", "1.4");
}

// The record's Type 3 side as the interpreter sees it.
class TFuzzType3Font : public TPDFTextFont {
 public:
  // Holds references only, so Fonts and Record must outlive it; here R is destroyed first, then
  // this object, then the collection.
  TFuzzType3Font(TPDFFontCollection& Fonts, TPDFFontCollectionData& Record) : FFonts(Fonts), FRecord(Record) {}
  bool IsType3() const override { return true; }
  TPDFXForm FontMatrix() const override { return FRecord.FontMatrix; }
  // The width comes from the collection's lookup by code, not from the record's Widths array.
  double GlyphWidth(std::uint32_t Code) const override { return FFonts.GlyphOf(Code).Width; }
  std::string GlyphProcedure(std::uint32_t Code) const override {
    // Code & 255 keeps the encoding index in 0 … 255; without a rasterizer every glyph has an
    // empty procedure.
    return FRecord.Rasterizer ? FRecord.Rasterizer->GetCharProc(FRecord.Encoding[Code & 255]) : std::string();
  }
  TPDFObject* GlyphResources() const override {
    return FRecord.Type3Dict ? FRecord.Type3Dict->FindValueByKeyName("Resources", true) : nullptr;
  }

 private:
  TPDFFontCollection& FFonts;
  TPDFFontCollectionData& FRecord;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 32 * 1024) return 0;
  const std::string_view In(reinterpret_cast<const char*>(Data), Size);
  // The input splits at its first 0xFF byte; with none, the whole input is the procedure and a
  // fixed page shows "ab", codes 97 and 98, in font /T at size 20.
  const std::size_t Cut = In.find('\xFF');
  const std::string_view Proc = In.substr(0, Cut);
  const std::string_view Content = Cut == std::string_view::npos ? std::string_view("BT /T 20 Tf 5 5 Td (ab) Tj ET")
                                                                  : In.substr(Cut + 1);
  TPDFDocument Doc;
  if (Doc.LoadFromString(BuildPDF(Proc, Content), "") != lrOkay) return 0;
  TPDFFontCollection Fonts;
  Fonts.FInstallFonts = true;
  // Object 5 is the Type 3 font that BuildPDF writes.
  TPDFFontCollectionData* Record = Fonts.GetFontData(Doc.Structure().NewIndirectRef(5, 0));
  // When the record's rasterizer is a Type 3 one, glyph "a" is drawn once directly with a skewed
  // matrix before the interpreter ever runs it.
  if (auto* T3 = dynamic_cast<TPDFType3Rasterizer*>(Record->Rasterizer.get())) {
    TPDFGlyphOutline Outline;
    T3->RenderToCanvas(1, 2, "a", {2, 0, 0.5, 2, 3, 4}, Outline);
  }
  auto Font = std::make_shared<TFuzzType3Font>(Fonts, *Record);
  TPDFRenderer R(Doc);
  R.FSettings.DPI = 72;
  R.FPageDict = Doc.PageTree().GetPage(1);
  // Every font lookup, including a Tf inside a glyph procedure, returns this same object, so
  // nested shows go back to the same record.
  R.FontSelector = [Font](TPDFObject*) { return Font; };
  R.Render();
  return 0;
}
