#pragma once
// JBIG2Decode for images: the embedded stream (plus its optional JBIG2Globals bytes)
// decoded to the bitmap of page 1.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/codecs/BilevelImage.h"
#include "pdf/codecs/JBIG2Bitmap.h"

namespace rastelle {

// The adapter the image decoder uses: rows of one byte per pixel (0 or 1, 1 = black).
class TFPLJBIG2Decoder {
 public:
  explicit TFPLJBIG2Decoder(const jbig2::TJBIG2Budget& Budget = jbig2::DefaultJBIG2Budget()) : FBudget(Budget) {}

  // False for empty data, a stream without page information or a page of zero width or
  // height. Structural errors (a missing referred-to segment, sizes beyond the limits)
  // throw EPDFError; data that ends early gives the page decoded so far.
  bool LoadFromByteArray(std::span<const std::uint8_t> ImageData, std::span<const std::uint8_t> GlobalData);
  bool LoadFromByteArray(std::span<const std::uint8_t> ImageData) { return LoadFromByteArray(ImageData, {}); }
  // A row outside the page gives Width zero bytes and false.
  bool GetScanline(int Row, std::span<std::uint8_t> Data) const;

  int FWidth = 0;
  int FHeight = 0;
  TBilevelImage FScanlines;            // the page, one byte per pixel
  std::vector<std::string> Warnings;   // what the run stepped over

 private:
  jbig2::TJBIG2Budget FBudget;
};

struct TJBIG2Params {
  std::span<const std::uint8_t> Globals;  // the JBIG2Globals stream's bytes, may be empty
  int Width = 0;                          // image Width and Height: the page is cut or
  int Height = 0;                         // padded (with 0) to them; 0 keeps the page size
  std::vector<std::string>* Warnings = nullptr;  // receives what the decoder stepped over
};

// Decodes Data to a bilevel image (1 = black). Throws EPDFError when there is no page
// (ekFormat) and as TFPLJBIG2Decoder::LoadFromByteArray does.
TBilevelImage DecodeJBIG2(std::span<const std::uint8_t> Data, const TJBIG2Params& Params = {},
                          const jbig2::TJBIG2Budget& Budget = jbig2::DefaultJBIG2Budget());

}  // namespace rastelle
