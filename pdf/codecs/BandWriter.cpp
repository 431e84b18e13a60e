/*
 * Supplies the default WriteWords, which packs each surface row into a same-sized TPDFBitmap
 * through PackWordRow and passes it to Write. Also holds the factory that picks a writer for a
 * render option.
 */
#include "pdf/codecs/BandWriter.h"

#include "pdf/codecs/BMPWriter.h"
#include "pdf/codecs/PNGWriter.h"
#include "pdf/codecs/TIFFWriter.h"

namespace rastelle {

void TBandWriter::WriteWords(const TWordBand& Band) {
  TPDFBitmap Packed(Band.Width, Band.Height);
  for (int Y = 0; Y < Band.Height; ++Y) PackWordRow(Band.Row(Y), Packed.Row(Y), Band.Width);
  Write(Packed);
}

std::unique_ptr<TBandWriter> MakeBandWriter(TRenderOption Option, int MonoThreshold) {
  switch (Option) {
    case roBMP: return std::make_unique<TBMPBandWriter>();
    case roPNG: return std::make_unique<TPNGBandWriter>();
    case roTIFF: return std::make_unique<TTIFFBandWriter>(false, 0);
    case roTIFFMono: return std::make_unique<TTIFFBandWriter>(true, MonoThreshold);
    default: return nullptr;
  }
}

}  // namespace rastelle
