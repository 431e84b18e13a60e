// Throughput of each raster writer on a page-sized bitmap (A4 at 110 dpi: 910 × 1286),
// with libpng's default writer on the same pixels for comparison.
// Usage: writers_bench [ITERATIONS]
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "pdf/codecs/RasterWriters.h"
#include "platform/Bitmap.h"

using namespace rastelle;

namespace {

// White paper, lines of dark "text" with grey anti-aliased edges, a coloured photo-like
// block and a flat coloured bar: roughly what a rendered document page holds.
TPDFBitmap MakePage() {
  const int W = 910, H = 1286;
  TPDFBitmap B(W, H);
  std::uint32_t Seed = 12345;
  for (int y = 0; y < H; ++y) {
    std::uint8_t* Row = B.Row(y);
    for (int x = 0; x < W; ++x) {
      std::uint8_t* P = Row + 3 * x;
      const bool Margin = x < 90 || x > 820 || y < 100 || y > 1190;
      if (!Margin && y > 700 && y < 1000 && x > 150 && x < 760) {  // photo
        Seed = Seed * 1103515245u + 12345u;
        const int Noise = static_cast<int>((Seed >> 16) & 15);
        P[0] = static_cast<std::uint8_t>(80 + (x * 120) / W + Noise);
        P[1] = static_cast<std::uint8_t>(60 + (y * 140) / H + Noise);
        P[2] = static_cast<std::uint8_t>(40 + 100 * (1 + std::sin(x * 0.02 + y * 0.03)) + Noise / 2);
      } else if (!Margin && y > 120 && y < 150) {  // heading bar
        P[0] = 160, P[1] = 90, P[2] = 20;
      } else if (!Margin && (y % 22) > 6 && (y % 22) < 18) {  // text lines
        const int Glyph = (x / 9 + y / 22 * 7) % 11;
        const int Column = x % 9;
        std::uint8_t V = 255;
        if (Glyph != 0 && ((Column * 3 + Glyph + y) % 7 < 2 || Column == 1)) V = 20;
        else if (Glyph != 0 && Column == 2) V = 150;  // anti-aliased edge
        P[0] = P[1] = P[2] = V;
      }
    }
  }
  return B;
}

void PNGWriteToString(png_structp Png, png_bytep Data, png_size_t Length) {
  static_cast<std::string*>(png_get_io_ptr(Png))->append(reinterpret_cast<const char*>(Data), Length);
}
void PNGFlush(png_structp) {}

// libpng with everything left at its defaults (adaptive filters, default zlib level).
void LibPNGDefault(const TPDFBitmap& B, std::string& Out) {
  Out.clear();
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    std::fprintf(stderr, "libpng failed\n");
    std::exit(1);
  }
  png_set_write_fn(Png, &Out, PNGWriteToString, PNGFlush);
  png_set_IHDR(Png, Info, B.Width(), B.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(Png, Info, 4331, 4331, PNG_RESOLUTION_METER);
  png_write_info(Png, Info);
  png_set_bgr(Png);
  for (int y = 0; y < B.Height(); ++y) png_write_row(Png, const_cast<png_bytep>(B.Row(y)));
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
}

void Measure(const char* Name, int Iterations, double MegaBytes, const std::function<void(std::string&)>& Write) {
  std::string Out;
  Write(Out);  // warm-up, and the size to report
  const auto Start = std::chrono::steady_clock::now();
  for (int i = 0; i < Iterations; ++i) Write(Out);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  std::printf("%-22s %8.1f MB/s  %7.2f ms/page  %9zu bytes\n", Name, MegaBytes * Iterations / Seconds,
              1000 * Seconds / Iterations, Out.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int Iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const TPDFBitmap Page = MakePage();
  const double MegaBytes = Page.Width() * 3.0 * Page.Height() / 1e6;  // 24-bit input, unpadded
  std::printf("page %d x %d (%.2f MB of pixels), %d iterations\n", Page.Width(), Page.Height(), MegaBytes,
              Iterations);
  const struct {
    const char* Name;
    TRenderOption Option;
  } Writers[] = {{"BMP (option 0)", roBMP}, {"JPEG q75 (option 1)", roJPEG}, {"PNG (option 5)", roPNG},
                 {"GIF (option 6)", roGIF}, {"TIFF LZW (option 7)", roTIFF}, {"TIFF G4 (option 10)", roTIFFMono}};
  for (const auto& W : Writers)
    Measure(W.Name, Iterations, MegaBytes, [&](std::string& Out) {
      if (!WriteRasterImage(W.Option, Page, 110, 75, 0, Out)) std::exit(1);
    });
  Measure("libpng default", Iterations, MegaBytes, [&](std::string& Out) { LibPNGDefault(Page, Out); });
  return 0;
}
