/*
 * Paints a shading already read into a TPDFShading onto a cairo context. PaintShading clips to the
 * bounding box, groups the drawing when alpha or the operator needs it, paints the background,
 * then picks a painter by type. Axial shadings, and radial shadings whose two extend flags agree,
 * become cairo gradients built from Stops. Function-based shadings, and radial shadings whose
 * extend flags differ, are sampled per device pixel into an image through PaintSampled. Meshes
 * become one cairo mesh pattern built by TMeshBuilder, which subdivides pieces whose colour comes
 * through a function. Patterns are defined in shading space and placed by the inverse of ToUser.
 */
#include "pdf/render/PDFShadingPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Limits.h"

namespace rastelle {

namespace {

bool Finite(const TPDFXForm& M) {
  return std::isfinite(M.eM11) && std::isfinite(M.eM12) && std::isfinite(M.eM21) && std::isfinite(M.eM22) &&
         std::isfinite(M.eDx) && std::isfinite(M.eDy);
}

// PlacePattern, ClipReach and PaintSampled all invert ToUser, so the matrix must be finite with a
// nonzero determinant whose reciprocal is also finite.
bool Usable(const TPDFXForm& M) {
  const double det = M.eM11 * M.eM22 - M.eM12 * M.eM21;
  return Finite(M) && det != 0 && std::isfinite(det) && std::isfinite(1 / det);
}

// Gives a pattern defined in shading space its place in user space.
void PlacePattern(cairo_pattern_t* P, const TPDFXForm& ToUser) {
  // A cairo pattern matrix maps user space into pattern space, so it takes the inverse of the
  // shading-to-user map.
  const TPDFXForm back = Invert(ToUser);
  cairo_matrix_t m;
  cairo_matrix_init(&m, back.eM11, back.eM12, back.eM21, back.eM22, back.eDx, back.eDy);
  cairo_pattern_set_matrix(P, &m);
}

void AddStops(cairo_pattern_t* P, const std::vector<TShadingStop>& Stops) {
  for (const auto& s : Stops) cairo_pattern_add_color_stop_rgb(P, s.Offset, s.Color[0], s.Color[1], s.Color[2]);
}

// Destroys the pattern, so callers must not touch P after this call.
void PaintWith(cairo_t* Cr, cairo_pattern_t* P) {
  cairo_set_source(Cr, P);
  cairo_paint(Cr);
  cairo_pattern_destroy(P);
}

// Appends a polygon given in shading space to the context's path.
void AddPolygon(cairo_t* Cr, const TPDFXForm& ToUser, std::initializer_list<TPDFPoint> Points) {
  bool first = true;
  for (TPDFPoint p : Points) {
    const TPDFPoint u = Transform(ToUser, p);
    if (first) cairo_move_to(Cr, u.X, u.Y);
    else cairo_line_to(Cr, u.X, u.Y);
    first = false;
  }
  cairo_close_path(Cr);
}

// The farthest a point of the clip area lies from Origin, in shading space.
double ClipReach(cairo_t* Cr, const TPDFXForm& ToUser, TPDFPoint Origin) {
  double x1, y1, x2, y2;
  cairo_clip_extents(Cr, &x1, &y1, &x2, &y2);
  const TPDFXForm back = Invert(ToUser);
  double reach = 0;
  for (TPDFPoint c : {TPDFPoint{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}}) {
    const TPDFPoint s = Transform(back, c);
    reach = std::max(reach, std::hypot(s.X - Origin.X, s.Y - Origin.Y));
  }
  return reach;
}

// --- sampling per device pixel ----------------------------------------------------------

// Colour of a point in shading space; false where the shading paints nothing.
using TSampler = std::function<bool(TPDFPoint, TShadingRGB&)>;

void PaintSampled(cairo_t* Cr, const TPDFXForm& ToUser, const TSampler& Sample) {
  double x1, y1, x2, y2;
  cairo_clip_extents(Cr, &x1, &y1, &x2, &y2);
  cairo_user_to_device(Cr, &x1, &y1);
  cairo_user_to_device(Cr, &x2, &y2);
  const double left = std::floor(std::min(x1, x2)), top = std::floor(std::min(y1, y2));
  const double right = std::ceil(std::max(x1, x2)), bottom = std::ceil(std::max(y1, y2));
  // Rounding outward covers partly clipped pixels. A NaN extent fails the comparisons and paints
  // nothing, as does an area above the sample limit.
  if (!(right > left) || !(bottom > top) || (right - left) * (bottom - top) > double(limits::kMaxShadingSamplePixels))
    return;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  // ARGB32 is premultiplied. Pixels are either fully opaque or all zero, so writing raw colour
  // bytes is valid.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return;
  }
  cairo_matrix_t ctm;
  cairo_get_matrix(Cr, &ctm);
  const TPDFXForm userToDevice{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
  // Composing shading-to-user with user-to-device and inverting gives the map from device pixels
  // back to shading space.
  const TPDFXForm deviceToShading = Invert(Multiply(ToUser, userToDevice));
  // Direct writes to the pixel data need a flush before them and mark_dirty after them.
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  auto byte = [](double V) { return static_cast<std::uint32_t>(std::lround(std::clamp(V, 0.0, 1.0) * 255)); };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      TShadingRGB c;
      // Each pixel is sampled at its centre, hence the 0.5.
      const TPDFPoint p = Transform(deviceToShading, {left + x + 0.5, top + y + 0.5});
      // Packs opaque RGB, so (1, 0.5, 0) gives 0xFFFF8000 because lround(127.5) is 128. Points the
      // sampler rejects stay fully transparent.
      row[x] = Sample(p, c) ? 0xFF000000u | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]) : 0;
    }
  }
  cairo_surface_mark_dirty(img);
  cairo_save(Cr);
  // With the identity matrix, the image drawn at (left, top) lands one to one on the device pixels
  // it was sampled for.
  cairo_identity_matrix(Cr);
  cairo_set_source_surface(Cr, img, left, top);
  cairo_paint(Cr);
  cairo_restore(Cr);
  cairo_surface_destroy(img);
}

