// Pixel tests of the two back ends of the drawing canvas on small surfaces.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "CanvasTestSupport.h"

namespace rastelle {
namespace {

using namespace rastelle::test;

// Packed colours hold red in the low byte, so kRed and kBlue are the values passed to SetFillColor
// and SetStrokeColor. The TRGB constants hold the same colours in red, green, blue order, as Pixel
// reads them back.
constexpr std::uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr TRGB kRedRGB{255, 0, 0};
constexpr TRGB kBlueRGB{0, 0, 255};

// Each TEST_P on this fixture runs once per back end, and GetParam yields the back end that is
// handed to TSurface.
class BothBackEnds : public ::testing::TestWithParam<TBackEnd> {};
// The lambda names each instantiation after BackEndName, so a failure report says which back end
// produced it.
INSTANTIATE_TEST_SUITE_P(Canvas, BothBackEnds, ::testing::Values(beAntiAliased, bePlain),
                         [](const auto& Info) { return std::string(BackEndName(Info.param)); });

// A rectangle on whole-pixel edges covers exactly the pixels inside it on both back
// ends: the anti-aliasing one samples pixel centres at half-integer coordinates.
TEST_P(BothBackEnds, RectangleOnPixelEdgesCoversExactlyItsPixels) {
  TSurface S(10, 8, GetParam());
  S.Canvas.SetFillColor(kRed);
  // The arguments are two opposite corners. The check below treats the right and bottom edges as
  // exclusive, so columns 2 to 5 and rows 2 to 4 must be red.
  FillRect(S.Canvas, 2, 2, 6, 5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool Inside = x >= 2 && x < 6 && y >= 2 && y < 5;
      EXPECT_EQ(S.Pixel(x, y), Inside ? kRedRGB : kWhite) << x << "," << y;
    }
}

// The expected block is the same half-open block as in the whole-pixel test. The plain back end
// must not leave any edge pixel partly coloured, even with fractional corners.
TEST(PictraPlain, FractionalCoordinatesAreRoundedToWholePixels) {
  TSurface S(10, 8, bePlain);
  S.Canvas.SetFillColor(kRed);
  FillRect(S.Canvas, 1.6, 2.4, 5.5, 4.6);  // → 2, 2, 6 (half to even), 5
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool Inside = x >= 2 && x < 6 && y >= 2 && y < 5;
      EXPECT_EQ(S.Pixel(x, y), Inside ? kRedRGB : kWhite) << x << "," << y;
    }
}

// With pixel centres at half-integers, the edge at 2.5 splits pixel 2 down the middle and the edge
// at 6.5 splits pixel 6. Those two pixels read about half of 255, pixels 3 to 5 are fully black,
// and pixels 1 and 7 are untouched.
TEST(PictraAntiAliased, HalfPixelEdgesGiveHalfCoverage) {
  TSurface S(10, 4, beAntiAliased);
  S.Canvas.SetFillColor(0);
  FillRect(S.Canvas, 2.5, 0, 6.5, 4);
  EXPECT_EQ(S.Gray(1, 1), 255);
  EXPECT_NEAR(S.Gray(2, 1), 128, 2);
  for (int x = 3; x <= 5; ++x) EXPECT_EQ(S.Gray(x, 1), 0) << x;
  EXPECT_NEAR(S.Gray(6, 1), 128, 2);
  EXPECT_EQ(S.Gray(7, 1), 255);
}

// An upright picture, turned a quarter or not, is stretched over every pixel it touches;
// a hundredth of a pixel over an edge does not count as touching.
TEST(PictraAntiAliased, UprightPicturesCoverEveryPixelTheyTouch) {
  const std::uint8_t red[4] = {0, 0, 255, 0};
  // Each case gives three corners of the picture. The expected block is inclusive at both ends,
  // unlike the half-open tests above. Corners at 1.53 and 3.06 reach into pixels 1 and 3, which
  // gives a three-by-three block. The second case uses the same corners turned a quarter. The
  // third spans exactly 1 to 2 down, so only row 1 is touched.
  struct TCase { TPDFPoint TopLeft, TopRight, BottomLeft; int X0, X1, Y0, Y1; } cases[] = {
      {{1.53, 1.53}, {3.06, 1.53}, {1.53, 3.06}, 1, 3, 1, 3},
      {{1.53, 3.06}, {1.53, 1.53}, {3.06, 3.06}, 1, 3, 1, 3},
      {{2.005, 1}, {4.995, 1}, {2.005, 2}, 2, 4, 1, 1},
  };
  for (const TCase& c : cases) {
    TSurface S(6, 6, beAntiAliased);
    // A single picture pixel is stretched over the whole parallelogram, so every touched pixel
    // must be fully red, with no blended edge.
    S.Canvas.DrawBitmap(Img(1, 1, 4, ipfBGR24, red), c.TopLeft, c.TopRight, c.BottomLeft);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= c.X0 && x <= c.X1 && y >= c.Y0 && y <= c.Y1;
        EXPECT_EQ(S.Pixel(x, y), inside ? kRedRGB : kWhite) << c.TopLeft.X << ": " << x << "," << y;
      }
  }
}

// A pixel-offset override that puts centres on integers moves the picture half a pixel.
TEST(PictraAntiAliased, PixelOffsetOverrideShiftsByHalfAPixel) {
  TGDIPlusSettings Settings;
  Settings.PixelOffsetMode = 3;  // none
  TSurface S(10, 4, beAntiAliased, Settings);
  S.Canvas.SetFillColor(0);
  // In this mode pixel x spans x - 0.5 to x + 0.5. Whole-pixel edges at 2 and 6 therefore cut
  // their pixels in half, the same result the default mode gives for edges at 2.5 and 6.5.
  FillRect(S.Canvas, 2, 0, 6, 4);
  EXPECT_NEAR(S.Gray(2, 1), 128, 2);
  EXPECT_EQ(S.Gray(4, 1), 0);
  EXPECT_NEAR(S.Gray(6, 1), 128, 2);
}

// Two squares wound the same way: nonzero fills the inner one, even-odd leaves a hole.
TEST_P(BothBackEnds, NonzeroAndEvenOddRules) {
  // Each rule gets a fresh surface, so the second result cannot be coloured by the first.
  for (TPDFFillMode Mode : {pfWinding, pfAlternate}) {
    TSurface S(10, 10, GetParam());
    S.Canvas.SetFillColor(0);
    S.Canvas.SetFillMode(Mode);
    S.Canvas.BeginPath();
    // Both rectangles come from the same helper and so wind the same way. Inside the inner one the
    // winding number is 2: nonzero fills it, and even-odd treats it as outside.
    AddRect(S.Canvas, 1, 1, 9, 9);
    AddRect(S.Canvas, 3, 3, 7, 7);
    S.Canvas.FillPath();
    // Pixel (2,2) lies in the ring between the squares. It is covered once, so both rules paint
    // it.
    EXPECT_EQ(S.Pixel(2, 2), kBlack);
    EXPECT_EQ(S.Pixel(5, 5), Mode == pfWinding ? kBlack : kWhite) << Mode;
  }
}

