#pragma once
// Glyph outlines of an installed font file by character code, through FreeType: the
// service that draws non-embedded CJK fonts from the installed same-script fonts.
// A source belongs to one thread at a time; separate sources may be used in parallel.
#include <cstdint>
#include <memory>
#include <string>

namespace rastelle {

// Receives one outline in 1000 units per em, y upwards; contours are not closed
// explicitly, every MoveTo after the first starts a new one.
class TSystemOutlineSink {
 public:
  virtual ~TSystemOutlineSink() = default;
  virtual void MoveTo(double X, double Y) = 0;
  virtual void LineTo(double X, double Y) = 0;
  virtual void QuadTo(double CX, double CY, double X, double Y) = 0;
  virtual void CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) = 0;
};

class TSystemGlyphSource {
 public:
  // Opens face FaceIndex of an installed font file; nullptr when it cannot be read.
  static std::unique_ptr<TSystemGlyphSource> Open(const std::string& FileName, int FaceIndex);
  virtual ~TSystemGlyphSource() = default;
  // Sends the outline of the glyph the font's Unicode cmap gives CharCode; false (and
  // nothing sent) when the font has no glyph for it or the outline cannot be read.
  virtual bool Outline(std::uint32_t CharCode, TSystemOutlineSink& Sink) = 0;
  // The horizontal advance of that glyph in 1000 units per em; 0 when none.
  virtual double Advance(std::uint32_t CharCode) = 0;
};

}  // namespace rastelle
