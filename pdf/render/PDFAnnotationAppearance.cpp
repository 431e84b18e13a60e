/*
 * Builds PDF content-stream text that draws markup annotations from their own entries.
 * SynthesizedAppearance picks a builder by Subtype; each builder reads Rect, C, IC, BS or Border,
 * RD, QuadPoints, InkList or DA through the shared helpers (Numbers, BorderOf, ColorOperator,
 * RectOf) and appends operators whose numbers Put writes with a trailing space. An empty result
 * means nothing to draw. Content for an annotation with opacity below 1 starts with "/Opacity gs",
 * which names the graphics state AnnotationResources emits for that same opacity, so both must be
 * built with the annotation's AnnotationOpacity.
 */
#include "pdf/render/PDFAnnotationAppearance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFParser.h"
#include "pdf/core/PDFTextString.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// The numbers of an array (references followed); what is not a finite number is skipped.
std::vector<double> Numbers(TPDFObject* Value) {
  std::vector<double> out;
  auto* a = PDFResolveAs<TPDFArray>(Value);
  if (!a) return out;
  // The item count is capped at kMaxAnnotationPathNumbers, so an oversized array yields at most
  // that many numbers.
  for (std::size_t i = 0; i < a->Count() && i < limits::kMaxAnnotationPathNumbers; ++i)
    if (auto* n = PDFResolveAs<TPDFNumeric>(a->Items(static_cast<std::int64_t>(i))); n && std::isfinite(n->AsDouble()))
      out.push_back(n->AsDouble());
  return out;
}

// The trailing space lets operands and operators be concatenated without further separators.
void Put(std::string& Out, double V) {
  AppendPDFNumber(Out, V, 3);
  Out += ' ';
}

void PutPoint(std::string& Out, double X, double Y, const char* Op) {
  Put(Out, X);
  Put(Out, Y);
  Out += Op;
  Out += '\n';
}

// The colour operator for an array of 1, 3 or 4 components; nothing for an empty array
// (no colour) or any other count.
std::string ColorOperator(const std::vector<double>& C, bool Stroke) {
  std::string out;
  // The component count chooses the colour space: 1 grey (g), 3 RGB (rg), 4 CMYK (k).
  const char* op = C.size() == 1 ? "g" : C.size() == 3 ? "rg" : C.size() == 4 ? "k" : nullptr;
  if (!op) return out;
  for (double v : C) Put(out, std::clamp(v, 0.0, 1.0));
  // The stroking form is the upper-case operator, told apart by its first letter: g gives G, rg
  // gives RG, k gives K.
  out += Stroke ? std::string(op[0] == 'g' ? "G" : op[0] == 'r' ? "RG" : "K") : std::string(op);
  out += '\n';
  return out;
}

// C as a stroking colour: black when the entry is missing, nothing when it is empty.
std::string StrokeColor(const TPDFDictionary& Annot) {
  // A present C that is not 1, 3 or 4 numbers yields an empty string, which the callers take as no
  // stroke at all.
  if (!Annot.FindValueByKeyName("C", true)) return "0 G\n";
  return ColorOperator(Numbers(Annot.FindValueByKeyName("C", true)), true);
}

struct TBorder {
  double Width = 1;
  std::vector<double> Dashes;
};

// Border width and dashes from BS, else from the Border array; a width of 1 by default.
TBorder BorderOf(const TPDFDictionary& Annot) {
  TBorder b;
  auto* bs = Annot.ValueAs<TPDFDictionary>("BS");
  auto* border = Annot.ValueAs<TPDFArray>("Border");
  // BS is used only when it has a numeric W; otherwise Border is tried. A dashed style whose D
  // gives no numbers falls back to a dash of 3.
  if (bs && bs->ValueAs<TPDFNumeric>("W")) {
    b.Width = bs->ValueAs<TPDFNumeric>("W")->AsDouble();
    auto* style = bs->ValueAs<TPDFName>("S");
    if (style && style->Value() == "D") {
      b.Dashes = Numbers(bs->FindValueByKeyName("D", true));
      if (b.Dashes.empty()) b.Dashes = {3};
    }
  } else if (border && border->Count() >= 3) {
    const std::vector<double> n = Numbers(border);
    if (n.size() >= 3) b.Width = n[2];
    if (border->Count() >= 4) b.Dashes = Numbers(border->Items(3));
  }
  // A non-finite or negative width becomes 0, which the callers treat as no border; large widths
  // are capped at kMaxStrokeWidth.
  if (!std::isfinite(b.Width) || b.Width < 0) b.Width = 0;
  b.Width = std::min(b.Width, limits::kMaxStrokeWidth);
  // A dash array with no positive entry is dropped, giving a solid line.
  if (std::all_of(b.Dashes.begin(), b.Dashes.end(), [](double d) { return d <= 0; })) b.Dashes.clear();
  return b;
}

