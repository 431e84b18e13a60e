// Widths of known glyphs in the corpus' text documents, against the values the font
// programs and the standard metrics give (as mutool and pdffonts report the fonts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/fonts/PDFFontCollection.h"

namespace rastelle {
namespace {

struct TCorpusCase {
  const char* File;
  int FontObj;
  std::uint32_t Code;  // a byte for simple fonts, a CID (Identity-H) for composite ones
  const char* Key;
  double Width;
};

TEST(CorpusFonts, WidthsOfKnownGlyphs) {
  const TCorpusCase Cases[] = {
      {"text-std14.pdf", 2, 'A', "A", 667},            // Helvetica
      {"text-std14.pdf", 4, 'A', "A", 722},            // Helvetica-Bold
      {"text-std14.pdf", 7, 'A', "A", 722},            // Times-Roman
      {"text-std14.pdf", 11, 'A', "A", 600},           // Courier
      {"text-std14.pdf", 7, 128, "Euro", 500},         // WinAnsi 128
      {"text-std14.pdf", 19, 'A', "a", 444},           // Times-Roman, Differences [65 /a ...]
      {"text-std14.pdf", 19, 128, "Euro", 500},
      {"text-std14.pdf", 15, 'a', "U+03B1", 631},      // Symbol alpha
      {"text-std14.pdf", 16, 0x21, "a1", 974},         // ZapfDingbats
      {"text-truetype-subset.pdf", 15, 'A', "CID:65", 667},  // symbolic LiberationSans: by code
      {"text-type0-identity-h.pdf", 7, 17, "GID:17", 684},  // DejaVuSans 'A' through W
      {"text-type0-identity-h.pdf", 6, 32, "space", 317},   // DejaVuSans space (651/2048 em)
  };
  if (!std::filesystem::is_directory(RASTELLE_CORPUS_DIR "/pdf")) GTEST_SKIP() << "no shared corpus at " RASTELLE_CORPUS_DIR;
  for (const auto& C : Cases) {
    TPDFDocument Doc;
    ASSERT_EQ(Doc.LoadFromFile(std::string(RASTELLE_CORPUS_DIR) + "/pdf/" + C.File, ""), lrOkay) << C.File;
    TPDFFontCollection Fonts;
    Fonts.FInstallFonts = true;  // embedded programs count (no loader: none is parsed)
    Fonts.GetFontData(Doc.Structure().NewIndirectRef(C.FontObj, 0));
    const auto G = Fonts.GlyphOf(C.Code);
    EXPECT_EQ(G.Key, C.Key) << C.File << " " << C.FontObj;
    EXPECT_NEAR(G.Width, C.Width, 0.5) << C.File << " " << C.FontObj;
  }
}

}  // namespace
}  // namespace rastelle
