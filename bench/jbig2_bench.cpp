// Decode speed of the JBIG2 decoder: each stream given is decoded N times and the time
// per decode printed (wall clock, and the process's CPU time, which a busy machine
// disturbs less). With --runs 0 a checksum of each decoded page is printed instead, so
// that two builds can be compared pixel for pixel.
//
//   jbig2_bench [--runs N] [--fuzz-input] [--small-budget] FILE...
//
// Without FILE the A4 text page made by bench/make_bilevel_bench_data.sh is used
// (build/bench/data/a4_text.jb2), the slowest stream we have. --fuzz-input reads each
// file as the jbig2 fuzz target does (an odd first byte announces a globals stream) and
// --small-budget uses that target's limits, so that the fuzz corpus can be replayed
// through two builds and the outputs compared.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/core/PDFError.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Read(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

struct TInput {
  std::span<const std::uint8_t> Image, Globals;
};

TInput Split(const std::vector<std::uint8_t>& Data, bool FuzzInput) {
  if (!FuzzInput) return {Data, {}};
  if (Data.empty()) return {};
  TInput In{std::span(Data).subspan(1), {}};
  if ((Data[0] & 1) && Data.size() >= 3) {
    const std::size_t Length = std::min<std::size_t>(Data.size() - 3, static_cast<std::size_t>(Data[1]) << 8 | Data[2]);
    In.Globals = std::span(Data).subspan(3, Length);
    In.Image = std::span(Data).subspan(3 + Length);
  }
  return In;
}

// FNV-1a over the size and the pixels, or over the error text.
std::uint64_t Hash(std::uint64_t H, const void* Data, std::size_t Size) {
  const auto* P = static_cast<const std::uint8_t*>(Data);
  for (std::size_t I = 0; I < Size; ++I) H = (H ^ P[I]) * 0x100000001B3ull;
  return H;
}

}  // namespace

int main(int argc, char** argv) {
  int Runs = 20;
  bool FuzzInput = false, SmallBudget = false;
  std::vector<std::string> Files;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    if (A == "--runs" && I + 1 < argc) Runs = std::atoi(argv[++I]);
    else if (A == "--fuzz-input") FuzzInput = true;
    else if (A == "--small-budget") SmallBudget = true;
    else Files.push_back(A);
  }
  if (Files.empty()) Files.push_back("build/bench/data/a4_text.jb2");
  const rastelle::jbig2::TJBIG2Budget Budget =
      SmallBudget ? rastelle::jbig2::TJBIG2Budget{1u << 20, 1u << 22, 1u << 21} : rastelle::jbig2::DefaultJBIG2Budget();
  for (const auto& File : Files) {
    const auto Data = Read(File);
    if (Data.empty() && !FuzzInput) {
      std::fprintf(stderr, "%s: no data (make it with bench/make_bilevel_bench_data.sh)\n", File.c_str());
      return 1;
    }
    const TInput In = Split(Data, FuzzInput);
    rastelle::TJBIG2Params P;
    P.Globals = In.Globals;
    auto Decode = [&]() -> std::string {
      try {
        const rastelle::TBilevelImage Page = rastelle::DecodeJBIG2(In.Image, P, Budget);
        if (Runs > 0) return {};
        std::uint64_t H = 0xCBF29CE484222325ull;
        const int Size[2] = {Page.Width(), Page.Height()};
        H = Hash(H, Size, sizeof Size);
        H = Hash(H, Page.Pixels().data(), Page.Pixels().size());
        char Text[64];
        std::snprintf(Text, sizeof Text, "%dx%d %016llx", Page.Width(), Page.Height(), static_cast<unsigned long long>(H));
        return Text;
      } catch (const rastelle::EPDFError& E) {
        return std::string("error ") + std::to_string(E.Kind()) + " " + E.what();
      }
    };
    if (Runs <= 0) {
      std::printf("%s %s\n", File.c_str(), Decode().c_str());
      continue;
    }
    Decode();  // warm-up
    const auto Start = Clock::now();
    const std::clock_t CpuStart = std::clock();
    for (int I = 0; I < Runs; ++I) Decode();
    const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - Start).count() / Runs;
    const double CpuMs = 1000.0 * static_cast<double>(std::clock() - CpuStart) / CLOCKS_PER_SEC / Runs;
    std::printf("%-48s %8.3f ms/decode  (%.3f ms CPU)\n", File.substr(File.rfind('/') + 1).c_str(), Ms, CpuMs);
  }
  return 0;
}