// pfUnknown opens paths with the even-odd rule; with a path open it changes nothing.
TEST(PictraAntiAliased, UnknownFillModeMeansEvenOddAndKeepsThePathsRule) {
  TSurface S(10, 10, beAntiAliased);
  S.Canvas.SetFillColor(0);
  // The rule is set before BeginPath, so the path that opens takes its rule from the unknown mode.
  S.Canvas.SetFillMode(pfUnknown);
  S.Canvas.BeginPath();
  EXPECT_EQ(S.Canvas.PathFillMode(), pfAlternate);
  S.Canvas.SetFillMode(pfWinding);
  // The path already carries pfWinding, and a following pfUnknown must leave it there rather than
  // reset it to even-odd.
  S.Canvas.SetFillMode(pfUnknown);
  EXPECT_EQ(S.Canvas.PathFillMode(), pfWinding);
}

TEST(PictraAntiAliased, DashesAreMultiplesOfThePenWidth) {
  TSurface S(24, 8, beAntiAliased);
  S.Canvas.SetStrokeColor(0);
  S.Canvas.SetLineWidth(2);
  const float Dash[] = {2, 2};  // 4 pixels on, 4 off
  S.Canvas.SetLineDash(Dash, 1);  // phase: 2 pixels into the pattern
  S.Canvas.BeginPath();
  S.Canvas.MoveTo(0, 4);
  S.Canvas.AddLineToPath(24, 4);
  S.Canvas.StrokePath();
  // Rows 3 and 4 lie under the pen; on from 0 to 2, off 2..6, on 6..10, off 10..14.
  for (int Row : {3, 4}) {
    // The column centres 1, 3, 5, 7, 9 and 11 each land well inside one on or off run of the
    // pattern listed above, so each reads fully black or fully white.
    EXPECT_EQ(S.Gray(1, Row), 0);
    EXPECT_EQ(S.Gray(3, Row), 255);
    EXPECT_EQ(S.Gray(5, Row), 255);
    EXPECT_EQ(S.Gray(7, Row), 0);
    EXPECT_EQ(S.Gray(9, Row), 0);
    EXPECT_EQ(S.Gray(11, Row), 255);
  }
  // Rows 2 and 5 lie just outside the two-pixel pen centred on y = 4, so no ink may spill onto
  // them.
  EXPECT_EQ(S.Gray(1, 2), 255);
  EXPECT_EQ(S.Gray(1, 5), 255);
}

TEST(PictraPlain, DashesAlphaAndPatternsAreNotRendered) {
  TSurface S(24, 8, bePlain);
  S.Canvas.SetStrokeColor(0);
  // A stroke alpha of one half would give a grey line if it were honoured, but the loop below
  // demands pure black.
  S.Canvas.SetStrokeAlpha(0.5);
  S.Canvas.SetLineWidth(2);
  const float Dash[] = {2, 2};
  S.Canvas.SetLineDash(Dash, 0);
  S.Canvas.BeginPath();
  S.Canvas.MoveTo(0, 4);
  S.Canvas.AddLineToPath(24, 4);
  S.Canvas.StrokePath();
  // Every column of row 4 must be black. This shows the plain back end drew the line solid,
  // without the dash gaps and without the alpha.
  for (int x = 0; x < 24; ++x) EXPECT_EQ(S.Gray(x, 4), 0) << x;
}

// Caps and joins: a butt cap ends at the end point, a projecting one half a pen further.
TEST_P(BothBackEnds, LineCaps) {
  // LastInkColumn is the last column expected to be black. The line ends at x = 10, so a butt cap
  // (0) stops after column 9. A projecting cap (2) adds half the width of 4, which reaches x = 12
  // and so column 11.
  struct Case { int Cap; int LastInkColumn; };
  for (Case C : {Case{0, 9}, Case{2, 11}}) {
    TSurface S(20, 10, GetParam());
    S.Canvas.SetStrokeColor(0);
    S.Canvas.SetLineWidth(4);
    S.Canvas.SetLineCapStyle(C.Cap);
    S.Canvas.BeginPath();
    S.Canvas.MoveTo(4, 5);
    S.Canvas.AddLineToPath(10, 5);
    S.Canvas.StrokePath();
    // Checking that the next column is white pins the end of the cap to one pixel on both back
    // ends.
    EXPECT_EQ(S.Gray(C.LastInkColumn, 5), 0) << C.Cap;
    EXPECT_EQ(S.Gray(C.LastInkColumn + 1, 5), 255) << C.Cap;
  }
}

TEST(PictraAntiAliased, MiterLimitTurnsSharpJoinsIntoBevels) {
  // A sharp V: the miter reaches far above the apex unless the limit cuts it.
  auto ApexInk = [](double Limit) {
    TSurface S(40, 40, beAntiAliased);
    S.Canvas.SetStrokeColor(0);
    S.Canvas.SetLineWidth(4);
    // Join style 0 is the miter join, which the limit below may cut back.
    S.Canvas.SetLineJoinStyle(0);
    S.Canvas.SetMiterLimit(Limit);
    S.Canvas.BeginPath();
    S.Canvas.MoveTo(16, 38);
    // Each leg runs 4 across for 18 down, so the legs meet at (20,20) at about 25 degrees. The
    // miter tip then reaches roughly 2 / sin 12.5° ≈ 9 pixels above the apex, to about y = 11. Row
    // 13 lies within that tip.
    S.Canvas.AddLineToPath(20, 20);
    S.Canvas.AddLineToPath(24, 38);
    S.Canvas.StrokePath();
    // The lambda returns the grey of pixel (20,13), seven pixels above the apex.
    return S.Gray(20, 13);
  };
  // The miter length here is about 4.6 pen widths. A limit of 20 keeps the miter, while a limit of
  // 1 is below any miter ratio and forces a bevel.
  EXPECT_LT(ApexInk(20), 128);
  EXPECT_EQ(ApexInk(1), 255);
}

TEST(PictraAntiAliased, EnhanceThinLinesSetsAMinimumWidth) {
  for (int Enhance : {0, 1}) {
    TGDIPlusSettings Settings;
    Settings.EnhanceThinLines = Enhance;
    TSurface S(20, 10, beAntiAliased, Settings);
    S.Canvas.SetStrokeColor(0);
    S.Canvas.SetLineWidth(0.2);
    // With EnhanceThinLines on, LineWidth already reports the raised 1.0 before anything is drawn.
    EXPECT_DOUBLE_EQ(S.Canvas.LineWidth(), Enhance ? 1.0 : 0.2);
    S.Canvas.BeginPath();
    // The line runs along y = 5.5, the centre of row 5. A width of 1 covers row 5 exactly, and a
    // width of 0.2 covers a fifth of it.
    S.Canvas.MoveTo(0, 5.5);
    S.Canvas.AddLineToPath(20, 5.5);
    S.Canvas.StrokePath();
    if (Enhance) {
      EXPECT_EQ(S.Gray(10, 5), 0);
    } else {
      EXPECT_NEAR(S.Gray(10, 5), 204, 3);  // 20 % coverage
    }
    // Rows 4 and 6 stay white in both cases, so the raised width does not spread past row 5.
    EXPECT_EQ(S.Gray(10, 4), 255);
    EXPECT_EQ(S.Gray(10, 6), 255);
  }
}

