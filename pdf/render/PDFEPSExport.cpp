/*
 * Turns drawing calls into PostScript text lines held in FBuffer, each passing through Add;
 * SaveToStream later joins them. StartDocument must run first: it clears all state and writes the
 * header and the abbreviation definitions that later lines such as "m", "l" and "q" rely on.
 * FinishDocument runs last and splices custom-colour comments in before "%%EndComments". Colour
 * commands are checked against FLastColor, which q and Q save and restore on FColorStack so the
 * check follows the PostScript graphics state. The canvas overrides forward to the PS operations
 * while tracking the current point and figure start.
 */
#include "pdf/render/PDFEPSExport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rastelle {

namespace {

// Each entry binds a short name to a PostScript operator; every path, state and paint line written
// later uses these names, so they must be defined before any drawing line.
constexpr const char* kAbbreviations[] = {
    "/c { curveto } def", "/cm { concat } def",  "/cp { currentpoint } def", "/f { fill } def",
    "/f* { eofill } def", "/h { closepath } def", "/j { setlinejoin } def",   "/J { setlinecap } def",
    "/l { lineto } def",  "/m { moveto } def",    "/M { setmiterlimit } def", "/n { newpath } def",
    "/q { gsave } def",   "/Q { grestore } def",  "/s { stroke } def",        "/w { setlinewidth } def",
    "/W { clip } def",    "/W* { eoclip } def",
};

// Nearest integer, halves to even, kept inside the range a long long holds.
long long RoundEven(double V) {
  // NaN and infinities become 0, so bounding-box and number text stays numeric.
  if (!std::isfinite(V)) return 0;
  // The clamp to ±9e18 sits inside the long long range, so the cast cannot overflow; in the
  // default rounding mode nearbyint sends halves to even: 2.5 gives 2, 3.5 gives 4.
  return static_cast<long long>(std::nearbyint(std::clamp(V, -9.0e18, 9.0e18)));
}

std::string Int(long long V) { return std::to_string(V); }

}  // namespace

// Works on the value times 10000 as an integer. Example: 12.5 gives 125000, then "12.5000" after
// the point is inserted, then "12.5" once trailing zeros go.
std::string TPDFEPSExport::FormatNumber(double Value) {
  // Beyond ±1e14 the four decimals no longer fit the integer; such values are junk anyway.
  const long long scaled = RoundEven(std::clamp(std::isfinite(Value) ? Value : 0.0, -1e14, 1e14) * 10000);
  // Tiny values such as 0.00004 also round to 0 here, so no "-0" or bare point is produced.
  if (scaled == 0) return "0";
  std::string digits = std::to_string(scaled < 0 ? -scaled : scaled);
  // Padding to five digits keeps a digit before the point: -0.25 gives 2500, then "02500", then
  // "0.2500", and finally "-0.25".
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  digits.insert(digits.size() - 4, 1, '.');
  while (digits.back() == '0') digits.pop_back();
  // All-zero decimals leave a bare point: 100 gives "100.0000", then "100.", then "100".
  if (digits.back() == '.') digits.pop_back();
  return scaled < 0 ? "-" + digits : digits;
}

// Only one trailing space is dropped, which cleans lines whose parts each end in a separator.
void TPDFEPSExport::Add(std::string Line) {
  if (!Line.empty() && Line.back() == ' ') Line.pop_back();
  FBuffer.push_back(std::move(Line));
}

// Appends to Out without clearing it.
void TPDFEPSExport::SaveToStream(std::string& Out) const {
  for (const std::string& line : FBuffer) {
    Out += line;
    Out += "\r\n";
  }
}

// --- document frame ---------------------------------------------------------------------

