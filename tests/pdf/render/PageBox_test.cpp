// Which part of a page is shown: the chosen box cut to the media box, with fallbacks for
// boxes that enclose no area.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"
#include "../../support/MiniPDF.h"
#include "RenderedPage.h"

namespace rastelle {
namespace {

TEST(PageBox, UnusableBoxesFallBackToTheMediaBoxThenLetter) {
  struct TCase {
    const char* Boxes;
    TPDFBox Want;
  } cases[] = {
      {"/MediaBox [0 0 200 100] /CropBox [10 10 50 60]", {10, 10, 50, 60}},
      {"/MediaBox [0 0 200 100] /CropBox [50 60 10 10]", {10, 10, 50, 60}},     // corners in any order
      {"/MediaBox [0 0 200 100] /CropBox [0 0 300 300]", {0, 0, 200, 100}},     // cut to the media box
      {"/MediaBox [0 0 200 100] /CropBox [0 0 0 0]", {0, 0, 200, 100}},         // no area
      {"/MediaBox [0 0 200 100] /CropBox [0 0 /a /b]", {0, 0, 200, 100}},       // not numbers
      {"/MediaBox [0 0 200 100] /CropBox [500 500 600 600]", {0, 0, 200, 100}}, // outside the media box
      {"/MediaBox [0 0 0 0]", {0, 0, 612, 792}},
      {"/MediaBox [0 0 200 null]", {0, 0, 612, 792}},
      {"/MediaBox [0 0 0 0] /CropBox [10 10 50 60]", {10, 10, 50, 60}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Boxes);
    const std::string pdf = testing::MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                              std::string("<< /Type /Page /Parent 2 0 R ") + c.Boxes + " >>"});
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(pdf, ""), lrOkay);
    const TPDFBox box = TPDFRenderer::VisibleBox(doc.PageTree().GetPage(1), ctCropBox);
    EXPECT_DOUBLE_EQ(box.Left, c.Want.Left);
    EXPECT_DOUBLE_EQ(box.Bottom, c.Want.Bottom);
    EXPECT_DOUBLE_EQ(box.Right, c.Want.Right);
    EXPECT_DOUBLE_EQ(box.Top, c.Want.Top);
  }
}

TEST(PageBox, TopEdgeLiesOnTheFirstRowWhenTheHeightIsNotWholePixels) {
  // A page 10.5 points tall is 11 pixels at 72 dpi; the spare part of a pixel goes below the
  // page, so a band along the top edge fills the first row completely.
  struct TCase {
    const char* Page;
    const char* TopBand;
  } cases[] = {
      {"/MediaBox [0 0 10 10.5]", "0 9.5 10 1 re f"},
      {"/MediaBox [0 0 10.5 10] /Rotate 90", "0 0 1 10 re f"},  // the left edge turns to the top
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    const testing::TRenderedPage page(testing::OnePagePDF(c.TopBand, "<< >>", {}, c.Page));
    ASSERT_TRUE(page.Rendered);
    ASSERT_EQ(page.R->FBitmap.Height(), 11);
    EXPECT_EQ(page.R->FBitmap.Row(0)[0], 0);
    EXPECT_EQ(page.R->FBitmap.Row(1)[0], 255);
  }
}

}  // namespace
}  // namespace rastelle