TEST(PictraPlain, EnhanceThinLinesBelongsToTheAntiAliasingBackEnd) {
  TGDIPlusSettings Settings;
  Settings.EnhanceThinLines = 3;
  TSurface S(4, 4, bePlain, Settings);
  S.Canvas.SetLineWidth(0.5);
  // The plain back end keeps the width of 0.5 as it was set, even with the setting on.
  EXPECT_DOUBLE_EQ(S.Canvas.LineWidth(), 0.5);
}

// A line to its own start point with round caps draws a dot; with butt caps nothing.
TEST_P(BothBackEnds, ZeroLengthLineWithRoundCapsDrawsADot) {
  // Cap 0 is the butt cap and 1 the round cap.
  for (int Cap : {0, 1}) {
    TSurface S(12, 12, GetParam());
    S.Canvas.SetStrokeColor(0);
    S.Canvas.SetLineWidth(4);
    S.Canvas.SetLineCapStyle(Cap);
    S.Canvas.BeginPath();
    S.Canvas.MoveTo(6, 6);
    S.Canvas.AddLineToPath(6, 6);
    S.Canvas.StrokePath();
    if (Cap == 1) {
      // A round cap of width 4 draws a disc of radius 2 around (6,6). The centre of pixel (5,5) is
      // about 0.7 away from it, so that pixel is inked.
      EXPECT_EQ(S.Gray(5, 5), 0);
      EXPECT_EQ(S.Gray(6, 6), 0);
    } else {
      EXPECT_EQ(S.Gray(5, 5), 255);
    }
    // Pixel (1,1) lies far outside any dot, so it must stay white for both caps.
    EXPECT_EQ(S.Gray(1, 1), 255);
  }
}

TEST(PictraAntiAliased, FillAlphaMixesBlackOnWhiteByTheBlendMode) {
  // Each pair is a blend mode and the grey expected where half-transparent black is painted over
  // white. Normal and multiply give the midpoint 127. Difference (|255 - 0| = 255) and screen both
  // leave white.
  const std::pair<TPDFBlendMode, int> kCases[] = {{bmNormal, 127}, {bmMultiply, 127}, {bmDifference, 255}, {bmScreen, 255}};
  for (const auto& [Mode, Want] : kCases) {
    TSurface S(6, 6, beAntiAliased);
    S.Canvas.SetFillColor(0);
    S.Canvas.SetFillAlpha(0.5);
    S.Canvas.SetBlendMode(Mode);
    // The whole surface is filled, and its centre pixel is read.
    FillRect(S.Canvas, 0, 0, 6, 6);
    EXPECT_NEAR(S.Gray(3, 3), Want, 1) << Mode;
  }
}

TEST(PictraAntiAliased, StrokeAlphaIsSeparateFromFillAlpha) {
  TSurface S(20, 20, beAntiAliased);
  S.Canvas.SetFillColor(0);
  S.Canvas.SetStrokeColor(0);
  S.Canvas.SetFillAlpha(1.0);
  S.Canvas.SetStrokeAlpha(0.25);
  S.Canvas.SetLineWidth(4);
  S.Canvas.BeginPath();
  AddRect(S.Canvas, 6, 6, 14, 14);
  S.Canvas.StrokeAndFillPath();
  EXPECT_EQ(S.Gray(10, 10), 0);                 // filled, then the stroke does not reach
  // The pen of width 4 is centred on the edge at 6, so (5,10) lies in its outer half, outside the
  // fill. It shows the stroke alone: 255 × (1 - 0.25) ≈ 191, which is 255 - 64.
  EXPECT_NEAR(S.Gray(5, 10), 255 - 64, 2);      // stroke only, outside the fill
}

// With the plain back end every edge is aliased (no mixed pixels) and alpha is ignored.
TEST(PictraPlain, EdgesAreAliasedAndAlphaIgnored) {
  TSurface S(40, 40, bePlain);
  S.Canvas.SetFillColor(0);
  // An alpha of one half would yield mid greys if it were applied, but the check below allows only
  // 0 and 255.
  S.Canvas.SetFillAlpha(0.5);
  S.Canvas.BeginPath();
  S.Canvas.MoveTo(3.3, 5.7);
  // The curve and the fractional points give edges at many angles, so any partial coverage would
  // show if the back end blended.
  S.Canvas.AddBezierToPath(30, 0, 40, 30, 20, 37.2);
  S.Canvas.AddLineToPath(2.2, 21.9);
  S.Canvas.ClosePath();
  S.Canvas.FillPath();
  int Black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const int G = S.Gray(x, y);
      EXPECT_TRUE(G == 0 || G == 255) << x << "," << y << " " << G;
      Black += G == 0;
    }
  // The count rules out a pass on an empty surface, where every pixel would be white.
  EXPECT_GT(Black, 200);
}

// The two back ends agree on the same scene up to edge pixels.
TEST(PictraBackEnds, SameScenesAgreeWithinTolerance) {
  // Scene draws the same three things on whichever canvas it gets: a solid triangle, a closed
  // curve filled even-odd in blue, and a round-joined black polyline three pixels wide.
  auto Scene = [](TPDFPictra& C) {
    C.SetFillColor(0x204080);
    C.BeginPath();
    C.MoveTo(5, 5);
    C.AddLineToPath(58, 12);
    C.AddLineToPath(20, 60);
    C.ClosePath();
    C.FillPath();
    C.SetFillColor(kBlue);
    C.SetFillMode(pfAlternate);
    C.BeginPath();
    C.MoveTo(40, 30);
    C.AddBezierToPath(60, 30, 60, 60, 40, 60);
    C.AddBezierToPath(20, 60, 20, 30, 40, 30);
    C.ClosePath();
    C.FillPath();
    C.SetStrokeColor(0);
    C.SetLineWidth(3);
    C.SetLineJoinStyle(1);
    C.BeginPath();
    C.MoveTo(2, 62);
    C.AddLineToPath(30, 40);
    C.AddLineToPath(62, 62);
    C.StrokePath();
  };
  TSurface A(64, 64, beAntiAliased), P(64, 64, bePlain);
  Scene(A.Canvas);
  Scene(P.Canvas);
  long Sum = 0;
  int Far = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TRGB a = A.Pixel(x, y), p = P.Pixel(x, y);
      for (int i = 0; i < 3; ++i) {
        // D is the difference for one channel. Far counts the channel samples that differ by more
        // than half the range.
        const int D = std::abs(a[i] - p[i]);
        Sum += D;
        Far += D > 128;
      }
    }
  // The mean difference over the 64 × 64 × 3 = 12288 channel samples must stay under 6.
  EXPECT_LT(double(Sum) / (64 * 64 * 3), 6.0);
  // At most 245 samples may differ by more than 128; that is 12288 / 50, rounded down by integer
  // division.
  EXPECT_LT(Far, 64 * 64 * 3 / 50);
}

