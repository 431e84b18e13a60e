#include <algorithm>
#include "pdf/render/ColorManager.h"

#include <gtest/gtest.h>

namespace rastelle {
namespace {

TEST(ColorManager, CMYKThroughTheCornerTable) {
  TPDFSimpleColorManager m;
  struct Case { TPDFCMYKColor In; TPDFColorValue Expect; };
  const Case cases[] = {
      {{0, 0, 0, 1}, 0x201F23},  // (0.1373, 0.1216, 0.1255)
      {{0, 0, 0, 0}, 0xFFFFFF},
      {{1, 1, 1, 1}, 0x000000},
      {{1, 1, 1, 0}, PackRGB(0.2118, 0.2119, 0.2235)},
      {{0, 0, 1, 0}, PackRGB(1, 0.949, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(m.RGB2Color(m.CMYK2RGB(c.In)), c.Expect);
  // Halfway between two corners is their mean.
  const auto half = m.CMYK2RGB({0, 0, 0, 0.5});
  EXPECT_NEAR(half.Red, (1 + 0.1373) / 2, 1e-12);
}

TEST(ColorManager, CMYKWithoutFixedGammaIsTheNaiveRule) {
  TPDFSimpleColorManager m;
  m.FFixedGamma = false;
  EXPECT_EQ(m.RGB2Color(m.CMYK2RGB({0, 0, 0, 1})), 0x000000u);
  const auto c = m.CMYK2RGB({0.5, 0, 0, 0.5});
  EXPECT_DOUBLE_EQ(c.Red, 0.25);
  EXPECT_DOUBLE_EQ(c.Green, 0.5);
}

TEST(ColorManager, RGB2ColorClampsAndRoundsHalvesToEven) {
  TPDFSimpleColorManager m;
  EXPECT_EQ(m.RGB2Color({1, 0, 0}), 0x0000FFu);
  EXPECT_EQ(m.RGB2Color({0, 0, 1}), 0xFF0000u);
  EXPECT_EQ(m.RGB2Color({2, -1, 0.5}), 0x8000FFu);  // 127.5 rounds to 128
  EXPECT_EQ(m.RGB2Color({0.5 / 255 * 1, 0, 0}), 0u);  // 0.5 rounds to 0
}

TEST(ColorManager, LabWhitePointAndRange) {
  TPDFSimpleColorManager m;
  EXPECT_EQ(m.RGB2Color(m.Lab2RGB({100, 0, 0})), 0xFFFFFFu);
  EXPECT_EQ(m.RGB2Color(m.Lab2RGB({0, 0, 0})), 0x000000u);
  EXPECT_TRUE(m.SetWhitePoint(0.9642, 1, 0.8249));
  // The medium's white shows as white whatever the white point; a grey stays neutral.
  EXPECT_EQ(m.RGB2Color(m.Lab2RGB({100, 0, 0})), 0xFFFFFFu);
  const TPDFColorValue grey = m.RGB2Color(m.Lab2RGB({50, 0, 0}));
  const int r = (grey >> 16) & 0xFF, g = (grey >> 8) & 0xFF, b = grey & 0xFF;
  EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 1) << std::hex << grey;
  EXPECT_FALSE(m.SetWhitePoint(0.9642, 0.9, 0.8249));
  EXPECT_DOUBLE_EQ(m.WhitePoint.X, 0.9505);  // default restored
  m.SetLabRange(-10, 10, -10, 10);
  // a beyond the range is clamped: the same colour as a = 10.
  EXPECT_EQ(m.RGB2Color(m.Lab2RGB({50, 90, 0})), m.RGB2Color(m.Lab2RGB({50, 10, 0})));
}

}  // namespace
}  // namespace rastelle
