#pragma once
// TIFF output of the page bitmap through libtiff, written straight into memory.
//  - render option 7: 24-bit RGB, LZW-compressed strips;
//  - render option 10: 1 bit per pixel, CCITT Group 4, black where the threshold step
//    or the mid-grey cut says so.
// Both carry the DPI as their resolution (96 when it is not a positive number).
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/codecs/BandWriter.h"
#include "pdf/codecs/TIFFMemoryFile.h"
#include "platform/Bitmap.h"

namespace rastelle {

// Out becomes the TIFF file. False (and Out empty) when the bitmap is empty or the
// library fails.
bool WriteTIFF(const TPDFBitmap& Bitmap, double DPI, std::string& Out);
bool WriteMonoTIFF(const TPDFBitmap& Bitmap, double DPI, int MonoThreshold, std::string& Out);

// The threshold step of option 10: with MonoThreshold above 0, every pixel whose
// blue + green + red is below 3 × MonoThreshold becomes black; the others stay.
void ApplyMonoThreshold(TPDFBitmap& Bitmap, int MonoThreshold) noexcept;

// How option 10 decides one pixel: black after the threshold step, or darker than mid-grey
// (channel sum below 3 × 128), which keeps saturated colours such as pure red or green
// text black on the page.
bool IsMonoBlack(int Blue, int Green, int Red, int MonoThreshold) noexcept;

// Option 7 (or, Mono, option 10) a band at a time: the same file as WriteTIFF or
// WriteMonoTIFF of the whole.
class TTIFFBandWriter final : public TBandWriter {
 public:
  TTIFFBandWriter(bool Mono, int MonoThreshold) : FMono(Mono), FMonoThreshold(MonoThreshold) {}
  void Start(int Width, int Height, double DPI) override;
  void Write(const TPDFBitmap& Band) override;
  bool Finish(std::string& Out) override;

 private:
  bool FMono;
  int FMonoThreshold;
  int FWidth = 0;
  std::uint32_t FNextRow = 0;
  std::vector<std::uint8_t> FRow;
  // The file grows in FOutput through FFile while the handle is open; both outlive it.
  std::string FOutput;
  TTIFFMemoryFile FFile;
  TTIFFHandle FTIFF;
};

}  // namespace rastelle