// Colours of the parameter at 4096 steps over the domain, for per-pixel lookups.
std::vector<TShadingRGB> ParameterTable(const TPDFShading& S) {
  constexpr int kSteps = 4096;
  // 4097 entries, so both ends of Domain are included. Entry 2048 holds the colour at the middle
  // of the domain.
  std::vector<TShadingRGB> table(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    const double t = S.Domain[0] + (S.Domain[1] - S.Domain[0]) * i / kSteps;
    table[static_cast<std::size_t>(i)] = S.Color.FromValues(std::span<const double>(&t, 1));
  }
  return table;
}

// --- the types ---------------------------------------------------------------------------

void PaintFunctionBased(cairo_t* Cr, const TPDFShading& S, const TPDFXForm& ToUser) {
  const auto& d = S.FunctionDomain;
  // Matrix maps the function's input rectangle into shading space, so composing it with ToUser
  // lets the sampler receive function inputs directly.
  PaintSampled(Cr, Multiply(S.Matrix, ToUser), [&](TPDFPoint P, TShadingRGB& C) {
    // min and max accept a domain given in either order. Points outside it paint nothing.
    if (P.X < std::min(d[0], d[1]) || P.X > std::max(d[0], d[1]) || P.Y < std::min(d[2], d[3]) ||
        P.Y > std::max(d[2], d[3]))
      return false;
    const double in[2] = {P.X, P.Y};
    C = S.Color.FromValues(in);
    return true;
  });
}