std::string StrokeSetup(const TBorder& B) {
  std::string out;
  Put(out, B.Width);
  out += "w\n";
  if (!B.Dashes.empty()) {
    out += '[';
    for (double d : B.Dashes) Put(out, d);
    out += "] 0 d\n";
  }
  return out;
}

// The annotation's rectangle, corners ordered; false when it is not four numbers.
bool RectOf(const TPDFDictionary& Annot, double R[4]) {
  // Corners are reordered so a reversed Rect works: [100 50 20 10] gives 20 10 100 50.
  const std::vector<double> n = Numbers(Annot.FindValueByKeyName("Rect", true));
  if (n.size() != 4) return false;
  R[0] = std::min(n[0], n[2]);
  R[1] = std::min(n[1], n[3]);
  R[2] = std::max(n[0], n[2]);
  R[3] = std::max(n[1], n[3]);
  return true;
}

// An ellipse inside the box, as four Bézier arcs.
void PutEllipse(std::string& Out, double X0, double Y0, double X1, double Y1) {
  // k is the usual control-point factor for approximating a quarter ellipse with one cubic Bézier;
  // the path starts at the rightmost point and runs counter-clockwise.
  const double k = 0.5523, cx = (X0 + X1) / 2, cy = (Y0 + Y1) / 2, rx = (X1 - X0) / 2, ry = (Y1 - Y0) / 2;
  PutPoint(Out, cx + rx, cy, "m");
  const double arcs[4][6] = {{cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry},
                             {cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy},
                             {cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry},
                             {cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy}};
  for (const auto& a : arcs) {
    for (double v : a) Put(Out, v);
    Out += "c\n";
  }
}

// Square and Circle: the border inside the rectangle (less RD), filled with IC.
std::string ShapeAppearance(const TPDFDictionary& Annot, bool Circle) {
  double r[4];
  if (!RectOf(Annot, r)) return {};
  const TBorder border = BorderOf(Annot);
  const std::string stroke = border.Width > 0 ? StrokeColor(Annot) : "";
  const std::string fill = ColorOperator(Numbers(Annot.FindValueByKeyName("IC", true)), false);
  // With neither a stroke nor an IC fill there is nothing to paint.
  if (stroke.empty() && fill.empty()) return {};
  const std::vector<double> rd = Numbers(Annot.FindValueByKeyName("RD", true));
  double inset[4] = {0, 0, 0, 0};
  if (rd.size() == 4) std::copy(rd.begin(), rd.end(), inset);
  // Insetting by half the width keeps the stroke inside the rectangle: Rect 0 0 100 50, width 4,
  // no RD gives the box 2 2 98 48.
  const double h = stroke.empty() ? 0 : border.Width / 2;
  const double x0 = r[0] + inset[0] + h, y0 = r[1] + inset[1] + h, x1 = r[2] - inset[2] - h, y1 = r[3] - inset[3] - h;
  // An inset that collapses the box draws nothing.
  if (!(x1 > x0) || !(y1 > y0)) return {};
  std::string out = stroke + fill + StrokeSetup(border);
  if (Circle) {
    PutEllipse(out, x0, y0, x1, y1);
  } else {
    Put(out, x0);
    Put(out, y0);
    Put(out, x1 - x0);
    Put(out, y1 - y0);
    out += "re\n";
  }
  // f fills only, S strokes only, B does both.
  out += stroke.empty() ? "f\n" : fill.empty() ? "S\n" : "B\n";
  return out;
}

