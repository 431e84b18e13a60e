// Builds a small page bitmap from the input and writes it in every raster format; PNG and
// GIF are read back with libpng and giflib and compared where the format is lossless.
// Input: width byte, height byte, flags byte, 8 bytes of DPI, then pixel bytes (cycled).
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/codecs/PNGWriter.h"
#include "pdf/codecs/RasterWriters.h"
#include "platform/Bitmap.h"

using namespace rastelle;

namespace {

struct TImage {
  int Width = 0;
  int Height = 0;
  int Channels = 3;
  std::vector<std::uint8_t> Pixels;  // RGB(A), top row first
};

bool ReadPNG(const std::string& File, TImage& Out) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Image, File.data(), File.size())) return false;
  Out.Channels = (Image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  Image.format = Out.Channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Out.Width = static_cast<int>(Image.width);
  Out.Height = static_cast<int>(Image.height);
  Out.Pixels.resize(PNG_IMAGE_SIZE(Image));
  return png_image_finish_read(&Image, nullptr, Out.Pixels.data(), 0, nullptr) != 0;
}

struct TGIFSource {
  const std::string* Data;
  std::size_t Pos;
};

int GIFRead(GifFileType* G, GifByteType* Buf, int Size) {
  auto* S = static_cast<TGIFSource*>(G->UserData);
  const std::size_t N = std::min<std::size_t>(static_cast<std::size_t>(Size), S->Data->size() - S->Pos);
  std::memcpy(Buf, S->Data->data() + S->Pos, N);
  S->Pos += N;
  return static_cast<int>(N);
}

bool ReadGIF(const std::string& File, TImage& Out) {
  TGIFSource Source{&File, 0};
  int Error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> G(DGifOpen(&Source, GIFRead, &Error),
                                                         [](GifFileType* F) { DGifCloseFile(F, nullptr); });
  if (!G || DGifSlurp(G.get()) != GIF_OK || G->ImageCount != 1) return false;
  const SavedImage& Image = G->SavedImages[0];
  const ColorMapObject* Map = Image.ImageDesc.ColorMap;
  if (!Map || Map->ColorCount != 256) return false;
  Out.Width = Image.ImageDesc.Width;
  Out.Height = Image.ImageDesc.Height;
  for (int i = 0; i < Out.Width * Out.Height; ++i) {
    const GifColorType& C = Map->Colors[Image.RasterBits[i]];
    Out.Pixels.insert(Out.Pixels.end(), {C.Red, C.Green, C.Blue});
  }
  return true;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// True when the GIF writer must keep every colour: at most 256 of them, each alone in its
// cell of the colour lookup (five bits per channel).
bool GIFKeepsColours(const TPDFBitmap& B) {
  std::set<std::uint32_t> Colours;
  std::set<std::uint32_t> Cells;
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const std::uint8_t* P = B.Row(y) + 3 * x;
      Colours.insert(P[0] | P[1] << 8 | P[2] << 16);
      Cells.insert((P[0] >> 3) | (P[1] >> 3) << 5 | (P[2] >> 3) << 10);
      if (Colours.size() > 256) return false;
    }
  return Colours.size() == Cells.size();
}

void ExpectSamePixels(const TPDFBitmap& B, const TImage& D) {
  Check(D.Width == B.Width() && D.Height == B.Height());
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const std::uint8_t* P = B.Row(y) + 3 * x;
      const std::uint8_t* Q = D.Pixels.data() + (static_cast<std::size_t>(y) * D.Width + x) * D.Channels;
      Check(Q[0] == P[2] && Q[1] == P[1] && Q[2] == P[0]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 11 || Size > 1 << 16) return 0;
  const int Width = Data[0] % 96 + 1;
  const int Height = Data[1] % 96 + 1;
  const std::uint8_t Flags = Data[2];
  double DPI;
  std::memcpy(&DPI, Data + 3, sizeof DPI);
  const std::uint8_t* Pixels = Data + 11;
  const std::size_t Count = Size - 11;

  TPDFBitmap Bitmap(Width, Height);
  if (Count > 0) {
    std::size_t At = 0;
    for (int y = 0; y < Height; ++y) {
      std::uint8_t* Row = Bitmap.Row(y);
      for (int x = 0; x < Width * 3; ++x) {
        Row[x] = Pixels[At];
        At = (At + 1) % Count;
      }
      // Bit 0: leave padding bytes as the input has them, to show they never leak out.
      if (Flags & 1)
        for (std::size_t p = static_cast<std::size_t>(Width) * 3; p < Bitmap.Stride(); ++p) Row[p] = Pixels[p % Count];
    }
  }

  std::string Out;
  for (TRenderOption Option : {roBMP, roJPEG, roPNG, roGIF, roTIFF, roTIFFMono}) {
    Check(WriteRasterImage(Option, Bitmap, DPI, Flags >> 1, Flags, Out));
    Check(!Out.empty());
  }

  Check(WriteRasterImage(roPNG, Bitmap, DPI, 75, 0, Out));
  TImage PNG;
  Check(ReadPNG(Out, PNG));
  ExpectSamePixels(Bitmap, PNG);

  Check(WriteRasterImage(roGIF, Bitmap, DPI, 75, 0, Out));
  TImage GIF;
  Check(ReadGIF(Out, GIF));
  Check(GIF.Width == Width && GIF.Height == Height);
  if (GIFKeepsColours(Bitmap)) ExpectSamePixels(Bitmap, GIF);

  // The PNG options: the bitmap doubles as a mask of its own transposed size.
  if (Flags & 2) {
    TPDFBitmap Mask(Height, Width);
    TPNGWriter W(Bitmap);
    W.SetAlphaChannel(Mask, Flags & 4);
    W.SetTransparencyColor(Flags * 0x010101u);
    W.AddColorProfile(std::string(reinterpret_cast<const char*>(Pixels), Count));
    Out.clear();
    W.SaveToStream(Out);
    TImage Alpha;
    Check(ReadPNG(Out, Alpha));
    Check(Alpha.Channels == 4);
  }
  return 0;
}
