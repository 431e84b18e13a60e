// Colour-space objects and the function factory, read from small parsed arrays.
#include <gtest/gtest.h>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/render/PDFColorSpaceCache.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFFunctionFactory.h"
#include "../../support/MiniPDF.h"

namespace rastelle {
namespace {

// Checks how colour spaces turn component values into packed colours, how the cache shares loaded
// spaces, and how the function factory builds PDF functions. All of these are read from small PDF
// texts. Each case parses its array through a fresh TParsed, so the parsed objects live as long as
// the document whose structure owns them. The cache is keyed by family, resource name and array
// object. The factory tests load whole documents so that indirect references can form shared and
// cyclic function graphs.
struct TParsed {
  TPDFDocument Doc;
  TPDFObject* Parse(std::string_view Text) { return Doc.Structure().Decode(Text); }
};

// The tint runs through the function into the alternate space. For DeviceGray, C0 [1] and C1 [0]
// at tint 0.5 give 0.5, packed as 128 in each channel.
TEST(ColorSpaces, SeparationThroughEachAlternate) {
  struct TCase { const char* Array; double Tint; TPDFColorValue Want; } cases[] = {
      {"[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]", 1, 0x0000FF},
      {"[/Separation /S /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]", 0.5, 0x808080},
      {"[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>]", 1, 0x201F23},
      {"[/Separation /S [/Lab << /WhitePoint [0.9505 1 1.089] >>] << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [0 0 0] >>]", 0, 0xFFFFFF},
      {"[/Separation /S /DeviceRGB << /FunctionType 7 >>]", 1, 0},  // unknown function: black
  };
  // Each case gets its own document and colour manager, so no loaded state carries over between
  // cases.
  for (const auto& c : cases) {
    TParsed p;
    TPDFSimpleColorManager cm;
    TPDFSeparationColorSpace space(cm);
    ASSERT_TRUE(space.LoadFromArray(PDFAs<TPDFArray>(p.Parse(c.Array)), "/Cs1")) << c.Array;
    EXPECT_EQ(space.GetColor(c.Tint), c.Want) << c.Array;
  }
}

// The space has one name, so both GetColor and PostScriptCommand answer only for exactly one
// value. Two values give 0 and kNoTintCommand.
TEST(ColorSpaces, DeviceNNeedsMatchingComponents) {
  TParsed p;
  TPDFSimpleColorManager cm;
  TPDFDeviceNColorSpace space(cm);
  ASSERT_TRUE(space.LoadFromArray(
      PDFAs<TPDFArray>(p.Parse("[/DeviceN [/A] /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 1 0] >>]")), "/D"));
  EXPECT_EQ(space.ComponentCount(), 1);
  // Tint 1 selects C1 [0 1 0], which is packed as 0x00FF00 and written as setrgbcolor.
  EXPECT_EQ(space.GetColor({1.0}), 0x00FF00u);
  EXPECT_EQ(space.PostScriptCommand({1.0}), "0 1 0 setrgbcolor");
  EXPECT_EQ(space.GetColor({1.0, 0.5}), 0u);
  EXPECT_EQ(space.PostScriptCommand({1.0, 0.5}), kNoTintCommand);
}

// The second Resolve passes the same array under another name and gets the space loaded first,
// which keeps its first name /Cs1.
TEST(ColorSpaces, CacheLoadsEachArrayOnce) {
  // The page and every form that names the same array share one loaded space.
  TParsed p;
  TPDFSimpleColorManager cm;
  TPDFColorSpaceCache cache(cm);
  auto* spot = PDFAs<TPDFArray>(p.Parse("[/Separation /S /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>]"));
  // This is parsed separately from identical text, so it is a distinct object and gets its own
  // space.
  auto* other = PDFAs<TPDFArray>(p.Parse("[/Separation /S /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>]"));
  const TPDFColorSpaceHandle page = cache.Resolve(TPDFColorFamily::Separation, "/Cs1", spot);
  const TPDFColorSpaceHandle form = cache.Resolve(TPDFColorFamily::Separation, "/Spot", spot);
  ASSERT_NE(page.Separation(), nullptr);
  EXPECT_EQ(form.Separation(), page.Separation());
  EXPECT_EQ(form.Separation()->ResName(), "/Cs1");
  EXPECT_NE(cache.Resolve(TPDFColorFamily::Separation, "/Cs1", other).Separation(), page.Separation());
  // The handle goes through the same function: tint 0.5 gives gray 0.5, which is 0x808080.
  EXPECT_EQ(page.Color(std::vector<double>{0.5}, cm), 0x808080u);
}

// With the table FF0000 00FF00, index 1 picks the second three bytes. A CalRGB base is read like
// DeviceRGB. A gray base and an index past the table both give white.
TEST(ColorSpaces, IndexedLooksUpRGBAndCMYKAndOtherwiseGivesWhite) {
  struct TCase { const char* Array; std::uint8_t Index; TPDFColorValue Want; } cases[] = {
      {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", 1, 0x00FF00},
      {"[/Indexed [/CalRGB << >>] 1 <FF000000FF00>]", 0, 0x0000FF},
      {"[/Indexed /DeviceCMYK 0 <000000FF>]", 0, 0x201F23},
      {"[/Indexed /DeviceGray 1 <00FF>]", 0, 0xFFFFFF},
      {"[/Indexed /DeviceRGB 1 <FF0000>]", 5, 0xFFFFFF},  // past the table
  };
  TPDFSimpleColorManager cm;
  for (const auto& c : cases) {
    TParsed p;
    TPDFIndexedColorSpace space;
    ASSERT_TRUE(space.LoadFromArray(PDFAs<TPDFArray>(p.Parse(c.Array)))) << c.Array;
    EXPECT_EQ(space.GetColor(c.Index, cm), c.Want) << c.Array;
  }
}

TEST(ColorSpaces, LabWhiteAndFamilyNames) {
  TParsed p;
  TPDFSimpleColorManager cm;
  TPDFLabColorSpace lab;
  ASSERT_TRUE(lab.LoadFromArray(PDFAs<TPDFArray>(p.Parse("[/Lab << /WhitePoint [0.9505 1 1.089] >>]"))));
  EXPECT_EQ(lab.GetColor({100, 0, 0}, cm), 0xFFFFFFu);
  // A Lab array without its dictionary is refused.
  EXPECT_FALSE(lab.LoadFromArray(PDFAs<TPDFArray>(p.Parse("[/Lab]"))));
  // The second element is a dictionary, not a stream, and this form is still named DeviceRGB.
  EXPECT_EQ(ColorSpaceFamilyName(p.Parse("[/ICCBased << /N 4 >>]")), "DeviceRGB");  // not a stream
  EXPECT_EQ(ColorSpaceFamilyName(p.Parse("/DeviceCMYK")), "DeviceCMYK");
}

// The value 7 lies in [5, 10], past the bound 5. Encoding maps it to 0.4, and the second function
// gives 2 + 0.4 × (3 − 2) = 2.4.
TEST(FunctionFactory, BuildsEachTypeAndRefusesOthers) {
  TParsed p;
  auto stitch = FunctionFactory(p.Parse(
      "<< /FunctionType 3 /Domain [0 10] /Bounds [5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] "
      "/C0 [0] /C1 [1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [2] /C1 [3] /N 1 >>] >>"));
  ASSERT_TRUE(stitch);
  EXPECT_NEAR(stitch->RunFunction({7})[0], 2.4, 1e-9);  // second sub-function
  // An unknown type, a string, and a sampled function given as a plain dictionary all yield no
  // function.
  EXPECT_FALSE(FunctionFactory(p.Parse("<< /FunctionType 5 >>")));
  EXPECT_FALSE(FunctionFactory(p.Parse("(not a function)")));
  EXPECT_FALSE(FunctionFactory(p.Parse("<< /FunctionType 0 /Domain [0 1] >>")));  // samples need a stream
}

// Object 3 lists itself as its only part. The factory must return, and evaluating it must end.
TEST(FunctionFactory, StitchingCyclesAreBounded) {
  TPDFDocument doc;
  doc.LoadFromString(testing::MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                                       "<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] /Encode [0 1] >>"}),
                     "");
  auto f = FunctionFactory(doc.GetIndirectObject(3));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->RunFunction({0.5}).size(), f->RunFunction({0.5}).size());  // evaluates, ends

