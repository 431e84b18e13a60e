// Raw-sample conversion and drawing: the first six bytes choose Width, Height (small), the
// depth, the colour space, Decode inversion and a colour key; the rest is the sample data.
// A decoded image is drawn twice (the second time from its kept form) on a small canvas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFImageDecoder.h"
#include "pdf/render/PDFPictra.h"
#include "platform/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 6 || Size > (1u << 16)) return 0;
  static const char* const kSpaces[] = {
      "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "[/Lab << /WhitePoint [0.95 1 1.09] >>]",
      "[/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]", "[/Indexed /DeviceCMYK 1 <00000000FFFFFFFF>]",
      "[/Separation /Spot /DeviceCMYK 0 0 R]", "[/DeviceN [/A /B /C /D] /DeviceCMYK 0 0 R]"};
  static const int kBits[] = {1, 2, 4, 8, 16, 3, 0, 12};
  const int w = 1 + Data[0] % 64, h = 1 + Data[1] % 64;
  std::string dict = "<< /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                     " /BitsPerComponent " + std::to_string(kBits[Data[2] & 7]);
  if (Data[3] & 0x80) dict += " /ImageMask true";
  else dict += " /ColorSpace " + std::string(kSpaces[Data[3] & 7]);
  if (Data[4] & 1) dict += " /Decode [1 0 1 0 1 0 1 0]";
  if (Data[4] & 2) dict += " /Mask [" + std::to_string(Data[5] & 15) + " " + std::to_string(Data[5] >> 4) + " 0 255 0 255 0 255]";
  dict += " >>";
  rastelle::TPDFStructure structure;
  auto* d = rastelle::PDFAs<rastelle::TPDFDictionary>(structure.Decode(dict));
  if (!d) return 0;
  auto* stream = structure.NewStreamWithDict(d, std::string(reinterpret_cast<const char*>(Data + 6), Size - 6));
  static rastelle::TPDFSimpleColorManager cm;
  rastelle::TPDFImageDecoder decoder(cm);
  decoder.LoadFromPDFStream(*stream);
  static struct TPage {
    rastelle::TPDFBitmap Bitmap{16, 16};
    rastelle::TPDFPictra Canvas;
    TPage() { Canvas.UseGDIPlusModel(Bitmap, rastelle::TGDIPlusSettings{}); }
  } page;
  const double skew = (Data[4] >> 2) - 32;
  for (const std::uint32_t fill : {0x0000FFu, 0xFF8000u})
    decoder.Draw(page.Canvas, rastelle::TPDFXForm{16, 0, skew, -16, 0, 16}, fill);
  return 0;
}
