#pragma once
// Our own PNG encoder for the page bitmap: 8-bit RGB (RGBA with an alpha mask), every row
// with filter byte 0, the whole image deflated at kPNGImageDataLevel into a single IDAT chunk.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/codecs/BandWriter.h"
#include "platform/Bitmap.h"

struct z_stream_s;

namespace rastelle {

// The zlib level of the image data (the colour profile takes the default).
inline constexpr int kPNGImageDataLevel = 2;

class TPNGWriter {
 public:
  // Borrows Bitmap: it must outlive the writer and stay unchanged until the last save.
  explicit TPNGWriter(const TPDFBitmap& Bitmap) : FBitmap(Bitmap) {}
  explicit TPNGWriter(const TPDFBitmap&& Bitmap) = delete;

  // The integer resolution in dots per inch for the pHYs chunk; 0 or less means 96.
  void SetDPI(int R) noexcept { FDPI = R; }

  // Takes the alpha of each pixel from the first (blue) byte of Mask, inverted when
  // Reverse is set. A mask of another size is sampled onto the image grid. An empty mask
  // removes the alpha channel again.
  void SetAlphaChannel(const TPDFBitmap& Mask, bool Reverse);

  // A colour value with red in the low byte, then green, then blue. Written as a tRNS
  // chunk for RGB output; PNG forbids tRNS beside a full alpha channel, so with an alpha
  // mask it is left out.
  void SetTransparencyColor(std::uint32_t Color) noexcept {
    FTransparencyColor = Color;
    FHasTransparencyColor = true;
  }

  // An ICC profile to embed (as an iCCP chunk named "FPLProfile"); compressed here.
  void AddColorProfile(std::string_view Profile);

  // Appends the PNG file to Out. Throws EPDFError (ekFormat) for an empty bitmap, which
  // PNG cannot express.
  void SaveToStream(std::string& Out) const;

  // Creates the file and writes the PNG into it; false when the file cannot be written.
  bool SaveToFile(const std::string& Path) const;

 private:
  std::string CompressedImageData() const;

  const TPDFBitmap& FBitmap;
  int FDPI = 0;
  // One alpha byte per mask pixel, row by row, already inverted when asked.
  std::vector<std::uint8_t> FAlpha;
  int FAlphaWidth = 0;
  int FAlphaHeight = 0;
  std::uint32_t FTransparencyColor = 0;
  bool FHasTransparencyColor = false;
  std::string FColorProfile;  // zlib stream
};

// The image data of a PNG, one filtered row after another, as one zlib stream.
class TPNGRowDeflater {
 public:
  TPNGRowDeflater();
  ~TPNGRowDeflater();
  TPNGRowDeflater(const TPNGRowDeflater&) = delete;
  TPNGRowDeflater& operator=(const TPNGRowDeflater&) = delete;
  void Add(std::string& Row);
  // The finished stream; the deflater is spent.
  std::string Finish();

 private:
  void Pump(int Flush);
  std::unique_ptr<z_stream_s> FZ;
  std::string FPacked;
};

// The page picture as 8-bit RGB, deflated band by band as it comes: the same file as
// TPNGWriter gives for the whole picture with the resolution rounded, and nothing else.
class TPNGBandWriter final : public TBandWriter {
 public:
  void Start(int Width, int Height, double DPI) override;
  void Write(const TPDFBitmap& Band) override;
  void WriteWords(const TWordBand& Band) override;
  bool Finish(std::string& Out) override;

 private:
  int FWidth = 0, FHeight = 0, FDPI = 0;
  TPNGRowDeflater FDeflater;
  std::string FRow;
};

}  // namespace rastelle
