#pragma once
// Writers that take a picture a band of rows at a time, so that a page drawn in bands never
// exists whole: PNG, BMP and both TIFFs. Formats that must see the whole picture before
// their first byte (GIF's palette, JPEG's sampling through libjpeg's one pass) have none.
// Fed the whole picture as one band, each writes exactly the bytes of WriteRasterImage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/codecs/RenderOption.h"
#include "platform/Bitmap.h"

namespace rastelle {

// A band as the drawing surface holds it: Height rows of Width 32-bit x8r8g8b8 words
// (blue in the low byte, the top byte unused), Stride bytes apart.
struct TWordBand {
  const std::uint8_t* Data = nullptr;
  std::size_t Stride = 0;
  int Width = 0, Height = 0;
  const std::uint32_t* Row(int Y) const noexcept {
    return reinterpret_cast<const std::uint32_t*>(Data + static_cast<std::size_t>(Y) * Stride);
  }
};

class TBandWriter {
 public:
  virtual ~TBandWriter() = default;
  // Whether the bands must come bottom band first (BMP stores its rows bottom-up); the
  // rows of one band are always top row first.
  virtual bool BottomUp() const noexcept { return false; }
  // The picture's size and resolution, before the first band.
  virtual void Start(int Width, int Height, double DPI) = 0;
  // The next band, as wide as the picture; the bands together cover its height.
  virtual void Write(const TPDFBitmap& Band) = 0;
  // The same, straight from the drawing surface. Writers that can read its words override
  // this; the others get the band packed into a bitmap.
  virtual void WriteWords(const TWordBand& Band);
  // Out becomes the finished file; false (Out empty) when the format cannot hold the
  // picture or its library failed. Throws only std::bad_alloc.
  virtual bool Finish(std::string& Out) = 0;
};

// The band writer of Option, or nullptr when Option has none. MonoThreshold is used by
// roTIFFMono.
std::unique_ptr<TBandWriter> MakeBandWriter(TRenderOption Option, int MonoThreshold);

}  // namespace rastelle
