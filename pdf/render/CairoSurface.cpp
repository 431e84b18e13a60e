/*
 * Builds cairo image surfaces from the engine's bitmaps and pictures, and copies surface pixels
 * back into bitmaps. Every surface is made through NewSurface, which returns nullptr for sizes
 * beyond the platform limits and for any cairo failure, so callers check only for null. Pixels are
 * written straight into the surface's memory and then declared with cairo_surface_mark_dirty;
 * CopySurfaceToBitmap flushes before it reads. SurfaceForImage wraps a picture already in cairo's
 * word layout without copying and sends every other picture through CreateSurfaceFromImage.
 */
#include "pdf/render/CairoSurface.h"

#include <climits>
#include <cstring>

#include "platform/Bitmap.h"
#include "platform/LargePages.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// The pixel count is multiplied in 64 bits, so W·H cannot overflow int before it is compared with
// the limit.
bool SideFits(int W, int H) {
  return W > 0 && H > 0 && W <= limits::kMaxBitmapSide && H <= limits::kMaxBitmapSide &&
         std::uint64_t(W) * std::uint64_t(H) <= limits::kMaxBitmapPixels;
}

// WrittenWhole: the caller writes every pixel next, so large pages pay; otherwise only
// the pages drawn on are ever touched.
cairo_surface_t* NewSurface(cairo_format_t Format, int W, int H, bool WrittenWhole = true) {
  if (!SideFits(W, H)) return nullptr;
  cairo_surface_t* S = cairo_image_surface_create(Format, W, H);
  // On failure cairo hands back an error surface rather than null, so it is destroyed here and the
  // caller sees nullptr.
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    return nullptr;
  }
  if (WrittenWhole)
    AdviseLargePages(cairo_image_surface_get_data(S),
                     static_cast<std::size_t>(cairo_image_surface_get_stride(S)) * static_cast<std::size_t>(H));
  return S;
}

inline bool InKey(std::uint32_t B, std::uint32_t G, std::uint32_t R, const TPDFColorKeyRange& K) {
  auto Within = [](std::uint32_t C, std::uint32_t Lo, std::uint32_t Hi) { return C >= Lo && C <= Hi; };
  // K packs its bounds like a TPDFColorValue: red in the low byte, green in the next, blue in the
  // third. A pixel counts as keyed only when all three channels lie within their inclusive
  // Low..High.
  return Within(R, K.Low & 0xFF, K.High & 0xFF) && Within(G, (K.Low >> 8) & 0xFF, (K.High >> 8) & 0xFF) &&
         Within(B, (K.Low >> 16) & 0xFF, (K.High >> 16) & 0xFF);
}

// One pixel of any picture format as cairo's premultiplied word; a colour key compares
// the stored channels.
inline std::uint32_t PixelAsPremultiplied(const std::uint8_t* Src, TPDFImagePixelFormat Format,
                                          const std::optional<TPDFColorKeyRange>& Key) {
  std::uint32_t B, G, R, A = 255;
  // These formats already hold cairo words and are taken whole. A keyed pixel becomes 0, which is
  // fully transparent. ipfRGB24 gets its top byte forced to 0xFF so that it is opaque.
  if (Format == ipfRGB24 || Format == ipfARGB32) {
    const std::uint32_t W = LoadPixelWord(Src);
    B = W & 0xFF, G = (W >> 8) & 0xFF, R = (W >> 16) & 0xFF;
    if (Key && InKey(B, G, R, *Key)) return 0;
    return Format == ipfARGB32 ? W : 0xFF000000u | W;
  }
  // The remaining formats store B, G, R bytes, with A as a fourth byte for ipfBGRA32. They are
  // premultiplied here, and a keyed pixel is given alpha 0.
  B = Src[0], G = Src[1], R = Src[2];
  if (Format == ipfBGRA32) A = Src[3];
  if (Key && InKey(B, G, R, *Key)) A = 0;
  return PremultipliedWord(B, G, R, A);
}

// Chooses ARGB32 over RGB24. A colour key needs the alpha channel because keyed pixels become
// transparent.
bool HasAlpha(const TPDFCanvasImage& Image) {
  return Image.Format == ipfBGRA32 || Image.Format == ipfARGB32 || Image.ColorKey.has_value();
}

}  // namespace