// Line, PolyLine, Polygon and Ink: their points stroked in C; a polygon is closed and
// filled with IC.
std::string PathAppearance(const TPDFDictionary& Annot, const std::string& Kind) {
  std::vector<std::vector<double>> paths;
  // Line draws L, Ink makes each InkList entry its own subpath (capped in count), and the rest
  // draw Vertices.
  if (Kind == "Line") {
    paths.push_back(Numbers(Annot.FindValueByKeyName("L", true)));
  } else if (Kind == "Ink") {
    if (auto* list = Annot.ValueAs<TPDFArray>("InkList"))
      for (std::size_t i = 0; i < list->Count() && i < limits::kMaxAnnotationPathNumbers; ++i)
        paths.push_back(Numbers(list->Items(static_cast<std::int64_t>(i))));
  } else {
    paths.push_back(Numbers(Annot.FindValueByKeyName("Vertices", true)));
  }
  const TBorder border = BorderOf(Annot);
  const std::string stroke = border.Width > 0 ? StrokeColor(Annot) : "";
  const bool polygon = Kind == "Polygon";
  const std::string fill = polygon ? ColorOperator(Numbers(Annot.FindValueByKeyName("IC", true)), false) : "";
  if (stroke.empty() && fill.empty()) return {};
  // Ink strokes get round caps and joins.
  std::string out = stroke + fill + StrokeSetup(border) + (Kind == "Ink" ? "1 J 1 j\n" : "");
  bool any = false;
  for (const auto& p : paths) {
    // A subpath needs two points (4 numbers); an odd trailing number is ignored by the loop bound.
    if (p.size() < 4) continue;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) PutPoint(out, p[i], p[i + 1], i == 0 ? "m" : "l");
    if (polygon) out += "h\n";
    any = true;
  }
  // With no drawable subpath nothing is returned, even when a colour was set.
  if (!any) return {};
  out += stroke.empty() ? "f\n" : fill.empty() ? "S\n" : "B\n";
  return out;
}

// Highlight, Underline, StrikeOut and Squiggly: each quadrilateral of QuadPoints (the
// rectangle when there are none) filled, underlined, struck through or underlined with a
// wave, in C (yellow for a highlight that names no colour).
std::string TextMarkupAppearance(const TPDFDictionary& Annot, const std::string& Kind) {
  // With fewer than 8 QuadPoints numbers the rectangle becomes one quadrilateral, in upper-left,
  // upper-right, lower-left, lower-right order.
  std::vector<double> q = Numbers(Annot.FindValueByKeyName("QuadPoints", true));
  if (q.size() < 8) {
    double r[4];
    if (!RectOf(Annot, r)) return {};
    q = {r[0], r[3], r[2], r[3], r[0], r[1], r[2], r[1]};
  }
  std::vector<double> c = Numbers(Annot.FindValueByKeyName("C", true));
  // Yellow applies only when C is missing; an empty C gives no colour, and the annotation is then
  // not drawn.
  if (!Annot.FindValueByKeyName("C", true) && Kind == "Highlight") c = {1, 1, 0};
  const bool highlight = Kind == "Highlight";
  // A highlight fills its boxes; the other kinds stroke lines.
  const std::string color = ColorOperator(c, !highlight);
  if (color.empty()) return {};
  std::string out = color;
  for (std::size_t i = 0; i + 8 <= q.size(); i += 8) {
    // Upper left, upper right, lower left, lower right; the order of the pairs varies
    // between writers, so the box is taken from their extent.
    double x0 = q[i], x1 = q[i], y0 = q[i + 1], y1 = q[i + 1];
    for (std::size_t k = 0; k < 8; k += 2) {
      x0 = std::min(x0, q[i + k]); x1 = std::max(x1, q[i + k]);
      y0 = std::min(y0, q[i + k + 1]); y1 = std::max(y1, q[i + k + 1]);
    }
    const double h = y1 - y0;
    if (!(x1 > x0) || !(h > 0)) continue;
    if (highlight) {
      Put(out, x0); Put(out, y0); Put(out, x1 - x0); Put(out, h);
      out += "re f\n";
      continue;
    }
    // The line width is one sixteenth of the box height, at least 0.5: a box 16 high gives 1.
    const double w = std::max(h / 16, 0.5);
    Put(out, w);
    out += "w\n";
    if (Kind == "Squiggly") {
      // The wave steps by a sixth of the height (at least 1) and alternates between the base and
      // half a step above it: a box 12 wide and 12 high gives 6 steps of 2, odd ones raised by 1.
      // The step count is capped.
      const double step = std::max(h / 6, 1.0), base = y0 + w;
      const auto steps = static_cast<std::size_t>(std::min((x1 - x0) / step, static_cast<double>(limits::kMaxAnnotationPathNumbers)));
      PutPoint(out, x0, base, "m");
      for (std::size_t s = 1; s <= steps; ++s) PutPoint(out, x0 + static_cast<double>(s) * step, s % 2 ? base + step / 2 : base, "l");
    } else {
      // Strike-out runs at mid-height; an underline sits h/14 plus half the line width above the
      // bottom.
      const double y = Kind == "StrikeOut" ? y0 + h / 2 : y0 + h / 14 + w / 2;
      PutPoint(out, x0, y, "m");
      PutPoint(out, x1, y, "l");
    }
    out += "S\n";
  }
  // When every quadrilateral was skipped, only the colour was written, so nothing is returned.
  return out == color ? std::string() : out;
}