TEST(PictraBackEnds, CombineModePaintsWhatNormalModePaints) {
  // The scene puts a cubic, a quadratic and a second closed subpath into one path, filled under
  // nonzero and started at a fractional point.
  auto Scene = [](TPDFPictra& C) {
    C.SetFillColor(0x3060C0);
    C.SetFillMode(pfWinding);
    C.BeginPath();
    C.MoveTo(1.5, 2.25);
    C.AddBezierToPath(20, 0, 30, 10, 28, 28);
    C.AddQBezierToPath(10, 30, 2, 20);
    C.ClosePath();
    AddRect(C, 8, 8, 20, 20);
    C.FillPath();
  };
  TSurface N(32, 32, beAntiAliased), M(32, 32, beAntiAliased);
  // The combine mode is set on one canvas only, before any drawing.
  M.Canvas.SetPathCombineMode(cmCombinePaths);
  Scene(N.Canvas);
  Scene(M.Canvas);
  // Both canvases are flushed before their pixel buffers are compared, and the comparison below
  // demands byte-for-byte equality.
  N.Canvas.Flush();
  M.Canvas.Flush();
  EXPECT_TRUE(std::equal(N.Bitmap.Pixels().begin(), N.Bitmap.Pixels().end(), M.Bitmap.Pixels().begin()));
}

// This subclass only sets FStrokePieceSegments, a member of TPDFPictra, so the test can force a
// small piece size.
class TSmallPieces : public TPDFPictra {
 public:
  // With 7 segments per piece, the 40-line zigzag alone is split into several pieces.
  explicit TSmallPieces(std::size_t Segments) { FStrokePieceSegments = Segments; }
};

// Long strokes are painted in pieces; joins, closing lines and alpha come out as in
// one piece, up to anti-aliasing where pieces overlap.
TEST(PictraAntiAliased, StrokesInPiecesLookLikeOneStroke) {
  struct Case { double Alpha; int Cap, Join; bool Closed; };
  // The cases cover opaque and partial alpha, all three cap and join styles (0, 1 and 2), and both
  // open and closed paths. With alpha below 1, any part painted twice would come out darker.
  for (Case K : {Case{1.0, 0, 0, false}, Case{0.5, 1, 1, false}, Case{1.0, 2, 2, true}, Case{0.4, 0, 0, true}}) {
    TPDFBitmap Whole(64, 64), Pieces(64, 64);
    {
      // The two canvases draw into separate bitmaps. The block ends before the bitmaps are read,
      // as in the set-up tests below.
      TPDFPictra A;
      TSmallPieces B(7);
      A.UseGDIPlusModel(Whole, {});
      B.UseGDIPlusModel(Pieces, {});
      for (TPDFPictra* C : {&A, static_cast<TPDFPictra*>(&B)}) {
        C->SetStrokeColor(0x402010);
        C->SetStrokeAlpha(K.Alpha);
        C->SetLineWidth(3);
        C->SetLineCapStyle(K.Cap);
        C->SetLineJoinStyle(K.Join);
        C->BeginPath();
        C->MoveTo(4, 4);
        // The points alternate between y = 30 and y = 6 while x grows by 1.4, so every turn is
        // very sharp and many joins fall near piece boundaries.
        for (int i = 1; i <= 40; ++i) C->AddLineToPath(4 + i * 1.4, i % 2 ? 30 : 6);  // zigzag with sharp joins
        C->AddBezierToPath(62, 40, 40, 62, 20, 50);
        C->AddLineToPath(6, 58);
        if (K.Closed) C->ClosePath();
        C->StrokePath();
      }
    }
    int Worst = 0;
    long Sum = 0;
    for (std::size_t i = 0; i < Whole.Pixels().size(); ++i) {
      const int D = std::abs(int(Whole.Pixels()[i]) - int(Pieces.Pixels()[i]));
      Worst = std::max(Worst, D);
      Sum += D;
    }
    // One byte may differ by up to 95 where pieces overlap at an anti-aliased edge, but the mean
    // difference must stay below half a level per byte.
    EXPECT_LT(Worst, 96) << K.Alpha << " " << K.Closed;
    EXPECT_LT(double(Sum) / Whole.Pixels().size(), 0.5) << K.Alpha << " " << K.Closed;
  }
}

// --- clip ---------------------------------------------------------------------------

void ClipToRect(TPDFPictra& C, double X0, double Y0, double X1, double Y1, TPDFFillMode Mode = pfWinding) {
  // The helper opens a new path, sets the clip while the path is open, and ends it with NullPath
  // without painting it. Later drawing is then clipped to the rectangle.
  C.BeginPath();
  AddRect(C, X0, Y0, X1, Y1);
  C.SetClippingPath(Mode);
  C.NullPath();
}

TEST_P(BothBackEnds, ClipSnapshotsRestoreTheClip) {
  TSurface S(10, 10, GetParam());
  TPDFPictra& C = S.Canvas;
  // GetCurrentClipRegion returns a snapshot handle, and the starting one is expected to be
  // non-zero.
  const TPDFClipRegion Outer = C.GetCurrentClipRegion();
  ASSERT_NE(Outer, 0u);
  ClipToRect(C, 2, 2, 5, 5);
  const TPDFClipRegion Inner = C.GetCurrentClipRegion();
  // Changing the clip yields a new snapshot.
  EXPECT_NE(Inner, Outer);
  C.SetFillColor(kRed);
  FillRect(C, 0, 0, 10, 10);
  EXPECT_EQ(S.Pixel(3, 3), kRedRGB);
  EXPECT_EQ(S.Pixel(6, 6), kWhite);

  // Restoring Outer lifts the rectangle clip, so blue reaches (6,6).
  C.SetClippingRegion(Outer);
  C.SetFillColor(kBlue);
  FillRect(C, 5, 5, 10, 10);
  EXPECT_EQ(S.Pixel(6, 6), kBlueRGB);

  // Restoring Inner clips again: black covers (3,3) but leaves the blue at (6,6) outside the clip.
  C.SetClippingRegion(Inner);
  C.SetFillColor(0);
  FillRect(C, 0, 0, 10, 10);
  EXPECT_EQ(S.Pixel(3, 3), kBlack);
  EXPECT_EQ(S.Pixel(6, 6), kBlueRGB);
}

TEST(PictraClip, AnUnchangedClipSharesItsSnapshot) {
  TPDFPictra C;
  const TPDFClipRegion A = C.GetCurrentClipRegion();
  // Asking twice without a change returns the same handle, and only one snapshot exists.
  EXPECT_EQ(C.GetCurrentClipRegion(), A);
  EXPECT_EQ(C.ClipRegionCount(), 1u);
  ClipToRect(C, 0, 0, 5, 5);
  const TPDFClipRegion B = C.GetCurrentClipRegion();
  EXPECT_NE(B, A);
  EXPECT_EQ(C.GetCurrentClipRegion(), B);
  C.SetClippingRegion(A);  // back to a known snapshot: no copy needed on the next save
  EXPECT_EQ(C.GetCurrentClipRegion(), A);
  // Switching back to a known snapshot and reading it again made no third copy. The count stays at
  // two: one for the start and one for the rectangle.
  EXPECT_EQ(C.ClipRegionCount(), 2u);
}

