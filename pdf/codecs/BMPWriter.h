#pragma once
// BMP output (render option 0): the page bitmap as an uncompressed 24-bit Windows BMP,
// rows bottom-up, with the resolution fields patched in afterwards.
#include <cstdint>
#include <string>

#include "pdf/codecs/BandWriter.h"
#include "platform/Bitmap.h"

namespace rastelle {

inline constexpr std::size_t kBMPHeaderSize = 54;  // file header 14 + information header 40

// Appends the BMP file for Bitmap to Out, resolution fields 0. Throws EPDFError (ekLimit)
// when the file would not fit the format's 32-bit size fields; Out is then unchanged.
void SerializeBMP(const TPDFBitmap& Bitmap, std::string& Out);

// Writes PixelsPerMetre over the horizontal (offset 38) and vertical (offset 42)
// resolution fields, as 32-bit little-endian values. A stream shorter than 48 bytes is
// not a BMP header and is left alone.
void PatchBMPResolution(std::string& Stream, std::int32_t PixelsPerMetre);

// The whole of option 0: Out becomes the BMP file with BMPPixelsPerMetre(DPI) in both
// resolution fields. A bitmap the format cannot hold leaves Out empty.
void WriteBMP(const TPDFBitmap& Bitmap, double DPI, std::string& Out);

// Option 0 a band at a time, bottom band first: the same file as WriteBMP of the whole.
class TBMPBandWriter final : public TBandWriter {
 public:
  bool BottomUp() const noexcept override { return true; }
  void Start(int Width, int Height, double DPI) override;
  void Write(const TPDFBitmap& Band) override;
  bool Finish(std::string& Out) override;

 private:
  std::string FFile;
  std::int32_t FPixelsPerMetre = 0;
};

}  // namespace rastelle
