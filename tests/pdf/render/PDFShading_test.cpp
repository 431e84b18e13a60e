// Shadings of every type: what the reader takes from a shading dictionary and its mesh
// data, and what the painted page shows at a few telling points (the ends of a gradient,
// what lies beyond them, corner colours of meshes, the edges of a bounding box).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFRenderer.h"
#include "pdf/render/PDFShading.h"
#include "../../support/MiniPDF.h"
#include "RenderedPage.h"

namespace rastelle {
namespace {

using rastelle::testing::OnePagePDF;
using rastelle::testing::StreamObject;
using rastelle::testing::TRGB;

// Mesh data as the hexadecimal text of an ASCIIHexDecode stream.
class TBits {
 public:
  // Appends the low Bits bits of Value, most significant first, so Put(5, 3) adds 1, 0, 1. Higher
  // bits of Value are dropped. Returns *this so that calls can be chained.
  TBits& Put(std::uint32_t Value, int Bits) {
    for (int i = Bits - 1; i >= 0; --i) FBits.push_back((Value >> i) & 1);
    return *this;
  }
  // Pads with zero bits up to the next multiple of eight. Mesh readers start each vertex on a byte
  // boundary, so the tests call this after each vertex.
  TBits& Align() {
    while (FBits.size() % 8) FBits.push_back(0);
    return *this;
  }
  // Aligns first, which changes FBits, then writes each byte as two uppercase hex digits. For
  // example, bits 1, 0, 1 pad to 10100000 and give "A0". The trailing ">" ends the ASCIIHexDecode
  // data.
  std::string Hex() {
    Align();
    std::string s;
    for (std::size_t i = 0; i < FBits.size(); i += 8) {
      int v = 0;
      for (int k = 0; k < 8; ++k) v = v << 1 | FBits[i + k];
      s += "0123456789ABCDEF"[v >> 4];
      s += "0123456789ABCDEF"[v & 15];
    }
    return s + ">";
  }

 private:
  // One int per bit, each 0 or 1, in stream order.
  std::vector<int> FBits;
};

using TPage = rastelle::testing::TRenderedPage;

// Passes when every channel differs by at most Tolerance; a tolerance of 0 asks for the exact
// colour.
bool Near(TRGB A, TRGB B, int Tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(A[i] - B[i]) > Tolerance) return false;
  return true;
}

std::string Show(TRGB C) { return std::to_string(C[0]) + "," + std::to_string(C[1]) + "," + std::to_string(C[2]); }

// An exponential function with N 1 is a straight blend: red at t = 0, blue at t = 1.
const std::string kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
// kPurple is kRedToBlue at t = 0.5, with 127.5 rounded to 128.
const TRGB kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255}, kPurple{128, 0, 128};

// A page point, with y counted from the bottom as in TRenderedPage::At, and the colour wanted
// there within Tolerance per channel.
struct TProbe {
  int X, Y;
  TRGB Color;
  int Tolerance;
};

struct TCase {
  const char* Name;
  std::string Content, Resources;
  std::vector<std::string> Extra;
  std::vector<TProbe> Probes;
};

// Renders one page per case and checks every probe. On failure the message gives the case name,
// the point, and the colour found against the colour wanted.
void Check(const TCase& C) {
  const TPage p(OnePagePDF(C.Content, C.Resources, C.Extra));
  for (const auto& probe : C.Probes)
    EXPECT_TRUE(Near(p.At(probe.X, probe.Y), probe.Color, probe.Tolerance))
        << C.Name << " at " << probe.X << "," << probe.Y << ": " << Show(p.At(probe.X, probe.Y)) << " want "
        << Show(probe.Color);
}

// Names the shading /S in the page resources, so the content "/S sh" paints it.
std::string ShadingResource(const std::string& Shading) { return "<< /Shading << /S " + Shading + " >> >>"; }

