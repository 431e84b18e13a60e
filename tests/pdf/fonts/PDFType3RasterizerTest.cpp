// Type 3 fonts: the glyph procedures a font record carries, and the outline reading of a
// procedure.
#include <gtest/gtest.h>

#include "pdf/core/PDFDictionary.h"
#include "pdf/fonts/PDFType3Rasterizer.h"
#include "tests/pdf/fonts/FontTestDoc.h"

namespace rastelle {
namespace {

using testing::StreamBody;
using testing::TFontTestDoc;

// Returns null both for a null record and for a record whose rasterizer is of another kind, so
// each test needs only one ASSERT on the pointer.
TPDFType3Rasterizer* Type3Of(TPDFFontCollectionData* R) {
  return R ? dynamic_cast<TPDFType3Rasterizer*>(R->Rasterizer.get()) : nullptr;
}

// The bodies are numbered from object 3, as the references here and NewIndirectRef(3, 0) below
// show: the font dictionary is 3, the filtered stream 4, the rectangle stream 5 and the resources
// 6.
TEST(Type3Rasterizer, ProceduresAreDecodedSortedAndShared) {
  // "b" and "c" share object 5; "a" is hexadecimal-encoded; "x" is not a stream.
  TFontTestDoc D({"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000]"
                  " /CharProcs << /c 5 0 R /a 4 0 R /b 5 0 R /x 7 >> /Resources 6 0 R >>",
                  StreamBody("302030206430>", "/Filter /ASCIIHexDecode"), StreamBody("0 0 10 10 re f"),
                  "<< /Font << >> >>"});
  int Decrypts = 0, Encrypts = 0;
  // Only calls that carry an indirect reference are counted, and Encrypts counts every call; both
  // are expected to be 2, one per distinct stream (objects 4 and 5), so the stream that "b" and
  // "c" share is handled once.
  D.Fonts.FOnDecrypt = [&](TPDFObject*, TPDFIndRef* Ref) { Decrypts += Ref != nullptr; };
  D.Fonts.FOnEncrypt = [&](TPDFObject*, TPDFIndRef*) { ++Encrypts; };
  // Without this flag the collection gets no rasterizer at all (see
  // OnlyInstalledCollectionsLoadProcedures).
  D.Fonts.FInstallFonts = true;
  auto* T3 = Type3Of(D.Font());
  ASSERT_NE(T3, nullptr);
  // The ASCIIHexDecode filter is applied, so the procedure text comes back decoded, not as its hex
  // form.
  EXPECT_EQ(T3->GetCharProc("a"), "0 0 d0");
  EXPECT_EQ(T3->GetCharProc("b"), "0 0 10 10 re f");
  EXPECT_EQ(T3->GetCharProc("c"), "0 0 10 10 re f");
  // "x" names the integer 7, not a stream, so it is dropped: it reads as empty and is not among
  // the three CharNames.
  EXPECT_EQ(T3->GetCharProc("x"), "");
  EXPECT_EQ(T3->GetCharProc("missing"), "");
  // CharNames is sorted by name, so the dictionary order c, a, b comes out as a, b, c.
  ASSERT_EQ(T3->CharNames().size(), 3u);
  EXPECT_EQ(T3->CharNames()[0].first, "a");
  EXPECT_EQ(T3->CharNames()[2].first, "c");
  // CharProcs is keyed by stream object, so the stream that "b" and "c" share is counted once.
  EXPECT_EQ(T3->CharProcs().size(), 2u);  // the shared stream once
  EXPECT_EQ(Decrypts, 2);
  EXPECT_EQ(Encrypts, 2);
  EXPECT_EQ(T3->FontMatrix.eM11, 0.001);
  EXPECT_EQ(T3->Dict(), D.Fonts.FoundFontData()->Type3Dict);
}

TEST(Type3Rasterizer, FontMatrixNeedsSixNumbers) {
  // The array's first element lands in eM11 and its third in eM21 (0.0005 in the first case); any
  // array that is not exactly six numbers, and any non-array, gives the identity (eM11 = 1, eM21 =
  // 0).
  struct TCase { const char* Matrix; double Want11, Want21; } Cases[] = {
      {"[0.002 0 0.0005 0.001 0 0]", 0.002, 0.0005},
      {"[0.03 0 0 0.03 0]", 1, 0},          // five elements: identity
      {"[0.03 0 0 0.03 0 /x]", 1, 0},       // a name among them: identity
      {"[0.03 0 0 0.03 0 0 0]", 1, 0},      // seven
      {"/Identity", 1, 0},
  };
  for (const auto& C : Cases) {
    TFontTestDoc D({std::string("<< /Subtype /Type3 /FontMatrix ") + C.Matrix + " /CharProcs << >> >>"});
    D.Fonts.FInstallFonts = true;
    auto* T3 = Type3Of(D.Font());
    ASSERT_NE(T3, nullptr) << C.Matrix;
    EXPECT_EQ(T3->FontMatrix.eM11, C.Want11) << C.Matrix;
    EXPECT_EQ(T3->FontMatrix.eM21, C.Want21) << C.Matrix;
  }
}

TEST(Type3Rasterizer, OnlyInstalledCollectionsLoadProcedures) {
  TFontTestDoc D({"<< /Subtype /Type3 /CharProcs << /a 4 0 R >> >>", StreamBody("0 0 d0")});
  EXPECT_EQ(D.Font()->Rasterizer, nullptr);
}

// The three bodies have no CharProcs, a CharProcs that is not a dictionary, and entries that
// resolve to nothing; each still gets a rasterizer, only with no glyph names.
TEST(Type3Rasterizer, BrokenDictionariesLoadNothing) {
  for (const char* Body : {"<< /Subtype /Type3 >>", "<< /Subtype /Type3 /CharProcs 5 >>",
                           "<< /Subtype /Type3 /CharProcs << /a 99 0 R /b null >> >>"}) {
    TFontTestDoc D({Body});
    D.Fonts.FInstallFonts = true;
    auto* T3 = Type3Of(D.Font());
    ASSERT_NE(T3, nullptr) << Body;
    EXPECT_TRUE(T3->CharNames().empty()) << Body;
  }
}

TEST(Type3Rasterizer, OutlineReadsPathsAndMatricesOnly) {
  TPDFType3Rasterizer T3;
  TFontTestDoc D({"<< /Subtype /Type3 /CharProcs << /g 4 0 R /none 4 0 R >> >>",
                  StreamBody("100 0 0 0 100 100 d1 1 0 0 rg (m l) Tj q 2 0 0 2 0 0 cm 0 0 m 10 0 l Q 10 10 l h "
                             "BI /W 1 /H 1 /IM true ID \x80 EI 0 0 5 5 re f")});
  // Loads straight from the font dictionary (object 3), bypassing the font collection.
  T3.LoadFromPDFDict(PDFAs<TPDFDictionary>(PDFResolve(D.Doc.Structure().NewIndirectRef(3, 0))));
  TPDFGlyphOutline Out;
  // A glyph at pen position (1, 0) drawn at twice the size.
  ASSERT_TRUE(T3.RenderToCanvas(1, 0, "g", {2, 0, 0, 2, 0, 0}, Out));
  const auto& Cmds = Out.Commands();
  // Nine commands: the three points and closepath of the first path, then moveto, three lines and
  // close from re; rg, the Tj string and the inline image data between ID and EI add nothing.
  ASSERT_EQ(Cmds.size(), 9u);
  EXPECT_EQ(Cmds[0].Op, ooMoveTo);
  EXPECT_EQ(Cmds[0].P[0].X, 2);
  EXPECT_EQ(Cmds[1].P[0].X, 42);  // inside q ... Q: doubled by cm
  EXPECT_EQ(Cmds[2].P[0].X, 22);  // after Q: back to the glyph matrix
  EXPECT_EQ(Cmds[2].P[0].Y, 20);
  EXPECT_EQ(Cmds[3].Op, ooClosePath);
  EXPECT_EQ(Cmds[4].Op, ooMoveTo);  // the rectangle after the inline image
  // The rectangle's corner (5, 5) is the third of its commands: (5 + 1) × 2 = 12.
  EXPECT_EQ(Cmds[6].P[0].X, 12);
  EXPECT_FALSE(T3.RenderToCanvas(0, 0, "other", {}, Out));
}

}  // namespace
}  // namespace rastelle
