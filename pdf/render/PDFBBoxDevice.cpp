/*
 * Paints nothing and only gathers the device-space bounding box of what would be painted, cut to
 * the current clip rectangle. Path calls grow FPath from the points visited after BeginPath;
 * PaintPath adds that box, widened by Margin, to FBounds and, when a clip is pending, narrows
 * FClip to it. GetCurrentClipRegion hands out numbered snapshots of FClip that SetClippingRegion
 * restores.
 */
#include "pdf/render/PDFBBoxDevice.h"

#include <algorithm>

#include "platform/Bitmap.h"

namespace rastelle {

namespace {

TPDFDeviceRect Intersection(const TPDFDeviceRect& A, const TPDFDeviceRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}

bool SameRect(const TPDFDeviceRect& A, const TPDFDeviceRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

}  // namespace

void TPDFBBoxDevice::BeginPage(TPDFBitmap& Bitmap, const TGDIPlusSettings& Settings, double PageHeight) {
  // Each page starts clipped to the whole bitmap.
  FClip = {0, 0, static_cast<double>(Bitmap.Width()), static_cast<double>(Bitmap.Height())};
}

void TPDFBBoxDevice::BeginPath() {
  FPathOpen = true;
  FHasSegments = false;
}

void TPDFBBoxDevice::Include(double X, double Y) {
  // The first segment seeds the box at the current point, so a moveto alone adds nothing.
  if (!FHasSegments) {
    FPath = {FX, FY, FX, FY};
    FHasSegments = true;
  }
  for (const double x : {FX, X}) FPath.Left = std::min(FPath.Left, x), FPath.Right = std::max(FPath.Right, x);
  for (const double y : {FY, Y}) FPath.Top = std::min(FPath.Top, y), FPath.Bottom = std::max(FPath.Bottom, y);
}

void TPDFBBoxDevice::MoveTo(double X, double Y) {
  FX = X;
  FY = Y;
}

void TPDFBBoxDevice::AddLineToPath(double X, double Y) {
  // Points count only inside an open path, but the current point is always tracked.
  if (FPathOpen) Include(X, Y);
  MoveTo(X, Y);
}

void TPDFBBoxDevice::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  // The curve lies within the hull of its control points.
  if (FPathOpen) {
    Include(AX, AY);
    Include(BX, BY);
    Include(EX, EY);
  }
  MoveTo(EX, EY);
}

void TPDFBBoxDevice::Add(const TPDFDeviceRect& Rect) {
  const TPDFDeviceRect shown = Intersection(Rect, FClip);
  if (shown.Empty()) return;
  FBounds = FBounds.Empty() ? shown
                            : TPDFDeviceRect{std::min(FBounds.Left, shown.Left), std::min(FBounds.Top, shown.Top),
                                             std::max(FBounds.Right, shown.Right), std::max(FBounds.Bottom, shown.Bottom)};
}

void TPDFBBoxDevice::PaintPath(double Margin) {
  // A negative Margin leaves the bounds untouched while still applying a pending clip.
  if (FHasSegments && Margin >= 0)
    Add({FPath.Left - Margin, FPath.Top - Margin, FPath.Right + Margin, FPath.Bottom + Margin});
  // A clip path with no segments clips everything away.
  if (FClipPending) FClip = FHasSegments ? Intersection(FClip, FPath) : TPDFDeviceRect{};
  FClipPending = FPathOpen = FHasSegments = false;
}

void TPDFBBoxDevice::FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                               TPDFPoint BottomLeft) {
  // The fourth corner completes the parallelogram: TopLeft (0,0), TopRight (10,2), BottomLeft
  // (-1,8) give (9,10) and a box from -1 to 10 across, 0 to 10 down.
  const TPDFPoint bottomRight{TopRight.X + BottomLeft.X - TopLeft.X, TopRight.Y + BottomLeft.Y - TopLeft.Y};
  TPDFDeviceRect r{TopLeft.X, TopLeft.Y, TopLeft.X, TopLeft.Y};
  for (const TPDFPoint& p : {TopRight, BottomLeft, bottomRight}) {
    r.Left = std::min(r.Left, p.X), r.Right = std::max(r.Right, p.X);
    r.Top = std::min(r.Top, p.Y), r.Bottom = std::max(r.Bottom, p.Y);
  }
  Add(r);
}

TPDFClipRegion TPDFBBoxDevice::GetCurrentClipRegion() {
  // A snapshot is added only when the clip differs from the last one; the handle is its 1-based
  // index.
  if (FSnapshots.empty() || !SameRect(FSnapshots.back(), FClip)) FSnapshots.push_back(FClip);
  return static_cast<TPDFClipRegion>(FSnapshots.size());
}

void TPDFBBoxDevice::SetClippingRegion(TPDFClipRegion Region) {
  // Handles outside 1..count, including 0, leave the clip unchanged.
  if (Region >= 1 && Region <= FSnapshots.size()) FClip = FSnapshots[Region - 1];
}

}  // namespace rastelle
