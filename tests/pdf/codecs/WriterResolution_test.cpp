/*
 * Checks the value each writer's resolution conversion derives from one DPI, including rounding,
 * zero, negative, NaN and overflowing inputs.
 */
#include "pdf/codecs/WriterResolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rastelle {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row per DPI: BMP pixels per metre, the half-even rounded DPI given to PNG, PNG pixels per
// metre, JPEG density and TIFF resolution.
struct TResolutionCase {
  double DPI;
  std::int32_t BMP;
  int PNGRound;
  std::uint32_t PNG;
  std::uint16_t JPEG;
  double TIFF;
};

TEST(WriterResolution, EachFormatConvertsTheDPIItsOwnWay) {
  // Invalid DPIs map to 0 for BMP and JPEG and to 96 for TIFF. 1e300 saturates every field at its
  // cap, TIFF's being the int32 limit times 0.0254, while infinity falls back to 96 for TIFF.
  const TResolutionCase Cases[] = {
      {110, 4330, 110, 4331, 110, 110},  // the conversion DPI: 4330.7 truncated, PNG's own +1 formula
      {72, 2834, 72, 2835, 72, 72},
      {96, 3779, 96, 3780, 96, 96},
      {110.5, 4350, 110, 4331, 110, 110.5},  // halves round to even
      {111.5, 4389, 112, 4410, 112, 111.5},
      {0.4, 15, 0, 3780, 0, 0.4},  // R = 0 means 96 for PNG; JPEG writes no density
      {0, 0, 0, 3780, 0, 96},
      {-20, 0, -20, 3780, 0, 96},
      {kNaN, 0, 0, 3780, 0, 96},
      {1e300, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<int>::max(), 2147483623, 65535,
       std::numeric_limits<std::int32_t>::max() * 0.0254},
      {kInf, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<int>::max(), 2147483623, 65535, 96},
  };
  for (const TResolutionCase& C : Cases) {
    SCOPED_TRACE(C.DPI);
    EXPECT_EQ(BMPPixelsPerMetre(C.DPI), C.BMP);
    EXPECT_EQ(RoundHalfEven(C.DPI), C.PNGRound);
    EXPECT_EQ(PNGPixelsPerMetre(RoundHalfEven(C.DPI)), C.PNG);
    EXPECT_EQ(JPEGDensity(C.DPI), C.JPEG);
    EXPECT_DOUBLE_EQ(TIFFResolution(C.DPI), C.TIFF);
  }
}

// Inputs above kMaxPNGResolution clamp to the same value.
TEST(WriterResolution, PNGValueStaysWithinThirtyOneBits) {
  EXPECT_LE(PNGPixelsPerMetre(kMaxPNGResolution), 0x7FFFFFFFu);
  EXPECT_EQ(PNGPixelsPerMetre(kMaxPNGResolution + 1), PNGPixelsPerMetre(kMaxPNGResolution));
}

}  // namespace
}  // namespace rastelle