TEST(Shading, AxialEndsAndExtension) {
  // The green fill is what shows wherever the shading paints nothing, so those probes use
  // tolerance 0.
  const std::string green = "0 1 0 rg 0 0 100 100 re f ";
  const auto axial = [](const std::string& More) {
    return ShadingResource("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80 0] " + More +
                           " /Function " + kRedToBlue + " >>");
  };
  // With Coords 20..80, x 50 gives t = (50 - 20) / 60 = 0.5, which is purple. With Domain [0.5 1],
  // t at x 20 is 0.5, so the extended start shows purple rather than red. In "function array" the
  // three functions give R rising from 0 to 1, G always 1 and B always 0, so the blend runs from
  // green to yellow.
  const TCase cases[] = {
      {"no extension", green + "/S sh", axial(""),
       {}, {{10, 50, kGreen, 0}, {21, 50, kRed, 12}, {50, 50, kPurple, 12}, {79, 50, kBlue, 12}, {90, 50, kGreen, 0}}},
      {"start extended", green + "/S sh", axial("/Extend [true false]"),
       {}, {{5, 50, kRed, 0}, {79, 50, kBlue, 12}, {90, 50, kGreen, 0}}},
      {"both extended", green + "/S sh", axial("/Extend [true true]"), {}, {{5, 50, kRed, 0}, {95, 50, kBlue, 0}}},
      {"domain", green + "/S sh", axial("/Domain [0.5 1] /Extend [true true]"),
       {}, {{5, 50, kPurple, 3}, {95, 50, kBlue, 0}}},
      {"gray", "/S sh",
       ShadingResource("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function << /FunctionType 2 "
                       "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"),
       {}, {{1, 50, {0, 0, 0}, 4}, {50, 50, {128, 128, 128}, 4}, {98, 50, kWhite, 4}}},
      {"function array", "/S sh",
       ShadingResource("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function [<< /FunctionType 2 "
                       "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> "
                       "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >>] >>"),
       {}, {{1, 50, kGreen, 4}, {98, 50, {255, 255, 0}, 4}}},
      // A stitched function with a hard step at the middle: the stops keep the step.
      {"step", "/S sh",
       ShadingResource("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 3 "
                       "/Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] "
                       "/C0 [1 0 0] /C1 [1 0 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >>] >> >>"),
       {}, {{48, 50, kRed, 2}, {52, 50, kBlue, 2}}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(Shading, RadialCirclesNestedApartAndHalfExtended) {
  const std::string gray = "0.5 g 0 0 100 100 re f ";
  const auto radial = [](const std::string& Coords, const std::string& Extend) {
    return ShadingResource("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords " + Coords + " " + Extend +
                           " /Function " + kRedToBlue + " >>");
  };
  // The 0.5 g grey background; the probes expect it wherever a circle is not extended.
  const TRGB g{128, 128, 128};
  // Nested circles have radii 10 and 40 about (50, 50). The point (50, 75) lies 25 from the
  // centre, so s = (25 - 10) / 30 = 0.5, purple. The point (95, 95) lies about 63.6 away, beyond
  // the outer circle, so only the end extension paints it. In "apart", x 50 gives s = (50.5 - 10)
  // / 60 = 0.675, so red is 255 * 0.325 = 83 and blue is 172.
  const TCase cases[] = {
      {"nested", gray + "/S sh", radial("[50 50 10 50 50 40]", "/Extend [true true]"),
       {}, {{50, 50, kRed, 0}, {50, 75, kPurple, 14}, {95, 95, kBlue, 0}}},
      {"nested, not extended", gray + "/S sh", radial("[50 50 10 50 50 40]", ""),
       {}, {{50, 50, g, 1}, {50, 75, kPurple, 14}, {95, 95, g, 1}}},
      // Circles apart: the cone between them is painted, each point in the colour of the
      // last circle passing through it (at x + 0.5 the circle of s = (x + 0.5 - 10) / 60).
      {"apart", gray + "/S sh", radial("[20 50 10 80 50 10]", ""),
       {}, {{20, 50, {210, 0, 45}, 6}, {50, 50, {83, 0, 172}, 6}, {80, 50, {40, 0, 215}, 6}, {50, 80, g, 1}, {5, 5, g, 1}}},
      {"start not extended", gray + "/S sh", radial("[50 50 10 50 50 40]", "/Extend [false true]"),
       {}, {{50, 50, g, 1}, {50, 75, kPurple, 14}, {95, 95, kBlue, 0}}},
      {"end not extended", gray + "/S sh", radial("[50 50 10 50 50 40]", "/Extend [true false]"),
       {}, {{50, 50, kRed, 0}, {50, 75, kPurple, 14}, {95, 95, g, 1}}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(Shading, FunctionBasedFollowsItsMatrixAndDomain) {
  // Red rises with x and green with y over the square 20..80 of the page.
  const std::string fn = StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }");
  // The Matrix maps the unit domain onto page 20..80 in both directions. Points outside that
  // square keep the blue fill, which is why (10, 10) and (90, 50) expect exact blue.
  Check({"function-based", "0 0 1 rg 0 0 100 100 re f /S sh",
         ShadingResource("<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [60 0 0 60 20 20] /Function 5 0 R >>"),
         {fn},
         {{21, 21, {0, 0, 0}, 8}, {78, 21, {255, 0, 0}, 8}, {21, 78, {0, 255, 0}, 8}, {50, 50, {128, 128, 0}, 8},
          {10, 10, kBlue, 0}, {90, 50, kBlue, 0}}});
}

TEST(Shading, PatternsPaintBackgroundInsideTheBoxAndShIgnoresIt) {
  const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 0 60 0] /BBox [20 20 80 80] "
                              "/Background [1 1 0] /Function " + kRedToBlue + " >>";
  const TRGB yellow{255, 255, 0};
  // As a pattern, the BBox clips to 20..80. Inside the box, where the unextended axial from 40 to
  // 60 paints nothing, the yellow Background shows (x 30, x 70). Outside the box the green stays.
  Check({"pattern", "0 1 0 rg 0 0 100 100 re f /Pattern cs /P scn 0 0 100 100 re f",
         "<< /Pattern << /P << /PatternType 2 /Shading " + shading + " >> >> >>",
         {},
         {{10, 50, kGreen, 0}, {30, 50, yellow, 0}, {41, 50, kRed, 20}, {70, 50, yellow, 0}, {50, 90, kGreen, 0}}});
  // Painted with sh, the same shading leaves x 30 green, so Background plays no part there.
  Check({"sh", "0 1 0 rg 0 0 100 100 re f /S sh", ShadingResource(shading),
         {},
         {{10, 50, kGreen, 0}, {30, 50, kGreen, 0}, {41, 50, kRed, 20}, {50, 90, kGreen, 0}}});
}

TEST(Shading, FillsStrokesAndTextWithAlpha) {
  const std::string res = "<< /ExtGState << /H << /ca 0.5 >> >> /Font << /F << /Type /Font /Subtype /Type1 "
                          "/BaseFont /Helvetica >> >> /Pattern << /P << /PatternType 2 /Shading << /ShadingType 2 "
                          "/ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] /Function " + kRedToBlue +
                          " >> >> >> >>";
  // A stroke and a large full stop of text painted with the pattern, then a fill at
  // half opacity over white.
  const TPage p(OnePagePDF("/Pattern cs /P scn /Pattern CS /P SCN 10 w 0 90 m 100 90 l S "
                        "BT /F 200 Tf 20 20 Td (.) Tj ET /H gs 0 0 10 10 re f",
                        res));
  // The stroke at y 90 is 10 wide. With both ends extended, x 2 gives t of about 0.02, which is
  // almost pure red.
  EXPECT_TRUE(Near(p.At(2, 90), {250, 0, 5}, 8)) << Show(p.At(2, 90));
  EXPECT_TRUE(Near(p.At(97, 90), {5, 0, 250}, 8)) << Show(p.At(97, 90));
  EXPECT_TRUE(Near(p.At(50, 80), kWhite, 0)) << Show(p.At(50, 80));  // beside the stroke
  // The full stop of a 200-point Helvetica covers about x 38..62, y 20..48.
  EXPECT_TRUE(Near(p.At(45, 30), {140, 0, 115}, 12)) << Show(p.At(45, 30));
  // The last fill at ca 0.5 uses the pattern too: red at t near 0 over white gives about 255, 128,
  // 128.
  EXPECT_TRUE(Near(p.At(2, 2), {255, 129, 129}, 4)) << Show(p.At(2, 2));
}

// --- meshes ----------------------------------------------------------------------------

std::string Mesh(const std::string& Dict, const std::string& Hex) {
  // Mesh data is stored as hex text, so the dictionary gets the ASCIIHexDecode filter.
  return StreamObject(Dict + " /Filter /ASCIIHexDecode", Hex);
}

TEST(Shading, FreeFormTrianglesWithDecodeAndFunction) {
  // Vertices of 2 + 12 + 12 + 8 bits, each padded to a whole byte; 12-bit coordinates
  // map onto 0..100, the parameter byte onto 0..1.
  TBits b;
  // Each vertex is 2 + 12 + 12 + 8 = 34 bits, padded to 40. A coordinate of 100 becomes the 12-bit
  // maximum, 4095, which Decode maps back to 100.
  auto vertex = [&](int Flag, double X, double Y, int T) {
    b.Put(Flag, 2).Put(std::lround(X / 100 * 4095), 12).Put(std::lround(Y / 100 * 4095), 12).Put(T, 8).Align();
  };
  // The first triangle has t = 0 at (0, 0) and (0, 100) and t = 1 at (100, 0).
  vertex(0, 0, 0, 0), vertex(0, 100, 0, 255), vertex(0, 0, 100, 0);
  // With flag 1 the second triangle is (100, 0), (0, 100), (100, 100). Its shared diagonal runs
  // from t = 1 to t = 0, so (50, 50) is purple.
  vertex(1, 100, 100, 255);  // the triangle of the last two vertices and this one
  const std::string dict = "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 12 /BitsPerComponent 8 "
                           "/BitsPerFlag 2 /Decode [0 100 0 100 0 1] /Function " + kRedToBlue;
  Check({"free-form", "/S sh", "<< /Shading << /S 5 0 R >> >>", {Mesh(dict, b.Hex())},
         {{3, 3, kRed, 12}, {96, 3, kBlue, 12}, {96, 96, kBlue, 12}, {50, 50, kPurple, 20}, {3, 96, kRed, 12}}});
}

TEST(Shading, LatticeCoonsAndTensorMeshes) {
  TBits lattice;
  const TRGB corners[4] = {kRed, kGreen, kBlue, kWhite};
  for (int i = 0; i < 4; ++i) {
    // Vertex i sits at x = i % 2 and y = i / 2, each 0 or 255, which Decode maps to 0 or 100. The
    // corners are therefore red (0, 0), green (100, 0), blue (0, 100) and white (100, 100).
    lattice.Put(i % 2 ? 255 : 0, 8).Put(i / 2 ? 255 : 0, 8);
    for (int c : corners[i]) lattice.Put(c, 8);
  }
  // A Coons patch over the square, then a second one sharing its right edge (flag 2 takes
  // the edge p33..p30 of the first, here x = 50).
  TBits coons;
  // Scales page units 0..100 to bytes 0..255, which Decode maps back; for example 33 becomes 84,
  // which reads back as about 32.9.
  auto pt = [](TBits& B, double X, double Y) { B.Put(std::lround(X * 2.55), 8).Put(std::lround(Y * 2.55), 8); };
  coons.Put(0, 8);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, 33}, {0, 66}, {0, 100}, {17, 100}, {33, 100},
                                                            {50, 100}, {50, 66}, {50, 33}, {50, 0}, {33, 0}, {17, 0}})
    pt(coons, x, y);
  for (const TRGB& c : {kRed, kGreen, kBlue, kWhite})
    for (int v : c) coons.Put(v, 8);
  // Flag 2 takes its first four points and two colours from the previous patch, so only 8 points
  // and 2 colours follow.
  coons.Put(2, 8);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{66, 0}, {83, 0}, {100, 0}, {100, 33}, {100, 66},
                                                            {100, 100}, {83, 100}, {66, 100}})
    pt(coons, x, y);
  for (const TRGB& c : {TRGB{0, 0, 0}, TRGB{255, 255, 0}})
    for (int v : c) coons.Put(v, 8);
  // A tensor patch with a parameter per corner and a function.
  TBits tensor;
  tensor.Put(0, 8);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, 33}, {0, 66}, {0, 100}, {33, 100}, {66, 100},
                                                            {100, 100}, {100, 66}, {100, 33}, {100, 0}, {66, 0}, {33, 0},
                                                            {33, 33}, {33, 66}, {66, 66}, {66, 33}})
    pt(tensor, x, y);
  // One parameter per corner: t = 0 at (0, 0) and (0, 100), t = 1 at (100, 100) and (100, 0). The
  // patch therefore blends from red on the left to blue on the right.
  for (int t : {0, 0, 255, 255}) tensor.Put(t, 8);
  const std::string rgb8 = "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 ";
  const TCase cases[] = {
      {"lattice", "/S sh", "<< /Shading << /S 5 0 R >> >>",
       {Mesh("/ShadingType 5 " + rgb8 + "/VerticesPerRow 2 /Decode [0 100 0 100 0 1 0 1 0 1]", lattice.Hex())},
       {{1, 1, kRed, 16}, {98, 1, kGreen, 16}, {1, 98, kBlue, 16}, {98, 98, kWhite, 16}}},
      // Corner colours: c1 at p00 (0, 0), c2 at p03 (0, 100), c3 at p33 (50, 100), c4 at
      // p30 (50, 0); the second patch starts from c3 and c4 of the first.
      {"coons", "/S sh", "<< /Shading << /S 5 0 R >> >>",
       {Mesh("/ShadingType 6 " + rgb8 + "/BitsPerFlag 8 /Decode [0 100 0 100 0 1 0 1 0 1]", coons.Hex())},
       {{1, 1, kRed, 14}, {1, 98, kGreen, 14}, {48, 98, kBlue, 20}, {48, 1, kWhite, 20}, {98, 1, {0, 0, 0}, 14},
        {98, 98, {255, 255, 0}, 14}}},
      {"tensor", "/S sh", "<< /Shading << /S 5 0 R >> >>",
       {Mesh("/ShadingType 7 " + rgb8 + "/BitsPerFlag 8 /Decode [0 100 0 100 0 1] /Function " + kRedToBlue, tensor.Hex())},
       {{1, 50, kRed, 14}, {98, 50, kBlue, 14}, {50, 50, kPurple, 20}}},
  };
  for (const auto& c : cases) Check(c);
}

