// Times the CMap work a document with CJK text causes: decompressing and parsing the
// predefined CMaps, and looking codes up (the interpreter does one lookup per shown code).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/fonts/LorvanePDFLibraryCMapParser.h"
#include "pdf/fonts/PDFCMapList.h"
#include "pdf/fonts/PDFFontResources.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

}  // namespace

int main() {
  using namespace rastelle;
  // 1. Every predefined CMap: decompress + parse, once each.
  auto Start = std::chrono::steady_clock::now();
  std::size_t Bytes = 0, Ranges = 0;
  double Worst = 0;
  std::string WorstName;
  for (int I = 0; I < kPredefinedCMapCount; ++I) {
    const auto T0 = std::chrono::steady_clock::now();
    const auto Text = LoadFontResource(kFirstPredefinedCMapResource + I);
    const auto C = TLorvanePDFLibraryCMapParser().ParseCMap(*Text);
    const double S = Seconds(T0);
    if (S > Worst) Worst = S, WorstName = std::string(PredefinedCMapNames()[static_cast<std::size_t>(I)]);
    Bytes += Text->size();
    Ranges += C->FCIDRanges.size() + C->FBFRanges.size();
  }
  std::printf("load+parse all %d predefined CMaps: %.1f ms (%.1f MB text, %zu ranges); slowest %s %.2f ms\n",
              kPredefinedCMapCount, Seconds(Start) * 1e3, Bytes / 1e6, Ranges, WorstName.c_str(), Worst * 1e3);

  // 2. Lookups in the largest CMaps: codes spread over their code space.
  for (const char* Name : {"UniJIS-UCS2-H", "UniJIS2004-UTF16-V", "90ms-RKSJ-H", "Identity-H"}) {
    TPDFCMapList L;
    const int Id = L.GetCMAP(Name);
    const auto* C = L.CMap(Id);
    std::vector<std::uint32_t> Codes;
    for (const auto& R : C->FCIDRanges) Codes.push_back(R.StartCode + (R.EndCode - R.StartCode) / 2);
    for (std::uint32_t Code = 0; Codes.size() < 4096; Code += 97) Codes.push_back(Code & 0xFFFF);
    const int Rounds = 200;
    long long Sum = 0;
    Start = std::chrono::steady_clock::now();
    for (int R = 0; R < Rounds; ++R)
      for (std::uint32_t Code : Codes) Sum += L.ResourceCMapGetValue(Id, Code);
    const double S = Seconds(Start);
    std::printf("%-20s %6d ranges: %.0f ns per lookup (checksum %lld)\n", Name, C->CIDCount(),
                S * 1e9 / (double(Rounds) * double(Codes.size())), Sum);
  }
  return 0;
}
