#include "pdf/render/PDFEPSCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "pdf/render/PDFColorSpaces.h"

namespace rastelle {

namespace {

bool IsIdentity(const TPDFXForm& M) noexcept {
  return M.eM11 == 1 && M.eM12 == 0 && M.eM21 == 0 && M.eM22 == 1 && M.eDx == 0 && M.eDy == 0;
}

std::string RGBCommand(std::uint32_t Color) {
  auto unit = [Color](int Shift) { return TPDFEPSExport::FormatNumber(((Color >> Shift) & 0xFF) / 255.0); };
  return unit(0) + " " + unit(8) + " " + unit(16) + " setrgbcolor";
}

// Components as a PostScript colour command starts: each number and a space.
std::string Numbers(std::span<const double> Values) {
  std::string text;
  for (double v : Values) text += TPDFEPSExport::FormatNumber(v) + " ";
  return text;
}

// A tint space's command, or empty where the colour value is to be written instead: for
// the stand-in of alternate spaces without a command of their own (unless the colour is
// that very grey), and for custom colours of several components, which "setcustomcolor"
// (one tint) cannot take.
std::string TintCommand(std::string Text, std::uint32_t Color, int Components) {
  if (Text == kNoTintCommand && Color != 0x808080) return {};
  if (Components != 1 && Text.find("setcustomcolor") != std::string::npos) return {};
  return Text;
}

// The PostScript command of a colour the content gave, whose value is Color; empty where
// the colour value is to be written instead (Indexed and Lab colours, patterns).
std::string GivenCommand(const TPDFGivenColor& Given, std::uint32_t Color) {
  const std::span<const double> values = Given.Values();
  switch (Given.Space.Family()) {
    case TPDFColorFamily::DeviceGray: return Numbers(values) + "setgray";
    case TPDFColorFamily::DeviceRGB: return Numbers(values) + "setrgbcolor";
    case TPDFColorFamily::DeviceCMYK: return Numbers(values) + "setcmykcolor";
    case TPDFColorFamily::Separation:
      if (const auto* sep = Given.Space.Separation(); sep && !values.empty())
        return TintCommand(sep->PostScriptCommand(values[0]), Color, 1);
      return {};
    case TPDFColorFamily::DeviceN:
      if (const auto* devn = Given.Space.DeviceN())
        return TintCommand(devn->PostScriptCommand(TDoubles(values.begin(), values.end())), Color, devn->ComponentCount());
      return {};
    default: return {};
  }
}

// The picture as the exporter takes it: 8-bit grey when every pixel is grey, else 24-bit;
// the mask (8-bit coverage, 255 shows) when some pixel is not fully shown.
struct TEPSPicture {
  TPDFEPSBitmap Data;
  TPDFEPSBitmap Mask;
  bool HasMask = false;
};

bool InKeyRange(const std::uint8_t* BGR, const TPDFColorKeyRange& Key) {
  for (int c = 0; c < 3; ++c) {
    const int low = static_cast<int>(Key.Low >> (8 * c) & 0xFF), high = static_cast<int>(Key.High >> (8 * c) & 0xFF);
    const int v = BGR[2 - c];  // the key holds red in its low byte
    if (v < low || v > high) return false;
  }
  return true;
}

using TBGRA = std::array<std::uint8_t, 4>;

// One pixel of any picture format as blue, green, red and alpha, colours not premultiplied.
TBGRA StraightBGRA(const std::uint8_t* Src, TPDFImagePixelFormat Format) {
  switch (Format) {
    case ipfBGR24: return {Src[0], Src[1], Src[2], 255};
    case ipfBGRA32: return {Src[0], Src[1], Src[2], Src[3]};
    default: break;
  }
  const std::uint32_t w = LoadPixelWord(Src);
  const std::uint32_t a = Format == ipfARGB32 ? w >> 24 : 255;
  auto channel = [&](int Shift) {
    const std::uint32_t c = (w >> Shift) & 0xFF;
    if (a == 255 || a == 0) return static_cast<std::uint8_t>(a ? c : 0);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {channel(0), channel(8), channel(16), static_cast<std::uint8_t>(a)};
}

TEPSPicture PictureOf(const TPDFCanvasImage& Image) {
  TEPSPicture p;
  const int w = Image.Width, h = Image.Height, bpp = Image.BytesPerPixel();
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  bool grey = true;
  p.Data = {w, h, 24, std::vector<std::uint8_t>(pixels * 3)};
  p.Mask = {w, h, 8, std::vector<std::uint8_t>(pixels, 255)};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = Image.Pixels.data() + static_cast<std::size_t>(y) * Image.Stride;
    for (int x = 0; x < w; ++x, src += bpp) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      const TBGRA c = StraightBGRA(src, Image.Format);
      std::copy(c.begin(), c.begin() + 3, p.Data.Pixels.begin() + static_cast<std::ptrdiff_t>(i * 3));
      grey = grey && c[0] == c[1] && c[1] == c[2];
      std::uint8_t shown = c[3];
      if (Image.ColorKey && InKeyRange(c.data(), *Image.ColorKey)) shown = 0;
      p.Mask.Pixels[i] = shown;
      p.HasMask = p.HasMask || shown != 255;
    }
  }
  if (grey) {
    TPDFEPSBitmap g{w, h, 8, std::vector<std::uint8_t>(pixels)};
    for (std::size_t i = 0; i < pixels; ++i) g.Pixels[i] = p.Data.Pixels[i * 3];
    p.Data = std::move(g);
  }
  return p;
}

}  // namespace