TEST(PictraClip, AClipPaintedWithAFillClipsOnlyWhatFollows) {
  TSurface S(10, 10, beAntiAliased);
  TPDFPictra& C = S.Canvas;
  C.SetFillColor(kRed);
  C.BeginPath();
  AddRect(C, 2, 2, 5, 5);
  // The clip is set while the path is open. The fill below still paints the path unclipped, and
  // the clip applies only afterwards.
  C.SetClippingPath(pfWinding);
  C.SetFillMode(pfWinding);
  C.FillPath();
  EXPECT_EQ(S.Pixel(3, 3), kRedRGB);  // the fill itself is painted whole
  C.SetFillColor(kBlue);
  FillRect(C, 0, 0, 10, 10);
  // The later fill is clipped: (3,3) inside turns blue, while (7,7) and (1,1) outside stay white.
  EXPECT_EQ(S.Pixel(3, 3), kBlueRGB);
  EXPECT_EQ(S.Pixel(7, 7), kWhite);
  EXPECT_EQ(S.Pixel(1, 1), kWhite);
}

TEST(PictraClip, NullPathBeyondTheCoordinateBoundLeavesTheClipUnchanged) {
  struct Case { double Right; bool ProcessNullPath; bool Clips; };
  // There are three cases. A normal rectangle clips. A rectangle reaching x = 200000, beyond the
  // ±100000 bound, leaves the clip as it was. With ProcessNullPath off, ending the path with
  // NullPath does not clip at all.
  for (Case K : {Case{5, true, true}, Case{200000, true, false}, Case{5, false, false}}) {
    TGDIPlusSettings Settings;
    Settings.ProcessNullPath = K.ProcessNullPath;
    TSurface S(10, 10, beAntiAliased, Settings);
    ClipToRect(S.Canvas, 2, 2, K.Right, 5);
    S.Canvas.SetFillColor(0);
    FillRect(S.Canvas, 0, 0, 10, 10);
    EXPECT_EQ(S.Pixel(3, 3), kBlack);
    // (8,8) lies below the clip's bottom edge at y = 5, so it stays white only when the clip took
    // effect.
    EXPECT_EQ(S.Pixel(8, 8), K.Clips ? kWhite : kBlack) << K.Right << " " << K.ProcessNullPath;
  }
}

// A painted path still fills when it reaches beyond ±100000 pixels, and as a painted
// clip it is used.
TEST(PictraClip, FarPointsStillPaint) {
  TSurface S(10, 10, beAntiAliased);
  S.Canvas.SetFillColor(0);
  S.Canvas.BeginPath();
  AddRect(S.Canvas, 2, 2, 200000, 5);
  // ValidPath reports the path as out of bounds, yet both the fill and the clip below still use
  // it.
  EXPECT_FALSE(S.Canvas.ValidPath());
  S.Canvas.SetClippingPath(pfWinding);
  S.Canvas.FillPath();
  // (8,3) lies inside the long rectangle, which shows the fill was painted.
  EXPECT_EQ(S.Pixel(8, 3), kBlack);
  FillRect(S.Canvas, 0, 0, 10, 10);
  // The second fill is clipped to the far rectangle, so (8,8), below y = 5, stays white.
  EXPECT_EQ(S.Pixel(8, 8), kWhite);
}

// The path carries one rule, the last one set: a clip marked even-odd and then filled
// with nonzero clips nonzero; ended by 'n' it keeps even-odd.
TEST(PictraClip, TheClipTakesThePathsLastRule) {
  for (bool Painted : {true, false}) {
    TSurface S(10, 10, beAntiAliased);
    TPDFPictra& C = S.Canvas;
    // The painted path is white on white, so only the clip it leaves behind shows in the pixels.
    C.SetFillColor(0xFFFFFF);
    C.BeginPath();
    AddRect(C, 1, 1, 9, 9);
    AddRect(C, 3, 3, 7, 7);
    C.SetClippingPath(pfAlternate);
    if (Painted) {
      // Changing the fill mode after SetClippingPath also changes the rule the clip uses.
      C.SetFillMode(pfWinding);
      C.FillPath();
    } else {
      C.NullPath();
    }
    C.SetFillColor(0);
    FillRect(C, 0, 0, 10, 10);
    EXPECT_EQ(S.Pixel(2, 2), kBlack);
    // (5,5) is inside the inner square. Nonzero keeps it inside the clip, so it turns black;
    // even-odd leaves it in the hole.
    EXPECT_EQ(S.Pixel(5, 5), Painted ? kBlack : kWhite) << Painted;
  }
}

// --- brushes --------------------------------------------------------------------------

struct TTestPattern : TPDFCanvasPattern {
  // Known is what IsKnownType reports. When Make is set, CreateBrush builds each brush with it.
  // When Make is empty, CreateBrush returns a default TPDFBrush, which the brush tests expect to
  // paint nothing.
  bool Known = true;
  std::function<TPDFBrush(const TPDFPictra&)> Make;
  bool IsKnownType() const override { return Known; }
  TPDFBrush CreateBrush(const TPDFPictra& C) const override { return Make ? Make(C) : TPDFBrush{}; }
};

TEST(PictraBrush, LinearGradientRunsAlongItsAxisAndRepeats) {
  TSurface S(20, 2, beAntiAliased);
  TTestPattern P;
  P.Make = [](const TPDFPictra&) {
    const std::uint32_t Colors[] = {0xFF000000, 0xFFFFFFFF};
    const float Pos[] = {0, 1};
    // The stops run from dark at the start of the 10-pixel axis to light at its end, as the
    // readings below expect.
    return TPDFBrush::LinearGradient({0, 0}, {10, 0}, Colors, Pos);
  };
  S.Canvas.SetFillPattern(&P);
  FillRect(S.Canvas, 0, 0, 20, 2);
  EXPECT_NEAR(S.Gray(0, 0), 13, 3);   // centre 0.5 → 5 %
  EXPECT_NEAR(S.Gray(9, 0), 242, 3);
  // Grey must rise strictly from column 0 to column 9 along the axis.
  for (int x = 1; x < 10; ++x) EXPECT_GT(S.Gray(x, 0), S.Gray(x - 1, 0));
  EXPECT_NEAR(S.Gray(10, 0), 13, 3);  // the axis repeats beyond its end
}

TEST(PictraBrush, ThreeStopsAndATransform) {
  TSurface S(10, 2, beAntiAliased);
  TTestPattern P;
  P.Make = [](const TPDFPictra&) {
    const std::uint32_t Colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const float Pos[] = {0, 0.5f, 1};
    TPDFBrush B = TPDFBrush::LinearGradient({0, 0}, {5, 0}, Colors, Pos);
    // Scaling x by 2 stretches the 5-unit axis over columns 0 to 9.
    B.ScaleTransform(2, 1);  // the axis now spans 10 pixels
    return B;
  };
  S.Canvas.SetFillPattern(&P);
  FillRect(S.Canvas, 0, 0, 10, 2);
  // Centres 0.5 and 9.5 of 10: a tenth of the way from the outer stops to the middle.
  EXPECT_TRUE(Near(S.Pixel(0, 0), {230, 26, 0}, 3));
  EXPECT_TRUE(Near(S.Pixel(9, 0), {0, 26, 230}, 3));
  // The centre of pixel 5, at 5.5, lies just past the middle stop, so green dominates.
  EXPECT_GT(S.Pixel(5, 0)[1], 200);
}

