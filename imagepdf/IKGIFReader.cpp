// GIF through giflib: the first frame only (the image says whether more follow), on the
// logical screen; a transparent colour becomes an alpha plane.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "imagepdf/IKImageReaders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Source state for giflib's read callback: the whole file and how far it has been consumed.
struct TMemoryReader {
  std::string_view Data;
  std::size_t Pos = 0;
};

// Hands giflib up to Count bytes from the current position and returns how many it gave, fewer
// than Count (down to zero) once Data runs out.
int ReadFromMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* reader = static_cast<TMemoryReader*>(Gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(Count), reader->Data.size() - reader->Pos);
  std::memcpy(Buffer, reader->Data.data() + reader->Pos, n);
  reader->Pos += n;
  return static_cast<int>(n);
}

// Deleter for the unique_ptr, so the decoder is closed on every exit, thrown errors included; the
// close error is ignored.
struct TGifCloser {
  void operator()(GifFileType* Gif) const {
    int error = 0;
    DGifCloseFile(Gif, &error);
  }
};

[[noreturn]] void Fail(int Error) {
  const char* text = GifErrorString(Error);
  throw EPDFError(ekFormat, std::string("the GIF data is damaged (") + (text ? text : "unknown error") + ")");
}

// Reads on past the first frame for a second one; damage there only means no answer.
bool AnotherFrameFollows(GifFileType* Gif) {
  for (;;) {
    GifRecordType type;
    // A read error and the trailer both mean no further frame; extensions are skipped block by
    // block.
    if (DGifGetRecordType(Gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return true;
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(Gif, &code, &block) == GIF_ERROR) return false;
    while (block)
      if (DGifGetExtensionNext(Gif, &block) == GIF_ERROR) return false;
  }
}

}  // namespace

TIKImage ReadGIFImage(std::string_view Data) {
  TMemoryReader reader{Data};
  int error = 0;
  // DGifOpen reads the header and screen descriptor through ReadFromMemory; reader is declared
  // first, so it outlives gif.
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif) Fail(error);

  // The transparent palette index, -1 for none; the last graphics control extension before the
  // first image sets it.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) Fail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw EPDFError(ekFormat, "the GIF file holds no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail(gif->Error);
      // In a graphics control block, byte 0 is its length, bit 0 of byte 1 the transparency flag
      // and byte 4 the transparent index; blocks shorter than 4 bytes are ignored.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(gif->Error);
    const GifImageDesc& desc = gif->Image;
    // A local colour table wins over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) throw EPDFError(ekFormat, "the GIF image has no colour table");
    if (desc.Width <= 0 || desc.Height <= 0) throw EPDFError(ekFormat, "the GIF image has no pixels");
    // The frame's area of the logical screen, from the top-left corner; a frame that
    // reaches past the screen is clipped to it.
    int screenW = desc.Left + desc.Width, screenH = desc.Top + desc.Height;
    if (gif->SWidth > 0 && gif->SWidth < screenW) screenW = gif->SWidth;
    if (gif->SHeight > 0 && gif->SHeight < screenH) screenH = gif->SHeight;
    TIKImage image;
    // An alpha plane exists only when a transparent index was declared; it starts at 0, so
    // transparent pixels and screen area outside the frame stay see-through over the white RGB.
    IKAllocateImage(image, screenW, screenH, ikRGB24, transparent >= 0);
    std::fill(image.Pixels.begin(), image.Pixels.end(), 255);
    if (transparent >= 0) std::fill(image.Alpha.begin(), image.Alpha.end(), 0);

    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    // Interlaced frames store rows in four passes.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
      for (int row = start; row < desc.Height; row += step) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) Fail(gif->Error);
        const int y = desc.Top + row;
        // Rows and columns clipped off the screen are still read, which keeps the decoder in step,
        // but they are not stored.
        if (y < 0 || y >= screenH) continue;
        for (int col = 0; col < desc.Width; ++col) {
          const int x = desc.Left + col;
          if (x < 0 || x >= screenW) continue;
          const int index = line[static_cast<std::size_t>(col)];
          const std::size_t at = static_cast<std::size_t>(y) * screenW + x;
          if (index == transparent) continue;
          if (transparent >= 0) image.Alpha[at] = 255;
          // An index beyond the colour table is drawn black.
          const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
          std::uint8_t* p = image.Row(y) + 3 * x;
          p[0] = c.Red;
          p[1] = c.Green;
          p[2] = c.Blue;
        }
      }
    }
    // Reading goes on after the last line of this frame, so only the records that follow are
    // examined.
    image.MorePages = AnotherFrameFollows(gif.get());
    return image;
  }
}

}  // namespace rastelle