void PaintAxial(cairo_t* Cr, const TPDFShading& S, const TPDFXForm& ToUser) {
  const TPDFPoint p0{S.Coords[0], S.Coords[1]}, p1{S.Coords[2], S.Coords[3]};
  const double length = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
  // A zero-length, NaN or infinite axis paints nothing.
  if (!(length > 0) || !std::isfinite(length)) return;
  cairo_save(Cr);
  // Cairo's PAD extends both ends. An end that must not extend is therefore cut off by clipping to
  // a band bounded by the perpendicular at that end.
  if (!S.Extend[0] || !S.Extend[1]) {
    // The band between the perpendiculars at the ends that are not extended.
    const double reach = ClipReach(Cr, ToUser, p0) + length;
    const TPDFPoint u{(p1.X - p0.X) / length, (p1.Y - p0.Y) / length}, n{-u.Y, u.X};
    const double lo = S.Extend[0] ? -reach : 0, hi = S.Extend[1] ? reach : length;
    auto at = [&](double Along, double Across) {
      return TPDFPoint{p0.X + u.X * Along + n.X * Across, p0.Y + u.Y * Along + n.Y * Across};
    };
    AddPolygon(Cr, ToUser, {at(lo, -reach), at(hi, -reach), at(hi, reach), at(lo, reach)});
    cairo_clip(Cr);
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(p0.X, p0.Y, p1.X, p1.Y);
  AddStops(p, S.Stops);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  PlacePattern(p, ToUser);
  PaintWith(Cr, p);
  cairo_restore(Cr);
}

// The largest parameter s whose circle passes through P with a radius of at least 0,
// within what the extension allows; false when there is none.
bool RadialParameter(const TPDFShading& S, TPDFPoint P, double& Out) {
  const double x0 = S.Coords[0], y0 = S.Coords[1], r0 = S.Coords[2];
  const double dx = S.Coords[3] - x0, dy = S.Coords[4] - y0, dr = S.Coords[5] - r0;
  const double px = P.X - x0, py = P.Y - y0;
  // Putting the circle of parameter s through P gives a s² − 2b s + c = 0. The coefficients here
  // come from expanding |P − centre(s)|² = (r0 + s·dr)².
  const double a = dx * dx + dy * dy - dr * dr, b = px * dx + py * dy + r0 * dr, c = px * px + py * py - r0 * r0;
  auto accept = [&](double s) {
    if (!std::isfinite(s) || r0 + s * dr < 0) return false;
    if ((s < 0 && !S.Extend[0]) || (s > 1 && !S.Extend[1])) return false;
    Out = s;
    return true;
  };
  // When a is nearly zero the equation is linear, so s = c / 2b. A zero b has no solution.
  if (std::abs(a) < 1e-12 * std::max(1.0, dx * dx + dy * dy + dr * dr)) return b != 0 && accept(c / (2 * b));
  const double disc = b * b - a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  const double s1 = (b + root) / a, s2 = (b - root) / a;
  // Larger parameters are drawn over smaller ones, so the larger root is tried first. Example:
  // centres both at the origin, r0 = 0, r1 = 10, P at distance 5 give a = −100, b = 0, c = 25 and
  // roots ±0.5. 0.5 is taken, with radius 5.
  return accept(std::max(s1, s2)) || accept(std::min(s1, s2));
}

void PaintRadial(cairo_t* Cr, const TPDFShading& S, const TPDFXForm& ToUser) {
  const auto& c = S.Coords;
  // Identical start and end circles paint nothing.
  if (c[0] == c[3] && c[1] == c[4] && c[2] == c[5]) return;
  // Cairo applies one extend mode to both ends, so a gradient is only used when the flags agree.
  // Otherwise each pixel is solved for its parameter.
  if (S.Extend[0] == S.Extend[1]) {
    cairo_pattern_t* p = cairo_pattern_create_radial(c[0], c[1], c[2], c[3], c[4], c[5]);
    AddStops(p, S.Stops);
    cairo_pattern_set_extend(p, S.Extend[0] ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    PlacePattern(p, ToUser);
    PaintWith(Cr, p);
    return;
  }
  const std::vector<TShadingRGB> table = ParameterTable(S);
  PaintSampled(Cr, ToUser, [&](TPDFPoint P, TShadingRGB& C) {
    double s;
    if (!RadialParameter(S, P, s)) return false;
    // s falls outside 0..1 only where an extension allows it, so clamping gives the end colour. s
    // = 0.5 picks entry 2048 of 4097.
    const double at = std::clamp(s, 0.0, 1.0) * static_cast<double>(table.size() - 1);
    C = table[static_cast<std::size_t>(std::lround(at))];
    return true;
  });
}

// --- meshes --------------------------------------------------------------------------------

class TMeshBuilder {
 public:
  // Without a function the values are colour components, so each vertex is converted once here and
  // triangles and patches look colours up by index.
  TMeshBuilder(const TPDFShading& S) : FShading(S), FPattern(cairo_pattern_create_mesh()) {
    if (!S.Color.HasFunction()) {
      // Corner colours convert once per vertex.
      const std::size_t n = S.Values.size() / static_cast<std::size_t>(std::max(S.Color.ValueCount(), 1));
      FVertexColors.reserve(n);
      for (std::size_t i = 0; i < n; ++i) FVertexColors.push_back(S.Color.FromValues(S.ValuesAt(static_cast<std::uint32_t>(i))));
    }
  }
  // The caller takes the pattern and must destroy it; the builder never does.
  cairo_pattern_t* Take() { return FPattern; }

  void AddTriangle(const TMeshTriangle& T) {
    if (FVertexColors.empty()) {
      AddParametricTriangle(T.P, {Param(T.V[0]), Param(T.V[1]), Param(T.V[2])}, 0);
      return;
    }
    AddTriangle(T.P, {Color(T.V[0]), Color(T.V[1]), Color(T.V[2])});
  }

  void AddPatch(const TMeshPatch& P) {
    if (FVertexColors.empty()) {
      AddParametricPatch(P);
      return;
    }
    AddPatch(P.P, {Color(P.V[0]), Color(P.V[1]), Color(P.V[2]), Color(P.V[3])});
  }

 private:
  // A vertex index past the converted colours gives black.
  TShadingRGB Color(std::uint32_t V) const { return V < FVertexColors.size() ? FVertexColors[V] : TShadingRGB{}; }
  double Param(std::uint32_t V) const {
    const auto v = FShading.ValuesAt(V);
    return v.empty() ? 0.0 : v[0];
  }
  TShadingRGB Eval(double T) const { return FShading.Color.FromValues(std::span<const double>(&T, 1)); }
  // Whether straight blends between the colours at parameters A and B stand in for the
  // function: at its quarter points it differs from the blend by less than a level or two.
  bool Linear(double A, double B) const {
    const TShadingRGB a = Eval(A), b = Eval(B);
    for (int k = 1; k < 4; ++k) {
      const TShadingRGB m = Eval(A + (B - A) * k / 4);
      for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] + (b[c] - a[c]) * k / 4 - m[c]) > 1.5 / 255) return false;
    }
    return true;
  }

  void Corner(int I, const TShadingRGB& C) {
    cairo_mesh_pattern_set_corner_color_rgb(FPattern, static_cast<unsigned>(I), C[0], C[1], C[2]);
  }

  void AddTriangle(const std::array<TPDFPoint, 3>& P, const std::array<TShadingRGB, 3>& C) {
    // FPieces counts every piece added to this pattern. Pieces beyond the limit are silently
    // dropped.
    if (++FPieces > limits::kMaxShadingMeshPieces) return;
    cairo_mesh_pattern_begin_patch(FPattern);
    cairo_mesh_pattern_move_to(FPattern, P[0].X, P[0].Y);
    cairo_mesh_pattern_line_to(FPattern, P[1].X, P[1].Y);
    cairo_mesh_pattern_line_to(FPattern, P[2].X, P[2].Y);
    for (int i = 0; i < 3; ++i) Corner(i, C[static_cast<std::size_t>(i)]);
    // Cairo closes a three-sided patch with a degenerate fourth side at the first point. Giving
    // corner 3 the colour of corner 0 keeps that side a single colour.
    Corner(3, C[0]);  // the closing side ends where the first began
    cairo_mesh_pattern_end_patch(FPattern);
  }

  void AddParametricTriangle(const std::array<TPDFPoint, 3>& P, const std::array<double, 3>& T, int Depth) {
    const double lo = std::min({T[0], T[1], T[2]}), hi = std::max({T[0], T[1], T[2]});
    // Splitting at edge midpoints quarters the triangle. Averaging the corner parameters is exact
    // because the parameter is linear over the triangle. Depth stops at 6, and no split happens
    // unless four more pieces fit under the limit.
    if (Depth < 6 && !Linear(lo, hi) && FPieces + 4 <= limits::kMaxShadingMeshPieces) {
      auto mid = [](TPDFPoint A, TPDFPoint B) { return TPDFPoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2}; };
      const TPDFPoint m01 = mid(P[0], P[1]), m12 = mid(P[1], P[2]), m20 = mid(P[2], P[0]);
      const double t01 = (T[0] + T[1]) / 2, t12 = (T[1] + T[2]) / 2, t20 = (T[2] + T[0]) / 2;
      AddParametricTriangle({P[0], m01, m20}, {T[0], t01, t20}, Depth + 1);
      AddParametricTriangle({m01, P[1], m12}, {t01, T[1], t12}, Depth + 1);
      AddParametricTriangle({m20, m12, P[2]}, {t20, t12, T[2]}, Depth + 1);
      AddParametricTriangle({m01, m12, m20}, {t01, t12, t20}, Depth + 1);
      return;
    }
    AddTriangle(P, {Eval(T[0]), Eval(T[1]), Eval(T[2])});
  }

  // Sides run p00→p03→p33→p30→p00, so cairo corners 0..3 fall on the corners that carry V[0..3].
  void AddPatch(const std::array<TPDFPoint, 16>& P, const std::array<TShadingRGB, 4>& C) {
    if (++FPieces > limits::kMaxShadingMeshPieces) return;
    auto at = [&](int I, int J) { return P[static_cast<std::size_t>(4 * I + J)]; };
    auto curve = [&](TPDFPoint A, TPDFPoint B, TPDFPoint E) {
      cairo_mesh_pattern_curve_to(FPattern, A.X, A.Y, B.X, B.Y, E.X, E.Y);
    };
    cairo_mesh_pattern_begin_patch(FPattern);
    cairo_mesh_pattern_move_to(FPattern, at(0, 0).X, at(0, 0).Y);
    curve(at(0, 1), at(0, 2), at(0, 3));
    curve(at(1, 3), at(2, 3), at(3, 3));
    curve(at(3, 2), at(3, 1), at(3, 0));
    curve(at(2, 0), at(1, 0), at(0, 0));
    // Cairo's control points 0..3 sit next to corners 0..3, which pairs p11, p12, p22 and p21 with
    // p00, p03, p33 and p30.
    const std::array<TPDFPoint, 4> inner{at(1, 1), at(1, 2), at(2, 2), at(2, 1)};
    for (unsigned i = 0; i < 4; ++i) cairo_mesh_pattern_set_control_point(FPattern, i, inner[i].X, inner[i].Y);
    for (int i = 0; i < 4; ++i) Corner(i, C[static_cast<std::size_t>(i)]);
    cairo_mesh_pattern_end_patch(FPattern);
  }

  // A patch with a function is cut into a grid of smaller patches, finer where the
  // parameter changes more; each piece blends the function's colours at its corners.
  void AddParametricPatch(const TMeshPatch& Patch) {
    // Corners: V[0] at (u, v) = (0, 0), V[1] at (0, 1), V[2] at (1, 1), V[3] at (1, 0).
    const double t00 = Param(Patch.V[0]), t01 = Param(Patch.V[1]), t11 = Param(Patch.V[2]), t10 = Param(Patch.V[3]);
    const double lo = std::min({t00, t01, t11, t10}), hi = std::max({t00, t01, t11, t10});
    auto fine = [&](int N) {
      for (int k = 0; k < N; ++k)
        if (!Linear(lo + (hi - lo) * k / N, lo + (hi - lo) * (k + 1) / N)) return false;
      return true;
    };
    // Doubles n up to 16 until each of n equal bands of the parameter range blends linearly. It
    // then halves n until n² pieces fit under the limit. If 0..1 is only linear in halves, n is 2
    // and the patch becomes 4 pieces.
    int n = 1;
    while (n < 16 && !fine(n)) n *= 2;
    while (n > 1 && FPieces + static_cast<std::size_t>(n * n) > limits::kMaxShadingMeshPieces) n /= 2;
    // The parameter is interpolated bilinearly from the corner parameters, matching the corners
    // named above.
    auto param = [&](double U, double V) {
      return (1 - U) * (1 - V) * t00 + (1 - U) * V * t01 + U * V * t11 + U * (1 - V) * t10;
    };
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) {
        const double u0 = double(a) / n, u1 = double(a + 1) / n, v0 = double(b) / n, v1 = double(b + 1) / n;
        // Sub-patch colours are listed in the same corner order as V: (u0,v0), (u0,v1), (u1,v1),
        // (u1,v0).
        AddPatch(SubPatch(Patch.P, u0, u1, v0, v1),
                 {Eval(param(u0, v0)), Eval(param(u0, v1)), Eval(param(u1, v1)), Eval(param(u1, v0))});
      }
    }
  }

  // The control points of the cubic piece between parameters A and B (by blossoming).
  static std::array<TPDFPoint, 4> Piece(const std::array<TPDFPoint, 4>& C, double A, double B) {
    // A de Casteljau pass that uses a different parameter at each level. Three equal parameters
    // give the curve point, and the four blossoms give the control points of the segment. With A =
    // 0 and B = 1, blossom(0,0,1) returns C[1], so C comes back unchanged.
    auto blossom = [&](double X, double Y, double Z) {
      std::array<TPDFPoint, 4> q = C;
      const double t[3] = {X, Y, Z};
      for (int level = 0; level < 3; ++level)
        for (int i = 0; i < 3 - level; ++i)
          q[static_cast<std::size_t>(i)] = {q[i].X + (q[i + 1].X - q[i].X) * t[level], q[i].Y + (q[i + 1].Y - q[i].Y) * t[level]};
      return q[0];
    };
    return {blossom(A, A, A), blossom(A, A, B), blossom(A, B, B), blossom(B, B, B)};
  }

  static std::array<TPDFPoint, 16> SubPatch(const std::array<TPDFPoint, 16>& P, double U0, double U1, double V0,
                                           double V1) {
    // A tensor-product patch can be restricted one direction at a time. Each row is cut along v
    // first, then each column of the result is cut along u.
    std::array<TPDFPoint, 16> rows{}, out{};
    for (int i = 0; i < 4; ++i) {  // along v within each row i
      const auto piece = Piece({P[4 * i], P[4 * i + 1], P[4 * i + 2], P[4 * i + 3]}, V0, V1);
      for (int j = 0; j < 4; ++j) rows[static_cast<std::size_t>(4 * i + j)] = piece[static_cast<std::size_t>(j)];
    }
    for (int j = 0; j < 4; ++j) {  // then along u within each column j
      const auto piece = Piece({rows[j], rows[4 + j], rows[8 + j], rows[12 + j]}, U0, U1);
      for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(4 * i + j)] = piece[static_cast<std::size_t>(i)];
    }
    return out;
  }

  const TPDFShading& FShading;
  cairo_pattern_t* FPattern;
  std::vector<TShadingRGB> FVertexColors;
  std::size_t FPieces = 0;
};

