/*
 * Reads a shading dictionary, and for mesh types its stream, into a TPDFShading, or gives nullptr
 * when the dictionary cannot be used. TShadingColor resolves the colour space and the optional
 * functions, then turns a parameter value or raw components into RGB between 0 and 1. Axial and
 * radial shadings get colour stops sampled across their Domain and then thinned. Mesh shadings
 * (types 4 to 7) decode bit-packed data into triangles or patches whose vertices hold indexes into
 * the flat Values array, each vertex owning ValueCount consecutive entries. The colour must be
 * loaded before mesh data is read, because the value count of each vertex comes from it.
 */
#include "pdf/render/PDFShading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFFunctionFactory.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// Non-finite input becomes 0 rather than being clamped, so +infinity gives 0, not 1.
double Clamp01(double V) { return std::isfinite(V) ? std::clamp(V, 0.0, 1.0) : 0.0; }

// The low byte is red, the next is green and the third is blue; for example 0x0000FF gives (1, 0,
// 0).
TShadingRGB Split(TPDFColorValue C) { return {(C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0}; }

// Finite numbers of an array, all of them or none.
bool ReadNumbers(TPDFObject* Value, std::vector<double>& Out) {
  auto* a = PDFResolveAs<TPDFArray>(Value);
  if (!a) return false;
  // The numbers are gathered apart from Out, so a failed read leaves Out as it was; an empty array
  // succeeds with Out empty.
  std::vector<double> v;
  for (std::size_t i = 0; i < a->Count(); ++i) {
    auto* n = PDFResolveAs<TPDFNumeric>(a->Items(static_cast<std::int64_t>(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    v.push_back(n->AsDouble());
  }
  Out = std::move(v);
  return true;
}

template <std::size_t N>
bool ReadExactly(TPDFObject* Value, std::array<double, N>& Out) {
  // Out is written only when there are exactly N finite numbers, so callers' defaults (such as
  // Domain or Matrix) survive a missing or malformed entry.
  std::vector<double> v;
  if (!ReadNumbers(Value, v) || v.size() != N) return false;
  std::copy(v.begin(), v.end(), Out.begin());
  return true;
}

}  // namespace

// --- colour ----------------------------------------------------------------------------

bool TShadingColor::Load(TPDFDictionary& Dict, TPDFSimpleColorManager& Manager, bool NeedsFunction) {
  // The manager is stored first because FromComponents needs it for CMYK, Lab and indexed
  // conversion.
  FManager = &Manager;
  TPDFObject* space = Dict.FindValueByKeyName("ColorSpace", true);
  if (!space) return false;
  FSpace = ResolveImageColorSpace(space, nullptr, Manager);
  TPDFObject* fn = Dict.FindValueByKeyName("Function", true);
  if (auto* list = PDFAs<TPDFArray>(fn)) {
    // One function per colour component, each giving that component.
    for (std::size_t i = 0; i < list->Count() && i < static_cast<std::size_t>(FSpace.Components); ++i) {
      // Entries past the space's component count are never read; for an RGB space, a four-entry
      // array uses its first three functions.
      auto f = FunctionFactory(list->Items(static_cast<std::int64_t>(i)));
      if (!f) return false;
      FFunctions.push_back(std::move(f));
    }
    // Too few functions fails; for example an RGB space with a two-entry Function array is
    // rejected.
    if (static_cast<int>(FFunctions.size()) != FSpace.Components) return false;
  } else if (fn) {
    auto f = FunctionFactory(fn);
    if (!f) return false;
    FFunctions.push_back(std::move(f));
  }
  // Indexed colours cannot be interpolated through a function.
  if (HasFunction() && FSpace.Kind == iskIndexed) return false;
  // ReadShading passes NeedsFunction for types 1 to 3, so those fail without a function, while
  // mesh types may give colours directly.
  return HasFunction() || !NeedsFunction;
}

TShadingRGB TShadingColor::FromComponents(std::span<const double> C) const {
  // Missing or non-finite components read as 0.
  auto at = [&](std::size_t i) { return i < C.size() && std::isfinite(C[i]) ? C[i] : 0.0; };
  switch (FSpace.Kind) {
    case iskGray: return {Clamp01(at(0)), Clamp01(at(0)), Clamp01(at(0))};
    case iskRGB: return {Clamp01(at(0)), Clamp01(at(1)), Clamp01(at(2))};
    case iskCMYK: {
      const TPDFRGBColor c = FManager->CMYK2RGB({Clamp01(at(0)), Clamp01(at(1)), Clamp01(at(2)), Clamp01(at(3))});
      return {Clamp01(c.Red), Clamp01(c.Green), Clamp01(c.Blue)};
    }
    case iskLab:
      return FSpace.Lab ? Split(FSpace.Lab->GetColor({at(0), at(1), at(2)}, *FManager)) : TShadingRGB{};
    case iskSeparation: return FSpace.Separation ? Split(FSpace.Separation->GetColor(at(0))) : TShadingRGB{};
    case iskDeviceN: {
      if (!FSpace.DeviceN) return {};
      TDoubles comps(static_cast<std::size_t>(FSpace.Components));
      for (std::size_t i = 0; i < comps.size(); ++i) comps[i] = at(i);
      return Split(FSpace.DeviceN->GetColor(comps));
    }
    case iskIndexed: {
      if (!FSpace.Base) return {};
      // The index is rounded to nearest and clamped into 0..Hival; for example 2.6 with Hival 1
      // gives 1.
      const auto index = static_cast<std::size_t>(std::clamp(std::nearbyint(at(0)), 0.0, double(FSpace.Hival)));
      const auto n = static_cast<std::size_t>(std::max(FSpace.Base->Components, 1));
      double base[4] = {0, 0, 0, 0};
      for (std::size_t i = 0; i < n && i < 4; ++i) {
        // Each palette entry takes n bytes, so with an RGB base index 2 reads bytes 6, 7 and 8;
        // bytes past the table read as 0.
        const std::size_t pos = index * n + i;
        base[i] = pos < FSpace.Lookup.size() ? static_cast<std::uint8_t>(FSpace.Lookup[pos]) / 255.0 : 0.0;
      }
      // The base colour has no functions, so it converts the looked-up components directly, at
      // most four of them.
      TShadingColor baseColor;
      baseColor.FSpace = *FSpace.Base;
      baseColor.FManager = FManager;
      return baseColor.FromComponents({base, std::min<std::size_t>(n, 4)});
    }
  }
  return {};
}

TShadingRGB TShadingColor::FromValues(std::span<const double> Values) const {
  // Without a function, the values are already the colour's components.
  if (!HasFunction()) return FromComponents(Values);
  const TDoubles in(Values.begin(), Values.end());
  TDoubles comps;
  // A single function yields all components; with one function per component, each contributes its
  // first output, and an empty output counts as 0.
  if (FFunctions.size() == 1) {
    comps = FFunctions[0]->RunFunction(in);
  } else {
    for (const auto& f : FFunctions) {
      const TDoubles out = f->RunFunction(in);
      comps.push_back(out.empty() ? 0.0 : out[0]);
    }
  }
  return FromComponents(comps);
}

// --- reading ---------------------------------------------------------------------------

std::span<const double> TPDFShading::ValuesAt(std::uint32_t Index) const {
  // Vertex Index owns the n entries starting at Index × n; for example with n = 3, Index 2 needs
  // entries 6 to 8, so Values must hold at least 9, otherwise the span is empty.
  const auto n = static_cast<std::size_t>(Color.ValueCount());
  const std::size_t at = static_cast<std::size_t>(Index) * n;
  return at + n <= Values.size() ? std::span<const double>(Values).subspan(at, n) : std::span<const double>();
}

namespace {

// Colours along the parameter, sampled finely and then thinned to the stops that a
// straight line between neighbours cannot stand in for.
std::vector<TShadingStop> MakeStops(const TPDFShading& S) {
  // Offsets run from 0 to 1 in 1024 steps while the parameter spans Domain; the tolerance is half
  // of one 8-bit colour level.
  constexpr int kSamples = 1024;
  constexpr double kTolerance = 0.5 / 255;
  std::vector<TShadingStop> dense;
  dense.reserve(kSamples + 1);
  for (int i = 0; i <= kSamples; ++i) {
    const double s = static_cast<double>(i) / kSamples;
    const double t = S.Domain[0] + s * (S.Domain[1] - S.Domain[0]);
    dense.push_back({s, S.Color.FromValues(std::span<const double>(&t, 1))});
  }
  // Greedy thinning: the anchor holds while every sample between it and i lies within tolerance of
  // the straight line. When sample i breaks that, i − 1 becomes a stop and the new anchor. A
  // linear ramp therefore keeps only its first and last samples.
  std::vector<TShadingStop> stops{dense.front()};
  std::size_t anchor = 0;
  auto fits = [&](std::size_t From, std::size_t To) {
    for (std::size_t k = From + 1; k < To; ++k) {
      const double f = (dense[k].Offset - dense[From].Offset) / (dense[To].Offset - dense[From].Offset);
      for (int c = 0; c < 3; ++c) {
        const double lerp = dense[From].Color[c] + f * (dense[To].Color[c] - dense[From].Color[c]);
        if (std::abs(lerp - dense[k].Color[c]) > kTolerance) return false;
      }
    }
    return true;
  };
  for (std::size_t i = 2; i < dense.size(); ++i) {
    if (!fits(anchor, i)) {
      anchor = i - 1;
      stops.push_back(dense[anchor]);
    }
  }
  stops.push_back(dense.back());
  return stops;
}

// Bits of mesh data, most significant first.
class TBitReader {
 public:
  explicit TBitReader(const std::string& Data) : FData(Data) {}
  bool Read(int Bits, std::uint32_t& Out) {
    // A failed read leaves the position unchanged. Bits are taken most significant first within
    // each byte; for example reading 3 bits from 0xA0 gives 5.
    if (Bits <= 0 || Bits > 32 || FPos + static_cast<std::uint64_t>(Bits) > 8 * static_cast<std::uint64_t>(FData.size()))
      return false;
    std::uint64_t v = 0;
    for (int i = 0; i < Bits; ++i, ++FPos)
      v = (v << 1) | ((static_cast<std::uint8_t>(FData[FPos >> 3]) >> (7 - (FPos & 7))) & 1);
    Out = static_cast<std::uint32_t>(v);
    return true;
  }
  // Rounds the position up to the next byte boundary, for example bit 13 to 16; an aligned
  // position stays.
  void Align() { FPos = (FPos + 7) & ~std::uint64_t{7}; }
  std::uint64_t BitsLeft() const { return 8 * static_cast<std::uint64_t>(FData.size()) - FPos; }

 private:
  // Only a reference is kept, so the data string must outlive the reader; ReadMesh holds it in a
  // local.
  const std::string& FData;
  std::uint64_t FPos = 0;
};

struct TMeshFormat {
  int CoordBits = 0, CompBits = 0, FlagBits = 0;
  std::vector<double> Decode;  // x, y, then one pair per value
  int ValueCount = 0;

  // Maps a raw value in 0..2^Bits − 1 linearly onto the Decode pair; with 8 bits and a pair (0,
  // 100), raw 255 gives 100 and raw 0 gives 0. Pair 0 is x, pair 1 is y, and pair 2 + i is value
  // i.
  double Map(std::uint32_t Raw, int Bits, std::size_t Pair) const {
    const double max = std::ldexp(1.0, Bits) - 1;
    return Decode[2 * Pair] + Raw * (Decode[2 * Pair + 1] - Decode[2 * Pair]) / max;
  }
  bool ReadPoint(TBitReader& R, TPDFPoint& P) const {
    std::uint32_t x, y;
    if (!R.Read(CoordBits, x) || !R.Read(CoordBits, y)) return false;
    P = {Map(x, CoordBits, 0), Map(y, CoordBits, 1)};
    return true;
  }
  bool ReadValues(TBitReader& R, std::vector<double>& Out) const {
    for (int i = 0; i < ValueCount; ++i) {
      std::uint32_t c;
      if (!R.Read(CompBits, c)) return false;
      Out.push_back(Map(c, CompBits, 2 + static_cast<std::size_t>(i)));
    }
    return true;
  }
};

bool OneOf(int V, std::initializer_list<int> Allowed) { return std::find(Allowed.begin(), Allowed.end(), V) != Allowed.end(); }

bool ReadFormat(TPDFDictionary& Dict, const TPDFShading& S, TMeshFormat& F) {
  // Type 5 has no flags, so its BitsPerFlag is not checked.
  F.CoordBits = Dict.IntValue("BitsPerCoordinate", 0);
  F.CompBits = Dict.IntValue("BitsPerComponent", 0);
  F.FlagBits = Dict.IntValue("BitsPerFlag", 0);
  F.ValueCount = S.Color.ValueCount();
  if (!OneOf(F.CoordBits, {1, 2, 4, 8, 12, 16, 24, 32}) || !OneOf(F.CompBits, {1, 2, 4, 8, 12, 16})) return false;
  if (S.Type != 5 && !OneOf(F.FlagBits, {2, 4, 8})) return false;
  if (!ReadNumbers(Dict.FindValueByKeyName("Decode", true), F.Decode)) return false;
  // Decode needs the x and y pairs plus one pair per value; for example a ValueCount of 3 needs at
  // least 10 numbers.
  return F.Decode.size() >= 4 + 2 * static_cast<std::size_t>(F.ValueCount);
}

// Room for one more mesh vertex (or patch corner) of the given value count.
bool VertexRoom(const TPDFShading& S) {
  // The number of vertices stored so far is Values.size() divided by the value count; the max
  // keeps a zero count from dividing by zero.
  return S.Values.size() / static_cast<std::size_t>(std::max(S.Color.ValueCount(), 1)) < limits::kMaxShadingMeshVertices;
}

std::uint32_t AddValues(TPDFShading& S, const TMeshFormat& F, TBitReader& R, bool& Ok) {
  // The returned index is the vertex count before this read, which is the position of the new
  // vertex's values.
  const auto index = static_cast<std::uint32_t>(S.Values.size() / static_cast<std::size_t>(F.ValueCount));
  Ok = VertexRoom(S) && F.ReadValues(R, S.Values);
  return index;
}

// Each vertex is a flag, a point and its values, and the next vertex starts on a byte boundary;
// the first short read ends the mesh. For triangle (A, B, C), flag 1 with D makes (B, C, D), and
// flag 2 makes (A, C, D).
void ReadFreeForm(TPDFShading& S, const TMeshFormat& F, const std::string& Data) {
  TBitReader r(Data);
  std::vector<std::pair<TPDFPoint, std::uint32_t>> tri;  // the last triangle's vertices
  while (true) {
    std::uint32_t flag;
    TPDFPoint p;
    bool ok = false;
    if (!r.Read(F.FlagBits, flag) || !F.ReadPoint(r, p)) break;
    const std::uint32_t v = AddValues(S, F, r, ok);
    if (!ok) break;
    r.Align();
    flag &= 3;
    // Until three vertices are gathered, any flag just adds a vertex; flag 0 after a full triangle
    // discards it and starts afresh.
    if (flag == 0 || tri.size() < 3) {
      // A new triangle needs three vertices; a flag that continues one before the
      // first is complete starts it instead.
      if (flag == 0 && tri.size() >= 3) tri.clear();
      tri.push_back({p, v});
      if (tri.size() < 3) continue;
    } else if (flag == 1) {
      tri = {tri[1], tri[2], {p, v}};
    } else {
      tri = {tri[0], tri[2], {p, v}};
    }
    S.Triangles.push_back({{tri[0].first, tri[1].first, tri[2].first}, {tri[0].second, tri[1].second, tri[2].second}});
  }
}

// Vertices come in rows of PerRow, and each pair of consecutive rows is split into two triangles
// per cell; with PerRow 3 that gives four triangles per pair of rows. A trailing incomplete row
// adds no triangles.
void ReadLattice(TPDFShading& S, const TMeshFormat& F, const std::string& Data, int PerRow) {
  TBitReader r(Data);
  std::vector<std::pair<TPDFPoint, std::uint32_t>> previous, row;
  while (true) {
    TPDFPoint p;
    bool ok = false;
    if (!F.ReadPoint(r, p)) break;
    const std::uint32_t v = AddValues(S, F, r, ok);
    if (!ok) break;
    r.Align();
    row.push_back({p, v});
    if (static_cast<int>(row.size()) < PerRow) continue;
    if (!previous.empty()) {
      for (std::size_t i = 0; i + 1 < row.size(); ++i) {
        S.Triangles.push_back({{previous[i].first, previous[i + 1].first, row[i].first},
                               {previous[i].second, previous[i + 1].second, row[i].second}});
        S.Triangles.push_back({{previous[i + 1].first, row[i + 1].first, row[i].first},
                               {previous[i + 1].second, row[i + 1].second, row[i].second}});
      }
    }
    previous = std::move(row);
    // Clearing gives the moved-from vector a known empty state before the next row.
    row.clear();
  }
}

// The boundary points of a patch in the order the data lists them, as grid indexes
// 4 * i + j; a tensor patch's four inner points follow.
constexpr std::array<int, 16> kPatchOrder{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};
// Corner points in the order of the corner colours.
constexpr std::array<int, 4> kCorners{0, 3, 15, 12};

// The inner control points of a Coons patch, which make the tensor-product surface
// equal to the Coons surface of the same boundary.
void CoonsInnerPoints(std::array<TPDFPoint, 16>& P) {
  // Sets the four inner tensor points from the twelve boundary points. The weights (−4, 6, 6, −2,
  // −2, 3, 3, −1) sum to 9, so if every boundary point is Q, each inner point is Q too.
  auto at = [&](int i, int j) -> TPDFPoint& { return P[static_cast<std::size_t>(4 * i + j)]; };
  auto inner = [&](int i, int j, int ci, int cj) {
    // (i, j) is the inner point next to corner (ci, cj); the far indexes mirror them.
    const int fi = 3 - ci, fj = 3 - cj, ni = ci == 0 ? 1 : 2, nj = cj == 0 ? 1 : 2;
    auto comb = [&](auto get) {
      return (-4 * get(at(ci, cj)) + 6 * (get(at(ci, nj)) + get(at(ni, cj))) - 2 * (get(at(ci, fj)) + get(at(fi, cj))) +
              3 * (get(at(fi, nj)) + get(at(ni, fj))) - get(at(fi, fj))) /
             9;
    };
    at(i, j) = {comb([](const TPDFPoint& Q) { return Q.X; }), comb([](const TPDFPoint& Q) { return Q.Y; })};
  };
  inner(1, 1, 0, 0);
  inner(1, 2, 0, 3);
  inner(2, 2, 3, 3);
  inner(2, 1, 3, 0);
}

void ReadPatches(TPDFShading& S, const TMeshFormat& F, const std::string& Data) {
  TBitReader r(Data);
  const bool tensor = S.Type == 7;
  const int pointCount = tensor ? 16 : 12;
  // The patch count is capped at a quarter of the mesh vertex limit, since each patch has four
  // corners.
  while (S.Patches.size() < limits::kMaxShadingMeshVertices / 4) {
    std::uint32_t flag;
    if (!r.Read(F.FlagBits, flag)) break;
    flag &= 3;
    // A continuation flag on the first patch ends reading, as there is nothing to continue from.
    if (flag != 0 && S.Patches.empty()) break;  // nothing to continue from
    TMeshPatch patch{};
    int first = 0, firstColor = 0;
    if (flag != 0) {
      // The shared edge of the previous patch becomes this patch's first edge.
      const TMeshPatch& prev = S.Patches.back();
      // Boundary positions (3 × flag + k) mod 12 of the previous patch become this patch's points
      // 0 to 3. For flag 3 they are grid points 12, 8, 4 and 0, and the colours reused are V[3]
      // and V[0].
      for (int k = 0; k < 4; ++k)
        patch.P[static_cast<std::size_t>(kPatchOrder[static_cast<std::size_t>(k)])] =
            prev.P[static_cast<std::size_t>(kPatchOrder[static_cast<std::size_t>((3 * flag + k) % 12)])];
      // Shared corners reuse the previous patch's value indexes, so their values are not stored
      // twice.
      patch.V[0] = prev.V[flag];
      patch.V[1] = prev.V[(flag + 1) % 4];
      first = 4, firstColor = 2;
    }
    bool ok = true;
    // After a shared edge, 8 more points (Coons) or 12 (tensor) and two colours are read; a new
    // patch reads them all.
    for (int k = first; k < pointCount && ok; ++k)
      ok = F.ReadPoint(r, patch.P[static_cast<std::size_t>(kPatchOrder[static_cast<std::size_t>(k)])]);
    for (int c = firstColor; c < 4 && ok; ++c) patch.V[static_cast<std::size_t>(c)] = AddValues(S, F, r, ok);
    if (!ok) break;
    if (!tensor) CoonsInnerPoints(patch.P);
    S.Patches.push_back(patch);
  }
}

// A format that fails its checks, or a type 5 mesh with VerticesPerRow below 2, leaves the shading
// with no geometry, and ReadShading still returns it.
void ReadMesh(TPDFShading& S, TPDFDictionary& Dict, TPDFStream& Stream) {
  TMeshFormat f;
  if (!ReadFormat(Dict, S, f)) return;
  const std::string data = Stream.GetDecodedStream();
  if (S.Type == 4) ReadFreeForm(S, f, data);
  else if (S.Type == 5) {
    const int perRow = Dict.IntValue("VerticesPerRow", 0);
    if (perRow >= 2) ReadLattice(S, f, data, perRow);
  } else ReadPatches(S, f, data);
}

}  // namespace

std::unique_ptr<TPDFShading> ReadShading(TPDFDictionary& Dict, TPDFStream* Stream, TPDFSimpleColorManager& Manager) {
  auto* type = Dict.ValueAs<TPDFNumeric>("ShadingType");
  if (!type) return nullptr;
  auto s = std::make_unique<TPDFShading>();
  const double t = type->AsDouble();
  // ShadingType must be an integer from 1 to 7; 2.5 or 8 give nullptr.
  if (t != std::trunc(t) || t < 1 || t > 7) return nullptr;
  s->Type = static_cast<int>(t);
  if (!s->Color.Load(Dict, Manager, s->Type <= 3)) return nullptr;
  s->HasBBox = ReadExactly(Dict.FindValueByKeyName("BBox", true), s->BBox);
  if (s->HasBBox) {
    auto& b = s->BBox;
    // Corners are put in order, so [10 20 0 5] becomes [0 5 10 20].
    b = {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
  }
  std::vector<double> background;
  // Background is taken only when its count equals the colour's component count, and it is
  // converted directly, without the functions.
  if (ReadNumbers(Dict.FindValueByKeyName("Background", true), background) &&
      static_cast<int>(background.size()) == s->Color.Components()) {
    s->HasBackground = true;
    s->Background = s->Color.FromComponents(background);
  }
  switch (s->Type) {
    case 1: {
      ReadExactly(Dict.FindValueByKeyName("Domain", true), s->FunctionDomain);
      std::array<double, 6> m{};
      // Domain and Matrix are optional; when absent or malformed, the TPDFShading defaults stay.
      if (ReadExactly(Dict.FindValueByKeyName("Matrix", true), m)) s->Matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
      return s;
    }
    case 2:
    case 3: {
      std::array<double, 4> axis{};
      if (s->Type == 2 ? !ReadExactly(Dict.FindValueByKeyName("Coords", true), axis)
                       : !ReadExactly(Dict.FindValueByKeyName("Coords", true), s->Coords))
        return nullptr;
      // An axial shading's four coordinates fill the first four of the six Coords entries used by
      // radial shadings.
      if (s->Type == 2) std::copy(axis.begin(), axis.end(), s->Coords.begin());
      // Radial shadings with a negative radius are rejected.
      if (s->Type == 3 && (s->Coords[2] < 0 || s->Coords[5] < 0)) return nullptr;
      ReadExactly(Dict.FindValueByKeyName("Domain", true), s->Domain);
      // Extend is read only when it has exactly two entries; a non-boolean entry keeps its
      // default.
      if (auto* extend = Dict.ValueAs<TPDFArray>("Extend"); extend && extend->Count() == 2) {
        for (std::int64_t i = 0; i < 2; ++i)
          if (auto* b = PDFResolveAs<TPDFBoolean>(extend->Items(i))) s->Extend[static_cast<std::size_t>(i)] = b->AsBoolean();
      }
      // Stops are made after Domain is read, because MakeStops samples across it.
      s->Stops = MakeStops(*s);
      return s;
    }
    default:
      // Mesh types carry their vertices in the stream, so they need one.
      if (!Stream) return nullptr;
      ReadMesh(*s, Dict, *Stream);
      return s;
  }
}

}  // namespace rastelle
