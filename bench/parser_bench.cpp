// Parses and serialises a large generated soup of PDF objects (page, font and image
// dictionaries, reference arrays, content-like strings, number arrays) and prints MB/s.
// usage: parser_bench [MEGABYTES]   (default 64)
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/core/PDFStructure.h"

using namespace rastelle;

namespace {

// Appends numbered objects until S reaches Bytes, so it overshoots by at most one object, which
// the extra 4096 reserved bytes hold. Starts gets one entry per object.
std::string Soup(std::size_t Bytes, std::vector<std::int64_t>& Starts) {
  std::string S;
  S.reserve(Bytes + 4096);
  unsigned Seed = 12345;
  // A linear congruential step: the comma operator stores the new Seed, then yields bits 16..30, a
  // value in 0..32767. The soup is therefore identical on every run.
  const auto Rand = [&] { return Seed = Seed * 1103515245u + 12345u, (Seed >> 16) & 0x7FFF; };
  for (int N = 1; S.size() < Bytes; ++N) {
    S += std::to_string(N) + " 0 obj\n";
    // One past the size after the "N 0 obj" line is the position handed to DecodeWithLength for
    // this object.
    Starts.push_back(static_cast<std::int64_t>(S.size()) + 1);
    // N % 6 cycles the kinds: N = 1 a Pages node, 2 a font, 3 an info dictionary, 4 a number
    // array, 5 an image and 6 a page, then again from 7.
    switch (N % 6) {
      case 0:
        S += "<< /Type /Page /Parent 3 0 R /MediaBox [ 0 0 612 792 ] /Contents " + std::to_string(N + 1) +
             " 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> /ProcSet [ /PDF /Text /ImageC ] "
             "/XObject << /Im1 9 0 R >> >> /Annots [ 10 0 R 11 0 R ] /Rotate 0 >>";
        break;
      case 1: {
        S += "<< /Type /Pages /Count 200 /Kids [";
        // 200 references with random object numbers in 0..99999; the parser reads them only as
        // syntax.
        for (int K = 0; K < 200; ++K) S += " " + std::to_string(Rand() % 100000) + " 0 R";
        S += " ] >>";
        break;
      }
      case 2: {
        S += "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF#2BArial#20Bold /FirstChar 32 /LastChar 255 "
             "/Widths [";
        // 224 widths, one per code from FirstChar 32 to LastChar 255, each in 0..999.
        for (int K = 0; K < 224; ++K) S += " " + std::to_string(Rand() % 1000);
        S += " ] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(N + 1) + " 0 R >>";
        break;
      }
      case 3:
        // Escaped parentheses, octal escapes and a hex string take the string lexer through its
        // escape handling.
        S += "<< /Title (Annual report \\(draft\\) 2026 \\351t\\351) /Author <FEFF004A006F00680061006E006E0061> "
             "/CreationDate (D:20261213093000+01'00') /Keywords (alpha beta gamma delta) >>";
        break;
      case 4: {
        S += "[";
        // 60 reals whose fraction Rand() % 1000 is printed without leading zeros, so 7 gives ".7",
        // not ".007".
        for (int K = 0; K < 60; ++K) S += " " + std::to_string(Rand() % 10000) + "." + std::to_string(Rand() % 1000);
        S += " ]";
        break;
      }
      default:
        S += "<< /Type /XObject /Subtype /Image /Width 640 /Height 480 /ColorSpace /DeviceRGB "
             "/BitsPerComponent 8 /Filter [ /FlateDecode ] /DecodeParms [ << /Predictor 15 /Colors 3 "
             "/Columns 640 /BitsPerComponent 8 >> ] /Length 123456 /Decode [ 0 1 0 1 0 1 ] >>";
    }
    S += "\nendobj\n";
  }
  return S;
}

// User CPU time of this process: the build machines are shared, so wall time says
// little, and first-touch page faults of fresh memory (system time) vary widely between
// virtual machines; both are printed.
double CpuNow() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return static_cast<double>(U.ru_utime.tv_sec) + static_cast<double>(U.ru_utime.tv_usec) * 1e-6;
}
double SysNow() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return static_cast<double>(U.ru_stime.tv_sec) + static_cast<double>(U.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t MB = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 64;
  std::vector<std::int64_t> Starts;
  // MB << 20 bytes, so the default 64 asks for 67108864 bytes.
  const std::string Source = Soup(MB << 20, Starts);
  // Size is in MiB. Parse throughput is reckoned on the whole source, while Parsed counts only the
  // object syntax.
  const double Size = static_cast<double>(Source.size()) / (1 << 20);

  TPDFStructure Arena;
  std::vector<TPDFObject*> Objects;
  // Keeps every parsed root so that the serialise pass revisits the same trees without parsing
  // again.
  Objects.reserve(Starts.size());
  std::int64_t Parsed = 0;
  double T0 = CpuNow();
  const double S0 = SysNow();
  for (std::int64_t Start : Starts) {
    std::int64_t Length = 0;
    // Length receives the number of bytes this object's syntax took; the sum is reported as
    // Parsed.
    Objects.push_back(Arena.DecodeWithLength(Source, Length, Start));
    Parsed += Length;
  }
  const double ParseTime = CpuNow() - T0;
  const double ParseSys = SysNow() - S0;
  const std::size_t ObjectCount = Arena.GetObjectCount();

  std::string Out;
  // Reserving twice the source size keeps string growth out of the timed serialise loop.
  Out.reserve(Source.size() * 2);
  T0 = CpuNow();
  for (const TPDFObject* O : Objects) {
    O->OutputTo(Out);
    Out += '\n';
  }
  const double OutputTime = CpuNow() - T0;

  T0 = CpuNow();
  // Clearing the arena is timed on its own, after the serialise pass has used every object in
  // Objects.
  Arena.Clear();
  const double ClearTime = CpuNow() - T0;

  std::printf("soup: %.1f MB, %zu objects (%lld bytes of object syntax)\n", Size, Starts.size(),
              static_cast<long long>(Parsed));
  std::printf("parse:     %8.1f MB/s  (%.3f s user CPU; %.3f s system for fresh memory, %zu objects in the arena)\n", Size / ParseTime, ParseTime, ParseSys, ObjectCount);
  std::printf("serialise: %8.1f MB/s  (%.3f s user CPU, %.1f MB written)\n", static_cast<double>(Out.size()) / (1 << 20) / OutputTime,
              OutputTime, static_cast<double>(Out.size()) / (1 << 20));
  std::printf("clear:     %.3f s user CPU\n", ClearTime);
  return 0;
}
