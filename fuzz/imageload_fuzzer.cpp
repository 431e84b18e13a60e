// The image file readers of the images-to-PDF workflow. The first byte picks the format
// the file name would suggest; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imagepdf/IKImageReaders.h"
#include "pdf/core/PDFError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size < 1 || Size > (4u << 20)) return 0;
  // Small images are as good at finding faults and keep each run fast.
  IKSetPixelLimit(4u << 20);
  const auto hint = static_cast<TIKImageFileFormat>(Data[0] % 6);
  try {
    const TIKImage image = IKReadImage(std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1), hint);
    // Touch every byte so a short buffer shows under the sanitizers.
    unsigned sum = 0;
    for (const std::uint8_t b : image.Pixels) sum += b;
    for (const std::uint8_t b : image.Alpha) sum += b;
    if (image.Pixels.size() != image.RowBytes() * static_cast<std::size_t>(image.Height)) __builtin_trap();
    (void)sum;
  } catch (const EPDFError&) {
  }
  return 0;
}