TEST(PictraBrush, TextureTilesAndFollowsItsTransform) {
  // 2 × 2 checker: black at (0,0) and (1,1).
  const std::uint8_t Px[] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  const TPDFCanvasImage Image = Img(2, 2, 8, ipfBGR24, Px);
  // A one-pixel shift in x moves the 2 × 2 checker by half a tile, which swaps its parity.
  for (double Shift : {0.0, 1.0}) {
    TSurface S(8, 8, beAntiAliased);
    TTestPattern P;
    // The lambda captures Image and Shift by reference. It runs inside CreateBrush during the
    // fill, while both are still alive.
    P.Make = [&](const TPDFPictra&) {
      TPDFBrush B = TPDFBrush::Texture(Image);
      B.SetTransform({1, 0, 0, 1, Shift, 0});
      return B;
    };
    S.Canvas.SetFillPattern(&P);
    FillRect(S.Canvas, 0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Dark pixels are those where x + shift + y is even, so a shift of 1 swaps every square.
        const bool Dark = ((x + int(Shift)) + y) % 2 == 0;
        EXPECT_EQ(S.Gray(x, y), Dark ? 0 : 255) << x << "," << y << " shift " << Shift;
      }
  }
}

TEST(PictraBrush, PatternsOfUnknownTypeEmptyBrushesAndThePlainBackEnd) {
  struct Case { TBackEnd BackEnd; bool Known; bool EmptyBrush; TRGB Expect; };
  const Case Cases[] = {
      {beAntiAliased, true, false, kBlueRGB},   // the pattern's brush
      {beAntiAliased, false, false, kRedRGB},   // unknown type: the solid colour
      {beAntiAliased, true, true, kWhite},      // refused brush: nothing
      {bePlain, true, false, kRedRGB},          // no patterns on the plain back end
  };
  for (const Case& K : Cases) {
    TSurface S(4, 4, K.BackEnd);
    TTestPattern P;
    P.Known = K.Known;
    // When EmptyBrush is true, Make stays unset and CreateBrush returns a default brush.
    if (!K.EmptyBrush) P.Make = [](const TPDFPictra&) { return TPDFBrush::Solid(0xFF0000FF); };
    // The solid red is set first, so it is the colour a pattern of unknown type falls back to.
    S.Canvas.SetFillColor(kRed);
    S.Canvas.SetFillPattern(&P);
    FillRect(S.Canvas, 0, 0, 4, 4);
    EXPECT_EQ(S.Pixel(1, 1), K.Expect) << BackEndName(K.BackEnd) << K.Known << K.EmptyBrush;
  }
}

TEST(PictraBrush, SettingAColourClearsThePatternOfItsKind) {
  TPDFPictra C;
  TTestPattern P;
  C.SetFillPattern(&P);
  C.SetStrokePattern(&P);
  // SetStrokeColor drops the stroke pattern but leaves the fill pattern in place.
  C.SetStrokeColor(0);
  EXPECT_EQ(C.FillPattern(), &P);
  EXPECT_EQ(C.StrokePattern(), nullptr);
  // The three components are given in red, green, blue order and pack as 0x030201, with red in the
  // low byte like kRed.
  C.SetFillColor(1, 2, 3);
  EXPECT_EQ(C.FillPattern(), nullptr);
  EXPECT_EQ(C.FillColor(), 0x030201u);
}

TEST(PictraBrush, StrokesPaintWithTheStrokePatternsBrush) {
  TSurface S(10, 10, beAntiAliased);
  TTestPattern P;
  // This brush is the one the pattern table above expects to show as blue.
  P.Make = [](const TPDFPictra&) { return TPDFBrush::Solid(0xFF0000FF); };
  S.Canvas.SetStrokeColor(kRed);
  S.Canvas.SetStrokePattern(&P);
  S.Canvas.SetLineWidth(2);
  S.Canvas.BeginPath();
  S.Canvas.MoveTo(0, 5);
  S.Canvas.AddLineToPath(10, 5);
  S.Canvas.StrokePath();
  // The stroke shows the pattern's blue instead of the red stroke colour. (5,2) lies above the
  // two-pixel line centred on y = 5, so it stays white.
  EXPECT_EQ(S.Pixel(5, 5), kBlueRGB);
  EXPECT_EQ(S.Pixel(5, 2), (TRGB{255, 255, 255}));
}

TEST(PictraStroke, ThePenIsStretchedWithTheUserSpace) {
  // The user space is twice as wide as high: a pen 4 units across is 8 pixels wide and
  // 2 high. Uniform spaces keep a round pen. Width is the pen's size along user y.
  struct TCase { TPDFXForm Matrix; double Width; int Across, Along; } cases[] = {
      {{2, 0, 0, 0.5, 0, 0}, 2, 8, 2},
      {{0.5, 0, 0, 2, 0, 0}, 8, 2, 8},
      {{2, 0, 0, 2, 0, 0}, 8, 8, 8},
  };
  for (const TCase& c : cases) {
    TSurface S(40, 40, beAntiAliased);
    TPDFStrokeStyle style;
    // The stroke style carries its own matrix and width and goes straight to Stroke, without being
    // set on the canvas.
    style.Matrix = c.Matrix;
    style.Width = c.Width;
    // A vertical line: its thickness is the pen's width; a horizontal one: its height.
    S.Canvas.BeginPath();
    S.Canvas.MoveTo(10, 2);
    S.Canvas.AddLineToPath(10, 18);
    S.Canvas.MoveTo(20, 30);
    S.Canvas.AddLineToPath(36, 30);
    S.Canvas.Stroke(style);
    int across = 0, along = 0;
    // across counts the dark pixels of row 10 where it crosses the vertical line at x = 10. along
    // counts the dark pixels of column 28 where it crosses the horizontal line at y = 30.
    for (int x = 0; x < 20; ++x) across += S.Gray(x, 10) < 128;
    for (int y = 20; y < 40; ++y) along += S.Gray(28, y) < 128;
    EXPECT_EQ(across, c.Across) << c.Matrix.eM11 << " " << c.Matrix.eM22;
    EXPECT_EQ(along, c.Along) << c.Matrix.eM11 << " " << c.Matrix.eM22;
  }
}

TEST_P(BothBackEnds, FillClippingPathPaintsTheClipBounds) {
  TSurface S(10, 10, GetParam());
  ClipToRect(S.Canvas, 2, 3, 6, 8);
  S.Canvas.SetFillColor(0);
  // FillClippingPath must fill exactly the clip rectangle: columns 2 to 5 and rows 3 to 7.
  S.Canvas.FillClippingPath();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool Inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      EXPECT_EQ(S.Gray(x, y), Inside ? 0 : 255) << x << "," << y;
    }
}