std::string TPDFEPSCanvas::ColorCommand(const TColorCommand& Given, std::uint32_t Color) {
  return !Given.Command.empty() && Given.Color == Color ? Given.Command : RGBCommand(Color);
}

// --- paths: written as they come --------------------------------------------------------

void TPDFEPSCanvas::BeginPath() {
  FPathOpen = true;
  FHasSegments = false;
  FExport.BeginPath();
}

void TPDFEPSCanvas::MoveTo(double X, double Y) { FExport.MoveTo(X, Y); }

void TPDFEPSCanvas::AddLineToPath(double X, double Y) {
  FHasSegments = FHasSegments || FPathOpen;
  FExport.AddLineToPath(X, Y);
}

void TPDFEPSCanvas::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  FHasSegments = FHasSegments || FPathOpen;
  FExport.AddBezierToPath(AX, AY, BX, BY, EX, EY);
}

void TPDFEPSCanvas::ClosePath() { FExport.ClosePath(); }

// --- painting -------------------------------------------------------------------------------

void TPDFEPSCanvas::PrepareFill(const TPDFFillStyle& Style) {
  if (Style.Alpha < 1) FMetTransparency = true;
  // A pattern paints in the last solid colour.
  if (!Style.Pattern) FFillColor = Style.Color & 0xFFFFFF;
  if (Style.GivenColor) FFill = {GivenCommand(*Style.GivenColor, Style.Color), FFillColor};
  FExport.PSSetColor(ColorCommand(FFill, FFillColor));
}

void TPDFEPSCanvas::PrepareStroke(const TPDFStrokeStyle& Style) {
  if (Style.Alpha < 1) FMetTransparency = true;
  const std::uint32_t color = Style.Color & 0xFFFFFF;
  if (Style.GivenColor) FStroke = {GivenCommand(*Style.GivenColor, Style.Color), color};
  FExport.PSSetColor(ColorCommand(FStroke, color));
  TLineState want;
  want.Width = std::isfinite(Style.Width) ? Style.Width : 1.0;
  want.Cap = std::clamp(Style.Cap, 0, 2);
  want.Join = std::clamp(Style.Join, 0, 2);
  want.MiterLimit = std::isfinite(Style.MiterLimit) ? std::max(1.0, Style.MiterLimit) : 10.0;
  // The style holds dashes in pen widths; PostScript takes user-space lengths.
  const double unit = want.Width > 0 ? want.Width : 1.0;
  for (float d : Style.Dashes) want.Dashes.push_back(std::isfinite(d) ? std::max(0.0, d * unit) : 0.0);
  want.Phase = std::isfinite(Style.DashPhase) ? Style.DashPhase * unit : 0.0;
  if (std::all_of(want.Dashes.begin(), want.Dashes.end(), [](double d) { return d == 0; })) {
    want.Dashes.clear();
    want.Phase = 0;
  }
  if (want.Width != FLine.Width) FExport.PSSetLineWidth(want.Width);
  if (want.Cap != FLine.Cap) FExport.PSSetLineCap(want.Cap);
  if (want.Join != FLine.Join) FExport.PSSetLineJoin(want.Join);
  if (want.MiterLimit != FLine.MiterLimit) FExport.PSSetMiterLimit(want.MiterLimit);
  if (want.Dashes != FLine.Dashes || want.Phase != FLine.Phase) FExport.PSSetLineDash(want.Dashes, want.Phase);
  FLine = want;
}

