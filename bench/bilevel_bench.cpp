// Decode speed of the bilevel decoders on full pages: a 300 dpi A4 page coded with CCITT
// Group 4 and a JBIG2 text page of the same size. Make the inputs first with
// bench/make_bilevel_bench_data.sh; pass their folder (default build/bench/data).
// For comparison the same pages are rendered by `mutool draw` at 300 dpi when present.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/codecs/CCITTDecoder.h"
#include "pdf/codecs/CCITTFax.h"
#include "pdf/codecs/JBIG2Decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the whole file as bytes. A missing file gives an empty vector, which main reports as
// missing bench data.
std::vector<std::uint8_t> Read(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Returns the integer after the first occurrence of Key, or 0 when Key is absent. For example,
// "/Width 2480 /Height 3508" with key "/Width " gives 2480, because atoi stops at the space.
int SizeField(const std::string& Text, const std::string& Key) {
  const auto At = Text.find(Key);
  return At == std::string::npos ? 0 : std::atoi(Text.c_str() + At + Key.size());
}

template <class F>
double MillisecondsPerRun(F&& Run, int Runs) {
  // The untimed first run keeps one-time costs out of the average.
  Run();  // warm-up
  const auto Start = Clock::now();
  for (int I = 0; I < Runs; ++I) Run();
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count() / Runs;
}

void Report(const char* Name, double Ms, const rastelle::TBilevelImage& Image, std::size_t Bytes) {
  // Throughput counts decoded pixels: 2480 × 3508 is about 8.7 Mpixel, so 10 ms per page prints
  // about 870 Mpixel/s.
  const double MPixels = static_cast<double>(Image.Width()) * Image.Height() / 1e6;
  std::printf("%-28s %5dx%-5d %7zu bytes  %8.2f ms/page  %7.1f Mpixel/s\n", Name, Image.Width(), Image.Height(), Bytes, Ms,
              MPixels / (Ms / 1000));
}

void Mutool(const std::string& Pdf, int Runs) {
  // Skipped without output when the shell cannot find mutool.
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) return;
  // Only page 1 is rendered and the output is discarded, so each timed run pays for process start
  // and file parsing as well.
  const std::string Command = "mutool draw -q -r 300 -c gray -o /dev/null '" + Pdf + "' 1 2>/dev/null";
  const double Ms = MillisecondsPerRun([&] { (void)std::system(Command.c_str()); }, Runs);
  std::printf("%-28s %8.2f ms/page (decode + render at 300 dpi, process start included)\n",
              ("mutool draw " + Pdf.substr(Pdf.rfind('/') + 1)).c_str(), Ms);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Dir = argc > 1 ? argv[1] : "build/bench/data";
  const int Runs = argc > 2 ? std::atoi(argv[2]) : 20;
  const auto Fax = Read(Dir + "/a4_g4.fax");
  const auto Jbig2 = Read(Dir + "/a4_text.jb2");
  if (Fax.empty() || Jbig2.empty()) {
    std::fprintf(stderr, "no bench data in %s: run bench/make_bilevel_bench_data.sh first\n", Dir.c_str());
    return 1;
  }
  std::string SizeText;
  {
    std::ifstream In(Dir + "/a4_g4.size");
    std::getline(In, SizeText);
  }
  rastelle::TCCITTParams P;
  // A negative K selects pure two-dimensional Group 4 coding, as the CCITT fax parameters define
  // it.
  P.K = -1;
  P.Columns = SizeField(SizeText, "/Width ");
  P.Rows = SizeField(SizeText, "/Height ");
  rastelle::TBilevelImage Page;
  rastelle::TCCITTDecodeInfo Info;
  // Page and Info keep the last run's result, which the report lines use for the image size and
  // the fallback notice.
  const double FaxMs = MillisecondsPerRun([&] { Page = rastelle::DecodeCCITTFax(Fax, P, &Info); }, Runs);
  Report("CCITT G4, own decoder", FaxMs, Page, Fax.size());
  if (Info.UsedFallback) std::printf("  (fell back to libtiff: %s)\n", Info.OwnError.c_str());
  const double PackedMs = MillisecondsPerRun(
      [&] {
        rastelle::TFPLCCITTDecoder Decoder(P.Columns, 1, false, false, 1, P.Rows);
        // The buffer is sized as the decoder's row stride times the row count, and is allocated
        // again in each run, so the allocation is timed too.
        std::vector<std::uint8_t> Packed(Decoder.RowStride() * static_cast<std::size_t>(P.Rows));
        Decoder.DecodeT6(Packed, Fax);
      },
      Runs);
  // This run keeps no image, so the report takes its dimensions from Page, decoded above.
  Report("CCITT G4, own, packed rows", PackedMs, Page, Fax.size());
  const double TiffMs = MillisecondsPerRun(
      [&] {
        // Rows are packed to whole bytes: 2481 columns give (2481 + 7) / 8 = 311 bytes per row.
        std::vector<std::uint8_t> Packed((static_cast<std::size_t>(P.Columns) + 7) / 8 * static_cast<std::size_t>(P.Rows));
        rastelle::DecodeCCITTWithLibTiff(Fax, P, Packed);
      },
      Runs);
  Report("CCITT G4, libtiff fallback", TiffMs, Page, Fax.size());
  const double JbigMs = MillisecondsPerRun([&] { Page = rastelle::DecodeJBIG2(Jbig2); }, Runs);
  Report("JBIG2 text page", JbigMs, Page, Jbig2.size());
  Mutool(Dir + "/a4_g4.pdf", 5);
  Mutool(Dir + "/a4_text.pdf", 5);
  return 0;
}