// --- the reader on damaged input -------------------------------------------------------------

struct TRead {
  // Members are destroyed in reverse order, so Shading goes before Manager and Doc.
  TPDFDocument Doc;
  TPDFSimpleColorManager Manager;
  std::unique_ptr<TPDFShading> Shading;

  // Reads object 5, the single extra object. A stream passes both its dictionary and its data,
  // while a bare dictionary passes a null stream. Shading stays null when the object is neither
  // kind or ReadShading returns null.
  explicit TRead(const std::string& Object) {
    Doc.LoadFromString(OnePagePDF("", "<< >>", {Object}), "");
    auto* obj = PDFResolve(Doc.GetIndirectObject(5));
    auto* stream = PDFAs<TPDFStream>(obj);
    auto* dict = stream ? stream->Dictionary() : PDFAs<TPDFDictionary>(obj);
    if (dict) Shading = ReadShading(*dict, stream, Manager);
  }
};

TEST(ShadingReader, MeshDataIsBoundedByWhatItHolds) {
  const std::string rgb8 = "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                           "/Decode [0 1 0 1 0 1 0 1 0 1] ";
  TBits three, partial, continued;
  // Each vertex is 8 bits of flag, 8 of x, 8 of y and 24 of colour: 6 bytes in all.
  for (int i = 0; i < 3; ++i) three.Put(0, 8).Put(i, 8).Put(i, 8).Put(0, 24);
  // The third vertex is 8 bits short of a full colour.
  for (int i = 0; i < 3; ++i) partial.Put(0, 8).Put(i, 8).Put(i, 8).Put(0, i == 2 ? 16 : 24);  // last colour cut
  // The stray flag-2 vertex has no triangle to extend. The three vertices after it still make the
  // one triangle the case expects.
  continued.Put(2, 8).Put(1, 8).Put(1, 8).Put(0, 24);  // continues a triangle that is not there
  for (int i = 0; i < 3; ++i) continued.Put(0, 8).Put(i, 8).Put(i, 8).Put(0, 24);
  struct TCase { std::string Object; bool Read; std::size_t Triangles, Patches; } cases[] = {
      {Mesh("/ShadingType 4 " + rgb8, three.Hex()), true, 1, 0},
      {Mesh("/ShadingType 4 " + rgb8, partial.Hex()), true, 0, 0},
      {Mesh("/ShadingType 4 " + rgb8, continued.Hex()), true, 1, 0},
      {Mesh("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 7 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 1 0 1 0 1 0 1 0 1]", three.Hex()), true, 0, 0},  // no such coordinate size
      {Mesh("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 1 0 1 0 1]", three.Hex()), true, 0, 0},  // Decode too short
      {Mesh("/ShadingType 5 " + rgb8 + "/VerticesPerRow 1000000000", three.Hex()), true, 0, 0},
      {Mesh("/ShadingType 6 " + rgb8, "01" + three.Hex()), true, 0, 0},  // first patch continues none
      {"<< /ShadingType 4 " + rgb8 + ">>", false, 0, 0},                  // mesh without data
      {"<< /ShadingType 8 /ColorSpace /DeviceRGB >>", false, 0, 0},
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] >>", false, 0, 0},  // no function
      {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 -1 1 1 1] /Function " + kRedToBlue + " >>", false, 0, 0},
      {"<< /ShadingType 2 /Coords [0 0 1 1] /Function " + kRedToBlue + " >>", false, 0, 0},  // no colour space
  };
  for (const auto& c : cases) {
    const TRead r(c.Object);
    // An ASSERT here stops the whole test at the first case whose read result differs from the one
    // expected.
    ASSERT_EQ(r.Shading != nullptr, c.Read) << c.Object;
    if (!r.Shading) continue;
    EXPECT_EQ(r.Shading->Triangles.size(), c.Triangles) << c.Object;
    EXPECT_EQ(r.Shading->Patches.size(), c.Patches) << c.Object;
  }
}

