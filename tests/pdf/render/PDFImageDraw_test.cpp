// Image XObjects drawn by the renderer through its per-page cache of decoded images.
#include "pdf/render/PDFImageDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFImageCache.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFTraceCanvas.h"
#include "platform/Limits.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

using TRGB = std::array<int, 3>;

std::string ImageObject(const std::string& Dict, const std::string& Data) {
  return "<< /Type /XObject /Subtype /Image " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" +
         Data + "\nendstream";
}

TRGB Pixel(const TPDFBitmap& B, int X, int Y) {
  const std::uint8_t* p = B.Row(Y) + 3 * X;
  return {p[2], p[1], p[0]};
}

TEST(ImageDraw, AnImageLargerThanTheCacheDrawsAndIsFreedByTheNextOne) {
  // 1-bit grey, black in its upper half and white below: its drawable form (four bytes a
  // pixel) alone is more than the cache holds.
  const int w = 5000, h = 5001;
  static_assert(4ull * 5000 * 5001 > limits::kMaxImageCacheBytes);
  const std::size_t row = (w + 7) / 8;
  std::string bits(row * h, '\xFF');
  std::fill_n(bits.begin(), row * (h / 2), '\0');
  const std::string big = ImageObject("/Width 5000 /Height 5001 /ColorSpace /DeviceGray /BitsPerComponent 1", bits);
  const std::string red = ImageObject("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", "\xFF\x00\x00");
  // The big image, the small one (whose arrival empties the cache), the big one again.
  const std::string content = "q 50 0 0 50 0 50 cm /Big Do Q q 50 0 0 50 50 50 cm /Red Do Q q 50 0 0 50 0 0 cm /Big Do Q";
  const std::string pdf = testing::MiniPDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R"
       " /Resources << /XObject << /Big 5 0 R /Red 6 0 R >> >> >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream", big, red});
  TPDFDocument doc;
  doc.LoadFromString(pdf, "");
  TPDFRenderer r(doc);
  TPDFTraceCanvas canvas;  // an outside canvas also receives the images
  r.FExternalDevice = &canvas;
  r.FPageDict = doc.PageTree().GetPage(1);
  ASSERT_TRUE(r.Render());
  EXPECT_EQ(r.FErrorDesc, "");
  const auto& lines = canvas.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DrawBitmap", 0) == 0; }), 3);
  ASSERT_TRUE(r.FImageCollection);
  EXPECT_EQ(r.FImageCollection->Count(), 2u);  // the red image and the big one decoded again
  struct TProbe { int X, Y; TRGB Want; } probes[] = {
      {10, 10, {0, 0, 0}}, {10, 40, {255, 255, 255}},  // first big image
      {75, 25, {255, 0, 0}},                           // red
      {10, 60, {0, 0, 0}}, {10, 90, {255, 255, 255}},  // second big image
  };
  for (const TProbe& p : probes) EXPECT_EQ(Pixel(r.FBitmap, p.X, p.Y), p.Want) << p.X << "," << p.Y;
}

}  // namespace
}  // namespace rastelle