  // Parts listing their part twice, thirty levels down to one exponential function, and a
  // function listing itself twice: each part is built once (2^30 builds otherwise).
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                                  "<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R 3 0 R] /Bounds [0.5] "
                                  "/Encode [0 1 0 1] >>"};
  // Objects 4 to 33 each list the next object twice. Object 34, added after the loop, is the
  // exponential function at the bottom.
  constexpr int kLevels = 30;
  for (int n = 4; n < 4 + kLevels; ++n) {
    const std::string next = std::to_string(n + 1) + " 0 R";
    bodies.push_back("<< /FunctionType 3 /Domain [0 1] /Functions [" + next + " " + next +
                     "] /Bounds [0.5] /Encode [0 1 0 1] >>");
  }
  bodies.push_back("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
  TPDFDocument shared;
  shared.LoadFromString(testing::MiniPDF(bodies), "");
  auto chain = FunctionFactory(shared.GetIndirectObject(4));
  ASSERT_TRUE(chain);
  // 0.25 lies in the lower piece, mapped to 0.5, then to 1 at the next level, where it stays.
  EXPECT_NEAR(chain->RunFunction({0.25})[0], 1.0, 1e-9);
  // Object 3 lists itself twice, so it builds but has no part it can evaluate.
  auto self = FunctionFactory(shared.GetIndirectObject(3));
  ASSERT_TRUE(self);
  EXPECT_EQ(self->RunFunction({0.5}).size(), 0u);  // both parts are the cycle: nothing to run
}

}  // namespace
}  // namespace rastelle
