/*
 * Turns a page bitmap into a GIF. Assign runs the colour quantiser over the bitmap, keeps its
 * palette and maps every pixel to a palette index, preferring an exact palette match over the fast
 * nearest-colour lookup. SaveToStream then writes the header, one image descriptor with the
 * palette as its local table, the encoded indices and the trailer. Assign must come first, since
 * SaveToStream refuses an empty index list.
 */
#include "pdf/codecs/PDFGIFWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/codecs/ColorQuantizer.h"
#include "pdf/codecs/FastColorLookup.h"
#include "pdf/codecs/GIFEncoder.h"
#include "pdf/core/PDFError.h"
#include "platform/Files.h"

namespace rastelle {

namespace {

std::uint32_t PackRGB(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  return static_cast<std::uint32_t>(Red) << 16 | static_cast<std::uint32_t>(Green) << 8 | Blue;
}

// The palette's colours, sorted, each with its first index.
class TExactColors {
 public:
  // The sort is stable, so among equal colours the lowest palette index comes first and
  // lower_bound in Find returns it. Find gives -1 for a colour the palette lacks.
  explicit TExactColors(const TGIFPalette& Palette) {
    for (std::size_t i = 0; i < Palette.size(); ++i)
      FEntries.push_back({PackRGB(Palette[i].Red, Palette[i].Green, Palette[i].Blue), static_cast<int>(i)});
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  }
  int Find(std::uint32_t Color) const {
    const auto it = std::lower_bound(FEntries.begin(), FEntries.end(), Color,
                                     [](const auto& E, std::uint32_t C) { return E.first < C; });
    return it != FEntries.end() && it->first == Color ? it->second : -1;
  }

 private:
  std::vector<std::pair<std::uint32_t, int>> FEntries;
};

}  // namespace

namespace {

// GIF stores width and height in 16-bit fields, written by PutLE16.
constexpr int kMaxGIFSide = 0xFFFF;

// Low byte first: 300 becomes 0x2C, 0x01.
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
  const TExactColors Exact(FPalette);
  FWidth = Bitmap.Width();
  FHeight = Bitmap.Height();
  FIndices.resize(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
  std::uint8_t* Out = FIndices.data();
  for (int y = 0; y < FHeight; ++y) {
    const std::uint8_t* P = Bitmap.Row(y);
    // Per-row cache of the last colour and its index. LastIndex -1 forces a lookup at the row's
    // first pixel, so a run of equal pixels costs one search.
    std::uint32_t LastColor = 0;
    int LastIndex = -1;
    for (int x = 0; x < FWidth; ++x, P += 3) {
      // Bitmap bytes are blue, green, red; they are packed with red in the high byte, matching
      // TExactColors.
      const std::uint32_t Color = PackRGB(P[2], P[1], P[0]);
      if (LastIndex < 0 || Color != LastColor) {
        // A colour the palette holds keeps it; the cell cache would answer with whichever
        // entry of the cell it met first, turning the page's white into a near-white.
        LastIndex = Exact.Find(Color);
        if (LastIndex < 0) LastIndex = Lookup->Lookup(P[2], P[1], P[0]);
        LastColor = Color;
      }
      *Out++ = static_cast<std::uint8_t>(LastIndex);
    }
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
  // The trailer ends the file after the encoded indices.
  Out.push_back(';');
}

// Builds the whole file in memory; exceptions from SaveToStream pass through, and the result is
// that of the atomic write.
bool TPDFGIFWriter::SaveToFile(const std::string& Path) const {
  std::string Data;
  SaveToStream(Data);
  return WriteFileAtomically(Path, Data);
}

}  // namespace rastelle
