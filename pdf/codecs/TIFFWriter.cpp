#include "pdf/codecs/TIFFWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/codecs/TIFFMemoryFile.h"
#include "pdf/codecs/WriterResolution.h"

namespace rastelle {

namespace {

constexpr int kMidGreySum = 3 * 128;

void SetCommonTags(TIFF* T, const TPDFBitmap& Bitmap, double DPI) {
  const float Resolution = static_cast<float>(TIFFResolution(DPI));
  TIFFLibrary().SetField(T, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(Bitmap.Width()));
  TIFFLibrary().SetField(T, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(Bitmap.Height()));
  TIFFLibrary().SetField(T, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFLibrary().SetField(T, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFLibrary().SetField(T, TIFFTAG_XRESOLUTION, Resolution);
  TIFFLibrary().SetField(T, TIFFTAG_YRESOLUTION, Resolution);
  TIFFLibrary().SetField(T, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// Runs Fill(row, buffer) for every row and writes it; closes the file. False on failure.
template <class TFillRow>
bool WriteRows(TTIFFHandle T, const TPDFBitmap& Bitmap, std::size_t RowBytes, TFillRow Fill) {
  std::vector<std::uint8_t> Row(RowBytes);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    Fill(Bitmap.Row(y), Row.data());
    if (TIFFLibrary().WriteScanline(T.get(), Row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  return TIFFLibrary().WriteDirectory(T.get()) != 0;
}

bool Finish(bool Ok, std::string& Out) {
  if (!Ok) Out.clear();
  return Ok;
}

}  // namespace

bool IsMonoBlack(int Blue, int Green, int Red, int MonoThreshold) noexcept {
  const std::int64_t Sum = Blue + Green + Red;
  if (MonoThreshold > 0 && Sum < 3 * static_cast<std::int64_t>(MonoThreshold)) return true;
  return Sum < kMidGreySum;
}

void ApplyMonoThreshold(TPDFBitmap& Bitmap, int MonoThreshold) noexcept {
  if (MonoThreshold <= 0) return;
  const std::int64_t Limit = 3 * static_cast<std::int64_t>(MonoThreshold);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    std::uint8_t* P = Bitmap.Row(y);
    for (int x = 0; x < Bitmap.Width(); ++x, P += 3)
      if (P[0] + P[1] + P[2] < Limit) P[0] = P[1] = P[2] = 0;
  }
}

bool WriteTIFF(const TPDFBitmap& Bitmap, double DPI, std::string& Out) {
  Out.clear();
  if (Bitmap.Empty()) return false;
  TTIFFMemoryFile File;
  File.Output = &Out;
  TTIFFHandle T = OpenMemoryTIFF(File, "page.tif", "wm");
  if (!T) return Finish(false, Out);
  SetCommonTags(T.get(), Bitmap, DPI);
  TIFFLibrary().SetField(T.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFLibrary().SetField(T.get(), TIFFTAG_BITSPERSAMPLE, 8);
  TIFFLibrary().SetField(T.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFLibrary().SetField(T.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFLibrary().SetField(T.get(), TIFFTAG_ROWSPERSTRIP, TIFFLibrary().DefaultStripSize(T.get(), 0));
  const int Width = Bitmap.Width();
  const bool Ok = WriteRows(std::move(T), Bitmap, static_cast<std::size_t>(Width) * 3,
                            [Width](const std::uint8_t* P, std::uint8_t* Q) {
                              for (int x = 0; x < Width; ++x, P += 3, Q += 3) {
                                Q[0] = P[2];
                                Q[1] = P[1];
                                Q[2] = P[0];
                              }
                            });
  return Finish(Ok, Out);
}

bool WriteMonoTIFF(const TPDFBitmap& Bitmap, double DPI, int MonoThreshold, std::string& Out) {
  Out.clear();
  if (Bitmap.Empty()) return false;
  TTIFFMemoryFile File;
  File.Output = &Out;
  TTIFFHandle T = OpenMemoryTIFF(File, "page.tif", "wm");
  if (!T) return Finish(false, Out);
  SetCommonTags(T.get(), Bitmap, DPI);
  TIFFLibrary().SetField(T.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFLibrary().SetField(T.get(), TIFFTAG_BITSPERSAMPLE, 1);
  TIFFLibrary().SetField(T.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);  // 1 = black, as fax
  TIFFLibrary().SetField(T.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFLibrary().SetField(T.get(), TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(Bitmap.Height()));
  const int Width = Bitmap.Width();
  // The threshold step is folded into the bit decision, so the caller's bitmap stays as it was.
  const bool Ok = WriteRows(std::move(T), Bitmap, (static_cast<std::size_t>(Width) + 7) / 8,
                            [Width, MonoThreshold](const std::uint8_t* P, std::uint8_t* Q) {
                              std::memset(Q, 0, (static_cast<std::size_t>(Width) + 7) / 8);
                              for (int x = 0; x < Width; ++x, P += 3)
                                if (IsMonoBlack(P[0], P[1], P[2], MonoThreshold))
                                  Q[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                            });
  return Finish(Ok, Out);
}

}  // namespace rastelle
