// Font program throughput: loading (TrueType also with the width queries of a substituted
// font), and building the outlines of every glyph of a
// TrueType, a Type 1, a CFF and a CID-keyed CFF font (outline rows bypass the caches;
// one row shows cached lookups). Usage: fontprog_bench [seconds per row]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "pdf/fonts/PDFEncodings.h"
#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFTrueTypeRasterizer2.h"
#include "pdf/fonts/PDFType1Decoder.h"
#include "platform/Files.h"

using namespace rastelle;

namespace {

using TClock = std::chrono::steady_clock;

// Runs Round (which returns the glyphs it built) until Seconds have passed.
void Measure(const char* Label, const char* Unit, double Seconds, const std::function<std::size_t()>& Round) {
  std::size_t Glyphs = 0, Rounds = 0;
  const auto Start = TClock::now();
  double Elapsed = 0;
  do {
    Glyphs += Round();
    ++Rounds;
    Elapsed = std::chrono::duration<double>(TClock::now() - Start).count();
  } while (Elapsed < Seconds);
  std::printf("%-46s %6zu rounds %11.0f %s/s %10.3f ms/round\n", Label, Rounds, Glyphs / Elapsed, Unit,
              Elapsed * 1000 / static_cast<double>(Rounds));
}

// Translates every charstring and builds its outline, bypassing the outline cache.
std::size_t AllOutlines(TPDFType1Decoder& D, bool ByGID) {
  TPDFGlyphOutline O;
  for (int G = 0; G < D.GetCharStringCount(); ++G) {
    D.DecodeCharstring(ByGID ? MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)) : D.GetCharStringName(G));
    TPDFType1Decoder::BuildOutline(D.CharStack(), O);
  }
  return static_cast<std::size_t>(D.GetCharStringCount());
}

}  // namespace

int main(int argc, char** argv) {
  const double Seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const auto Tt = ReadWholeFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const auto T1 = ReadWholeFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  const auto Otf = ReadWholeFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  const auto Cjk = ReadWholeFile("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

  if (Tt) {
    Measure("TrueType load (LiberationSans)", "loads ", Seconds, [&] {
      TPDFTrueTypeRasterizer2 R;
      R.LoadFromString(*Tt);
      return std::size_t(1);
    });
    // What a substituted simple font costs before its first glyph: the load and one
    // post-name width query per code.
    const TPDFGlyphNames WinAnsi = BuildBaseEncoding(beWinAnsi);
    Measure("TrueType load + 256 widths by post name", "loads ", Seconds, [&] {
      TPDFTrueTypeRasterizer2 R;
      R.LoadFromString(*Tt);
      int Sum = 0;
      for (const std::string& Name : WinAnsi) Sum += R.Parser().GetWidth(R.Parser().HasPostName(Name));
      return std::size_t(Sum > 0);
    });
    TPDFTrueTypeRasterizer2 Probe;
    Probe.LoadFromString(*Tt);
    const int Count = Probe.Parser().GlyphCount();
    Measure("TrueType outlines, all glyphs by GID", "glyphs", Seconds, [&] {
      TPDFGlyphOutline O;
      for (int G = 0; G < Count; ++G) Probe.Parser().BuildGlyphOutline(G, O);
      return static_cast<std::size_t>(Count);
    });
    Measure("TrueType cached outline lookups", "glyphs", Seconds, [&] {
      for (int G = 0; G < Count; ++G) Probe.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
      return static_cast<std::size_t>(Count);
    });
  }
  if (T1) {
    Measure("Type 1 load (NimbusSans .t1)", "loads ", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadPFBFromString(*T1);
      return std::size_t(1);
    });
    TPDFType1Decoder D;
    D.LoadPFBFromString(*T1);
    Measure("Type 1 outlines, all glyphs by name", "glyphs", Seconds, [&] { return AllOutlines(D, false); });
  }
  if (Otf) {
    Measure("CFF load (NimbusSans .otf)", "loads ", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Otf);
      return std::size_t(1);
    });
    TPDFType1Decoder D;
    D.LoadOpenTypeFromStream(*Otf);
    Measure("CFF outlines, all glyphs by GID", "glyphs", Seconds, [&] { return AllOutlines(D, true); });
  }
  if (Cjk) {
    Measure("CID CFF load (NotoSansCJK .ttc face 0)", "loads ", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Cjk);
      return std::size_t(1);
    });
    TPDFType1Decoder D;
    D.LoadOpenTypeFromStream(*Cjk);
    Measure("CID CFF outlines, all 65535 glyphs by GID", "glyphs", Seconds, [&] { return AllOutlines(D, true); });
  }
  return 0;
}
