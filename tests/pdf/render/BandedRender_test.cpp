// A page drawn in bands gives the file of the page drawn whole on a bitmap: paths,
// strokes, text, a clip, a transparent fill and pictures all cross band edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pdf/codecs/BMPWriter.h"
#include "pdf/codecs/RasterWriters.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/RenderDriver.h"
#include "tests/support/MiniPDF.h"

namespace rastelle {
namespace {

using testing::MiniPDF;

std::string Stream(const std::string& Dict, const std::string& Data) {
  return "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
}

// Drawn from exact device positions in every band: the same bytes.
const std::string kExactContent =
    "0.2 0.4 0.8 rg 10 10 m 190 140 l 180 20 l h f\n"
    "1 0 0 RG 3.3 w 5 145 m 100 0 l 195 145 l S\n"
    "q 20 20 150 100 re W n 0 0.5 0 rg 100 75 m 150 75 150 140 100 140 c 50 140 50 75 100 75 c f Q\n"
    "q 3 0 0 2 97 70 cm /Im Do Q\n"
    "q /Half gs 1 1 0 rg 30 40 150 70 re f Q\n"
    "BT /F1 31 Tf 12 57 Td (Banded) Tj ET\n";
// A picture scaled up and shadings: cairo fixes their sampling grid in fixed point at the
// centre of what each drawing covers, and a band cuts that differently, so their colours
// may differ by a level or two.
const std::string kResampledContent =
    "q 120 0 0 90 40 30 cm /Im Do Q\n"
    "q 20 20 70 110 re W n /Sh sh Q\n"
    "q 110 10 80 60 re W n /Rad sh Q\n";

// 200 × 150 points; PageExtra goes into the page dictionary.
std::string BusyPage(const std::string& Content, const std::string& PageExtra) {
  return MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 150] /Contents 4 0 R " + PageExtra +
                      " /Resources << /Font << /F1 5 0 R >> /XObject << /Im 6 0 R >>"
                      " /Shading << /Sh 7 0 R /Rad 8 0 R >> /ExtGState << /Half << /ca 0.5 >> >> >> >>",
                  Stream("", Content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                  Stream("/Type /XObject /Subtype /Image /Width 3 /Height 2 /ColorSpace /DeviceRGB "
                         "/BitsPerComponent 8 /Interpolate true /Filter /ASCIIHexDecode",
                         "FF0000 00FF00 0000FF 808080 FFFF00 00FFFF>"),
                  "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 20 90 130] /Extend [true true]"
                  " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
                  "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 40 5 150 40 45] /Extend [false true]"
                  " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] /N 1 >> >>"});
}

std::string Render(const std::string& Pdf, TRenderOption Option, double DPI, std::uint64_t BandBytes) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  TRenderRequest request;
  request.Options = Option;
  request.Render.DPI = DPI;
  request.Render.BandBytes = BandBytes;
  std::string error, out;
  EXPECT_TRUE(RenderPageToStream(doc, request, error, out)) << error;
  EXPECT_EQ(error, "");
  return out;
}

// The page drawn whole on the renderer's bitmap, then written.
std::string RenderOnBitmap(const std::string& Pdf, TRenderOption Option, double DPI) {
  TPDFDocument doc;
  doc.LoadFromString(Pdf, "");
  TPDFRenderer renderer(doc);
  renderer.FSettings.DPI = DPI;
  renderer.FPageDict = doc.PageTree().GetPage(1);
  std::string out;
  EXPECT_TRUE(renderer.Render()) << renderer.FErrorDesc;
  EXPECT_TRUE(WriteRasterImage(Option, renderer.FBitmap, DPI, 75, 0, out));
  return out;
}

struct TCase {
  std::string PageExtra;
  double DPI;
  std::uint64_t BandBytes;  // 1: bands of one row
};
const TCase kCases[] = {{"", 72, 7 * 4 * 200}, {"/Rotate 90", 72, 13 * 4 * 150}, {"", 97.3, 1}};

TEST(BandedRender, EveryBandWriterGivesTheWholePagesBytes) {
  for (const TCase& c : kCases) {
    const std::string pdf = BusyPage(kExactContent, c.PageExtra);
    for (TRenderOption option : {roPNG, roBMP, roTIFF, roTIFFMono}) {
      const std::string whole = Render(pdf, option, c.DPI, limits::kMaxBandSurfaceBytes);
      ASSERT_FALSE(whole.empty());
      EXPECT_TRUE(RenderOnBitmap(pdf, option, c.DPI) == whole) << "option " << option << " dpi " << c.DPI;
      EXPECT_TRUE(Render(pdf, option, c.DPI, c.BandBytes) == whole)
          << "option " << option << " dpi " << c.DPI << " " << c.PageExtra << " band bytes " << c.BandBytes;
    }
  }
}

TEST(BandedRender, ResampledPicturesKeepTheirColoursWithinTwoLevels) {
  for (const TCase& c : kCases) {
    const std::string pdf = BusyPage(kExactContent + kResampledContent, c.PageExtra);
    const std::string whole = Render(pdf, roBMP, c.DPI, limits::kMaxBandSurfaceBytes);
    // Bands of a few rows at least: shadings painted one row at a time take long.
    const std::string banded = Render(pdf, roBMP, c.DPI, std::max<std::uint64_t>(c.BandBytes, 5 * 4 * 300));
    ASSERT_EQ(banded.size(), whole.size());
    EXPECT_EQ(banded.compare(0, kBMPHeaderSize, whole, 0, kBMPHeaderSize), 0);
    int worst = 0;
    for (std::size_t i = kBMPHeaderSize; i < whole.size(); ++i)
      worst = std::max(worst, std::abs(int(std::uint8_t(banded[i])) - int(std::uint8_t(whole[i]))));
    EXPECT_LE(worst, 2) << "dpi " << c.DPI << " " << c.PageExtra;
  }
}

}  // namespace
}  // namespace rastelle
