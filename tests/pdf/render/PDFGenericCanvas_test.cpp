// Path bookkeeping, recorded shapes and the trace canvas: no pixels involved.
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"
#include "pdf/render/GDIPlusSettings.h"
#include "pdf/render/PDFTraceCanvas.h"

namespace rastelle {
namespace {

using namespace rastelle::test;

TEST(GDIPlusSettings, Defaults) {
  const TGDIPlusSettings S;
  EXPECT_EQ(S.FileName, L"gdiplus.dll");
  EXPECT_TRUE(S.Smoothing && S.UseGDIPlus && S.AccurateInterpolation && S.ProcessNullPath);
  EXPECT_TRUE(S.DLLSuppressBackgroundThread && S.RenderFormFields && S.RenderAnnotations && S.UseGammaCorrection);
  EXPECT_FALSE(S.SmoothImages || S.DLLAllowPiggyBack || S.IgnoreICCProfiles || S.RenderFormFieldsOnly ||
               S.IsPrinting || S.DirectFonts);
  EXPECT_EQ(S.DLLStartup, dsNotIfPiggyback);
  EXPECT_EQ(S.PathCombineMode, cmNormalPaths);
  EXPECT_EQ(S.MonoThreshold + S.UpdateAppearanceStreams + S.EnhanceThinLines + S.SmoothingMode +
                S.InterpolationMode + S.PixelOffsetMode + S.ProgressMessage + S.ProgressData + S.PrintMode,
            0);
  EXPECT_EQ(S.ProgressWindow, 0);
}

// The input holds red in its low byte, and the result is alpha, red, green, blue from the high
// byte down. Alpha × 255 is rounded and held at 255, so 2.0 gives FF.
TEST(Brush, ColourToLibraryColour) {
  struct Case { std::uint32_t Color; double Alpha; std::uint32_t ARGB; };
  for (Case C : {Case{0x00332211, 1.0, 0xFF112233}, Case{0x0000FF, 0.5, 0x80FF0000},  // 127.5 → 128
                 Case{0xFF0000, 0.0, 0x000000FF}, Case{0x123456, 2.0, 0xFF563412}}) {
    EXPECT_EQ(ColorToARGB(C.Color, C.Alpha), C.ARGB) << std::hex << C.Color;
  }
}

TEST(Pictra, ConstructionState) {
  const TPDFPictra C;
  EXPECT_EQ(C.Model(), pmUnknown);
  EXPECT_EQ(C.FillAlpha(), 1.0);
  EXPECT_EQ(C.StrokeAlpha(), 1.0);
  EXPECT_EQ(C.FillPattern(), nullptr);
  EXPECT_EQ(C.BlendMode(), bmNormal);
  EXPECT_FALSE(C.IsClippingPath());
  EXPECT_EQ(C.PathCombineMode(), cmNormalPaths);
  EXPECT_EQ(C.ClipRegionCount(), 0u);
}

TEST(GenericCanvas, BaseKeepsNoMatrix) {
  struct TNothing : TPDFGenericCanvas {
    void BeginPath() override {}
    void MoveTo(double, double) override {}
    void AddLineToPath(double, double) override {}
    void AddBezierToPath(double, double, double, double, double, double) override {}
    void AddQBezierToPath(double, double, double, double) override {}
    void ClosePath() override {}
    void StrokePath() override {}
    void FillPath() override {}
    void StrokeAndFillPath() override {}
    void DrawBitmap(const TPDFCanvasImage&, TPDFPoint, TPDFPoint, TPDFPoint) override {}
  } N;
  // The base class does not keep the matrix it is given, while the path-building canvas returns it
  // unchanged.
  N.SetCurrentXForm({2, 0, 0, 2, 5, 5});
  const TPDFXForm M = N.GetCurrentXForm();
  EXPECT_EQ(M.eM11 + M.eM22 + M.eDx + M.eDy, 0);
  TPDFPictra P;
  P.SetCurrentXForm({2, 0, 0, 2, 5, 5});
  EXPECT_EQ(P.GetCurrentXForm().eDx, 5);
}

TEST(GenericShape, GrowsByTwentyWhenFull) {
  TPDFGenericShape S;
  // Capacity starts at 20 and grows by 20 as the 20th command is added: 19 lines and a close make
  // 20 commands and 40 slots.
  EXPECT_EQ(S.CommandSize(), 20);
  for (int i = 0; i < 19; ++i) S.AddLineToPath(i, i);
  EXPECT_EQ(S.CommandSize(), 20);
  S.ClosePath();
  EXPECT_EQ(S.CommandCount(), 20);
  EXPECT_EQ(S.CommandSize(), 40);
  EXPECT_EQ(S.Command(19).CommandType, ctClose);
  // Stored commands keep their coordinates untransformed.
  EXPECT_EQ(S.Command(7).X1, 7);
}

TEST(GenericShape, DrawShapeReplaysWithTheMatrix) {
  TPDFGenericShape S;
  S.MoveTo(0, 0);
  S.AddLineToPath(10, 0);
  S.AddBezierToPath(10, 5, 5, 10, 0, 10);
  S.AddQBezierToPath(-5, 5, 0, 0);
  S.ClosePath();
  S.FillPath();
  TPDFTraceCanvas T(true);
  T.BeginPath();
  // Each point maps to (2x + 100, −2y + 200), so (10, 5) becomes (120, 190) and (0, 10) becomes
  // (100, 180).
  T.DrawShape(S, {2, 0, 0, -2, 100, 200});  // scale 2, flip y, move
  EXPECT_EQ(T.Text(),
            "BeginPath\n"
            "MoveTo 100 200\n"
            "LineTo 120 200\n"
            "CurveTo 120 190 110 180 100 180\n"
            "QCurveTo 90 190 100 200\n"
            "ClosePath\n"
            "FillPath eo 8pts #000000 a1\n");
}

TEST(Pictra, QuadraticBeziersBecomeCubics) {
  TPDFPictra C;
  C.BeginPath();
  C.MoveTo(0, 0);
  // The quadratic from (0, 0) through (3, 3) to (6, 0) gets controls two thirds of the way from
  // each end towards (3, 3): (2, 2) and (4, 2).
  C.AddQBezierToPath(3, 3, 6, 0);
  ASSERT_EQ(C.PathPoints().size(), 4u);
  const TPDFPointF A = C.PathPoints()[1], B = C.PathPoints()[2], E = C.PathPoints()[3];
  EXPECT_FLOAT_EQ(A.X, 2);
  EXPECT_FLOAT_EQ(A.Y, 2);
  EXPECT_FLOAT_EQ(B.X, 4);
  EXPECT_FLOAT_EQ(B.Y, 2);
  EXPECT_FLOAT_EQ(E.X, 6);
  EXPECT_EQ(C.PathPointTypes()[1], kPathPointBezier);
}

TEST(Pictra, PathPointsAndFigures) {
  TPDFPictra C;
  C.BeginPath();
  AddRect(C, 1, 2, 3, 4);  // four points, the last carries the close flag
  EXPECT_EQ(C.CurrentX(), 1);  // back at the figure's start
  C.AddLineToPath(7, 8);      // a new figure from there
  // After a closed figure the next segment starts a new one, whose first point has type 0.
  const std::vector<std::uint8_t> Types(C.PathPointTypes().begin(), C.PathPointTypes().end());
  EXPECT_EQ(Types, (std::vector<std::uint8_t>{0, 1, 1, 1 | kPathPointCloseFlag, 0, 1}));
  // The bounds run from (1, 2) to (7, 8), since the added line reaches past the rectangle.
  const TPDFRectF R = C.GetPathBounds();
  EXPECT_EQ(R.X, 1);
  EXPECT_EQ(R.Y, 2);
  EXPECT_EQ(R.Width, 6);
  EXPECT_EQ(R.Height, 6);
  EXPECT_TRUE(C.ValidPath());
  // A coordinate of -100001 makes the path invalid until BeginPath starts a new one.
  C.AddLineToPath(-100001, 0);
  EXPECT_FALSE(C.ValidPath());
  C.BeginPath();
  EXPECT_TRUE(C.ValidPath());
}

TEST(Pictra, SegmentsWithoutAnOpenPathOnlyMoveTheCurrentPoint) {
  TPDFPictra C;
  C.MoveTo(1, 1);
  C.AddLineToPath(5, 5);
  // Without BeginPath no path is open, so nothing is recorded.
  EXPECT_TRUE(C.PathPoints().empty());
  EXPECT_EQ(C.CurrentX(), 5);
}

TEST(TraceCanvas, RecordsPaintingWithItsState) {
  TPDFTraceCanvas T;
  T.SetFillColor(0xFF0000);  // blue
  T.SetFillMode(pfWinding);
  T.BeginPath();
  AddRect(T, 0, 0, 10, 10);
  T.FillPath();

  // Colours given with red in the low byte are printed as #RRGGBB, so 0x0000FF shows as #FF0000.
  T.SetStrokeColor(0x0000FF);
  T.SetStrokeAlpha(0.5);
  T.SetLineWidth(2.5);
  T.SetLineCapStyle(1);
  const float Dash[] = {3, 1};
  T.SetLineDash(Dash, 0.5);
  T.BeginPath();
  T.MoveTo(0, 0);
  T.AddLineToPath(5, 5);
  T.StrokePath();

  // The region saved here is put back after the two clips below, and the 200000-wide rectangle is
  // reported as an ignored clip.
  const TPDFClipRegion Saved = T.GetCurrentClipRegion();
  T.BeginPath();
  AddRect(T, 0, 0, 4, 4);
  T.SetClippingPath(pfAlternate);
  // NullPath is where the pending clip is applied and reported.
  T.NullPath();
  T.BeginPath();
  AddRect(T, 0, 0, 200000, 4);
  T.SetClippingPath(pfWinding);
  T.NullPath();
  T.SetClippingRegion(Saved);
  const std::uint8_t Px[16] = {};
  T.DrawBitmap(Img(2, 2, 8, ipfBGR24, Px), {0, 0}, {2, 0}, {0, 2});
  EXPECT_EQ(T.Text(),
            "FillPath nz 4pts #0000FF a1\n"
            "StrokePath 2pts #FF0000 a0.5 w2.5 cap1 join0 ml10 dash[3 1]@0.5\n"
            "GetCurrentClipRegion 1\n"
            "NullPath 4pts clip eo\n"
            "NullPath 4pts clip-ignored\n"
            "SetClippingRegion 1\n"
            "DrawBitmap 2x2 (0,0) (2,0) (0,2)\n");
}

TEST(TraceCanvas, ClipsOnPaintsAndFillClippingPath) {
  TPDFTraceCanvas T;
  T.SetFillMode(pfWinding);
  T.BeginPath();
  AddRect(T, 2, 2, 6, 6);
  T.SetClippingPath(pfWinding);
  // The clip set before a paint is applied with it, shown by the clip at the end of its line.
  T.StrokeAndFillPath();
  // FillClippingPath writes its own line and then a plain fill with the current fill state.
  T.FillClippingPath();
  EXPECT_EQ(T.Lines().size(), 3u);
  EXPECT_EQ(T.Lines()[0], "StrokeAndFillPath nz 4pts #000000 a1 #000000 a1 w1 cap0 join0 ml10 clip");
  EXPECT_EQ(T.Lines()[1], "FillClippingPath");
  EXPECT_EQ(T.Lines()[2], "FillPath nz 4pts #000000 a1");  // over the clip's bounds
}

}  // namespace
}  // namespace rastelle