void TPDFEPSCanvas::Fill(const TPDFFillStyle& Style) {
  PrepareFill(Style);
  FExport.PSFill(Style.Rule == pfAlternate);
  EndPath();
}

void TPDFEPSCanvas::Stroke(const TPDFStrokeStyle& Style) {
  PrepareStroke(Style);
  FExport.PSStroke();
  EndPath();
}

void TPDFEPSCanvas::FillAndStroke(const TPDFFillStyle& Fill, const TPDFStrokeStyle& Stroke) {
  // The fill runs inside q … Q so that the path is still there for the stroke.
  PrepareFill(Fill);
  FExport.PSSaveGraphicsState();
  FExport.PSFill(Fill.Rule == pfAlternate);
  FExport.PSRestoreGraphicsState();
  PrepareStroke(Stroke);
  FExport.PSStroke();
  EndPath();
}

void TPDFEPSCanvas::NullPath() {
  FExport.PSNewPath();
  EndPath();
}

void TPDFEPSCanvas::SetClippingPath(TPDFFillMode Mode) { FExport.PSClip(Mode == pfAlternate); }

void TPDFEPSCanvas::FillShading(const TPDFFillStyle& Style) {
  PrepareFill(Style);
  FExport.PSFillClip();
}

void TPDFEPSCanvas::SaveState() {
  FExport.PSSaveGraphicsState();
  FSaved.push_back(FLine);
}

void TPDFEPSCanvas::RestoreState() {
  if (FSaved.empty()) return;
  FExport.PSRestoreGraphicsState();
  FLine = std::move(FSaved.back());
  FSaved.pop_back();
}

void TPDFEPSCanvas::BeginRun(const TPDFXForm& Matrix) {
  SaveState();
  FRunDepths.push_back(SaveDepth());
  if (!IsIdentity(Matrix)) FExport.PSConcat(Matrix);
}

void TPDFEPSCanvas::EndRun() {
  if (FRunDepths.empty()) return;
  const std::size_t depth = FRunDepths.back();
  FRunDepths.pop_back();
  while (SaveDepth() >= depth && SaveDepth() > 0) RestoreState();
}

// --- images -----------------------------------------------------------------------------------

void TPDFEPSCanvas::FillImage(const TPDFCanvasImage& Image, TPDFPoint TopLeft, TPDFPoint TopRight,
                              TPDFPoint BottomLeft) {
  if (!Image.Valid()) return;
  // The unit square of the image onto the parallelogram: (0, 0) is the bottom-left corner.
  const TPDFXForm m{TopRight.X - TopLeft.X, TopRight.Y - TopLeft.Y, TopLeft.X - BottomLeft.X,
                    TopLeft.Y - BottomLeft.Y, BottomLeft.X, BottomLeft.Y};
  const bool identity = IsIdentity(m);
  const TEPSPicture picture = PictureOf(Image);
  if (!identity) {
    SaveState();
    FExport.PSConcat(m);
  }
  FExport.PSImageFromBitmap(picture.Data, picture.HasMask ? &picture.Mask : nullptr, false,
                            "Img" + std::to_string(++FImageCount));
  if (!identity) RestoreState();
}

}  // namespace rastelle
