// CMap text through the parser, the registry and the lookups. The first byte picks a
// predefined CMap to act as the usecmap parent (or none), so parent lookups and the
// single-byte code split run against real data too.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/fonts/PDFCMapList.h"
#include "pdf/fonts/PDFFontResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size < 1 || Size > (1u << 20)) return 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  TPDFCMapList L;
  // Parents that are small to load, so each run stays quick.
  static constexpr std::string_view kParents[] = {"Identity-H", "90ms-RKSJ-H", "Hankaku", "V", "Roman"};
  if (Data[0] < std::size(kParents)) L.GetCMAP(kParents[Data[0]]);
  const int Id = L.ResourcesAddCMapFromString("Fuzz", Text);
  const auto* C = L.CMap(Id);
  // Probe the bounds of every range and a few codes around them.
  int Probes = 0;
  for (const auto* Ranges : {&C->FBFRanges, &C->FCIDRanges, &C->FCodespaceRanges}) {
    for (const auto& R : *Ranges) {
      for (std::uint32_t Code : {R.StartCode, R.EndCode, R.StartCode + 1, R.EndCode - 1}) {
        L.ResourceCMapGetValue(Id, Code, R.CodeSize);
        TCMapUnits Units{};
        C->GetValue(Code, Units);
        C->GetValue(Code, Units, 1 + static_cast<int>(Code % 4));
      }
      if (++Probes > 4096) break;
    }
  }
  std::vector<TCMapCode> Codes;
  L.ResourceCMapCodeSplit(Id, Text.substr(0, 256), Codes);
  if (C->FUseCMap >= 0) L.ResourceCMapCodeSplit(C->FUseCMap, Text.substr(0, 64), Codes);
  return 0;
}
