// PNG through libpng: every colour type and bit depth, interlaced or not. Grey images of
// one bit stay bilevel; everything else becomes 8-bit RGB, with an alpha plane when the
// file has alpha or a transparent colour.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "imagepdf/IKImageReaders.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

// Holds the read cursor into Data and the error text reported by libpng. Limit marks a failure
// that came from IKAllocateImage's size checks rather than from damaged data.
struct TPNGSource {
  std::string_view Data;
  std::size_t Pos = 0;
  char Message[200] = {};
  bool Limit = false;
};

void ReadFromMemory(png_structp Png, png_bytep Out, png_size_t Count) {
  auto* src = static_cast<TPNGSource*>(png_get_io_ptr(Png));
  // The check is written as size minus Pos so it cannot overflow. A short read raises png_error,
  // which reaches OnError and jumps back to Decode.
  if (Count > src->Data.size() - src->Pos) png_error(Png, "the PNG data ends early");
  std::memcpy(Out, src->Data.data() + src->Pos, Count);
  src->Pos += Count;
}

void OnError(png_structp Png, png_const_charp Message) {
  auto* src = static_cast<TPNGSource*>(png_get_error_ptr(Png));
  // The message is truncated to fit the 200-byte buffer before the jump.
  std::snprintf(src->Message, sizeof src->Message, "%s", Message);
  png_longjmp(Png, 1);
}

// Warnings are dropped; only errors fail the decode.
void OnWarning(png_structp, png_const_charp) {}

struct TPNGBuffers {
  std::vector<std::uint8_t> Decoded;
  // Each Rows entry points into Decoded, so Decoded must not be resized once the pointers are set.
  std::vector<png_bytep> Rows;
};

// Objects with destructors live in the caller: the jump from an error skips only C frames.
bool Decode(TPNGSource& Src, TIKImage& Image, TPNGBuffers& Buf) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Src, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when an error jumps back here, including png_error raised later in this
  // function; the read structures are then freed and the decode fails.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &Src, ReadFromMemory);
  // Width and height are capped at 65535 pixels, and a single chunk allocation at 64 MiB.
  png_set_user_limits(png, 0xFFFF, 0xFFFF);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);

  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_uint_32 xres = 0, yres = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER) {
    // pHYs counts pixels per metre, so 3780 gives 3780 × 0.0254 = 96.012 dpi.
    Image.DpiX = xres * 0.0254;
    Image.DpiY = yres * 0.0254;
  }

  bool oneIsWhite = true;
  bool bilevel = depth == 1 && !trns && colorType == PNG_COLOR_TYPE_GRAY;
  // A 1-bit, two-entry palette stays bilevel only if IKIsBlackWhitePalette accepts it; that call
  // also sets oneIsWhite.
  if (depth == 1 && !trns && colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &pal, &count) && count == 2) {
      const std::uint8_t a[3] = {pal[0].red, pal[0].green, pal[0].blue};
      const std::uint8_t b[3] = {pal[1].red, pal[1].green, pal[1].blue};
      bilevel = IKIsBlackWhitePalette(a, b, oneIsWhite);
    }
  }
  if (!bilevel) {
    png_set_expand(png);  // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
  }
  // This makes png_read_image return interlaced files as fully merged rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  // After the expansions, anything that is not bilevel must have three or four 8-bit channels.
  if (!bilevel && channels != 3 && channels != 4) png_error(png, "unexpected PNG sample layout");

  try {
    IKAllocateImage(Image, static_cast<int>(w), static_cast<int>(h), bilevel ? ikBlackWhite1 : ikRGB24,
                    channels == 4);
  } catch (const EPDFError& E) {
    std::snprintf(Src.Message, sizeof Src.Message, "%s", E.what());
    Src.Limit = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // The whole decoded image is held in memory before it is copied into Image.
  Buf.Decoded.resize(rowBytes * h);
  Buf.Rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) Buf.Rows[y] = Buf.Decoded.data() + rowBytes * y;
  png_read_image(png, Buf.Rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  for (png_uint_32 y = 0; y < h; ++y) {
    const std::uint8_t* src = Buf.Rows[y];
    std::uint8_t* dst = Image.Row(static_cast<int>(y));
    if (bilevel) {
      // Bilevel bytes are copied unchanged when oneIsWhite is set, which is always the case for
      // grey, and with every bit inverted otherwise.
      for (std::size_t i = 0; i < Image.RowBytes(); ++i) dst[i] = oneIsWhite ? src[i] : static_cast<std::uint8_t>(~src[i]);
    } else if (channels == 3) {
      std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
    } else {
      // The alpha plane has w bytes per row, apart from the RGB samples.
      std::uint8_t* alpha = Image.Alpha.data() + static_cast<std::size_t>(y) * w;
      for (png_uint_32 x = 0; x < w; ++x) {
        std::memcpy(dst + 3 * x, src + 4 * x, 3);
        alpha[x] = src[4 * x + 3];
      }
    }
  }
  return true;
}

}  // namespace

TIKImage ReadPNGImage(std::string_view Data) {
  if (Data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(Data.data()), 0, 8) != 0)
    throw EPDFError(ekFormat, "not a PNG file");
  TPNGSource src{Data};
  TIKImage image;
  TPNGBuffers buffers;
  if (!Decode(src, image, buffers)) {
    // Limit chooses ekLimit over ekFormat; either way the libpng or allocation message is passed
    // on.
    if (src.Limit) throw EPDFError(ekLimit, src.Message);
    throw EPDFError(ekFormat, std::string("the PNG data is damaged (") + src.Message + ")");
  }
  return image;
}

}  // namespace rastelle
