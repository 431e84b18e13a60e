/*
 * Checks the facade that holds PDF documents. A fresh instance holds one blank 612 by 792 page.
 * Loads add a document and select it by handle. Selection and setter calls answer 1 on success and
 * 0 on failure, and a render that cannot write its file answers 2. LastErrorCode hands back the
 * stored code once and then 0, so each test reads it right after the call it checks. The selected
 * document and page are shared by every call, and the tests check that failed calls and renders
 * leave them as they were.
 */
#include "pdf/facade/FolioPDF.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/codecs/RasterWriters.h"
#include "platform/Files.h"
#include "tests/support/MiniPDF.h"

namespace rastelle {
namespace {

using testing::PagesPDF;

TEST(FolioPDF, FreshFacadeHoldsTheBlankLetterPage) {
  TLorvanePDFLibrary1112 pdf;
  EXPECT_EQ(pdf.DocumentCount(), 1);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_EQ(pdf.SelectedPage(), 1);
  EXPECT_DOUBLE_EQ(pdf.PageWidth(), 612);
  EXPECT_DOUBLE_EQ(pdf.PageHeight(), 792);
  EXPECT_EQ(pdf.GetDocumentVersion(), "1.4");
  EXPECT_EQ(pdf.LastErrorCode(), 0);
  // The blank document's handle equals kHandleBase, and a later load gets a different value, as
  // the load test checks with EXPECT_NE.
  EXPECT_EQ(static_cast<std::uint32_t>(pdf.SelectedDocument()), TFolioPDF::kHandleBase);
}

TEST(FolioPDF, MissingFileGives401OnceThenZero) {
  TLorvanePDFLibrary1112 pdf;
  EXPECT_EQ(pdf.LoadFromFile("/nonexistent/file.pdf", ""), 0);
  EXPECT_EQ(pdf.LastErrorCode(), 401);
  // Reading the code clears it, so the second read gives 0 even though no call came between the
  // two reads.
  EXPECT_EQ(pdf.LastErrorCode(), 0);
  // A folder is not a file.
  EXPECT_EQ(pdf.LoadFromFile(TempPath(), ""), 0);
  // A directory path fails the same way as a missing file, with the same code 401.
  EXPECT_EQ(pdf.LastErrorCode(), 401);
}

TEST(FolioPDF, FailedLoadKeepsThePreviousSelection) {
  TLorvanePDFLibrary1112 pdf;
  // A string with no PDF header fails with 401 and adds no document, so count, page count and
  // width still describe the blank page.
  EXPECT_EQ(pdf.LoadFromString("this is no PDF", ""), 0);
  EXPECT_EQ(pdf.LastErrorCode(), 401);
  EXPECT_EQ(pdf.DocumentCount(), 1);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_DOUBLE_EQ(pdf.PageWidth(), 612);
}

TEST(FolioPDF, LoadSelectsTheNewDocumentAndKeepsTheBlankOne) {
  TLorvanePDFLibrary1112 pdf;
  const int blank = pdf.SelectedDocument();
  // PagesPDF is asked for three pages with a 595 by 842 box and /Rotate 90. A successful load
  // returns 1 and selects the new document.
  ASSERT_EQ(pdf.LoadFromString(PagesPDF(3, "[0 0 595 842]", "/Rotate 90"), ""), 1);
  EXPECT_EQ(pdf.DocumentCount(), 2);
  EXPECT_EQ(pdf.PageCount(), 3);
  // Rotation is not applied to the reported size.
  EXPECT_DOUBLE_EQ(pdf.PageWidth(), 595);
  EXPECT_DOUBLE_EQ(pdf.PageHeight(), 842);
  const int loaded = pdf.SelectedDocument();
  EXPECT_NE(loaded, blank);
  // SelectDocument switches which document PageCount and the page getters read. Both handles stay
  // valid after the load.
  EXPECT_EQ(pdf.SelectDocument(blank), 1);
  EXPECT_EQ(pdf.PageCount(), 1);
  EXPECT_EQ(pdf.SelectDocument(loaded), 1);
  EXPECT_EQ(pdf.PageCount(), 3);
}

TEST(FolioPDF, JunkBeforeTheHeaderStillLoads) {
  TLorvanePDFLibrary1112 pdf;
  // The header follows 2000 bytes of junk, and the loader still finds it and reads both pages.
  EXPECT_EQ(pdf.LoadFromString(std::string(2000, 'x') + PagesPDF(2), ""), 1);
  EXPECT_EQ(pdf.PageCount(), 2);
}

TEST(FolioPDF, HandlesResolveOnlyHeldDocuments) {
  TLorvanePDFLibrary1112 pdf;
  const int blank = pdf.SelectedDocument();
  // Zero, small integers, the handle just after the blank one and large values all fail. Only
  // handles of documents actually held resolve.
  for (int bad : {0, 1, -1, blank + 1, static_cast<int>(0x48000000), static_cast<int>(0x7FFFFFFF)})
    EXPECT_EQ(pdf.SelectDocument(bad), 0) << std::hex << bad;
  // Failed selects leave the blank document selected.
  EXPECT_EQ(pdf.SelectedDocument(), blank);
}

TEST(FolioPDF, SelectPageOutOfRangeKeepsTheCurrentPage) {
  TLorvanePDFLibrary1112 pdf;
  ASSERT_EQ(pdf.LoadFromString(PagesPDF(3), ""), 1);
  EXPECT_EQ(pdf.SelectPage(2), 1);
  // Pages are numbered from 1. Here 0, a negative number and a number past the page count each
  // return 0 and keep page 2 selected.
  for (int bad : {0, -1, 4}) {
    EXPECT_EQ(pdf.SelectPage(bad), 0) << bad;
    EXPECT_EQ(pdf.SelectedPage(), 2) << bad;
  }
}

TEST(FolioPDF, SettersCheckAndClampTheirValues) {
  TLorvanePDFLibrary1112 pdf;
  // Crop type starts at 2. The values 0, 6 and -3 are refused with 0 and leave it at 2, while 5 is
  // accepted.
  EXPECT_EQ(pdf.GetRenderCropType(), 2);
  for (int bad : {0, 6, -3}) EXPECT_EQ(pdf.SetRenderCropType(bad), 0);
  EXPECT_EQ(pdf.GetRenderCropType(), 2);
  EXPECT_EQ(pdf.SetRenderCropType(5), 1);
  EXPECT_EQ(pdf.GetRenderCropType(), 5);

  struct Case { int In, Stored; };
  // Unlike crop type, JPEG quality returns 1 for every case here and clamps the stored value into
  // 1 to 100. So 0 and -5 store 1, and 1000 stores 100.
  for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{75, 75}, Case{100, 100}, Case{1000, 100}}) {
    EXPECT_EQ(pdf.SetJPEGQuality(c.In), 1);
    EXPECT_EQ(pdf.GetJPEGQuality(), c.Stored) << c.In;
  }
  EXPECT_EQ(pdf.SetRenderScale(2.5), 1);
  EXPECT_DOUBLE_EQ(pdf.GetRenderScale(), 2.5);
}

