// Throughput of the drawing canvas on a full page (A4 at 110 dpi, 910 × 1286 pixels):
// fills and strokes per second on both back ends, and the time to copy the drawing
// surface into the 24-bit page bitmap.
//   canvas_bench [repeats]
#include <algorithm>
#include <charconv>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "pdf/render/PDFPictra.h"
#include "platform/Bitmap.h"

using namespace rastelle;

namespace {

// A4 at 110 dpi: 8.27 in × 110 ≈ 910 and 11.69 in × 110 ≈ 1286.
constexpr int kWidth = 910;
constexpr int kHeight = 1286;
constexpr int kPaths = 10000;

// Process CPU time: the machine is shared, and wall-clock time would count the waits.
struct TClock {
  using time_point = double;
  // Returns the CPU time of the whole process in seconds, as a double.
  static double now() {
    timespec T;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return T.tv_sec + T.tv_nsec * 1e-9;
  }
};

double SecondsSince(double Start) { return TClock::now() - Start; }

struct TScene {
  const char* Name;
  std::function<void(TPDFPictra&, std::mt19937&)> Draw;  // draws kPaths paths
};

// Keeps the low 24 bits of the 32-bit draw, so colours range from 0 to 0xFFFFFF.
std::uint32_t RandomColor(std::mt19937& R) { return R() & 0xFFFFFF; }

// Each corner is offset by up to Size in x and in y from a random centre. Centres can lie on the
// page edge, so parts of a triangle may fall outside the bitmap.
void Triangles(TPDFPictra& C, std::mt19937& R, double Size, double Alpha) {
  std::uniform_real_distribution<double> X(0, kWidth), Y(0, kHeight), D(-Size, Size);
  C.SetFillMode(pfWinding);
  C.SetFillAlpha(Alpha);
  for (int i = 0; i < kPaths; ++i) {
    const double CX = X(R), CY = Y(R);
    C.SetFillColor(RandomColor(R));
    C.BeginPath();
    // Each iteration draws one closed triangle in a fresh colour, so each scene makes exactly
    // kPaths fill calls.
    C.MoveTo(CX + D(R), CY + D(R));
    C.AddLineToPath(CX + D(R), CY + D(R));
    C.AddLineToPath(CX + D(R), CY + D(R));
    C.ClosePath();
    C.FillPath();
  }
}

// Each polyline starts at a random point and takes nine steps of up to 40 px in each axis, so it
// can run off the page.
void Polylines(TPDFPictra& C, std::mt19937& R, double Width, bool Dashed) {
  std::uniform_real_distribution<double> X(0, kWidth), Y(0, kHeight), D(-40, 40);
  C.SetLineWidth(Width);
  C.SetLineJoinStyle(1);
  C.SetLineCapStyle(1);
  const float Dash[] = {3, 2};
  // An empty span turns dashing off; the dashed scene uses 3 units on and 2 off, starting at phase
  // 0.
  C.SetLineDash(Dashed ? std::span<const float>(Dash) : std::span<const float>(), 0);
  for (int i = 0; i < kPaths; ++i) {
    double PX = X(R), PY = Y(R);
    C.SetStrokeColor(RandomColor(R));
    C.BeginPath();
    C.MoveTo(PX, PY);
    // PX and PY accumulate, so each segment starts where the previous one ended.
    for (int k = 0; k < 9; ++k) C.AddLineToPath(PX += D(R), PY += D(R));
    C.StrokePath();
  }
}

void Curves(TPDFPictra& C, std::mt19937& R) {
  // Glyph-like outlines: two closed contours of eight cubic segments each, even-odd.
  std::uniform_real_distribution<double> X(0, kWidth), Y(0, kHeight);
  C.SetFillMode(pfAlternate);
  for (int i = 0; i < kPaths; ++i) {
    const double CX = X(R), CY = Y(R);
    C.SetFillColor(RandomColor(R));
    C.BeginPath();
    // Outer radius 6 and inner radius 3 share one path; under the even-odd rule the inner contour
    // is a hole, which gives a ring.
    for (double Radius : {6.0, 3.0}) {
      C.MoveTo(CX + Radius, CY);
      for (int k = 1; k <= 8; ++k) {
        // 0.785398 is π/4, so eight 45° segments go once round the circle. Handles of 0.265 ×
        // Radius ≈ 4/3 · tan(π/16) × Radius lie along the tangents, which keeps each cubic close
        // to the arc.
        const double A0 = (k - 1) * 0.785398, A1 = k * 0.785398, H = Radius * 0.265;
        C.AddBezierToPath(CX + Radius * std::cos(A0) - H * std::sin(A0), CY + Radius * std::sin(A0) + H * std::cos(A0),
                          CX + Radius * std::cos(A1) + H * std::sin(A1), CY + Radius * std::sin(A1) - H * std::cos(A1),
                          CX + Radius * std::cos(A1), CY + Radius * std::sin(A1));
      }
      C.ClosePath();
    }
    C.FillPath();
  }
}

const TScene kScenes[] = {
    {"small triangles (edge <= 100 px)", [](TPDFPictra& C, std::mt19937& R) { Triangles(C, R, 50, 1.0); }},
    {"small triangles, alpha 0.5", [](TPDFPictra& C, std::mt19937& R) { Triangles(C, R, 50, 0.5); }},
    {"page-wide triangles", [](TPDFPictra& C, std::mt19937& R) { Triangles(C, R, 900, 1.0); }},
    {"glyph-like curves (16 Beziers)", Curves},
    {"polylines 9 segments, width 1.5", [](TPDFPictra& C, std::mt19937& R) { Polylines(C, R, 1.5, false); }},
    {"polylines 9 segments, width 6", [](TPDFPictra& C, std::mt19937& R) { Polylines(C, R, 6, false); }},
    {"dashed polylines, width 1.5", [](TPDFPictra& C, std::mt19937& R) { Polylines(C, R, 1.5, true); }},
};

}  // namespace

