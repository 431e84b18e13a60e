/*
 * Writes the page bitmap as TIFF through TTIFFBandWriter. Start opens a memory TIFF and sets its
 * tags. Write converts each band's rows into FRow and hands them over as consecutive scanlines.
 * Finish writes the directory and moves the bytes out. WriteTIFF and WriteMonoTIFF wrap one writer
 * around a whole bitmap, and the mono writer decides each pixel with IsMonoBlack without changing
 * the bitmap.
 */
#include "pdf/codecs/TIFFWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/codecs/WriterResolution.h"

namespace rastelle {

namespace {

// The channel sum of a grey pixel at 128 in each of blue, green and red.
constexpr int kMidGreySum = 3 * 128;

// The bytes of one bitmap row as the file stores it.
void FillRGBRow(const std::uint8_t* P, std::uint8_t* Q, int Width) {
  for (int x = 0; x < Width; ++x, P += 3, Q += 3) {
    // Bitmap rows hold blue, green, red; the file takes red first, so the first and third bytes
    // swap.
    Q[0] = P[2];
    Q[1] = P[1];
    Q[2] = P[0];
  }
}

// The threshold step is folded into the bit decision, so the caller's bitmap stays as it was.
void FillMonoRow(const std::uint8_t* P, std::uint8_t* Q, int Width, int MonoThreshold) {
  // Bits are only ORed in, so the packed row is zeroed first. For width 10 that is 2 bytes, and
  // pixel 9 sets 0x40 in byte 1.
  std::memset(Q, 0, (static_cast<std::size_t>(Width) + 7) / 8);
  for (int x = 0; x < Width; ++x, P += 3)
    if (IsMonoBlack(P[0], P[1], P[2], MonoThreshold)) Q[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

// An empty bitmap is refused before Start, so these wrappers never write a 0 × 0 file.
bool WriteWhole(TTIFFBandWriter Writer, const TPDFBitmap& Bitmap, double DPI, std::string& Out) {
  Out.clear();
  if (Bitmap.Empty()) return false;
  Writer.Start(Bitmap.Width(), Bitmap.Height(), DPI);
  Writer.Write(Bitmap);
  return Writer.Finish(Out);
}

}  // namespace

bool IsMonoBlack(int Blue, int Green, int Red, int MonoThreshold) noexcept {
  const std::int64_t Sum = Blue + Green + Red;
  // Example: threshold 200 and pixel (150, 150, 150) give sum 450 < 600, which is black. With
  // threshold 0 only the mid-grey cut applies, and 450 ≥ 384 gives white.
  if (MonoThreshold > 0 && Sum < 3 * static_cast<std::int64_t>(MonoThreshold)) return true;
  return Sum < kMidGreySum;
}

void ApplyMonoThreshold(TPDFBitmap& Bitmap, int MonoThreshold) noexcept {
  if (MonoThreshold <= 0) return;
  // Computed in 64 bits so 3 × MonoThreshold cannot overflow for a threshold near the int maximum.
  const std::int64_t Limit = 3 * static_cast<std::int64_t>(MonoThreshold);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    std::uint8_t* P = Bitmap.Row(y);
    for (int x = 0; x < Bitmap.Width(); ++x, P += 3)
      if (P[0] + P[1] + P[2] < Limit) P[0] = P[1] = P[2] = 0;
  }
}

bool WriteTIFF(const TPDFBitmap& Bitmap, double DPI, std::string& Out) {
  return WriteWhole(TTIFFBandWriter(false, 0), Bitmap, DPI, Out);
}

bool WriteMonoTIFF(const TPDFBitmap& Bitmap, double DPI, int MonoThreshold, std::string& Out) {
  return WriteWhole(TTIFFBandWriter(true, MonoThreshold), Bitmap, DPI, Out);
}

void TTIFFBandWriter::Start(int Width, int Height, double DPI) {
  FWidth = Width;
  FFile.Output = &FOutput;
  // A zero or negative side opens no file: FTIFF stays null, Write does nothing and Finish returns
  // false.
  if (Width > 0 && Height > 0) FTIFF = OpenMemoryTIFF(FFile, "page.tif", "wm");
  TIFF* T = FTIFF.get();
  if (!T) return;
  // TIFFResolution turns a non-positive or infinite DPI into 96 and caps huge values.
  const float Resolution = static_cast<float>(TIFFResolution(DPI));
  TIFFLibrary().SetField(T, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(Width));
  TIFFLibrary().SetField(T, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(Height));
  TIFFLibrary().SetField(T, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFLibrary().SetField(T, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFLibrary().SetField(T, TIFFTAG_XRESOLUTION, Resolution);
  TIFFLibrary().SetField(T, TIFFTAG_YRESOLUTION, Resolution);
  TIFFLibrary().SetField(T, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (FMono) {
    TIFFLibrary().SetField(T, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFLibrary().SetField(T, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFLibrary().SetField(T, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);  // 1 = black, as fax
    TIFFLibrary().SetField(T, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Rows per strip equal to the height makes the whole page one strip.
    TIFFLibrary().SetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(Height));
    FRow.resize((static_cast<std::size_t>(Width) + 7) / 8);
  } else {
    TIFFLibrary().SetField(T, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFLibrary().SetField(T, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFLibrary().SetField(T, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFLibrary().SetField(T, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // DefaultStripSize with a request of 0 lets libtiff choose the rows per strip.
    TIFFLibrary().SetField(T, TIFFTAG_ROWSPERSTRIP, TIFFLibrary().DefaultStripSize(T, 0));
    FRow.resize(static_cast<std::size_t>(Width) * 3);
  }
}

void TTIFFBandWriter::Write(const TPDFBitmap& Band) {
  for (int y = 0; y < Band.Height() && FTIFF; ++y) {
    if (FMono) FillMonoRow(Band.Row(y), FRow.data(), FWidth, FMonoThreshold);
    else FillRGBRow(Band.Row(y), FRow.data(), FWidth);
    // FNextRow numbers rows across calls, so bands must arrive top to bottom. A failed scanline
    // drops the handle, which stops further rows and makes Finish report false.
    if (TIFFLibrary().WriteScanline(FTIFF.get(), FRow.data(), FNextRow++, 0) < 0) FTIFF.reset();
  }
}

bool TTIFFBandWriter::Finish(std::string& Out) {
  // Ok is taken before the handle is closed; a handle dropped during Write or never opened gives
  // false.
  const bool Ok = FTIFF && TIFFLibrary().WriteDirectory(FTIFF.get()) != 0;
  FTIFF.reset();  // closing writes the last of the file
  Out.clear();
  // The bytes leave only on success, and FOutput is moved, so the writer holds nothing afterwards;
  // on failure Out stays empty.
  if (Ok) Out = std::move(FOutput);
  return Ok;
}

}  // namespace rastelle
