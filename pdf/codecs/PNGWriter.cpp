#include "pdf/codecs/PNGWriter.h"

#include <zlib.h>

#include <new>

#include "pdf/codecs/WriterResolution.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

constexpr char kSignature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

void PutBE32(std::string& Out, std::uint32_t V) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(static_cast<char>((V >> Shift) & 0xFF));
}

void PutChunk(std::string& Out, const char (&Type)[5], std::string_view Data) {
  if (Data.size() > kMaxChunkLength) throw EPDFError(ekLimit, "PNG chunk too large");
  PutBE32(Out, static_cast<std::uint32_t>(Data.size()));
  const std::size_t TypeAt = Out.size();
  Out.append(Type, 4);
  Out.append(Data);
  uLong CRC = crc32(0L, Z_NULL, 0);
  // crc32 takes a 32-bit length; Data is below 2^31 and the type adds 4.
  CRC = crc32(CRC, reinterpret_cast<const Bytef*>(Out.data() + TypeAt), static_cast<uInt>(4 + Data.size()));
  PutBE32(Out, static_cast<std::uint32_t>(CRC));
}

// One-shot zlib stream at the default level, as compress2 makes it; empty on failure.
std::string Deflate(std::string_view Data) {
  uLongf Bound = compressBound(static_cast<uLong>(Data.size()));
  std::string Packed(Bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(Packed.data()), &Bound, reinterpret_cast<const Bytef*>(Data.data()),
                static_cast<uLong>(Data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  Packed.resize(Bound);
  return Packed;
}

// Index into a mask dimension of MaskSize for image coordinate At of ImageSize.
int MaskIndex(int At, int ImageSize, int MaskSize) {
  if (ImageSize <= 1 || MaskSize <= 1) return 0;
  return static_cast<int>(static_cast<std::int64_t>(MaskSize - 1) * At / (ImageSize - 1));
}

// One bitmap row as PNG wants it: filter byte None, then R, G, B (and the alpha sampled
// from AlphaRow, a mask row AlphaWidth wide, when there is one).
void FilteredRow(const std::uint8_t* P, int Width, const std::uint8_t* AlphaRow, int AlphaWidth, std::string& Row) {
  Row.resize(1 + static_cast<std::size_t>(Width) * (AlphaRow ? 4 : 3));
  char* Out = Row.data();
  *Out++ = 0;  // filter None
  for (int X = 0; X < Width; ++X, P += 3) {
    *Out++ = static_cast<char>(P[2]);
    *Out++ = static_cast<char>(P[1]);
    *Out++ = static_cast<char>(P[0]);
    if (AlphaRow) *Out++ = static_cast<char>(AlphaRow[MaskIndex(X, Width, AlphaWidth)]);
  }
}

// The same row from a drawing surface's x8r8g8b8 words.
void FilteredWordRow(const std::uint32_t* P, int Width, std::string& Row) {
  Row.resize(1 + static_cast<std::size_t>(Width) * 3);
  char* Out = Row.data();
  *Out++ = 0;  // filter None
  for (int X = 0; X < Width; ++X) {
    const std::uint32_t W = P[X];
    *Out++ = static_cast<char>(W >> 16);
    *Out++ = static_cast<char>(W >> 8);
    *Out++ = static_cast<char>(W);
  }
}

// The signature and the chunks before the optional ones.
void PutHeader(std::string& Out, int Width, int Height, bool HasAlpha, int DPI) {
  Out.append(kSignature, sizeof kSignature);
  std::string IHDR;
  PutBE32(IHDR, static_cast<std::uint32_t>(Width));
  PutBE32(IHDR, static_cast<std::uint32_t>(Height));
  IHDR += {8, static_cast<char>(HasAlpha ? 6 : 2), 0, 0, 0};
  PutChunk(Out, "IHDR", IHDR);

  std::string PHYs;
  const std::uint32_t PPM = PNGPixelsPerMetre(DPI);
  PutBE32(PHYs, PPM);
  PutBE32(PHYs, PPM);
  PHYs.push_back(1);
  PutChunk(Out, "pHYs", PHYs);
}

void PutImage(std::string& Out, std::string_view Packed) {
  PutChunk(Out, "IDAT", Packed);
  PutChunk(Out, "IEND", {});
}

}  // namespace

// The image data as one zlib stream, fed a row at a time: the filtered picture never
// exists whole, only its compressed form (the same bytes a one-shot compression gives).
// Level 2 takes the first good match where the default level searches on and defers
// matches: half the time, and on rendered pages files as small give or take a tenth (text
// pages, mostly long runs of white, come out smaller).
TPNGRowDeflater::TPNGRowDeflater() : FZ(std::make_unique<z_stream>()) {
  if (deflateInit(FZ.get(), kPNGImageDataLevel) != Z_OK) throw std::bad_alloc();  // its only failure here
}

TPNGRowDeflater::~TPNGRowDeflater() { deflateEnd(FZ.get()); }

void TPNGRowDeflater::Pump(int Flush) {
  char Buffer[64 * 1024];
  do {
    FZ->next_out = reinterpret_cast<Bytef*>(Buffer);
    FZ->avail_out = sizeof Buffer;
    deflate(FZ.get(), Flush);
    FPacked.append(Buffer, sizeof Buffer - FZ->avail_out);
  } while (FZ->avail_out == 0);
}

void TPNGRowDeflater::Add(std::string& Row) {
  FZ->next_in = reinterpret_cast<Bytef*>(Row.data());
  FZ->avail_in = static_cast<uInt>(Row.size());  // a row of a bitmap that exists fits
  Pump(Z_NO_FLUSH);
}

std::string TPNGRowDeflater::Finish() {
  Pump(Z_FINISH);
  return std::move(FPacked);
}

void TPNGWriter::SetAlphaChannel(const TPDFBitmap& Mask, bool Reverse) {
  FAlpha.clear();
  FAlphaWidth = FAlphaHeight = 0;
  if (Mask.Empty()) return;
  FAlpha.reserve(static_cast<std::size_t>(Mask.Width()) * static_cast<std::size_t>(Mask.Height()));
  for (int y = 0; y < Mask.Height(); ++y) {
    const std::uint8_t* P = Mask.Row(y);
    for (int x = 0; x < Mask.Width(); ++x, P += 3) FAlpha.push_back(Reverse ? 255 - P[0] : P[0]);
  }
  FAlphaWidth = Mask.Width();
  FAlphaHeight = Mask.Height();
}

void TPNGWriter::AddColorProfile(std::string_view Profile) { FColorProfile = Deflate(Profile); }

std::string TPNGWriter::CompressedImageData() const {
  TPNGRowDeflater Deflater;
  std::string Row;
  for (int Y = 0; Y < FBitmap.Height(); ++Y) {
    const std::uint8_t* AlphaRow =
        FAlpha.empty() ? nullptr
                       : FAlpha.data() + static_cast<std::size_t>(MaskIndex(Y, FBitmap.Height(), FAlphaHeight)) * FAlphaWidth;
    FilteredRow(FBitmap.Row(Y), FBitmap.Width(), AlphaRow, FAlphaWidth, Row);
    Deflater.Add(Row);
  }
  return Deflater.Finish();
}

void TPNGWriter::SaveToStream(std::string& Out) const {
  if (FBitmap.Empty()) throw EPDFError(ekFormat, "PNG cannot hold an empty image");
  const bool HasAlpha = !FAlpha.empty();

  PutHeader(Out, FBitmap.Width(), FBitmap.Height(), HasAlpha, FDPI);

  if (FHasTransparencyColor && !HasAlpha) {
    const std::uint32_t C = FTransparencyColor;
    PutChunk(Out, "tRNS", std::string{0, static_cast<char>(C & 0xFF), 0, static_cast<char>((C >> 8) & 0xFF), 0,
                                      static_cast<char>((C >> 16) & 0xFF)});
  }

  if (!FColorProfile.empty()) {
    std::string ICCP = "FPLProfile";
    ICCP += {0, 0};  // name terminator, compression method 0
    ICCP += FColorProfile;
    PutChunk(Out, "iCCP", ICCP);
  }

  PutImage(Out, CompressedImageData());
}

bool TPNGWriter::SaveToFile(const std::string& Path) const {
  std::string Data;
  SaveToStream(Data);
  return WriteFileAtomically(Path, Data);
}

void TPNGBandWriter::Start(int Width, int Height, double DPI) {
  FWidth = Width;
  FHeight = Height;
  FDPI = RoundHalfEven(DPI);
}

void TPNGBandWriter::Write(const TPDFBitmap& Band) {
  for (int Y = 0; Y < Band.Height(); ++Y) {
    FilteredRow(Band.Row(Y), Band.Width(), nullptr, 0, FRow);
    FDeflater.Add(FRow);
  }
}

void TPNGBandWriter::WriteWords(const TWordBand& Band) {
  for (int Y = 0; Y < Band.Height; ++Y) {
    FilteredWordRow(Band.Row(Y), Band.Width, FRow);
    FDeflater.Add(FRow);
  }
}

bool TPNGBandWriter::Finish(std::string& Out) {
  Out.clear();
  if (FWidth <= 0 || FHeight <= 0) return false;  // PNG cannot hold an empty image
  try {
    PutHeader(Out, FWidth, FHeight, false, FDPI);
    PutImage(Out, FDeflater.Finish());
    return true;
  } catch (const EPDFError&) {
    Out.clear();
    return false;
  }
}

}  // namespace rastelle
