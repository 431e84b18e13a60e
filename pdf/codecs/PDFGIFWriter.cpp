#include "pdf/codecs/PDFGIFWriter.h"

#include <memory>

#include "pdf/codecs/ColorQuantizer.h"
#include "pdf/codecs/FastColorLookup.h"
#include "pdf/codecs/GIFEncoder.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

constexpr int kMaxGIFSide = 0xFFFF;

void PutLE16(std::string& Out, int V) {
  Out.push_back(static_cast<char>(V & 0xFF));
  Out.push_back(static_cast<char>((V >> 8) & 0xFF));
}

}  // namespace

void TPDFGIFWriter::Assign(const TPDFBitmap& Bitmap) {
  if (Bitmap.Empty()) throw EPDFError(ekFormat, "GIF cannot hold an empty image");
  if (Bitmap.Width() > kMaxGIFSide || Bitmap.Height() > kMaxGIFSide)
    throw EPDFError(ekLimit, "bitmap too large for a GIF file");

  TColorQuantizer Quantizer;
  Quantizer.ProcessImage(Bitmap);
  FPalette = Quantizer.Palette();

  auto Lookup = std::make_unique<TFastColorLookup>(FPalette);
  FWidth = Bitmap.Width();
  FHeight = Bitmap.Height();
  FIndices.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
  std::uint8_t* Out = FIndices.data();
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t* P = Bitmap.Row(y);
    for (int x = 0; x < FWidth; ++x, P += 3) *Out++ = Lookup->Lookup(P[2], P[1], P[0]);
  }
}

void TPDFGIFWriter::SaveToStream(std::string& Out) const {
  if (FIndices.empty()) throw EPDFError(ekFormat, "GIF writer has no image");
  Out += "GIF87a";
  PutLE16(Out, FWidth);
  PutLE16(Out, FHeight);
  Out += {'\x70', 0, 0};  // no global colour table, 8-bit colour resolution
  Out.push_back(',');
  PutLE16(Out, 0);
  PutLE16(Out, 0);
  PutLE16(Out, FWidth);
  PutLE16(Out, FHeight);
  Out.push_back('\x87');  // local colour table of 256 entries, not interlaced
  for (const TPaletteEntry& E : FPalette) {
    Out.push_back(static_cast<char>(E.Red));
    Out.push_back(static_cast<char>(E.Green));
    Out.push_back(static_cast<char>(E.Blue));
  }
  auto Encoder = std::make_unique<TGIFEncoder>();
  Encoder->Encode(FIndices, Out);
  Out.push_back(';');
}

bool TPDFGIFWriter::SaveToFile(const std::string& Path) const {
  std::string Data;
  SaveToStream(Data);
  return WriteFileAtomically(Path, Data);
}

}  // namespace rastelle
