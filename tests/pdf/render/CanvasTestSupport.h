#pragma once
// Small drawing surfaces for canvas tests: a white bitmap with a canvas on it, and
// pixel read-back in R, G, B order.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "pdf/render/PDFPictra.h"
#include "platform/Bitmap.h"

namespace rastelle::test {

using TRGB = std::array<int, 3>;

inline constexpr TRGB kWhite{255, 255, 255};
inline constexpr TRGB kBlack{0, 0, 0};

enum TBackEnd { beAntiAliased, bePlain };

inline const char* BackEndName(TBackEnd B) { return B == beAntiAliased ? "aa" : "plain"; }

struct TSurface {
  TPDFBitmap Bitmap;  // declared first: the canvas flushes into it when destroyed
  TPDFPictra Canvas;

  TSurface(int Width, int Height, TBackEnd BackEnd, const TGDIPlusSettings& Settings = {})
      : Bitmap(Width, Height) {
    if (BackEnd == beAntiAliased)
      Canvas.UseGDIPlusModel(Bitmap, Settings);
    else
      Canvas.UseGDIModel(Bitmap);
  }

  TRGB Pixel(int X, int Y) {
    Canvas.Flush();
    const std::uint8_t* P = Bitmap.Row(Y) + 3 * X;
    return {P[2], P[1], P[0]};
  }
  int Gray(int X, int Y) { return Pixel(X, Y)[0]; }  // red channel, for grey scenes
};

inline void AddRect(TPDFPictra& C, double X0, double Y0, double X1, double Y1) {
  C.MoveTo(X0, Y0);
  C.AddLineToPath(X1, Y0);
  C.AddLineToPath(X1, Y1);
  C.AddLineToPath(X0, Y1);
  C.ClosePath();
}

inline void FillRect(TPDFPictra& C, double X0, double Y0, double X1, double Y1) {
  C.BeginPath();
  AddRect(C, X0, Y0, X1, Y1);
  C.FillPath();
}

inline TPDFCanvasImage Img(int Width, int Height, std::size_t Stride, TPDFImagePixelFormat Format,
                           std::span<const std::uint8_t> Pixels) {
  TPDFCanvasImage I;
  I.Width = Width, I.Height = Height, I.Stride = Stride, I.Format = Format, I.Pixels = Pixels;
  return I;
}

inline bool Near(const TRGB& A, const TRGB& B, int Tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(A[i] - B[i]) > Tolerance) return false;
  return true;
}

}  // namespace rastelle::test