void TPDFEPSExport::StartDocument(double Top, double Right, double Bottom, double Left) {
  // Everything written earlier is discarded, so one exporter can produce documents one after
  // another.
  FBuffer.clear();
  FImages.clear();
  FCustomColors.clear();
  FColorStack.clear();
  FX = FY = FStartX = FStartY = 0;
  // No colour has been written: the first command is written whatever it is (a command
  // standing in for "none" would drop a first colour equal to it).
  FLastColor.clear();
  Add("%!PS-Adobe-3.0 EPSF-3.0");
  // The box is written left, bottom, right, top, each rounded half to even (612.5 gives 612),
  // though the parameters arrive top first.
  Add("%%BoundingBox: " + Int(RoundEven(Left)) + " " + Int(RoundEven(Bottom)) + " " + Int(RoundEven(Right)) + " " +
      Int(RoundEven(Top)));
  Add("%%Creator: (Folio PDF Library DVer)");
  Add("%%DocumentProcessColors: (Cyan) (Magenta) (Yellow) (Black)");
  // FinishDocument searches for this exact line to place the custom-colour comments.
  Add("%%EndComments");
  Add("%%LorvanePDFLibrary-Start");
  for (const char* line : kAbbreviations) Add(line);
  Add("%%LorvanePDFLibrary-End");
}

void TPDFEPSExport::FinishDocument() {
  // If StartDocument never wrote the marker, only "%%EOF" is added.
  const auto end = std::find(FBuffer.begin(), FBuffer.end(), "%%EndComments");
  if (end != FBuffer.end()) {
    std::vector<std::string> comments;
    // Takes the parenthesised name, parentheses included, from each recorded command; a command
    // without a ")" after its "(" yields an empty name. The first entry carries the keyword and
    // later ones use the "%%+ " continuation.
    for (std::size_t i = 0; i < FCustomColors.size(); ++i) {
      const std::string& command = FCustomColors[i];
      const std::size_t open = command.find('('), close = command.find(')');
      const std::string name = open != std::string::npos && close != std::string::npos && close > open
                                   ? command.substr(open, close - open + 1)
                                   : std::string();
      comments.push_back((i == 0 ? "%%DocumentCustomColors: " : "%%+ ") + name);
    }
    for (std::size_t i = 0; i < FCustomColors.size(); ++i) {
      const std::string& command = FCustomColors[i];
      // Keeps the command up to and including ")", which is the colour values followed by the
      // name.
      const std::size_t close = command.find(')');
      comments.push_back((i == 0 ? "%%CMYKCustomColor: " : "%%+ ") +
                         command.substr(0, close == std::string::npos ? command.size() : close + 1));
    }
    // Inserting before the marker keeps the new lines inside the header comments; nothing changes
    // FBuffer between the find and this insert, so the iterator is still valid.
    FBuffer.insert(end, comments.begin(), comments.end());
  }
  Add("%%EOF");
}

// --- path and painting ------------------------------------------------------------------

void TPDFEPSExport::PSMoveTo(double X, double Y) { Add(Point(X, Y) + " m"); }
void TPDFEPSExport::PSLineTo(double X, double Y) { Add(Point(X, Y) + " l"); }

void TPDFEPSExport::PSCurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  Add(Point(X1, Y1) + " " + Point(X2, Y2) + " " + Point(X3, Y3) + " c");
}

void TPDFEPSExport::PSCurveToV(double X2, double Y2, double X3, double Y3) {
  // "cp" pushes the current point, which becomes the first control point.
  Add("cp " + Point(X2, Y2) + " " + Point(X3, Y3) + " c");
}

void TPDFEPSExport::PSCurveToY(double X1, double Y1, double X3, double Y3) {
  // The end point is repeated to stand in for the second control point.
  Add(Point(X1, Y1) + " " + Point(X3, Y3) + " " + Point(X3, Y3) + " c");
}

void TPDFEPSExport::PSNewPath() { Add("n"); }
void TPDFEPSExport::PSClosePath() { Add("h"); }
void TPDFEPSExport::PSFill(bool EvenOdd) { Add(EvenOdd ? "f*" : "f"); }
void TPDFEPSExport::PSStroke() { Add("s"); }
void TPDFEPSExport::PSClip(bool EvenOdd) { Add(EvenOdd ? "W*" : "W"); }

// "clippath" replaces the current path, so q … Q keeps the path being built, and using the
// save/restore pair also keeps FColorStack balanced.
void TPDFEPSExport::PSFillClip() {
  PSSaveGraphicsState();
  Add("clippath f");
  PSRestoreGraphicsState();
}

void TPDFEPSExport::PSConcat(double A, double B, double C, double D, double E, double F) {
  Add("[ " + FormatNumber(A) + " " + FormatNumber(B) + " " + FormatNumber(C) + " " + FormatNumber(D) + " " +
      FormatNumber(E) + " " + FormatNumber(F) + " ] cm");
}

