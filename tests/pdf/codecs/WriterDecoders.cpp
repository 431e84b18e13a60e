/*
 * Decodes the writers' byte strings into a TDecodedImage of tightly packed R, G, B rows, top row
 * first, with alpha added only for PNG. It also provides helpers that build and read TPDFBitmap
 * pixels. MakeBitmap and BitmapRGB are inverses, and both treat a bitmap pixel as three bytes
 * stored blue, green, red. Each decoder sets Ok only after the whole image is read; on failure it
 * fills Error and may leave Width, Height and Pixels partly set.
 */
#include "WriterDecoders.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "pdf/codecs/JPEGErrorJump.h"
#include "pdf/codecs/TIFFMemoryFile.h"

namespace rastelle::test {

// The index is (Y * Width + X) * Channels with no bounds check, so callers must stay inside Width
// by Height.
std::uint32_t TDecodedImage::RGB(int X, int Y) const {
  const std::uint8_t* P = Pixels.data() + (static_cast<std::size_t>(Y) * Width + X) * Channels;
  return (P[0] << 16) | (P[1] << 8) | P[2];
}

std::uint8_t TDecodedImage::Alpha(int X, int Y) const {
  return Channels == 4 ? Pixels[(static_cast<std::size_t>(Y) * Width + X) * 4 + 3] : 255;
}

// std::string::at throws std::out_of_range past the end instead of reading outside the string. The
// top byte is widened to 32 bits before the shift, because a byte promoted to int and shifted by
// 24 could reach the sign bit.
std::uint32_t LE32(const std::string& S, std::size_t At) {
  return static_cast<std::uint8_t>(S.at(At)) | static_cast<std::uint8_t>(S.at(At + 1)) << 8 |
         static_cast<std::uint8_t>(S.at(At + 2)) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(S.at(At + 3))) << 24;
}

std::uint16_t LE16(const std::string& S, std::size_t At) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(S.at(At)) | static_cast<std::uint8_t>(S.at(At + 1)) << 8);
}

std::uint32_t BE32(const std::string& S, std::size_t At) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(S.at(At))) << 24 |
         static_cast<std::uint8_t>(S.at(At + 1)) << 16 | static_cast<std::uint8_t>(S.at(At + 2)) << 8 |
         static_cast<std::uint8_t>(S.at(At + 3));
}

// Bytes go in blue, green, red order: 0x102030 is stored as 0x30, 0x20, 0x10.
TPDFBitmap MakeBitmap(int Width, int Height, const std::function<std::uint32_t(int, int)>& Color) {
  TPDFBitmap B(Width, Height);
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) {
      const std::uint32_t C = Color(x, y);
      std::uint8_t* P = B.Row(y) + 3 * x;
      P[0] = C & 0xFF;
      P[1] = (C >> 8) & 0xFF;
      P[2] = (C >> 16) & 0xFF;
    }
  return B;
}

std::uint32_t BitmapRGB(const TPDFBitmap& Bitmap, int X, int Y) {
  const std::uint8_t* P = Bitmap.Row(Y) + 3 * X;
  return (P[2] << 16) | (P[1] << 8) | P[0];
}

TDecodedImage DecodePNG(const std::string& File) {
  TDecodedImage R;
  png_image Image;
  // The simplified libpng API needs a zeroed struct with its version set before reading.
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Image, File.data(), File.size())) {
    R.Error = Image.message;
    return R;
  }
  R.Channels = (Image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  // Asking for RGB or RGBA makes libpng convert palette, grey and 16-bit files to the 8-bit
  // samples that RGB() and Alpha() expect.
  Image.format = R.Channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  R.Width = static_cast<int>(Image.width);
  R.Height = static_cast<int>(Image.height);
  // PNG_IMAGE_SIZE gives the minimal buffer for the chosen format, and the zero row stride passed
  // below asks for exactly those packed rows.
  R.Pixels.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, R.Pixels.data(), 0, nullptr)) {
    R.Error = Image.message;
    return R;
  }
  R.Ok = true;
  return R;
}