TEST(ShadingReader, LatticeRowsAndCoonsInnerPoints) {
  TBits lattice;
  // A 3 by 3 grid with x = i % 3 and y = i / 3. Each row holds 3 vertices, so the grid has 2 by 2
  // cells of two triangles each, giving 8.
  for (int i = 0; i < 9; ++i) lattice.Put(i % 3, 8).Put(i / 3, 8).Put(0, 8);
  const TRead l(Mesh("/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                     "/VerticesPerRow 3 /Decode [0 255 0 255 0 1]",
                     lattice.Hex()));
  ASSERT_TRUE(l.Shading);
  EXPECT_EQ(l.Shading->Triangles.size(), 8u);
  // A Coons patch whose boundary is a straight square: its inner points lie at the thirds.
  TBits coons;
  coons.Put(0, 8);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                                      {3, 1}, {3, 0}, {2, 0}, {1, 0}})
    coons.Put(x, 8).Put(y, 8);
  // Four grey corner colours of one component each.
  for (int i = 0; i < 4; ++i) coons.Put(0, 8);
  const TRead c(Mesh("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                     "/Decode [0 255 0 255 0 1]",
                     coons.Hex()));
  ASSERT_TRUE(c.Shading);
  ASSERT_EQ(c.Shading->Patches.size(), 1u);
  // P holds 16 control points. The test expects P[4 * i + j] for i and j in 1..2 to lie at (i, j),
  // the thirds of the 0..3 square.
  const auto& p = c.Shading->Patches[0].P;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(p[4 * i + j].X, i, 1e-9) << i << j;
      EXPECT_NEAR(p[4 * i + j].Y, j, 1e-9) << i << j;
    }
}

}  // namespace
}  // namespace rastelle