cairo_surface_t* CreateSurfaceFromBitmap(const TPDFBitmap& Bitmap) {
  cairo_surface_t* S = NewSurface(CAIRO_FORMAT_RGB24, Bitmap.Width(), Bitmap.Height());
  if (!S) return nullptr;
  std::uint8_t* Data = cairo_image_surface_get_data(S);
  const int Stride = cairo_image_surface_get_stride(S);
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const std::uint8_t* Src = Bitmap.Row(y);
    // Rows are addressed by cairo's stride, which can exceed 4·Width. Each three-byte B, G, R
    // source pixel becomes an opaque word; for example, bytes 10, 20, 30 give 0xFF1E140A.
    auto* Dst = reinterpret_cast<std::uint32_t*>(Data + static_cast<std::size_t>(y) * Stride);
    for (int x = 0; x < Bitmap.Width(); ++x, Src += 3)
      Dst[x] = 0xFF000000u | (std::uint32_t{Src[2]} << 16) | (std::uint32_t{Src[1]} << 8) | Src[0];
  }
  // Declares that the memory was changed outside cairo, so it drops any cached copy of the pixels.
  cairo_surface_mark_dirty(S);
  return S;
}

cairo_surface_t* CreateClearSurface(int Width, int Height) {
  // cairo starts every pixel of a new image surface at zero, which is transparent here: a
  // cell drawn in one corner touches only the memory of that corner.
  return NewSurface(CAIRO_FORMAT_ARGB32, Width, Height, false);
}

cairo_surface_t* CreateWhiteSurface(int Width, int Height) {
  cairo_surface_t* S = NewSurface(CAIRO_FORMAT_RGB24, Width, Height);
  if (!S) return nullptr;
  // Setting every byte to 0xFF, row padding included, gives white in RGB24.
  std::memset(cairo_image_surface_get_data(S), 0xFF,
              static_cast<std::size_t>(cairo_image_surface_get_stride(S)) * static_cast<std::size_t>(Height));
  cairo_surface_mark_dirty(S);
  return S;
}

void CopySurfaceToBitmap(cairo_surface_t* Surface, TPDFBitmap& Bitmap) noexcept {
  // A null surface or a size mismatch leaves the bitmap untouched.
  if (!Surface || cairo_image_surface_get_width(Surface) != Bitmap.Width() ||
      cairo_image_surface_get_height(Surface) != Bitmap.Height())
    return;
  // Pending drawing must reach memory before the rows are read.
  cairo_surface_flush(Surface);
  const std::uint8_t* Data = cairo_image_surface_get_data(Surface);
  const int Stride = cairo_image_surface_get_stride(Surface);
  for (int y = 0; y < Bitmap.Height(); ++y)
    PackWordRow(reinterpret_cast<const std::uint32_t*>(Data + static_cast<std::size_t>(y) * Stride), Bitmap.Row(y),
            Bitmap.Width());
}

cairo_surface_t* CreateSurfaceFromImage(const TPDFCanvasImage& Image) {
  if (!Image.Valid()) return nullptr;
  cairo_surface_t* S = NewSurface(HasAlpha(Image) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, Image.Width, Image.Height);
  if (!S) return nullptr;
  std::uint8_t* Data = cairo_image_surface_get_data(S);
  const int Stride = cairo_image_surface_get_stride(S);
  const int Bpp = Image.BytesPerPixel();
  for (int y = 0; y < Image.Height; ++y) {
    // Source rows advance by the picture's own stride, not by Width·Bpp.
    const std::uint8_t* Src = Image.Pixels.data() + static_cast<std::size_t>(y) * Image.Stride;
    auto* Dst = reinterpret_cast<std::uint32_t*>(Data + static_cast<std::size_t>(y) * Stride);
    for (int x = 0; x < Image.Width; ++x, Src += Bpp) Dst[x] = PixelAsPremultiplied(Src, Image.Format, Image.ColorKey);
  }
  cairo_surface_mark_dirty(S);
  return S;
}

cairo_surface_t* SurfaceForImage(const TPDFCanvasImage& Image) {
  const bool CairoLayout = Image.Format == ipfRGB24 || Image.Format == ipfARGB32;
  // Anything cairo could not read in place falls back to a copy: another format, a colour key, a
  // stride that is not a multiple of four or exceeds int, or a buffer that is not word-aligned.
  if (!CairoLayout || Image.ColorKey || !Image.Valid() || !SideFits(Image.Width, Image.Height) ||
      Image.Stride % 4 != 0 || Image.Stride > static_cast<std::size_t>(INT_MAX) ||
      reinterpret_cast<std::uintptr_t>(Image.Pixels.data()) % 4 != 0)
    return CreateSurfaceFromImage(Image);
  // cairo only reads a source surface; the cast does not let it write.
  cairo_surface_t* S = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(Image.Pixels.data()), Image.Format == ipfARGB32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
      Image.Width, Image.Height, static_cast<int>(Image.Stride));
  // A failed wrap is destroyed and reported as nullptr, as in NewSurface.
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    return nullptr;
  }
  return S;
}

}  // namespace rastelle
