// Round trip of the Group 4 and Group 3 2-D fax encoders through libtiff's decoder: the
// first two bytes give the width, the rest are the rows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imagepdf/IKCCITTEncoder.h"
#include "imagepdf/IKImageReaders.h"
#include "tests/imagepdf/FaxTiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size < 3) return 0;
  const int width = 1 + ((Data[0] | Data[1] << 8) % 3000);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const int height = static_cast<int>((Size - 2) / rowBytes);
  if (height == 0) return 0;
  const std::span<const std::uint8_t> rows(Data + 2, rowBytes * height);
  for (const bool g4 : {true, false}) {
    const std::string fax = g4 ? CCITTG4Encode(rows, width, height) : CCITTG3TwoDEncode(rows, width, height);
    const TIKImage back = ReadTIFFImage(testing::MakeFaxTiff(fax, width, height, g4));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int in = (rows[rowBytes * y + x / 8] >> (7 - x % 8)) & 1;
        const int out = (back.Row(y)[x / 8] >> (7 - x % 8)) & 1;
        if (in == out) __builtin_trap();  // the reader inverts min-is-white bits
      }
    }
  }
  return 0;
}