void TPDFEPSExport::PSSaveGraphicsState() {
  Add("q");
  // Q pops this entry to put back the colour that was in force at q.
  FColorStack.push_back(FLastColor);
}

void TPDFEPSExport::PSRestoreGraphicsState() {
  Add("Q");
  // A Q without a matching q still writes "Q" but leaves FLastColor as it is.
  if (!FColorStack.empty()) {
    FLastColor = std::move(FColorStack.back());
    FColorStack.pop_back();
  }
}

void TPDFEPSExport::PSSetLineWidth(double Width) { Add(FormatNumber(Width > 1000 ? 1.0 : Width) + " w"); }
void TPDFEPSExport::PSSetLineCap(int Cap) { Add(Int(Cap) + " J"); }
void TPDFEPSExport::PSSetLineJoin(int Join) { Add(Int(Join) + " j"); }
void TPDFEPSExport::PSSetMiterLimit(double Limit) { Add(FormatNumber(Limit) + " M"); }

void TPDFEPSExport::PSSetLineDash(const std::vector<double>& Dashes, double Phase) {
  std::string line = "[ ";
  for (double d : Dashes) line += FormatNumber(d) + " ";
  // An empty list gives "[ ] phase setdash", which is a solid line.
  Add(line + "] " + FormatNumber(Phase) + " setdash");
}

void TPDFEPSExport::PSSetColor(const std::string& Command) {
  // The match is on exact text: "1 setgray" and "1.0 setgray" count as different colours.
  if (Command == FLastColor) return;
  Add(Command);
  FLastColor = Command;
  // Custom colours are recognised by the operator name in the command; each distinct command is
  // recorded once, in order of first use, for FinishDocument.
  if (Command.find("findcmykcustomcolor") != std::string::npos &&
      std::find(FCustomColors.begin(), FCustomColors.end(), Command) == FCustomColors.end())
    FCustomColors.push_back(Command);
}

// --- images --------------------------------------------------------------------------------

