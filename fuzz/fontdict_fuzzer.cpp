// Font dictionaries through the font analysis and the per-code lookups. The input is cut at
// 0xFF bytes into up to three parts: object 3 (the font dictionary analysed), object 4 (a
// stream whose data is the second part, for ToUnicode, embedded CMaps, CIDToGIDMap or font
// files) and object 5 (a further dictionary, e.g. a descendant or descriptor). The first
// byte's low bit asks for installed programs (embedded and system fonts, built-in dingbats)
// and their glyph outlines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/fonts/PDFFontCollection.h"
#include "pdf/fonts/PDFFontProgramLoader.h"

namespace {

std::string Pdf(const std::vector<std::string>& Bodies) {
  std::string Out = "%PDF-1.4\n";
  std::vector<std::size_t> Offsets;
  for (std::size_t I = 0; I < Bodies.size(); ++I) {
    Offsets.push_back(Out.size());
    Out += std::to_string(I + 1) + " 0 obj\n" + Bodies[I] + "\nendobj\n";
  }
  const std::size_t XRef = Out.size();
  Out += "xref\n0 " + std::to_string(Bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t Off : Offsets) {
    std::string Num = std::to_string(Off);
    Out += std::string(10 - Num.size(), '0') + Num + " 00000 n \n";
  }
  Out += "trailer\n<< /Size " + std::to_string(Bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(XRef) + "\n%%EOF\n";
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size < 1 || Size > (1u << 16)) return 0;
  const bool Install = Data[0] & 1;
  std::string_view Rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  std::string Parts[3];
  for (auto& Part : Parts) {
    const auto Cut = Rest.find('\xFF');
    Part = std::string(Rest.substr(0, Cut));
    Rest = Cut == std::string_view::npos ? std::string_view() : Rest.substr(Cut + 1);
  }
  const std::string Stream = "<< /Length " + std::to_string(Parts[1].size()) + " >>\nstream\n" + Parts[1] +
                             "\nendstream";
  TPDFDocument Doc;
  if (Doc.LoadFromString(Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                              "<< " + Parts[0] + " >>", Stream, "<< " + Parts[2] + " >>"}),
                         "") != lrOkay)
    return 0;
  TPDFFontCollection Fonts;
  Fonts.FInstallFonts = Install;
  if (Install) Fonts.FOnLoadProgram = LoadFontProgram;
  for (const int ObjNum : {3, 5}) {
    Fonts.GetFontData(Doc.Structure().NewIndirectRef(ObjNum, 0));
    std::vector<TPDFShownGlyph> Glyphs;
    Fonts.GetGlyphs(Parts[1].substr(0, 512), Glyphs);
    Fonts.GetGlyphs(std::string_view("\x00\x20\x41\x81\x40\xFF\xFF", 7), Glyphs);
    if (TPDFFontCollectionData* Record = Fonts.FoundFontData(); Record && Record->Rasterizer)
      for (const TPDFShownGlyph& G : Glyphs) Record->Rasterizer->GetGlyphOutline(G.Key);
    for (const std::uint32_t Code : {0u, 32u, 65u, 255u, 256u, 0x8140u, 0xFFFFu}) {
      Fonts.GlyphOf(Code);
      Fonts.GetWideMap(Code);
    }
  }
  return 0;
}