TEST(PictraClip, FillClippingPathWithoutAClipFillsTheSurface) {
  TSurface S(5, 4, beAntiAliased);
  S.Canvas.SetFillColor(0);
  // With no clip set, the whole 5 × 4 surface is filled.
  S.Canvas.FillClippingPath();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(S.Gray(x, y), 0);
}

// --- images ---------------------------------------------------------------------------

// A 2 × 2 picture: red, green / blue, white.
const std::uint8_t kQuad[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
// Quad builds a fresh image on each call, so a caller can change its copy, as the colour-key test
// does.
TPDFCanvasImage Quad() { return Img(2, 2, 8, ipfBGR24, kQuad); }
constexpr TRGB kGreenRGB{0, 255, 0};

TEST_P(BothBackEnds, ImagesFillTheirParallelogram) {
  TSurface S(8, 8, GetParam());
  // The corners (2,2), (6,2) and (2,6) give a 4 × 4 square, so each picture pixel covers 2 × 2
  // device pixels. The quarters are red at top left, green at top right, blue at bottom left and
  // white at bottom right.
  S.Canvas.DrawBitmap(Quad(), {2, 2}, {6, 2}, {2, 6});
  EXPECT_EQ(S.Pixel(2, 2), kRedRGB);
  EXPECT_EQ(S.Pixel(3, 3), kRedRGB);
  EXPECT_EQ(S.Pixel(4, 2), kGreenRGB);
  EXPECT_EQ(S.Pixel(2, 5), kBlueRGB);
  EXPECT_EQ(S.Pixel(5, 5), kWhite);
  EXPECT_EQ(S.Pixel(1, 1), kWhite);
  // (1,1) and (6,3) lie outside the square and must stay white.
  EXPECT_EQ(S.Pixel(6, 3), kWhite);
}

TEST_P(BothBackEnds, ImagesTurnWithTheirParallelogram) {
  TSurface S(8, 8, GetParam());
  // Picture rows run down the page, picture columns run right to left.
  S.Canvas.DrawBitmap(Quad(), {6, 2}, {6, 6}, {2, 2});
  // Inside the square, moving down steps through the picture's columns and moving left steps
  // through its rows. (5,5) is the second column of the first row, which is green. (3,3) is the
  // first column of the second row, which is blue.
  EXPECT_EQ(S.Pixel(5, 2), kRedRGB);
  EXPECT_EQ(S.Pixel(5, 5), kGreenRGB);
  EXPECT_EQ(S.Pixel(3, 3), kBlueRGB);
  EXPECT_EQ(S.Pixel(2, 5), kWhite);
}

TEST(PictraImage, PageBitmapsWithPaddedRowsDrawAsPictures) {
  TPDFBitmap Picture(3, 2);  // rows of 9 bytes padded to 12
  Picture.Row(0)[2] = 0, Picture.Row(0)[1] = 0, Picture.Row(0)[0] = 0;  // (0,0) black
  // Bytes 6 to 8 belong to pixel 2 of row 1. Red is the last of its three bytes, since the set-up
  // test below reads pixel bytes as blue, green, red.
  Picture.Row(1)[8] = 255, Picture.Row(1)[7] = 0, Picture.Row(1)[6] = 0;  // (2,1) red
  TSurface S(6, 4, beAntiAliased);
  // Drawn over 6 × 4, each picture pixel covers 2 × 2 device pixels. So (1,1) maps to picture
  // pixel (0,0), (5,3) to (2,1), and (3,1) to the untouched (1,0), which is expected white.
  S.Canvas.DrawBitmap(TPDFCanvasImage::FromBitmap(Picture), {0, 0}, {6, 0}, {0, 4});
  EXPECT_EQ(S.Pixel(1, 1), kBlack);
  EXPECT_EQ(S.Pixel(5, 3), kRedRGB);
  EXPECT_EQ(S.Pixel(3, 1), kWhite);
}

TEST(PictraImage, AlphaAndColourKeyLeaveThePageVisible) {
  TSurface S(4, 2, beAntiAliased);
  S.Canvas.SetFillColor(kBlue);
  FillRect(S.Canvas, 0, 0, 4, 2);
  // BGRA: opaque black, transparent black.
  const std::uint8_t Px[] = {0, 0, 0, 255, 0, 0, 0, 0};
  S.Canvas.DrawBitmap(Img(2, 1, 8, ipfBGRA32, Px), {0, 0}, {2, 0}, {0, 1});
  EXPECT_EQ(S.Pixel(0, 0), kBlack);
  EXPECT_EQ(S.Pixel(1, 0), kBlueRGB);
  // The page is repainted blue before the keyed picture is drawn.
  FillRect(S.Canvas, 0, 0, 4, 2);
  TPDFCanvasImage Keyed = Quad();
  Keyed.ColorKey = TPDFColorKeyRange{0x0000F0, 0x0000FF};  // reds
  S.Canvas.DrawBitmap(Keyed, {0, 0}, {4, 0}, {0, 2});     // upper row only shows
  // The key range covers the red picture pixel, so its quarter lets the blue page through while
  // the green quarter still draws.
  EXPECT_EQ(S.Pixel(0, 0), kBlueRGB);
  EXPECT_EQ(S.Pixel(2, 0), kGreenRGB);
}

TEST(PictraImage, InterpolationFollowsTheImageDrawingMode) {
  // Default settings draw pictures enlarged four times with nearest-neighbour sampling;
  // SmoothImages blends.
  for (bool Smooth : {false, true}) {
    TGDIPlusSettings Settings;
    Settings.SmoothImages = Smooth;
    TSurface S(8, 1, beAntiAliased, Settings);
    const std::uint8_t Px[] = {0, 0, 0, 255, 255, 255};
    // Two picture pixels spread over 8 device pixels is a 4× enlargement. Column 3 is the last of
    // the black half and column 4 the first of the white half.
    S.Canvas.DrawBitmap(Img(2, 1, 6, ipfBGR24, Px), {0, 0}, {8, 0}, {0, 1});
    if (Smooth) {
      EXPECT_GT(S.Gray(3, 0), 20);
      EXPECT_LT(S.Gray(3, 0), 235);
    } else {
      EXPECT_EQ(S.Gray(3, 0), 0);
      EXPECT_EQ(S.Gray(4, 0), 255);
    }
    // After DrawBitmap the canvas reports interpolation mode 4 in both cases. This matches the
    // vector modes for these settings in the set-up table below.
    EXPECT_EQ(S.Canvas.InterpolationMode(), 4);  // the vector modes are back
  }
}

TEST(PictraImage, TheScaleDecidesBetweenAveragedBlendedAndSharpPixels) {
  // Alternating black and white columns, drawn at several widths on default settings.
  const std::vector<std::uint8_t> Px = [] {
    std::vector<std::uint8_t> P;
    // Each picture pixel is three equal bytes: black for even columns and white for odd ones.
    for (int x = 0; x < 16; ++x) P.insert(P.end(), 3, x % 2 ? 255 : 0);
    return P;
  }();
  struct TCase { const char* Name; int Columns; int DeviceWidth; bool Interpolate; bool Mixed; } cases[] = {
      {"four columns a pixel: averaged", 16, 4, false, true},
      {"one to one: copied", 16, 16, false, false},
      {"enlarged 1.5 times: blended", 8, 12, false, true},
      {"enlarged 4 times: sharp", 4, 16, false, false},
      {"enlarged 4 times with Interpolate: blended", 4, 16, true, true},
  };
  for (const TCase& c : cases) {
    TSurface S(c.DeviceWidth, 1, beAntiAliased);
    TPDFCanvasImage I = Img(c.Columns, 1, 48, ipfBGR24, Px);
    I.Interpolate = c.Interpolate;
    S.Canvas.DrawBitmap(I, {0, 0}, {double(c.DeviceWidth), 0}, {0, 1});
    int mid = 0;
    // mid counts the inner pixels whose grey falls strictly between 40 and 215. The first and last
    // pixels are skipped to avoid edge effects.
    for (int x = 1; x + 1 < c.DeviceWidth; ++x) mid += S.Gray(x, 0) > 40 && S.Gray(x, 0) < 215;
    if (c.Mixed) EXPECT_GT(mid, 0) << c.Name;
    else EXPECT_EQ(mid, 0) << c.Name;
    // Only the first case has four picture columns per device pixel (4 × 4 = 16). There each
    // device pixel averages two black and two white columns to about 128.
    if (c.DeviceWidth * 4 == c.Columns * 1) {  // averaged: every pixel mid grey
      for (int x = 1; x + 1 < c.DeviceWidth; ++x) EXPECT_NEAR(S.Gray(x, 0), 128, 8) << c.Name << " x " << x;
    }
  }
}

// --- set-up ---------------------------------------------------------------------------

class TNoAntiAliasing : public TPDFPictra {
 protected:
  // Returning false makes UseGDIPlusModel pick the plain model, which the test below checks
  // through Model() == pmGDI.
  bool AntiAliasingUsable() const override { return false; }
};

TEST(PictraSetUp, AnUnusableAntiAliasingBackEndFallsBackToThePlainOne) {
  TPDFBitmap Bitmap(10, 10);
  {
    TNoAntiAliasing C;
    C.UseGDIPlusModel(Bitmap, {});
    EXPECT_EQ(C.Model(), pmGDI);
    C.SetFillColor(0);
    C.SetFillAlpha(0.5);
    C.BeginPath();
    // Half-pixel edges and half alpha would give grey on the anti-aliasing back end.
    AddRect(C, 2.5, 2.5, 6.5, 6.5);
    C.FillPath();
  }
  for (int x = 0; x < 10; ++x) {
    // Byte 3 × x is the first byte of pixel x in row 4, a row that runs through the square.
    const int G = Bitmap.Row(4)[3 * x];
    EXPECT_TRUE(G == 0 || G == 255) << x;
  }
}

TEST(PictraSetUp, TheCanvasStartsFromTheBitmapAndWritesBackPaddedRows) {
  TPDFBitmap Bitmap(5, 3);  // 15 bytes of pixels in rows of 16
  // Bytes 3 to 5 of row 1 are pixel (1,1).
  Bitmap.Row(1)[3] = 10, Bitmap.Row(1)[4] = 20, Bitmap.Row(1)[5] = 30;  // pixel (1,1)
  {
    TPDFPictra C;
    C.UseGDIPlusModel(Bitmap, {});
    C.SetFillColor(0x030201);
    // The fill covers column 4 in rows 0 to 2, which is bytes 12 to 14 of each row.
    FillRect(C, 4, 0, 5, 3);
  }
  const std::uint8_t* R = Bitmap.Row(1);
  // The preset bytes survive, so the canvas starts from the bitmap's content instead of a cleared
  // surface.
  EXPECT_EQ(R[3], 10);
  EXPECT_EQ(R[4], 20);
  EXPECT_EQ(R[5], 30);
  EXPECT_EQ(R[12], 3);  // blue, green, red of the filled column
  EXPECT_EQ(R[13], 2);
  EXPECT_EQ(R[14], 1);
  // Byte 0 of row 1 was never written, and the test expects the bitmap's starting value of 255
  // there.
  EXPECT_EQ(R[0], 255);
}

TEST(PictraSetUp, DrawingModesFollowTheSettings) {
  // Vector and Image hold SmoothingMode, InterpolationMode and PixelOffsetMode. Vector is read
  // after UseGDIPlusModel and Image after SetGDIPlusImageMode.
  struct Case {
    bool Smoothing, SmoothImages, Printing;
    int Override;  // SmoothingMode override, 0 = none
    std::array<int, 3> Vector, Image;
  };
  // Compared with the first row: the override 3 lowers only the vector smoothing mode from 4 to 3,
  // and printing gives 2 in all six places.
  const Case Cases[] = {
      {true, false, false, 0, {4, 4, 4}, {3, 5, 4}},
      {false, false, false, 0, {3, 5, 4}, {2, 4, 2}},
      {true, true, false, 0, {4, 4, 4}, {2, 6, 2}},
      {true, false, true, 0, {2, 2, 2}, {2, 2, 2}},   // printing keeps its modes for images
      {true, false, false, 3, {3, 4, 4}, {3, 5, 4}},
      {true, false, true, 3, {2, 2, 2}, {2, 2, 2}},   // overrides do not apply to printing
  };
  // One bitmap serves every case. Each case builds a new canvas on it and draws nothing.
  TPDFBitmap Bitmap(2, 2);
  for (const Case& K : Cases) {
    TGDIPlusSettings Settings;
    Settings.Smoothing = K.Smoothing;
    Settings.SmoothImages = K.SmoothImages;
    Settings.IsPrinting = K.Printing;
    Settings.SmoothingMode = K.Override;
    TPDFPictra C;
    C.UseGDIPlusModel(Bitmap, Settings);
    EXPECT_EQ((std::array<int, 3>{C.SmoothingMode(), C.InterpolationMode(), C.PixelOffsetMode()}), K.Vector);
    C.SetGDIPlusImageMode();
    EXPECT_EQ((std::array<int, 3>{C.SmoothingMode(), C.InterpolationMode(), C.PixelOffsetMode()}), K.Image);
  }
}

TEST(PictraSetUp, SmoothingOffDrawsAliasedOnTheAntiAliasingBackEnd) {
  TGDIPlusSettings Settings;
  Settings.Smoothing = false;
  TSurface S(10, 4, beAntiAliased, Settings);
  S.Canvas.SetFillColor(0);
  S.Canvas.SetFillAlpha(0.5);
  // Pixels 2 and 6 are the test, because of the half-pixel edges at 2.5 and 6.5. With smoothing
  // off they must come out whole, either white or the half-alpha grey near 127. They must never be
  // the 191 that half coverage at half alpha would give.
  FillRect(S.Canvas, 2.5, 0, 6.5, 4);
  for (int x = 0; x < 10; ++x) {
    const int G = S.Gray(x, 1);
    EXPECT_TRUE(G == 255 || std::abs(G - 127) <= 1) << x << " " << G;  // alpha stays
  }
}

}  // namespace
}  // namespace rastelle
