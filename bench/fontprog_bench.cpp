// Font program throughput: loading, and building the outlines of every glyph of a
// TrueType, a Type 1, a CFF and a CID-keyed CFF font. Usage: fontprog_bench [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFTrueTypeRasterizer2.h"
#include "pdf/fonts/PDFType1Decoder.h"
#include "platform/Files.h"

using namespace rastelle;

namespace {

using TClock = std::chrono::steady_clock;

// Runs Round (which returns the glyphs it built) until Seconds have passed.
void Measure(const char* Label, double Seconds, const std::function<std::size_t()>& Round) {
  std::size_t Glyphs = 0, Rounds = 0;
  const auto Start = TClock::now();
  double Elapsed = 0;
  do {
    Glyphs += Round();
    ++Rounds;
    Elapsed = std::chrono::duration<double>(TClock::now() - Start).count();
  } while (Elapsed < Seconds);
  std::printf("%-44s %8zu rounds %12.0f glyphs/s %10.3f ms/round\n", Label, Rounds, Glyphs / Elapsed,
              Elapsed * 1000 / static_cast<double>(Rounds));
}

}  // namespace

int main(int argc, char** argv) {
  const double Seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const auto Tt = ReadWholeFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const auto T1 = ReadWholeFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  const auto Otf = ReadWholeFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  const auto Cjk = ReadWholeFile("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

  if (Tt) {
    Measure("TrueType load (LiberationSans)", Seconds, [&] {
      TPDFTrueTypeRasterizer2 R;
      R.LoadFromString(*Tt);
      return std::size_t(1);
    });
    TPDFTrueTypeRasterizer2 Probe;
    Probe.LoadFromString(*Tt);
    const int Count = Probe.Parser().GlyphCount();
    Measure("TrueType outlines, all glyphs by GID", Seconds, [&] {
      TPDFTrueTypeRasterizer2 R;
      R.LoadFromString(*Tt);
      for (int G = 0; G < Count; ++G) R.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
      return static_cast<std::size_t>(Count);
    });
    Measure("TrueType cached outline lookups", Seconds, [&] {
      for (int G = 0; G < Count; ++G) Probe.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
      return static_cast<std::size_t>(Count);
    });
  }
  if (T1) {
    Measure("Type 1 load (NimbusSans .t1)", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadPFBFromString(*T1);
      return std::size_t(1);
    });
    Measure("Type 1 outlines, all glyphs by name", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadPFBFromString(*T1);
      for (int G = 0; G < D.GetCharStringCount(); ++G) D.GetGlyphOutline(D.GetCharStringName(G));
      return static_cast<std::size_t>(D.GetCharStringCount());
    });
  }
  if (Otf) {
    Measure("CFF load (NimbusSans .otf)", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Otf);
      return std::size_t(1);
    });
    Measure("CFF outlines, all glyphs by GID", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Otf);
      for (int G = 0; G < D.GetCharStringCount(); ++G) D.GetGlyphOutline(MakeGlyphKey("GID:", static_cast<std::uint32_t>(G)));
      return static_cast<std::size_t>(D.GetCharStringCount());
    });
  }
  if (Cjk) {
    Measure("CID CFF load (NotoSansCJK .ttc face 0)", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Cjk);
      return std::size_t(1);
    });
    Measure("CID CFF outlines, all 65535 glyphs by CID", Seconds, [&] {
      TPDFType1Decoder D;
      D.LoadOpenTypeFromStream(*Cjk);
      for (int G = 0; G < D.GetCharStringCount(); ++G) D.GetGlyphOutline(D.GetCharStringName(G));
      return static_cast<std::size_t>(D.GetCharStringCount());
    });
  }
  return 0;
}