int main(int argc, char** argv) {
  int Repeats = 3;
  if (argc > 1) std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), Repeats);
  std::printf("canvas_bench: %d x %d pixels, %d paths per scene, best of %d runs, CPU time\n", kWidth, kHeight, kPaths, Repeats);
  std::printf("%-34s %14s %14s\n", "scene", "aa paths/s", "plain paths/s");
  for (const TScene& S : kScenes) {
    // Index 0 holds the anti-aliased back end and index 1 the plain one. Starting at 1e9 s means
    // the first run always replaces the value.
    double Best[2] = {1e9, 1e9};
    for (int Plain = 0; Plain < 2; ++Plain)
      for (int r = 0; r < Repeats; ++r) {
        // Bitmap and canvas are made fresh for each run, before the clock starts, so setup stays
        // out of the timing.
        TPDFBitmap Bitmap(kWidth, kHeight);
        TPDFPictra C;
        if (Plain)
          C.UseGDIModel(Bitmap);
        else
          C.UseGDIPlusModel(Bitmap, {});
        // The same seed is used on every run, so both back ends and every repeat draw identical
        // paths.
        std::mt19937 Random(42);
        const auto Start = TClock::now();
        S.Draw(C, Random);
        Best[Plain] = std::min(Best[Plain], SecondsSince(Start));
      }
    // Rate comes from the best time: 10000 paths in 0.05 s print 200000 paths/s.
    std::printf("%-34s %14.0f %14.0f\n", S.Name, kPaths / Best[0], kPaths / Best[1]);
  }

  // Single dense paths, the worst case of coverage computation: every edge crosses
  // much of the page.
  for (const auto& [Name, Points, Fill] : {std::tuple{"one stroke, 100000 page-long segments", 100000, false},
                                           std::tuple{"one fill, 20000 page-long edges", 20000, true}}) {
    double Best[2] = {1e9, 1e9};
    for (int Plain = 0; Plain < 2; ++Plain) {
      TPDFBitmap Bitmap(kWidth, kHeight);
      TPDFPictra C;
      if (Plain)
        C.UseGDIModel(Bitmap);
      else
        C.UseGDIPlusModel(Bitmap, {});
      C.SetLineWidth(2);
      C.BeginPath();
      C.MoveTo(0, 0);
      // Multiplying by two primes modulo the page size scatters consecutive points over the whole
      // page. For example, i = 1 gives (7919 mod 910, 104729 mod 1286) = (639, 563).
      for (int i = 0; i < Points; ++i) C.AddLineToPath((i * 7919) % kWidth, (i * 104729) % kHeight);
      // Building the path is left out; only the fill or stroke is timed.
      const auto Start = TClock::now();
      Fill ? C.FillPath() : C.StrokePath();
      // Each back end runs once here, so Best holds that single time rather than a minimum.
      Best[Plain] = SecondsSince(Start);
    }
    std::printf("%-40s aa %.2f s, plain %.2f s\n", Name, Best[0], Best[1]);
  }

  // Surface to page bitmap, and the set-up that imports the white bitmap.
  TPDFBitmap Bitmap(kWidth, kHeight);
  double Flush = 1e9, Attach = 1e9;
  for (int r = 0; r < 20 * Repeats; ++r) {
    TPDFPictra C;
    auto Start = TClock::now();
    // Attaching the bitmap is timed apart from the drawing, as the set-up that imports the white
    // page.
    C.UseGDIPlusModel(Bitmap, {});
    Attach = std::min(Attach, SecondsSince(Start));
    Start = TClock::now();
    C.Flush();
    Flush = std::min(Flush, SecondsSince(Start));
  }
  // 910 × 1286 is about 1.17 Mpixel, so a 2 ms flush prints about 585 Mpixel/s.
  std::printf("surface -> TPDFBitmap conversion: %.3f ms (%.0f Mpixel/s)\n", Flush * 1e3,
              kWidth * double(kHeight) / Flush / 1e6);
  std::printf("canvas set-up incl. bitmap -> surface: %.3f ms\n", Attach * 1e3);
  return 0;
}
