// Decoding and converting a 4000 × 3000 photo-like JPEG: the DCT decode alone, and the
// whole image decoder (decode + conversion to the drawable picture). Prints milliseconds
// of processor time, best of a few runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "pdf/codecs/DCTDecoder.h"
#include "pdf/codecs/PDFJPEGImage.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFImageDecoder.h"
#include "platform/Bitmap.h"

using namespace rastelle;

namespace {

// Fills a W × H bitmap of three bytes per pixel and encodes it at quality 85. Byte 1 is (x ^ y) &
// 0xFF, a busy pattern that keeps many DCT coefficients nonzero. Bytes 0 and 2 are smooth ramps;
// for example, y = 2999 of 3000 gives 254.
std::string MakeJPEG(int W, int H) {
  TPDFBitmap bmp(W, H);
  for (int y = 0; y < H; ++y) {
    std::uint8_t* row = bmp.Row(y);
    for (int x = 0; x < W; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(128 + 127 * std::sin(x * 0.01 + y * 0.003));
      row[3 * x + 1] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(y * 255 / H);
    }
  }
  TPDFJPEGImage jpeg;
  jpeg.Assign(bmp);
  jpeg.SetQuality(85);
  std::string out;
  jpeg.SaveToStream(out);
  return out;
}

// Keeps the least of three process-CPU timings from std::clock, so a run slowed by other work does
// not count. The 1e18 start lets the first run always win.
double BestMs(const std::function<void()>& Fn) {
  double best = 1e18;
  for (int i = 0; i < 3; ++i) {
    const std::clock_t t0 = std::clock();
    Fn();
    best = std::min(best, 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
  }
  return best;
}

}  // namespace

int main() {
  const std::string jpeg = MakeJPEG(4000, 3000);
  std::printf("JPEG 4000 x 3000: %zu bytes\n", jpeg.size());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
  // The decoded result is discarded; only the DCT decode itself is timed.
  std::printf("DCT decode:              %8.1f ms\n", BestMs([&] { DecodeDCT(bytes); }));
  TPDFStructure structure;
  // Repeats MakeJPEG's 4000 × 3000 size and names DCTDecode, so the decoder below does the same
  // decode plus the conversion.
  auto* dict = PDFAs<TPDFDictionary>(
      structure.Decode("<< /Width 4000 /Height 3000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>"));
  auto* stream = structure.NewStreamWithDict(dict, jpeg);
  TPDFSimpleColorManager cm;
  std::printf("decode + convert (RGB):  %8.1f ms\n", BestMs([&] {
                // A fresh decoder is built inside each timed run, so its construction is timed
                // too.
                TPDFImageDecoder d(cm);
                d.LoadFromPDFStream(*stream);
              }));
  return 0;
}
