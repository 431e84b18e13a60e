// Drawing decoded images and tiling patterns on an A4 page at 110 dpi: the first draw of
// a 4000 × 3000 picture (which makes its drawable form), a second draw of the same
// decoder (what an image met again on the page costs), the same for a picture with a
// soft mask, and many small fills with one tiling pattern of a large cell. Prints milliseconds of
// processor time, best of a few runs.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFPictra.h"
#include "platform/Bitmap.h"

using namespace rastelle;

namespace {

double BestMs(const std::function<void()>& Fn, int Runs = 3) {
  double best = 1e18;
  for (int i = 0; i < Runs; ++i) {
    const std::clock_t t0 = std::clock();
    Fn();
    best = std::min(best, 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
  }
  return best;
}

// Raw 8-bit RGB samples of a smooth picture; the conversion, not a codec, is measured.
std::string Samples(int W, int H, int Components) {
  std::string s(static_cast<std::size_t>(W) * H * Components, '\0');
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < Components; ++c)
        s[(static_cast<std::size_t>(y) * W + x) * Components + c] = static_cast<char>((x * (c + 1) + y * (3 - c)) & 0xFF);
  return s;
}

struct TPage {
  TPDFBitmap Bitmap{1286, 909};  // A4 landscape at 110 dpi
  TPDFPictra Canvas;
  TPage() { Canvas.UseGDIPlusModel(Bitmap, TGDIPlusSettings{}); }
};

const TPDFXForm kFullPage{1286, 0, 0, -909, 0, 909};

void BenchImage(const char* Name, TPDFStream& Stream) {
  TPDFSimpleColorManager cm;
  TPage page;
  double first = 1e18, second = 1e18;
  for (int i = 0; i < 3; ++i) {
    TPDFImageDecoder d(cm);
    d.LoadFromPDFStream(Stream);
    first = std::min(first, BestMs([&] { d.Draw(page.Canvas, kFullPage, 0); }, 1));
    second = std::min(second, BestMs([&] { d.Draw(page.Canvas, kFullPage, 0); }, 1));
  }
  std::printf("%-28s first draw %8.1f ms, drawn again %8.1f ms\n", Name, first, second);
}

void BenchTiles() {
  TPDFStructure structure;
  auto* dict = PDFAs<TPDFDictionary>(
      structure.Decode("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 200] /XStep 200 /YStep 200 >>"));
  TPDFSimpleColorManager cm;
  TFPLPattern pattern(cm);
  pattern.Populate(dict);
  pattern.FTileImageData = TCellPicture::White(306, 306);  // a 200-point cell at 110 dpi
  pattern.FBaseMatrix = TPDFXForm{110.0 / 72, 0, 0, -110.0 / 72, 0, 909};
  TPage page;
  page.Canvas.SetFillPattern(&pattern);
  constexpr int kFills = 2000;
  const double ms = BestMs([&] {
    for (int i = 0; i < kFills; ++i) {
      const double x = (i * 37) % 1200, y = (i * 53) % 850;
      page.Canvas.BeginPath();
      page.Canvas.MoveTo(x, y);
      page.Canvas.AddLineToPath(x + 40, y);
      page.Canvas.AddLineToPath(x + 40, y + 30);
      page.Canvas.AddLineToPath(x, y + 30);
      page.Canvas.ClosePath();
      page.Canvas.FillPath();
    }
  });
  std::printf("%-28s %d fills %8.1f ms\n", "tiling pattern, 306 x 306", kFills, ms);
}

}  // namespace

int main() {
  TPDFStructure structure;
  const std::string rgb = Samples(4000, 3000, 3);
  auto* photo = structure.NewStreamWithDict(
      PDFAs<TPDFDictionary>(structure.Decode("<< /Width 4000 /Height 3000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>")), rgb);
  BenchImage("RGB 4000 x 3000", *photo);

  auto* mask = structure.NewStreamWithDict(
      PDFAs<TPDFDictionary>(structure.Decode("<< /Width 2000 /Height 1500 /ColorSpace /DeviceGray /BitsPerComponent 8 >>")),
      Samples(2000, 1500, 1));
  auto* maskedDict =
      PDFAs<TPDFDictionary>(structure.Decode("<< /Width 4000 /Height 3000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  maskedDict->Add("SMask", mask);
  BenchImage("RGB 4000 x 3000, soft mask", *structure.NewStreamWithDict(maskedDict, rgb));

  BenchTiles();
  return 0;
}