TEST(FolioPDF, RenderIntoMissingFolderGives2AndLeavesTheErrorCode) {
  TLorvanePDFLibrary1112 pdf;
  EXPECT_EQ(pdf.LoadFromFile("/nonexistent.pdf", ""), 0);  // code 401 now stored
  // The output folder does not exist, so the render returns 2 and leaves the 401 from the failed
  // load in place.
  EXPECT_EQ(pdf.RenderPageToFile(110, 1, roPNG, "/nonexistent-folder/x/page.png"), 2);
  EXPECT_EQ(pdf.LastErrorCode(), 401);
}

TEST(FolioPDF, RenderClampsThePageAndRestoresTheSelection) {
  TLorvanePDFLibrary1112 pdf;
  ASSERT_EQ(pdf.LoadFromString(PagesPDF(3), ""), 1);
  ASSERT_EQ(pdf.SelectPage(2), 1);
  // Pages 0 and 9 lie outside the three loaded pages. The render is handed them anyway, and
  // afterwards page 2 must still be selected.
  for (int page : {0, 9}) {
    std::ostringstream out;
    pdf.RenderPageToStream(110, page, roBMP, out);
    EXPECT_EQ(pdf.SelectedPage(), 2) << page;
  }
}

}  // namespace
}  // namespace rastelle