namespace {

struct TGIFSource {
  const std::string* Data;
  std::size_t Pos = 0;
};

int GIFRead(GifFileType* G, GifByteType* Buf, int Size) {
  auto* S = static_cast<TGIFSource*>(G->UserData);
  // Near the end only the remaining bytes are copied and their count returned, so Pos never passes
  // the string's size.
  const std::size_t N = std::min<std::size_t>(static_cast<std::size_t>(Size), S->Data->size() - S->Pos);
  std::memcpy(Buf, S->Data->data() + S->Pos, N);
  S->Pos += N;
  return static_cast<int>(N);
}

}  // namespace

TDecodedImage DecodeGIF(const std::string& File) {
  TDecodedImage R;
  TGIFSource Source{&File};
  int Error = 0;
  GifFileType* G = DGifOpen(&Source, GIFRead, &Error);
  if (!G) {
    R.Error = GifErrorString(Error);
    return R;
  }
  // Closes the GIF handle on every return path after a successful open.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> Guard(G, [](GifFileType* F) { DGifCloseFile(F, nullptr); });
  if (DGifSlurp(G) != GIF_OK || G->ImageCount < 1) {
    R.Error = GifErrorString(G->Error);
    return R;
  }
  const SavedImage& Image = G->SavedImages[0];
  // The frame's own colour table takes precedence over the global one.
  const ColorMapObject* Map = Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : G->SColorMap;
  if (!Map) {
    R.Error = "no colour table";
    return R;
  }
  R.Width = Image.ImageDesc.Width;
  R.Height = Image.ImageDesc.Height;
  R.Pixels.reserve(static_cast<std::size_t>(R.Width) * R.Height * 3);
  // Only the first frame is decoded. Taking the index modulo ColorCount keeps an out-of-range
  // index inside the table: index 5 in a 4-entry table reads entry 1.
  for (int i = 0; i < R.Width * R.Height; ++i) {
    const GifColorType& C = Map->Colors[Image.RasterBits[i] % Map->ColorCount];
    R.Pixels.insert(R.Pixels.end(), {C.Red, C.Green, C.Blue});
  }
  R.Ok = true;
  return R;
}

namespace {

// Plain frame for setjmp: the vectors are sized before and only written through pointers.
bool RunJPEGDecode(const std::string& File, TDecodedImage& R, TJPEGInfo* Info) {
  jpeg_decompress_struct D;
  TJPEGErrorJump Err;
  D.err = UseJPEGErrorJump(Err);
  // A libjpeg error that jumps to Err.Jump lands here with a nonzero result, and the decoder is
  // destroyed before failure is reported.
  if (setjmp(Err.Jump)) {
    jpeg_destroy_decompress(&D);
    return false;
  }
  jpeg_create_decompress(&D);
  jpeg_mem_src(&D, reinterpret_cast<const unsigned char*>(File.data()), File.size());
  jpeg_read_header(&D, TRUE);
  // Requesting RGB output keeps three bytes per pixel, which the buffer sized below assumes.
  D.out_color_space = JCS_RGB;
  jpeg_start_decompress(&D);
  if (Info) {
    // DensityUnit stays -1 without a JFIF marker, which tells an absent density apart from unit 0.
    Info->DensityUnit = D.saw_JFIF_marker ? D.density_unit : -1;
    Info->XDensity = D.X_density;
    Info->YDensity = D.Y_density;
    Info->Progressive = D.progressive_mode;
  }
  R.Width = static_cast<int>(D.output_width);
  R.Height = static_cast<int>(D.output_height);
  R.Pixels.resize(static_cast<std::size_t>(R.Width) * R.Height * 3);
  // Each pass reads one scanline straight into its own row of Pixels, addressed by
  // output_scanline.
  while (D.output_scanline < D.output_height) {
    JSAMPROW Row = R.Pixels.data() + static_cast<std::size_t>(D.output_scanline) * R.Width * 3;
    jpeg_read_scanlines(&D, &Row, 1);
  }
  jpeg_finish_decompress(&D);
  jpeg_destroy_decompress(&D);
  return true;
}


}  // namespace

TDecodedImage DecodeJPEG(const std::string& File, TJPEGInfo* Info) {
  TDecodedImage R;
  R.Ok = RunJPEGDecode(File, R, Info);
  if (!R.Ok) R.Error = "libjpeg failed";
  return R;
}