void PaintMesh(cairo_t* Cr, const TPDFShading& S, const TPDFXForm& ToUser) {
  // A mesh with no triangles or patches paints nothing.
  if (S.Triangles.empty() && S.Patches.empty()) return;
  TMeshBuilder mesh(S);
  for (const auto& t : S.Triangles) mesh.AddTriangle(t);
  for (const auto& p : S.Patches) mesh.AddPatch(p);
  cairo_pattern_t* p = mesh.Take();
  PlacePattern(p, ToUser);
  PaintWith(Cr, p);
}

}  // namespace

void PaintShading(cairo_t* Cr, const TPDFShading& S, const TPDFXForm& ToUser, double Alpha, bool WithBackground) {
  // Nothing is painted without a context, with a ToUser matrix that cannot be inverted, or with an
  // alpha that is not positive (including NaN).
  if (!Cr || !Usable(ToUser) || !(Alpha > 0)) return;
  // The save and restore pair keeps the bounding-box clip and any operator change local to this
  // shading.
  cairo_save(Cr);
  if (S.HasBBox) {
    const auto& b = S.BBox;
    AddPolygon(Cr, ToUser, {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}});
    cairo_clip(Cr);
  }
  // Under a blend mode the pieces of a shading are drawn together first, so that their
  // seams do not mix with each other; the whole is then mixed with the page once.
  const bool group = Alpha < 1 || cairo_get_operator(Cr) != CAIRO_OPERATOR_OVER;
  if (group) {
    cairo_push_group(Cr);
    // Inside the group the pieces lie over one another plainly. The context's own operator and
    // alpha apply only when the group is painted back.
    cairo_set_operator(Cr, CAIRO_OPERATOR_OVER);
  }
  if (WithBackground && S.HasBackground) {
    cairo_set_source_rgb(Cr, S.Background[0], S.Background[1], S.Background[2]);
    cairo_paint(Cr);
  }
  switch (S.Type) {
    case 1: PaintFunctionBased(Cr, S, ToUser); break;
    case 2: PaintAxial(Cr, S, ToUser); break;
    case 3: PaintRadial(Cr, S, ToUser); break;
    // Types other than 1, 2 and 3 are painted as meshes from their triangles and patches.
    default: PaintMesh(Cr, S, ToUser); break;
  }
  if (group) {
    cairo_pop_group_to_source(Cr);
    if (Alpha < 1) cairo_paint_with_alpha(Cr, Alpha);
    else cairo_paint(Cr);
  }
  cairo_restore(Cr);
}

}  // namespace rastelle
