/*
 * Draws characters of an installed font by character code. A "CID:n" or "GID:n" key yields code n.
 * The primary source, and failing that the fallback, outlines that code into a TPDFGlyphOutline
 * through a sink. The result is cached per code.
 */
#include "pdf/fonts/PDFSimpleTrueTypeRasterizer.h"

#include "pdf/fonts/PDFGlyphKey.h"

namespace rastelle {

namespace {

class TOutlineSink : public TSystemOutlineSink {
 public:
  explicit TOutlineSink(TPDFGlyphOutline& Out) : FOut(Out) {}
  void MoveTo(double X, double Y) override { FOut.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { FOut.LineTo(X, Y); }
  // The outline stores a quadratic as an equivalent cubic.
  void QuadTo(double CX, double CY, double X, double Y) override { FOut.QuadTo(CX, CY, X, Y); }
  void CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) override {
    FOut.CurveTo(X1, Y1, X2, Y2, X3, Y3);
  }

 private:
  TPDFGlyphOutline& FOut;
};

}  // namespace

bool TPDFSimpleTrueTypeRasterizer::Load(const std::string& FileName, int FaceIndex) {
  FSource = TSystemGlyphSource::Open(FileName, FaceIndex);
  return FSource != nullptr;
}

void TPDFSimpleTrueTypeRasterizer::SetFallback(const std::string& FileName, int FaceIndex) {
  FFallback = TSystemGlyphSource::Open(FileName, FaceIndex);
}

std::uint32_t TPDFSimpleTrueTypeRasterizer::CharCodeOfKey(const std::string& Key) {
  const TPDFGlyphKey K = ParseGlyphKey(Key);
  return K.Kind == gkCID || K.Kind == gkGID ? K.Number : 0;
}

const TPDFGlyphOutline* TPDFSimpleTrueTypeRasterizer::GetGlyphOutline(const std::string& Key) {
  const std::uint32_t Code = CharCodeOfKey(Key);
  if (Code == 0 || !FSource) return nullptr;
  auto It = FShapes.find(Code);
  if (It == FShapes.end()) {
    TPDFGlyphOutline Shape;
    TOutlineSink Sink(Shape);
    if (!FSource->Outline(Code, Sink)) {
      // A failed attempt may have left partial commands, so the shape is cleared before the
      // fallback draws into the same sink.
      Shape = {};
      if (FFallback && !FFallback->Outline(Code, Sink)) Shape = {};
    }
    Shape.Finish();
    It = FShapes.emplace(Code, std::move(Shape)).first;
  }
  // Failures are cached as empty shapes, so an undrawable code is outlined only once and then
  // returns nullptr.
  return It->second.Empty() ? nullptr : &It->second;
}

}  // namespace rastelle
