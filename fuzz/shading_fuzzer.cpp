// Arbitrary bytes as the data of a mesh shading. The first three bytes choose the mesh
// type (4 to 7), the bit sizes of coordinates, components and flags, the colour space
// and whether a function turns one parameter into the colour; the rest is the stream
// data. The page paints the mesh with 'sh', then fills and strokes with it as a pattern,
// on a 60 × 60 bitmap; the same bytes also feed an axial, a radial and a function-based
// shading as a sampled function's table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRender.h"

namespace {

std::string Stream(const std::string& Dict, const std::string& Data) {
  return "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3 || Size > 64 * 1024) return 0;
  static const char* const kCoordBits[] = {"1", "2", "4", "8", "12", "16", "24", "32"};
  static const char* const kCompBits[] = {"1", "2", "4", "8", "12", "16", "3", "0"};
  static const char* const kSpaces[] = {"/DeviceRGB", "/DeviceGray", "/DeviceCMYK",
                                        "[/Indexed /DeviceRGB 1 <FF000000FF00>]",
                                        "[/Separation /S /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]",
                                        "[/Lab << /WhitePoint [0.95 1 1.09] >>]"};
  const int type = 4 + (Data[0] & 3);
  const bool function = Data[0] & 4;
  const std::string space = kSpaces[(Data[0] >> 3) % 6];
  const char* coord = kCoordBits[Data[1] & 7];
  const char* comp = kCompBits[(Data[1] >> 3) & 7];
  const char* flag = (Data[2] & 3) == 0 ? "2" : (Data[2] & 3) == 1 ? "4" : (Data[2] & 3) == 2 ? "8" : "5";
  const std::string data(reinterpret_cast<const char*>(Data) + 3, Size - 3);
  const std::string decode = function ? "[-10 70 -10 70 0 1]" : "[-10 70 -10 70 0 1 0 1 0 1 0 1]";
  const std::string fn = function ? " /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0.5] /N 2 >>" : "";
  const std::string mesh = Stream("/ShadingType " + std::to_string(type) + " /ColorSpace " + space +
                                      " /BitsPerCoordinate " + coord + " /BitsPerComponent " + comp + " /BitsPerFlag " +
                                      flag + " /VerticesPerRow " + std::to_string(2 + Data[2] % 7) + " /Decode " + decode +
                                      fn + " /BBox [0 0 55 50] /Background [0.5 0.5 0.5]",
                                  data);
  const std::string sampled = Stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [4 3] /BitsPerSample 8", data);
  const std::string content =
      "/S sh /Pattern cs /P scn 0 0 50 50 re f /Pattern CS /P SCN 5 w 5 5 m 40 40 l S "
      "q 10 10 30 30 re W n /A sh /R sh /F sh Q";
  const std::string resources =
      "<< /Shading << /S 5 0 R /A << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 40 9] /Extend [true false] "
      "/Function [6 0 R 6 0 R 6 0 R] >> /R << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [10 10 5 40 30 20] "
      "/Extend [false true] /Function 6 0 R >> /F << /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [30 0 0 30 10 10] "
      "/Function 7 0 R >> >> /Pattern << /P << /PatternType 2 /Shading 5 0 R /Matrix [1 0 0 1 3 3] >> >> >>";
  const std::string bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 60] /Contents 4 0 R /Resources " + resources + " >>",
      Stream("", content),
      mesh,
      Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [5] /BitsPerSample 8", data),
      sampled,
  };
  std::string pdf = "%PDF-1.5\n";
  for (std::size_t i = 0; i < std::size(bodies); ++i)
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  pdf += "trailer << /Root 1 0 R >>\n%%EOF\n";
  rastelle::fuzzing::RenderFirstPage(pdf);
  return 0;
}