TDecodedImage DecodeTIFF(const std::string& File, TTIFFInfo* Info) {
  TDecodedImage R;
  TTIFFMemoryFile Source;
  Source.Input = File;
  // The "m" in the mode turns off libtiff's memory mapping.
  const TTIFFHandle Guard = OpenMemoryTIFF(Source, "mem.tif", "rm");
  TIFF* T = Guard.get();
  if (!T) {
    R.Error = "TIFFClientOpen failed";
    return R;
  }
  std::uint32_t W = 0, H = 0;
  TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W);
  TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H);
  if (Info) {
    std::uint16_t Bits = 0, Samples = 0, Compression = 0, Photometric = 0, Unit = 0;
    // Defaulted reads supply the TIFF default when a tag is absent. Photometric instead keeps -1
    // unless the file sets it, and the resolutions stay 0 when missing.
    TIFFGetFieldDefaulted(T, TIFFTAG_BITSPERSAMPLE, &Bits);
    TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLESPERPIXEL, &Samples);
    TIFFGetFieldDefaulted(T, TIFFTAG_COMPRESSION, &Compression);
    if (TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &Photometric)) Info->Photometric = Photometric;
    TIFFGetFieldDefaulted(T, TIFFTAG_RESOLUTIONUNIT, &Unit);
    TIFFGetField(T, TIFFTAG_XRESOLUTION, &Info->XResolution);
    TIFFGetField(T, TIFFTAG_YRESOLUTION, &Info->YResolution);
    Info->BitsPerSample = Bits;
    Info->SamplesPerPixel = Samples;
    Info->Compression = Compression;
    Info->ResolutionUnit = Unit;
  }
  std::vector<std::uint32_t> Raster(static_cast<std::size_t>(W) * H);
  // libtiff converts any layout it can read, including 1-bit fax data, to packed 8-bit RGBA words
  // with the top row first. The loop below keeps R, G and B and drops alpha.
  if (!TIFFReadRGBAImageOriented(T, W, H, Raster.data(), ORIENTATION_TOPLEFT, 0)) {
    R.Error = "TIFFReadRGBAImage failed";
    return R;
  }
  R.Width = static_cast<int>(W);
  R.Height = static_cast<int>(H);
  R.Pixels.reserve(Raster.size() * 3);
  for (std::uint32_t P : Raster)
    R.Pixels.insert(R.Pixels.end(), {static_cast<std::uint8_t>(TIFFGetR(P)), static_cast<std::uint8_t>(TIFFGetG(P)),
                                     static_cast<std::uint8_t>(TIFFGetB(P))});
  R.Ok = true;
  return R;
}

TDecodedImage DecodeBMP(const std::string& File) {
  TDecodedImage R;
  // Accepts only a 40-byte info header with 24 bits per pixel (offset 28) and compression 0
  // (offset 30). Width and height come from offsets 18 and 22, and the pixel data offset from 10.
  if (File.size() < 54 || File.compare(0, 2, "BM") != 0 || LE32(File, 14) != 40 || LE16(File, 28) != 24 ||
      LE32(File, 30) != 0) {
    R.Error = "not an uncompressed 24-bit BMP";
    return R;
  }
  R.Width = static_cast<int>(LE32(File, 18));
  R.Height = static_cast<int>(LE32(File, 22));
  // Rows are padded to a multiple of four bytes: width 33 gives 99 bytes, stored as 100.
  const std::size_t Stride = (static_cast<std::size_t>(R.Width) * 3 + 3) & ~std::size_t{3};
  const std::size_t Offset = LE32(File, 10);
  if (Offset + Stride * R.Height > File.size()) {
    R.Error = "pixel data cut short";
    return R;
  }
  for (int y = 0; y < R.Height; ++y) {
    // BMP stores rows bottom-up and pixels as blue, green, red. Output row y therefore reads
    // stored row Height - 1 - y and swaps the bytes.
    const char* Row = File.data() + Offset + (R.Height - 1 - y) * Stride;
    for (int x = 0; x < R.Width; ++x)
      R.Pixels.insert(R.Pixels.end(), {static_cast<std::uint8_t>(Row[3 * x + 2]),
                                       static_cast<std::uint8_t>(Row[3 * x + 1]), static_cast<std::uint8_t>(Row[3 * x])});
  }
  R.Ok = true;
  return R;
}

}  // namespace rastelle::test