void TPDFEPSExport::PSImageFromBitmap(const TPDFEPSBitmap& Bitmap, const TPDFEPSBitmap* Mask, bool Stencil,
                                      std::string_view NameView) {
  // An invalid bitmap writes nothing and is not recorded in FImages.
  if (!Bitmap.Valid()) return;
  const std::string name(NameView);
  FImages.push_back(name);
  const std::string streamHead = "currentfile /ASCII85Decode filter /FlateDecode filter";
  TPDFEPSBitmap mask;
  if (Mask) mask = EPSDitheredMask(*Mask);
  // The mask is used only when the dithered result is valid; otherwise the image is drawn without
  // one.
  const bool masked = mask.Valid();
  // The matrix [W 0 0 -H 0 H] maps user point (0, 1) to image (0, 0), so row 0 lands at the top of
  // the unit square.
  auto matrix = [](const TPDFEPSBitmap& B) {
    return "/ImageMatrix [ " + Int(B.Width) + " 0 0 " + Int(-static_cast<long long>(B.Height)) + " 0 " +
           Int(B.Height) + " ] def";
  };
  // The filter chain leaves the stream on the operand stack, so "exch def" binds it to a name;
  // ReusableStreamDecode buffers it so it can be rewound when the image is drawn.
  if (masked) {
    Add(streamHead);
    Add("/ReusableStreamDecode filter");
    Add(EPSEncodeData(EPSImageRows(mask)));
    Add("/maskstreamfor" + name + " exch def");
  }
  Add(streamHead);
  Add("/ReusableStreamDecode filter");
  Add(EPSEncodeData(EPSImageRows(Bitmap)));
  Add("/datastreamfor" + name + " exch def");

  const int bits = Bitmap.BitsPerPixel;
  // 24 bits map to RGB and 32 to CMYK; 1 and 8 bits are gray.
  Add(bits == 24 ? "/DeviceRGB setcolorspace" : bits == 32 ? "/DeviceCMYK setcolorspace" : "/DeviceGray setcolorspace");
  Add("/ImageDataDictionaryfor" + name + " 8 dict def");
  Add("ImageDataDictionaryfor" + name + " begin");
  Add("/ImageType 1 def");
  Add("/Width " + Int(Bitmap.Width) + " def");
  Add("/Height " + Int(Bitmap.Height) + " def");
  Add(bits == 1 ? "/BitsPerComponent 1 def" : "/BitsPerComponent 8 def");
  Add("/DataSource datastreamfor" + name + " def");
  Add("/MultipleDataSources false def");
  Add(matrix(Bitmap));
  // A non-stencil 1-bit image is inverted by [1 0], so a set bit paints black; a stencil keeps [0
  // 1].
  if (bits == 8 || (bits == 1 && Stencil)) Add("/Decode [ 0 1 ] def");
  else if (bits == 1) Add("/Decode [ 1 0 ] def");
  else if (bits == 24) Add("/Decode [ 0 1 0 1 0 1 ] def");
  else Add("/Decode [ 0 1 0 1 0 1 0 1 ] def");
  Add("end");

  if (masked) {
    Add("/ImageMaskDictionaryfor" + name + " 8 dict def");
    Add("ImageMaskDictionaryfor" + name + " begin");
    Add("/ImageType 1 def");
    // The mask has twice the pixel count each way, but its own matrix maps it onto the same unit
    // square, giving a finer mask grid.
    Add("/Width " + Int(mask.Width) + " def");
    Add("/Height " + Int(mask.Height) + " def");
    Add("/BitsPerComponent 1 def");
    Add("/DataSource maskstreamfor" + name + " def");
    Add("/MultipleDataSources false def");
    Add(matrix(mask));
    Add("/Decode [ 1 0 ] def");
    Add("end");
    Add("/MaskedImageDictionaryfor" + name + " 7 dict def");
    Add("MaskedImageDictionaryfor" + name + " begin");
    Add("/ImageType 3 def");
    Add("/InterleaveType 3 def");
    Add("/MaskDict ImageMaskDictionaryfor" + name + " def");
    Add("/DataDict ImageDataDictionaryfor" + name + " def");
    Add("end");
    // Both streams are rewound so that image reads them from the start.
    Add("maskstreamfor" + name + " resetfile");
    Add("datastreamfor" + name + " resetfile");
    Add("MaskedImageDictionaryfor" + name + " image");
  } else {
    Add("datastreamfor" + name + " resetfile");
    Add("ImageDataDictionaryfor" + name + " image");
  }
}

// --- the drawing canvas ------------------------------------------------------------------

void TPDFEPSExport::BeginPath() { PSNewPath(); }

void TPDFEPSExport::MoveTo(double X, double Y) {
  PSMoveTo(X, Y);
  SetCurrentPoint(X, Y);
  // ClosePath returns the current point here.
  FStartX = X, FStartY = Y;
}

void TPDFEPSExport::AddLineToPath(double X, double Y) {
  PSLineTo(X, Y);
  SetCurrentPoint(X, Y);
}

void TPDFEPSExport::AddBezierToPath(double AX, double AY, double BX, double BY, double EX, double EY) {
  PSCurveTo(AX, AY, BX, BY, EX, EY);
  SetCurrentPoint(EX, EY);
}

void TPDFEPSExport::AddQBezierToPath(double QX, double QY, double EX, double EY) {
  // A quadratic is raised to a cubic with controls at P + 2/3(Q − P) and E + 2/3(Q − E), P being
  // the current point FX, FY. Example: P (0,0), Q (3,3), E (6,0) gives (2,2), (4,2), (6,0).
  AddBezierToPath(FX + 2.0 / 3.0 * (QX - FX), FY + 2.0 / 3.0 * (QY - FY), QX + (EX - QX) / 3.0,
                  QY + (EY - QY) / 3.0, EX, EY);
}

void TPDFEPSExport::ClosePath() {
  PSClosePath();
  // Matches closepath, which moves the current point back to where the figure began.
  SetCurrentPoint(FStartX, FStartY);
}

void TPDFEPSExport::StrokePath() { PSStroke(); }
void TPDFEPSExport::FillPath() { PSFill(false); }

void TPDFEPSExport::StrokeAndFillPath() {
  PSSaveGraphicsState();
  PSFill(false);
  PSRestoreGraphicsState();
  PSStroke();
}

}  // namespace rastelle
