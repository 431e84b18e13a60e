#include "pdf/codecs/BMPWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pdf/codecs/WriterResolution.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

void PutLE16(std::string& Out, std::uint16_t V) {
  Out.push_back(static_cast<char>(V & 0xFF));
  Out.push_back(static_cast<char>(V >> 8));
}

void PutLE32(std::string& Out, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<char>((V >> (8 * i)) & 0xFF));
}

void StoreLE32(char* At, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) At[i] = static_cast<char>((V >> (8 * i)) & 0xFF);
}

}  // namespace

namespace {

// The headers of a BMP of Width × Height, resolution fields 0.
void PutHeader(std::string& File, std::uint64_t Width, std::uint64_t Height) {
  const std::uint64_t Stride = TPDFBitmap::StrideFor(static_cast<int>(Width));
  const std::uint64_t ImageSize = Stride * Height;  // both below 2^32, so no overflow
  if (ImageSize + kBMPHeaderSize > std::numeric_limits<std::uint32_t>::max())
    throw EPDFError(ekLimit, "bitmap too large for a BMP file");
  File.reserve(File.size() + kBMPHeaderSize + ImageSize);
  File += "BM";
  PutLE32(File, static_cast<std::uint32_t>(kBMPHeaderSize + ImageSize));
  PutLE32(File, 0);
  PutLE32(File, kBMPHeaderSize);
  PutLE32(File, 40);
  PutLE32(File, static_cast<std::uint32_t>(Width));
  PutLE32(File, static_cast<std::uint32_t>(Height));  // positive: rows stored bottom-up
  PutLE16(File, 1);
  PutLE16(File, 24);
  PutLE32(File, 0);
  PutLE32(File, static_cast<std::uint32_t>(ImageSize));
  PutLE32(File, 0);
  PutLE32(File, 0);
  PutLE32(File, 0);
  PutLE32(File, 0);
}

// The rows of Bitmap, bottom row first. The page bitmap already has BMP's row layout
// (BGR, padded to 4); only the order flips. Padding is written as zeros whatever the
// bitmap holds there.
void PutRowsBottomUp(std::string& File, const TPDFBitmap& Bitmap) {
  const std::size_t PixelBytes = static_cast<std::size_t>(Bitmap.Width()) * 3;
  const std::size_t Padding = Bitmap.Stride() - PixelBytes;
  for (int y = Bitmap.Height(); y-- > 0;) {
    File.append(reinterpret_cast<const char*>(Bitmap.Row(y)), PixelBytes);
    File.append(Padding, '\0');
  }
}

}  // namespace

void SerializeBMP(const TPDFBitmap& Bitmap, std::string& Out) {
  if (Bitmap.Empty()) return PutHeader(Out, 0, 0);
  PutHeader(Out, static_cast<std::uint64_t>(Bitmap.Width()), static_cast<std::uint64_t>(Bitmap.Height()));
  PutRowsBottomUp(Out, Bitmap);
}

void PatchBMPResolution(std::string& Stream, std::int32_t PixelsPerMetre) {
  if (Stream.size() < 48) return;
  StoreLE32(Stream.data() + 38, static_cast<std::uint32_t>(PixelsPerMetre));
  StoreLE32(Stream.data() + 42, static_cast<std::uint32_t>(PixelsPerMetre));
}

void WriteBMP(const TPDFBitmap& Bitmap, double DPI, std::string& Out) {
  Out.clear();
  try {
    SerializeBMP(Bitmap, Out);
  } catch (const EPDFError&) {
    // A bitmap the format cannot hold leaves the stream rewound; the patch below then
    // finds nothing to patch.
    Out.clear();
  }
  PatchBMPResolution(Out, BMPPixelsPerMetre(DPI));
}

void TBMPBandWriter::Start(int Width, int Height, double DPI) {
  FPixelsPerMetre = BMPPixelsPerMetre(DPI);
  FFile.clear();
  try {
    PutHeader(FFile, static_cast<std::uint64_t>(std::max(Width, 0)), static_cast<std::uint64_t>(std::max(Height, 0)));
  } catch (const EPDFError&) {
    FFile.clear();  // the format cannot hold the picture: Finish says so
  }
}

void TBMPBandWriter::Write(const TPDFBitmap& Band) {
  if (!FFile.empty()) PutRowsBottomUp(FFile, Band);
}

bool TBMPBandWriter::Finish(std::string& Out) {
  PatchBMPResolution(FFile, FPixelsPerMetre);
  Out = std::move(FFile);
  return !Out.empty();
}

}  // namespace rastelle
