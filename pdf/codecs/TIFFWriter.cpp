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

constexpr int kMidGreySum = 3 * 128;

// A growable byte buffer that libtiff reads, writes and seeks like a file.
struct TMemoryFile {
  std::string& Data;
  std::uint64_t Pos = 0;
};

tmsize_t MemRead(thandle_t H, void* Buf, tmsize_t Size) {
  auto* F = static_cast<TMemoryFile*>(H);
  if (Size <= 0 || F->Pos >= F->Data.size()) return 0;
  const std::uint64_t N = std::min<std::uint64_t>(static_cast<std::uint64_t>(Size), F->Data.size() - F->Pos);
  std::memcpy(Buf, F->Data.data() + F->Pos, N);
  F->Pos += N;
  return static_cast<tmsize_t>(N);
}

tmsize_t MemWrite(thandle_t H, void* Buf, tmsize_t Size) {
  auto* F = static_cast<TMemoryFile*>(H);
  if (Size <= 0) return 0;
  const std::uint64_t End = F->Pos + static_cast<std::uint64_t>(Size);
  if (End > F->Data.size()) F->Data.resize(End);
  std::memcpy(F->Data.data() + F->Pos, Buf, static_cast<std::size_t>(Size));
  F->Pos = End;
  return Size;
}

toff_t MemSeek(thandle_t H, toff_t Offset, int Whence) {
  auto* F = static_cast<TMemoryFile*>(H);
  std::uint64_t Base = Whence == SEEK_CUR ? F->Pos : Whence == SEEK_END ? F->Data.size() : 0;
  F->Pos = Base + Offset;
  return F->Pos;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t H) { return static_cast<TMemoryFile*>(H)->Data.size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Library messages are not ours to print; a failure shows in the return values.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTIFFCloser {
  void operator()(TIFF* T) const { TIFFClose(T); }
};
using TTIFFHandle = std::unique_ptr<TIFF, TTIFFCloser>;

TTIFFHandle OpenMemoryTIFF(TMemoryFile& File) {
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> Options(TIFFOpenOptionsAlloc(),
                                                                           &TIFFOpenOptionsFree);
  if (!Options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(Options.get(), QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(Options.get(), QuietHandler, nullptr);
  // "m": no memory mapping of our buffer.
  return TTIFFHandle(TIFFClientOpenExt("page.tif", "wm", &File, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                       MemMap, MemUnmap, Options.get()));
}

void SetCommonTags(TIFF* T, const TPDFBitmap& Bitmap, double DPI) {
  const float Resolution = static_cast<float>(TIFFResolution(DPI));
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(Bitmap.Width()));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(Bitmap.Height()));
  TIFFSetField(T, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(T, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(T, TIFFTAG_XRESOLUTION, Resolution);
  TIFFSetField(T, TIFFTAG_YRESOLUTION, Resolution);
  TIFFSetField(T, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// Runs Fill(row, buffer) for every row and writes it; closes the file. False on failure.
template <class TFillRow>
bool WriteRows(TTIFFHandle T, const TPDFBitmap& Bitmap, std::size_t RowBytes, TFillRow Fill) {
  std::vector<std::uint8_t> Row(RowBytes);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    Fill(Bitmap.Row(y), Row.data());
    if (TIFFWriteScanline(T.get(), Row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(T.get()) != 0;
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
  TMemoryFile File{Out};
  TTIFFHandle T = OpenMemoryTIFF(File);
  if (!T) return Finish(false, Out);
  SetCommonTags(T.get(), Bitmap, DPI);
  TIFFSetField(T.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(T.get(), TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(T.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(T.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(T.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(T.get(), 0));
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
  TMemoryFile File{Out};
  TTIFFHandle T = OpenMemoryTIFF(File);
  if (!T) return Finish(false, Out);
  SetCommonTags(T.get(), Bitmap, DPI);
  TIFFSetField(T.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(T.get(), TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(T.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);  // 1 = black, as fax
  TIFFSetField(T.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(T.get(), TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(Bitmap.Height()));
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
