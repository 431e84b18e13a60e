// The bounding-box device under the interpreter: what a page paints, cut to its clips.
#include "pdf/render/PDFBBoxDevice.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

// The bounds of a 100 x 100 point page's painting at 72 dpi (device y grows downwards).
TPDFDeviceRect BoundsOf(const std::string& Content) {
  const std::string pdf = rastelle::testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << >> /MediaBox [0 0 100 100] >>",
       "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"});
  TPDFDocument doc;
  doc.LoadFromString(pdf, "");
  TPDFRenderer r(doc);
  TPDFBBoxDevice device;
  r.FExternalDevice = &device;
  r.FPageDict = doc.PageTree().GetPage(1);
  EXPECT_TRUE(r.Render());
  return device.Bounds();
}

TEST(BBoxDevice, BoundsOfFillsStrokesClipsAndShadings) {
  const struct {
    const char* Content;
    TPDFDeviceRect Expected;
  } cases[] = {
      {"10 20 30 40 re f", {10, 40, 40, 80}},
      {"4 w 50 50 m 60 50 l S", {48, 48, 62, 52}},  // widened by half the pen
      {"10 20 30 40 re f 4 w 50 50 m 60 50 l S", {10, 40, 62, 80}},
      {"50 50 m 60 60 l f", {50, 40, 60, 50}},
      {"0 0 5 5 re W n 0 0 100 100 re f", {0, 95, 5, 100}},  // cut to the clip
      {"q 0 0 5 5 re W n Q 0 0 100 100 re f", {0, 0, 100, 100}},  // Q pops the clip
      {"10 10 20 20 re W n /Sh sh", {10, 70, 30, 90}},  // a shading fills its clip
      {"10 20 30 40 re n", {}},  // an ended path paints nothing
      {"0 0 5 5 re W n 50 50 10 10 re f", {}},  // all outside the clip
  };
  for (const auto& c : cases) {
    const TPDFDeviceRect b = BoundsOf(c.Content);
    EXPECT_EQ(b.Empty(), c.Expected.Empty()) << c.Content;
    if (b.Empty() || c.Expected.Empty()) continue;
    EXPECT_DOUBLE_EQ(b.Left, c.Expected.Left) << c.Content;
    EXPECT_DOUBLE_EQ(b.Top, c.Expected.Top) << c.Content;
    EXPECT_DOUBLE_EQ(b.Right, c.Expected.Right) << c.Content;
    EXPECT_DOUBLE_EQ(b.Bottom, c.Expected.Bottom) << c.Content;
  }
}

}  // namespace
}  // namespace rastelle
