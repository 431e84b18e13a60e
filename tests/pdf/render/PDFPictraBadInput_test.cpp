// Odd values must never crash, hang or poison later drawing: each case feeds one kind
// of bad input to both back ends, then checks that an ordinary fill still paints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "CanvasTestSupport.h"
#include "pdf/render/PDFTraceCanvas.h"

namespace rastelle {
namespace {

using namespace rastelle::test;

// Fed in as coordinates, widths, alphas, dash phases and matrix entries.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Name labels a failing case; Feed applies one kind of bad call to whichever canvas it is given.
struct TBadInput {
  const char* Name;
  std::function<void(TPDFPictra&)> Feed;
};

// Starts a new path with one segment and leaves it unpainted, so callers can extend it and then
// fill or stroke it.
void Line(TPDFPictra& C, double X0, double Y0, double X1, double Y1) {
  C.BeginPath();
  C.MoveTo(X0, Y0);
  C.AddLineToPath(X1, Y1);
}

// Several entries set width, dash, alpha and miter back to ordinary values at the end, so the
// check fill that follows is drawn under plain state.
const TBadInput kBadInputs[] = {
    {"nan point fill", [](TPDFPictra& C) { Line(C, kNaN, 1, 5, 5); C.AddLineToPath(1, kNaN); C.FillPath(); }},
    {"inf point stroke", [](TPDFPictra& C) { Line(C, 1, 1, kInf, -kInf); C.StrokePath(); }},
    {"nan bezier", [](TPDFPictra& C) { Line(C, 1, 1, 2, 2); C.AddBezierToPath(kNaN, 0, 0, 0, 5, 5); C.FillPath(); }},
    {"huge coordinates", [](TPDFPictra& C) {
       C.BeginPath();
       AddRect(C, -1e300, -1e300, 1e300, 1e300);
       C.AddBezierToPath(1e200, -1e200, 1e250, 3, 4, 5);
       C.StrokeAndFillPath();
     }},
    {"huge coordinate clip", [](TPDFPictra& C) {
       C.BeginPath();
       AddRect(C, -1e30, -1e30, 1e30, 1e30);
       C.SetClippingPath(pfWinding);
       C.FillPath();
     }},
    {"empty paths", [](TPDFPictra& C) {
       C.BeginPath(); C.FillPath();
       C.BeginPath(); C.StrokePath();
       C.BeginPath(); C.MoveTo(3, 3); C.StrokeAndFillPath();
       // Closing an empty path twice, then discarding it, must leave no current point behind.
       C.BeginPath(); C.ClosePath(); C.ClosePath(); C.NullPath();
       C.FillPath(); C.StrokePath(); C.NullPath();
     }},
    {"empty clip then restore", [](TPDFPictra& C) {
       // The saved region is restored after an empty clip; otherwise the check fill would be
       // clipped away entirely.
       const TPDFClipRegion R = C.GetCurrentClipRegion();
       C.BeginPath(); C.SetClippingPath(pfWinding); C.NullPath();
       C.SetClippingRegion(R);
     }},
    {"unknown clip handles", [](TPDFPictra& C) { C.SetClippingRegion(0); C.SetClippingRegion(12345); }},
    {"bad widths", [](TPDFPictra& C) {
       for (double W : {kNaN, -3.0, kInf, 1e300, 0.0}) {
         C.SetLineWidth(W);
         Line(C, 1, 1, 8, 8);
         C.StrokePath();
       }
       C.SetLineWidth(1);
     }},
    {"bad dashes", [](TPDFPictra& C) {
       // Dash arrays with zero, negative and NaN lengths and an odd count, each given with a NaN
       // phase.
       const float Zero[] = {0, 0}, Neg[] = {-1, 2}, NaNs[] = {std::nanf(""), 1}, Odd[] = {1};
       for (auto D : {std::span<const float>(Zero), std::span<const float>(Neg), std::span<const float>(NaNs),
                      std::span<const float>(Odd)}) {
         C.SetLineDash(D, kNaN);
         Line(C, 1, 1, 8, 8);
         C.StrokePath();
       }
       C.SetLineDash({}, 0);
     }},
    {"hair-fine dashes on a long path", [](TPDFPictra& C) {
       // A period of 2e-6 over a 6e6-unit line would be about 3e12 dashes, so this checks that the
       // stroke does not hang.
       const float Fine[] = {1e-6f, 1e-6f};
       C.SetLineDash(Fine, 0);
       Line(C, -3e6, 5, 3e6, 5);
       C.StrokePath();
       C.SetLineDash({}, 0);
     }},
    {"bad alpha and miter", [](TPDFPictra& C) {
       C.SetFillAlpha(kNaN); C.SetStrokeAlpha(-kInf); C.SetMiterLimit(kNaN);
       Line(C, 1, 1, 8, 1); C.AddLineToPath(1, 2); C.StrokeAndFillPath();
       C.SetMiterLimit(-5);
       Line(C, 1, 1, 8, 1); C.AddLineToPath(1, 2); C.StrokePath();
       C.SetFillAlpha(1); C.SetStrokeAlpha(1); C.SetMiterLimit(10);
     }},
    {"bad images", [](TPDFPictra& C) {
       const std::uint8_t Px[12] = {};
       // The calls cover no pixels, a buffer shorter than the rows, a stride below width times
       // three bytes, a negative width, and a huge width with no data. They then give degenerate
       // targets: collinear corners, a NaN corner, and axes of 1e300 and 1e-300.
       C.DrawBitmap(Img(0, 0, 0, ipfBGR24, {}), {0, 0}, {4, 0}, {0, 4});
       C.DrawBitmap(Img(2, 2, 6, ipfBGR24, std::span(Px, 3)), {0, 0}, {4, 0}, {0, 4});  // short buffer
       C.DrawBitmap(Img(2, 2, 2, ipfBGR24, Px), {0, 0}, {4, 0}, {0, 4});               // stride too small
       C.DrawBitmap(Img(-2, 2, 6, ipfBGR24, Px), {0, 0}, {4, 0}, {0, 4});
       C.DrawBitmap(Img(40000, 1, 120000, ipfBGR24, {}), {0, 0}, {4, 0}, {0, 4});
       C.DrawBitmap(Img(2, 2, 6, ipfBGR24, Px), {0, 0}, {4, 4}, {8, 8});               // flat
       C.DrawBitmap(Img(2, 2, 6, ipfBGR24, Px), {kNaN, 0}, {4, 0}, {0, 4});
       C.DrawBitmap(Img(2, 2, 6, ipfBGR24, Px), {0, 0}, {1e300, 0}, {0, 1e-300});
     }},
    {"bad brushes", [](TPDFPictra& C) {
       const std::uint32_t Colors[] = {0xFF000000, 0xFFFFFFFF, 0xFF00FF00};
       const float Pos[] = {std::nanf(""), 2, -1};
       // Start and end at the same point leave no direction for the gradient, so the brush must
       // come out empty.
       TPDFBrush Same = TPDFBrush::LinearGradient({1, 1}, {1, 1}, Colors, Pos);
       EXPECT_TRUE(Same.Empty());
       TPDFBrush B = TPDFBrush::LinearGradient({0, 0}, {4, 0}, Colors, Pos);
       B.SetTransform({0, 0, 0, 0, 0, 0});
       B.SetTransform({kNaN, 0, 0, 1, 0, 0});
       B.ScaleTransform(0, 0);
       // After the zero matrix, the NaN matrix and the zero scale, the brush's eM11 must still be
       // 1.
       EXPECT_EQ(B.GetTransform().eM11, 1);
       EXPECT_TRUE(TPDFBrush::Texture(Img(0, 0, 0, ipfBGR24, {})).Empty());
     }},
};

class CanvasBadInput : public ::testing::TestWithParam<std::tuple<TBackEnd, int>> {};

// After the bad input, a black fill over the whole 10x10 surface must still reach the centre
// pixel.
TEST_P(CanvasBadInput, DoesNotBreakLaterDrawing) {
  const auto [BackEnd, Index] = GetParam();
  TSurface S(10, 10, BackEnd);
  kBadInputs[Index].Feed(S.Canvas);
  S.Canvas.SetFillColor(0);
  FillRect(S.Canvas, 0, 0, 10, 10);
  EXPECT_EQ(S.Pixel(5, 5), kBlack) << kBadInputs[Index].Name;
}

// Runs every case on both back ends; test names join the back end's name and the case index.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasBadInput,
                         ::testing::Combine(::testing::Values(beAntiAliased, bePlain),
                                            ::testing::Range(0, int(std::size(kBadInputs)))),
                         [](const auto& Info) {
                           return std::string(BackEndName(std::get<0>(Info.param))) + "_" +
                                  std::to_string(std::get<1>(Info.param));
                         });

// Runs every case in turn on a canvas over a bitmap with no pixels and on a trace canvas; the
// trace must still have recorded something.
TEST(CanvasBadInput, TraceCanvasAndEmptyBitmapsTakeThemToo) {
  TPDFBitmap Empty;
  TPDFPictra OnEmpty;
  OnEmpty.UseGDIPlusModel(Empty, {});
  TPDFTraceCanvas Trace(true);
  for (const TBadInput& B : kBadInputs) {
    B.Feed(OnEmpty);
    B.Feed(Trace);
  }
  EXPECT_FALSE(Trace.Lines().empty());
}

}  // namespace
}  // namespace rastelle