// A literal string of WinAnsi bytes for a text string (characters beyond Latin-1 become '?').
std::string LiteralString(std::u16string_view Text) {
  std::string out = "(";
  for (char16_t ch : Text) {
    // Code units below 256 are written as that byte; parentheses and backslashes are escaped.
    const char c = ch < 256 ? static_cast<char>(ch) : '?';
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// FreeText: the text of Contents in the font size and colour of DA, from the top left of
// the rectangle, one line per line break; C fills the rectangle, BS or Border frames it.
std::string FreeTextAppearance(const TPDFDictionary& Annot) {
  double r[4];
  if (!RectOf(Annot, r)) return {};
  std::string out;
  // Here C fills the rectangle rather than stroking; q and Q keep that colour from reaching the
  // text.
  const std::string fill = ColorOperator(Numbers(Annot.FindValueByKeyName("C", true)), false);
  if (!fill.empty()) {
    out += "q " + fill;
    Put(out, r[0]); Put(out, r[1]); Put(out, r[2] - r[0]); Put(out, r[3] - r[1]);
    out += "re f Q\n";
  }
  // The frame is drawn only when BS or Border is present, in black and inset by half its width.
  if (Annot.FindValueByKeyName("BS", true) || Annot.FindValueByKeyName("Border", true)) {
    const TBorder border = BorderOf(Annot);
    if (border.Width > 0) {
      const double h = border.Width / 2;
      out += "q 0 G " + StrokeSetup(border);
      Put(out, r[0] + h); Put(out, r[1] + h); Put(out, r[2] - r[0] - border.Width); Put(out, r[3] - r[1] - border.Width);
      out += "re S Q\n";
    }
  }
  // DA: the size before Tf and the last colour operator, with its operands.
  double size = 12;
  std::string color = "0 g";
  auto* da = Annot.ValueAs<TPDFString>("DA");
  if (da) {
    std::vector<std::string_view> tokens;
    const std::string text = da->AsString();
    std::string_view rest = text;
    // DA is split on whitespace into at most 64 tokens.
    while (!rest.empty() && tokens.size() < 64) {
      const std::size_t start = rest.find_first_not_of(" \t\r\n");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
      tokens.push_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string_view t = tokens[i];
      if (t == "Tf" && i >= 1) {
        double v = 0;
        const auto [p, ec] = std::from_chars(tokens[i - 1].data(), tokens[i - 1].data() + tokens[i - 1].size(), v);
        // The size is the token before Tf, kept only between 0 and 1000; otherwise 12 stays.
        if (ec == std::errc() && v > 0 && v < 1000) size = v;
      }
      // The last colour operator wins, copied with its operands: "/Helv 10 Tf 1 0 0 rg" gives size
      // 10 and colour "1 0 0 rg".
      const std::size_t n = t == "g" ? 1 : t == "rg" ? 3 : t == "k" ? 4 : 0;
      if (n && i >= n) {
        color.clear();
        for (std::size_t k = i - n; k <= i; ++k) color += std::string(tokens[k]) + (k < i ? " " : "");
      }
    }
  }
  auto* contents = Annot.ValueAs<TPDFString>("Contents");
  // Without Contents only the fill and frame are drawn.
  if (!contents) return out;
  const std::u16string text = DecodePDFTextString(contents->AsString());
  out += "q ";
  Put(out, r[0]); Put(out, r[1]); Put(out, r[2] - r[0]); Put(out, r[3] - r[1]);
  // The text is clipped to the rectangle and uses /Helv, the font AnnotationResources defines.
  out += "re W n BT /Helv ";
  Put(out, size);
  out += "Tf " + color + "\n";
  // Leading is 1.15 times the size and the first baseline sits 2 in from the left and 2 + 0.8 ×
  // size below the top: size 10 gives leading 11.5 and a baseline 10 below the top.
  Put(out, size * 1.15);
  out += "TL\n";
  PutPoint(out, r[0] + 2, r[3] - 2 - size * 0.8, "Td");
  std::size_t from = 0;
  int lines = 0;
  // The bound from <= size emits one line even for empty text or after a trailing break; at most
  // 1000 lines are written.
  while (from <= text.size() && lines < 1000) {
    std::size_t end = text.find_first_of(u"\r\n", from);
    if (end == std::u16string::npos) end = text.size();
    out += LiteralString(std::u16string_view(text).substr(from, end - from)) + " Tj T*\n";
    ++lines;
    // A CR LF pair counts as one line break.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    from = end + 1;
  }
  return out + "ET Q\n";
}

}  // namespace

std::string AnnotationResources(double Opacity) {
  std::string out = "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >>";
  // The graphics state is added only below full opacity, setting CA and ca so strokes and fills
  // both fade.
  if (Opacity < 1) {
    out += " /ExtGState << /Opacity << /CA ";
    Put(out, Opacity);
    out += "/ca ";
    Put(out, Opacity);
    out += ">> >>";
  }
  return out + " >>";
}

double AnnotationOpacity(const TPDFDictionary& Annot) {
  auto* ca = Annot.ValueAs<TPDFNumeric>("CA");
  const double v = ca ? ca->AsDouble() : 1;
  // A missing CA gives 1, as does a non-finite one; others are clamped to 0..1.
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1;
}

namespace {

std::string DrawnShape(const TPDFDictionary& Annot, const std::string& Kind) {
  if (Kind == "Square" || Kind == "Circle") return ShapeAppearance(Annot, Kind == "Circle");
  if (Kind == "Line" || Kind == "Polygon" || Kind == "PolyLine" || Kind == "Ink") return PathAppearance(Annot, Kind);
  if (Kind == "Highlight" || Kind == "Underline" || Kind == "StrikeOut" || Kind == "Squiggly")
    return TextMarkupAppearance(Annot, Kind);
  if (Kind == "FreeText") return FreeTextAppearance(Annot);
  // Unknown subtypes give nothing, leaving such annotations undrawn.
  return {};
}

}  // namespace

std::string SynthesizedAppearance(const TPDFDictionary& Annot) {
  auto* subtype = Annot.ValueAs<TPDFName>("Subtype");
  if (!subtype) return {};
  const std::string drawn = DrawnShape(Annot, subtype->Value());
  // Unchanged when nothing is drawn or opacity is full; otherwise the opacity state is selected
  // first.
  if (drawn.empty() || AnnotationOpacity(Annot) >= 1) return drawn;
  return "/Opacity gs\n" + drawn;
}

}  // namespace rastelle
