#pragma once
// A shading dictionary (shading types 1 to 7) read into what painting needs: the colour
// conversion (function or functions, then colour space), the geometry of each type and
// the decoded vertices and patches of a mesh. Mesh data is untrusted: the number of
// triangles and patches is bounded by what the data holds and by the limits.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFFunction.h"
#include "pdf/render/PDFImageColorSpace.h"

namespace rastelle {

class TPDFDictionary;
class TPDFStream;

using TShadingRGB = std::array<double, 3>;  // 0..1 each

// Values at a point of a shading (a function's inputs, or colour components) to a colour.
class TShadingColor {
 public:
  // Reads "ColorSpace" and "Function" (one function of n outputs, or an array of n
  // functions of one output each). False when the space or the function cannot serve.
  bool Load(TPDFDictionary& Dict, TPDFSimpleColorManager& Manager, bool NeedsFunction);
  bool HasFunction() const noexcept { return !FFunctions.empty(); }
  // Values a point carries: one parameter with a function, else the colour components.
  int ValueCount() const noexcept { return HasFunction() ? 1 : FSpace.Components; }
  int Components() const noexcept { return FSpace.Components; }
  TShadingRGB FromComponents(std::span<const double> Components) const;
  // Runs the function (or functions) when there are any, then converts.
  TShadingRGB FromValues(std::span<const double> Values) const;

 private:
  TImageColorSpace FSpace;
  TPDFSimpleColorManager* FManager = nullptr;
  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
};

// A gradient colour at a position along the parameter of an axial or radial shading.
struct TShadingStop {
  double Offset;  // 0..1 over Domain
  TShadingRGB Color;
};

// Mesh corners refer to their values in TPDFShading::Values by index (times ValueCount).
struct TMeshTriangle {
  std::array<TPDFPoint, 3> P;
  std::array<std::uint32_t, 3> V;
};
// A tensor-product patch: P[4 * i + j] is the control point p_ij, where i runs along u and
// j along v; corners p00, p03, p33 and p30 carry V[0..3]. Coons patches are stored in
// this form too, their inner points computed from the boundary.
struct TMeshPatch {
  std::array<TPDFPoint, 16> P;
  std::array<std::uint32_t, 4> V;
};

struct TPDFShading {
  int Type = 0;
  TShadingColor Color;
  bool HasBBox = false;
  std::array<double, 4> BBox{};  // left, bottom, right, top in shading space
  bool HasBackground = false;
  TShadingRGB Background{};
  // Axial (x0 y0 x1 y1) and radial (x0 y0 r0 x1 y1 r1) geometry with their parameter.
  std::array<double, 6> Coords{};
  std::array<double, 2> Domain{0, 1};
  std::array<bool, 2> Extend{false, false};
  // Colours along Domain, dense enough that straight lines between them follow the
  // function to within a level of eight-bit colour.
  std::vector<TShadingStop> Stops;
  // Function-based: the rectangle of the function's inputs and its map to shading space.
  std::array<double, 4> FunctionDomain{0, 1, 0, 1};
  TPDFXForm Matrix;
  // Meshes.
  std::vector<double> Values;
  std::vector<TMeshTriangle> Triangles;
  std::vector<TMeshPatch> Patches;

  std::span<const double> ValuesAt(std::uint32_t Index) const;
};

// Reads a shading dictionary (the dictionary of Stream for mesh types, whose data is read
// from it). Null when the shading cannot be painted.
std::unique_ptr<TPDFShading> ReadShading(TPDFDictionary& Dict, TPDFStream* Stream, TPDFSimpleColorManager& Manager);

}  // namespace rastelle
