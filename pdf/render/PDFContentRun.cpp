/*
 * Runs a PDF content stream by tokenising it, stacking operands and dispatching each known
 * operator to a handler. Handlers update the graphics state S and drive the device D. Paths are
 * built step by step on the device and painted by the painting operators. A q/Q stack, capped at a
 * maximum depth, saves and restores S together with the device's clip, blend mode and soft mask.
 * Form XObjects, soft-mask groups and Type 3 glyph procedures are run as nested runs through the
 * run context R. In a collect-only run, path steps go to the device without beginning or painting
 * a path, so the caller can gather glyph outlines for clipping.
 */
#include "pdf/render/PDFContentRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFError.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFParser.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/FPLPattern.h"
#include "pdf/render/PDFColorSpaceCache.h"
#include "pdf/render/PDFColorSpaces.h"
#include "pdf/render/PDFDevice.h"
#include "pdf/render/PDFFunction.h"
#include "pdf/render/PDFFunctionFactory.h"
#include "pdf/render/PDFImageDraw.h"
#include "pdf/render/PDFRenderSettings.h"
#include "pdf/render/PDFRunContext.h"
#include "pdf/render/PDFTextFont.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// The matrix moved to the nearest whole device row.
TPDFXForm SnappedToPixelRow(TPDFXForm M) {
  // Only the vertical translation is rounded, so 100.4 becomes 100 and x stays fractional.
  M.eDy = std::round(M.eDy);
  return M;
}

// These are the PDF white-space bytes: NUL, tab, line feed, form feed, carriage return and space.
bool IsWhite(unsigned char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
bool IsDelimiter(unsigned char C) {
  return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' || C == '/' ||
         C == '%';
}
bool IsTokenEnd(unsigned char C) { return IsWhite(C) || IsDelimiter(C); }

// The leading '+' is removed because from_chars rejects it, so "+3.5" gives 3.5. Unparsable or
// non-finite text gives 0, so "abc" and "1e999" both read as 0.
double ParseNumber(std::string_view T) {
  if (!T.empty() && T[0] == '+') T.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(T.data(), T.data() + T.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// Only the first character is checked, so a lone "-" or "." also counts as numeric.
bool LooksNumeric(std::string_view T) {
  return !T.empty() && (std::isdigit(static_cast<unsigned char>(T[0])) || T[0] == '-' || T[0] == '+' || T[0] == '.');
}

// Numbers, names, strings, dictionaries and the keywords that are values; any other word
// is an operator.
bool IsOperand(std::string_view T) {
  // Reads T[0] without a size check, which relies on tokens from Next never being empty. A stray
  // ']' is stacked as a value.
  return LooksNumeric(T) || T[0] == '/' || T[0] == '(' || T[0] == '<' || T[0] == ']' || T == "true" || T == "false" || T == "null";
}

// A word of the content as a message can show it: at most 32 bytes, other than printable
// ASCII as '?'.
std::string Printable(std::string_view Word) {
  // For example, a 40-byte word containing a tab keeps its first 32 bytes, with the tab shown as
  // '?'.
  std::string text(Word.substr(0, 32));
  for (char& c : text)
    if (c < 0x20 || c > 0x7E) c = '?';
  return text;
}

// Nearest, halves to even; out-of-range values are clamped first.
int RoundCode(double V) { return static_cast<int>(std::nearbyint(std::clamp(V, -1e6, 1e6))); }

TPDFXForm Translate(double X, double Y) { return {1, 0, 0, 1, X, Y}; }

// Returns the family that ColorFamilyOf gives for Name only when it is one of Families; otherwise
// nullopt.
std::optional<TPDFColorFamily> FamilyAmong(std::string_view Name, std::initializer_list<TPDFColorFamily> Families) {
  const auto family = ColorFamilyOf(Name);
  return family && std::find(Families.begin(), Families.end(), *family) != Families.end() ? family : std::nullopt;
}

std::optional<TPDFColorFamily> DeviceFamily(std::string_view Name) {
  return FamilyAmong(Name, {TPDFColorFamily::DeviceGray, TPDFColorFamily::DeviceRGB, TPDFColorFamily::DeviceCMYK});
}

// The names a colour space operator takes as they are.
std::optional<TPDFColorFamily> DeviceOrPattern(std::string_view Name) {
  return FamilyAmong(Name, {TPDFColorFamily::DeviceGray, TPDFColorFamily::DeviceRGB, TPDFColorFamily::DeviceCMYK,
                            TPDFColorFamily::Pattern});
}

// The families the colour-space cache loads from their arrays.
std::optional<TPDFColorFamily> LoadedFamily(std::string_view Name) {
  return FamilyAmong(Name, {TPDFColorFamily::Separation, TPDFColorFamily::DeviceN, TPDFColorFamily::Indexed,
                            TPDFColorFamily::Lab});
}

// Tolerates a token without the leading '/'.
std::string NameText(std::string_view Token) {
  return DecodeName(!Token.empty() && Token[0] == '/' ? Token.substr(1) : Token);
}

// The bytes of a string operand: literal strings are unescaped, hexadecimal ones
// decoded (UTF-16 text with a byte-order mark becomes single-byte text).
std::string StringBytes(std::string_view Token) {
  // For example the hex bytes FE FF 00 41 00 42 give "AB". A character whose high byte is not
  // zero, such as 04 1F, gives '?', and an odd trailing byte is dropped.
  if (Token.size() >= 2 && Token.front() == '(') return DecodeString(Token);
  if (Token.size() >= 2 && Token.front() == '<') {
    std::string bytes = DecodeHex(Token);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
      std::string single;
      for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        single += static_cast<char>(static_cast<unsigned char>(bytes[i]) ? '?' : bytes[i + 1]);
      return single;
    }
    return bytes;
  }
  return {};
}

enum TOp {
  opq, opQ, opcm, opw, opJ, opj, opM, opd, opri, opd1, opgs, opm, opl, opc, opv, opy, oph, opre,
  opS, ops, opf, opfstar, opB, opBstar, opb, opbstar, opn, opW, opWstar, opBT, opTc, opTw, opTz, opTL, opTs,
  opTr, opTf, opTd, opTD, opTm, opTstar, opTj, opTJ, opQuote, opDQuote, opArray, opCS, opcs, opG, opg, opRG,
  oprg, opK, opk, opSC, opsc, opSCN, opscn, opsh, opDo, opBI, opBMC, opBDC, opEMC, opIgnored,
};

// The operators count their own operands: colour components depend on the colour space,
// an array gathers up to its "]", an inline image reads on to its "EI".
constexpr int kOwnCount = -1;

// An operator and the operands it takes (an array counts as one).
struct TOperator {
  TOp Op;
  int Operands;
};

// Built once on first use. Operators such as i, d0, ET, MP, DP, BX and EX are listed with their
// operand counts so that their operands are dropped without any effect. F runs exactly as f.
const std::unordered_map<std::string_view, TOperator>& OperatorTable() {
  static const std::unordered_map<std::string_view, TOperator> table{
      {"q", {opq, 0}},           {"Q", {opQ, 0}},          {"cm", {opcm, 6}},       {"w", {opw, 1}},
      {"J", {opJ, 1}},           {"j", {opj, 1}},          {"M", {opM, 1}},         {"d", {opd, 2}},
      {"ri", {opri, 1}},         {"i", {opIgnored, 1}},    {"gs", {opgs, 1}},       {"d0", {opIgnored, 2}},
      {"d1", {opd1, 6}},         {"m", {opm, 2}},          {"l", {opl, 2}},         {"c", {opc, 6}},
      {"v", {opv, 4}},           {"y", {opy, 4}},          {"h", {oph, 0}},         {"re", {opre, 4}},
      {"S", {opS, 0}},           {"s", {ops, 0}},          {"f", {opf, 0}},         {"F", {opf, 0}},
      {"f*", {opfstar, 0}},      {"B", {opB, 0}},          {"B*", {opBstar, 0}},    {"b", {opb, 0}},
      {"b*", {opbstar, 0}},      {"n", {opn, 0}},          {"W", {opW, 0}},         {"W*", {opWstar, 0}},
      {"BT", {opBT, 0}},         {"ET", {opIgnored, 0}},   {"Tc", {opTc, 1}},       {"Tw", {opTw, 1}},
      {"Tz", {opTz, 1}},         {"TL", {opTL, 1}},        {"Ts", {opTs, 1}},       {"Tr", {opTr, 1}},
      {"Tf", {opTf, 2}},         {"Td", {opTd, 2}},        {"TD", {opTD, 2}},       {"Tm", {opTm, 6}},
      {"T*", {opTstar, 0}},      {"Tj", {opTj, 1}},        {"TJ", {opTJ, 1}},       {"'", {opQuote, 1}},
      {"\"", {opDQuote, 3}},     {"[", {opArray, kOwnCount}}, {"CS", {opCS, 1}},    {"cs", {opcs, 1}},
      {"G", {opG, 1}},           {"g", {opg, 1}},          {"RG", {opRG, 3}},       {"rg", {oprg, 3}},
      {"K", {opK, 4}},           {"k", {opk, 4}},          {"SC", {opSC, kOwnCount}}, {"sc", {opsc, kOwnCount}},
      {"SCN", {opSCN, kOwnCount}}, {"scn", {opscn, kOwnCount}}, {"sh", {opsh, 1}},  {"Do", {opDo, 1}},
      {"BI", {opBI, kOwnCount}}, {"BMC", {opBMC, 1}},      {"BDC", {opBDC, 2}},     {"EMC", {opEMC, 0}},
      {"MP", {opIgnored, 1}},    {"DP", {opIgnored, 2}},   {"BX", {opIgnored, 0}},  {"EX", {opIgnored, 0}},
  };
  return table;
}

// The items of an array operand as written ("[1 2]" or, at the end of the content, "[1 2"):
// the tokens between its brackets.
std::vector<std::string> ArrayItems(std::string_view Array) {
  // For example "[(a) -120 (b)]" gives "(a)", "-120" and "(b)". The text is tokenised again, so
  // strings containing brackets stay whole.
  std::vector<std::string> items;
  if (Array.empty() || Array[0] != '[') return items;
  TPDFContentTokenizer t(Array.substr(1));
  std::string_view tok;
  while (t.Next(tok) && tok != "]") items.emplace_back(tok);
  return items;
}

}  // namespace

// --- tokenizer -----------------------------------------------------------------------------

bool TPDFContentTokenizer::Next(std::string_view& Token) {
  // Each token extends from its first byte to the start of the next token, so the tokens are never
  // empty.
  const std::size_t n = FText.size();
  // White space and comments, which run to the end of their line: a comment written
  // straight after an operator ("re% note") must neither join the operator nor be run.
  for (;;) {
    while (FPos < n && IsWhite(static_cast<unsigned char>(FText[FPos]))) ++FPos;
    if (FPos >= n || FText[FPos] != '%') break;
    while (FPos < n && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
  }
  if (FPos >= n) return false;
  FTokenStart = FPos;
  const char c = FText[FPos];
  std::size_t end = FPos + 1;
  // A final byte on its own always ends as a one-byte token, whatever kind it starts.
  if (FPos + 1 == n) {
    end = n;
  } else if (c == '(') {
    // The scan for a string counts nested parentheses and skips the byte after each backslash.
    // "(a(b)c)" ends after its last ')', while "(a\)" runs on to the end of the text. The clamp to
    // n covers a backslash in the last byte.
    int depth = 0;
    for (; end - 1 < n; ++end) {
      const char ch = FText[end - 1];
      if (ch == '\\') { ++end; continue; }
      if (ch == '(') ++depth;
      else if (ch == ')' && --depth == 0) break;
    }
    end = std::min(end, n);
  } else if (c == '<' && FText[FPos + 1] == '<') {
    const std::size_t close = FText.find(">>", FPos + 2);
    end = close == std::string_view::npos ? n : close + 2;
  } else if (c == '<') {
    const std::size_t close = FText.find('>', FPos + 1);
    end = close == std::string_view::npos ? n : close + 1;
  } else if (c == '\'' || c == '[' || c == ']') {
    end = FPos + 1;
  } else {
    while (end < n && !IsTokenEnd(static_cast<unsigned char>(FText[end]))) ++end;
  }
  Token = FText.substr(FPos, end - FPos);
  FPos = end;
  return true;
}

// --- run --------------------------------------------------------------------------------

TPDFContentRun::TPDFContentRun(TPDFRunContext& Context, std::string_view Content, TPDFDictionary* Resources,
                               const TPDFGraphicsState* Initial, bool CollectPaths)
    : R(Context), D(Context.Device()), FTokens(Content), FContent(Content), FResources(Resources) {
  // The initial state is copied, but the matrix always comes from the context, so a nested run
  // starts where its caller placed it.
  if (Initial) S = *Initial;
  S.CTM = R.Matrix();
  FCollectOnly = CollectPaths;
  FColorCommands = D.WritesColorCommands();
}

void TPDFContentRun::Push(std::string_view Token) {
  if (Token.empty()) return;
  // When the stack is full, the oldest half is dropped. Operators take their operands from the
  // end, so the most recent values survive.
  if (FOperands.size() >= limits::kMaxOperandStack) FOperands.erase(FOperands.begin(), FOperands.begin() + FOperands.size() / 2);
  FOperands.emplace_back(Token);
}

// An empty stack and a non-numeric operand both give 0, so a malformed operator still runs with
// zeros.
double TPDFContentRun::PopNumber() {
  if (FOperands.empty()) return 0;
  const double v = ParseNumber(FOperands.back());
  FOperands.pop_back();
  return v;
}

std::string TPDFContentRun::PopString() {
  if (FOperands.empty()) return {};
  std::string s = std::move(FOperands.back());
  FOperands.pop_back();
  return s;
}

// Progress is reported as the byte offset of each token within the whole content.
void TPDFContentRun::Execute() {
  const bool progress = R.WantsProgress();
  std::string_view tok;
  const auto& table = OperatorTable();
  while (FTokens.Next(tok)) {
    if (progress) R.ContentProgress(FTokens.TokenStart(), FContent.size());
    const auto it = table.find(tok);
    if (it != table.end()) {
      RunOperator(tok, it->second.Op, it->second.Operands);
    } else if (IsOperand(tok)) {
      Push(tok);
    } else {
      // Skipped; its operands stay for the next operator, which takes the last it needs.
      R.Warn("unknown operator " + Printable(tok) + " skipped");
    }
  }
}

void TPDFContentRun::RunOperator(std::string_view Name, int Op, int Operands) {
  // '[' gathers everything up to its "]" into one operand before any operator sees it.
  if (Op == opArray) return PushArray();
  // Too few operands: the operator is skipped. Too many: the last ones are its own.
  if (Operands != kOwnCount && FOperands.size() < static_cast<std::size_t>(Operands)) {
    R.Warn("operator " + std::string(Name) + " with too few operands skipped");
    return ClearOperands();
  }
  // For example "1 2 3 4 w" keeps only "4" for w. Operators that count their own operands see the
  // whole stack, and every operator leaves the stack empty.
  if (Operands != kOwnCount) FOperands.erase(FOperands.begin(), FOperands.end() - Operands);
  Dispatch(Op);
  ClearOperands();
}

// By this point the tokenizer is past the '[', so TokenStart still points at it. The operand is
// the raw text from '[' through its "]", or to the end of the content when no "]" follows.
void TPDFContentRun::PushArray() {
  const std::size_t start = FTokens.TokenStart();
  std::string_view tok;
  while (FTokens.Next(tok) && tok != "]") {
  }
  Push(FContent.substr(start, FTokens.Position() - start));
}

TPDFPoint TPDFContentRun::Device(double X, double Y) const { return Transform(R.Matrix(), {X, Y}); }

// This is the device length of one user-space unit along y. With a CTM of 2 0 0 2 0 0 it is 2. It
// reads S.CTM, which becomes the identity when the device keeps its own user space.
double TPDFContentRun::DeviceScale() const {
  const TPDFPoint a = Transform(S.CTM, {0, 0}), b = Transform(S.CTM, {0, 1});
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Only the first step of a path begins it on the device. In collect-only runs no path is begun, so
// the steps land in whatever path the caller opened.
void TPDFContentRun::EnsurePath() {
  if (!FPathOpen && !FCollectOnly) {
    D.BeginPath();
    FPathOpen = true;
    FPathSteps.clear();
  }
}

void TPDFContentRun::AddPathStep(const TPathStep& Step) {
  switch (Step.Kind) {
    case TPathStep::Move: D.MoveTo(Step.A.X, Step.A.Y); break;
    case TPathStep::Line: D.AddLineToPath(Step.A.X, Step.A.Y); break;
    case TPathStep::Curve: D.AddBezierToPath(Step.A.X, Step.A.Y, Step.B.X, Step.B.Y, Step.E.X, Step.E.Y); break;
    case TPathStep::Close: D.ClosePath(); break;
  }
  // The steps are recorded so that ShowText can set an open path aside and lay it again after the
  // glyphs.
  if (!FCollectOnly) FPathSteps.push_back(Step);
}

// Fills and returns the context's single stroke style, so each call overwrites what an earlier
// call returned.
TPDFStrokeStyle& TPDFContentRun::StrokeStyle() {
  TPDFStrokeStyle& st = R.StrokeStyle();
  st.Alpha = S.StrokeAlpha;
  st.Matrix = R.Matrix();
  // The device strokes with a shading pattern; with any other pattern in the stroke colour.
  st.Color = S.StrokeColor;
  st.Pattern = S.StrokePattern;
  if (FColorCommands) st.GivenColor = S.StrokeGiven;
  const double scale = DeviceScale();
  // For example a line width of 0.5 under a scale of 4 strokes 2 device pixels wide, up to
  // kMaxStrokeWidth.
  st.Width = std::min(S.LineWidth * scale, limits::kMaxStrokeWidth);
  st.Dashes.clear();
  st.DashPhase = 0;
  if (!S.DashArray.empty()) {
    // The device counts dashes in pen widths, and the pen is LineWidth x scale device
    // pixels wide: a user-space length d is d / LineWidth pens.
    const double unit = S.LineWidth > 0 ? 1 / S.LineWidth : scale;
    for (double d : S.DashArray) st.Dashes.push_back(static_cast<float>(std::clamp(d * unit, 0.0, limits::kMaxDashPens)));
    st.DashPhase = S.DashPhase * unit;
  }
  st.Join = S.LineJoin;
  st.Cap = S.LineCap;
  st.MiterLimit = S.MiterLimit;
  return st;
}

// Like StrokeStyle, this returns the context's one shared fill style, refreshed on each call.
TPDFFillStyle& TPDFContentRun::FillStyle(bool EvenOdd) {
  TPDFFillStyle& st = R.FillStyle();
  st.Alpha = S.FillAlpha;
  st.Rule = EvenOdd ? pfAlternate : pfWinding;
  st.Matrix = R.Matrix();
  // A pattern the device cannot paint falls back to the last solid colour, which the
  // device keeps.
  st.Pattern = S.FillPattern;
  st.Color = S.FillColor;
  if (FColorCommands) st.GivenColor = S.FillGiven;
  return st;
}

// A collect-only run leaves its path unpainted and open on the device for the caller. Hidden
// optional content discards the path instead of painting it.
void TPDFContentRun::Paint(bool Stroke, bool Fill, bool EvenOdd, bool Close) {
  if (Close && FPathOpen) D.ClosePath();
  FPathOpen = false;
  if (FCollectOnly) return;
  if (!FVisible) {
    D.NullPath();
    return;
  }
  if (Stroke && Fill) D.FillAndStroke(FillStyle(EvenOdd), StrokeStyle());
  else if (Stroke) D.Stroke(StrokeStyle());
  else D.Fill(FillStyle(EvenOdd));
}

// --- state -------------------------------------------------------------------------------

void TPDFContentRun::SaveState() {
  // Saves beyond the depth limit are only counted. A matching Q then consumes a count instead of
  // popping a state that an earlier q saved.
  if (FStack.size() >= limits::kMaxGraphicsStateDepth) {
    ++FDroppedSaves;
    return;
  }
  // The clip is stored in S before the push so that RestoreState can set it back.
  S.ClipRegion = D.GetCurrentClipRegion();
  FStack.push_back(S);
  D.SaveState();
}

void TPDFContentRun::RestoreState() {
  if (FDroppedSaves > 0) {
    --FDroppedSaves;
  } else if (!FStack.empty()) {
    S = std::move(FStack.back());
    FStack.pop_back();
    D.RestoreState();
  }
  // Runs after every Q, including one that consumed a dropped save, and pushes S's clip, blend
  // mode, soft mask and matrix back to the device and context.
  D.SetClippingRegion(S.ClipRegion);
  D.SetBlendMode(S.BlendMode);
  D.SetSoftMask(S.SoftMask);
  R.Matrix() = S.CTM;
}

// M is applied before the current matrix: after "2 0 0 2 10 10 cm" on an identity CTM, the point
// (1, 1) maps to (12, 12).
void TPDFContentRun::ConcatMatrix(const TPDFXForm& M) {
  S.CTM = Multiply(M, S.CTM);
  R.Matrix() = S.CTM;
  // A device with a user space of its own takes the matrix: points then reach it in
  // user space.
  if (D.KeepsUserSpace()) {
    D.ConcatUserSpace(S.CTM);
    // After the hand-over, both the context matrix and S.CTM are the identity.
    S.CTM = R.Matrix() = TPDFXForm{};
  }
}

void TPDFContentRun::SetLineWidth(double W) {
  // A width of 0 becomes one device pixel measured in points: 0.5 at 144 dpi, and 1 when the dpi
  // is not positive. Widths above 1000 become 1.
  const double dpi = R.Settings().DPI;
  if (W == 0) W = 72.0 / (dpi > 0 ? dpi : 72.0);
  else if (W > 1000) W = 1.0;
  S.LineWidth = W;
}

// ArrayText still includes its brackets. Non-numeric tokens are skipped, negative entries become
// 0, and at most 64 entries are kept.
void TPDFContentRun::SetDash(std::string_view ArrayText, double Phase) {
  S.DashPhase = Phase;
  S.DashArray.clear();
  TPDFContentTokenizer t(ArrayText);
  std::string_view tok;
  while (t.Next(tok) && S.DashArray.size() < 64)
    if (LooksNumeric(tok)) S.DashArray.push_back(std::max(0.0, ParseNumber(tok)));
  // An odd count is repeated, so [3] becomes [3 3] and [2 1 4] becomes [2 1 4 2 1 4].
  if (S.DashArray.size() % 2 == 1) S.DashArray.insert(S.DashArray.end(), S.DashArray.begin(), S.DashArray.end());
  // An all-zero pattern draws nothing useful and cannot be walked: solid.
  if (std::all_of(S.DashArray.begin(), S.DashArray.end(), [](double d) { return d == 0; })) S.DashArray.clear();
}

// Raw receives the unresolved value, so a caller can check whether it is an indirect reference.
TPDFDictionary* TPDFContentRun::SubResource(std::string_view Category, const std::string& Name, TPDFObject** Raw) {
  if (!FResources) return nullptr;
  auto* cat = FResources->ValueAs<TPDFDictionary>(Category);
  if (!cat) return nullptr;
  TPDFObject* v = cat->FindValueByKeyName(Name, false);
  if (Raw) *Raw = v;
  return PDFResolveAs<TPDFDictionary>(v);
}

// A dictionary that names another Type is ignored. Each key present is applied to S and to the
// device.
void TPDFContentRun::ApplyExtGState(const std::string& Name) {
  TPDFDictionary* gs = SubResource("ExtGState", Name);
  if (!gs) return;
  if (const std::string type = gs->DictType(); !type.empty() && type != "ExtGState") return;
  auto num = [&](std::string_view Key, double& Out) {
    auto* n = gs->ValueAs<TPDFNumeric>(Key);
    if (n && std::isfinite(n->AsDouble())) Out = n->AsDouble();
    return n != nullptr;
  };
  double v = 0;
  if (num("LW", v)) SetLineWidth(v);
  if (num("LC", v)) S.LineCap = RoundCode(v);
  if (num("LJ", v)) S.LineJoin = RoundCode(v);
  if (num("ML", v)) S.MiterLimit = v;
  // The font must be given by an indirect reference. It is looked up by object number in the
  // document, and a run without a document gets no font.
  if (auto* font = gs->ValueAs<TPDFArray>("Font"); font && font->Count() >= 2) {
    auto* ref = PDFAs<TPDFIndRef>(font->Items(0));
    auto* size = PDFResolveAs<TPDFNumeric>(font->Items(1));
    if (ref && size) {
      S.TextFont = FontOf(R.Document() ? R.Document()->GetIndirectObject(ref->ObjNum()) : nullptr);
      S.TextSize = size->AsDouble();
    }
  }
  if (auto* dash = gs->ValueAs<TPDFArray>("D"); dash && dash->Count() >= 2) {
    auto* arr = PDFResolveAs<TPDFArray>(dash->Items(0));
    auto* phase = PDFResolveAs<TPDFNumeric>(dash->Items(1));
    if (arr && phase) SetDash(arr->Output(), phase->AsDouble());
  }
  if (TPDFObject* smask = gs->FindValueByKeyName("SMask", true)) ApplySoftMask(smask);
  // In a knockout state, alpha and blend mode are left as they are, while the soft mask above has
  // already been applied.
  if (S.Knockout) return;
  if (num("CA", v)) S.StrokeAlpha = std::clamp(v, 0.0, 1.0);
  if (num("ca", v)) S.FillAlpha = std::clamp(v, 0.0, 1.0);
  if (TPDFObject* bm = gs->FindValueByKeyName("BM", true)) {
    static const std::pair<std::string_view, TPDFBlendMode> kModes[] = {
        {"Normal", bmNormal},         {"Compatible", bmNormal}, {"Multiply", bmMultiply},
        {"Screen", bmScreen},         {"Overlay", bmOverlay},   {"Darken", bmDarken},
        {"Lighten", bmLighten},       {"ColorDodge", bmColorDodge}, {"ColorBurn", bmColorBurn},
        {"HardLight", bmHardLight},   {"SoftLight", bmSoftLight}, {"Difference", bmDifference},
        {"Exclusion", bmExclusion},   {"Hue", bmHue},           {"Saturation", bmSaturation},
        {"Color", bmColor},           {"Luminosity", bmLuminosity}};
    // An array names modes in order of preference: the first one known is taken.
    std::vector<TPDFObject*> names{bm};
    if (auto* list = PDFAs<TPDFArray>(bm)) names = list->ItemList();
    bool found = false;
    for (TPDFObject* item : names) {
      auto* name = PDFResolveAs<TPDFName>(item);
      for (const auto& [text, mode] : kModes)
        if (!found && name && name->Value() == text) S.BlendMode = mode, found = true;
    }
    D.SetBlendMode(S.BlendMode);
  }
}

// A name value such as None, a missing G, or a collect-only run clears the mask.
void TPDFContentRun::ApplySoftMask(TPDFObject* Value) {
  S.SoftMask = nullptr;
  auto* mask = PDFAs<TPDFDictionary>(Value);
  auto* group = mask ? PDFResolveAs<TPDFStream>(mask->FindValueByKeyName("G", true)) : nullptr;
  if (group && group->Dictionary() && !FCollectOnly) {
    const TPDFXForm m = R.Matrix();
    const TPDFClipRegion clip = D.GetCurrentClipRegion();
    // Up to four masks are remembered, keyed by mask dictionary, matrix and clip. When a fifth
    // arrives, the oldest is evicted.
    const auto made = std::find_if(FMadeMasks.begin(), FMadeMasks.end(), [&](const TMadeMask& Made) {
      const TPDFXForm& a = Made.Matrix;
      return Made.Source == mask && Made.Clip == clip && a.eM11 == m.eM11 && a.eM12 == m.eM12 && a.eM21 == m.eM21 &&
             a.eM22 == m.eM22 && a.eDx == m.eDx && a.eDy == m.eDy;
    });
    // Without clip snapshots (handle 0) the clip cannot be told apart: no reuse.
    if (made != FMadeMasks.end() && clip != 0) {
      S.SoftMask = made->Mask;
    } else {
      S.SoftMask = MakeSoftMask(*mask, *group);
      if (FMadeMasks.size() >= 4) FMadeMasks.erase(FMadeMasks.begin());
      FMadeMasks.push_back({mask, m, clip, S.SoftMask});
    }
  }
  D.SetSoftMask(S.SoftMask);
}

// The backdrop is read only for luminosity masks. Its components are clamped to 0..1.
TPDFSoftMask TPDFContentRun::MakeSoftMask(TPDFDictionary& Mask, TPDFStream& Group) {
  TPDFSoftMaskStyle style;
  auto* type = Mask.ValueAs<TPDFName>("S");
  style.Luminosity = type && type->Value() == "Luminosity";
  if (auto* bc = Mask.ValueAs<TPDFArray>("BC"); bc && style.Luminosity) {
    TDoubles c;
    for (auto* item : bc->ItemList())
      if (auto* n = PDFResolveAs<TPDFNumeric>(item); n && std::isfinite(n->AsDouble())) c.push_back(std::clamp(n->AsDouble(), 0.0, 1.0));
    // The colour is in the group's space; components it lacks are 0.
    auto* attrs = Group.Dictionary()->ValueAs<TPDFDictionary>("Group");
    const std::string space = attrs ? ColorSpaceFamilyName(attrs->FindValueByKeyName("CS", true)) : std::string();
    // For example BC [0.2] with a DeviceRGB group becomes [0.2 0 0]. Without a group space, the
    // given count is kept, and a count of 2 then sets no backdrop.
    const std::size_t n = space == "DeviceGray" || space == "CalGray" ? 1 : space == "DeviceCMYK" ? 4 : space.empty() ? c.size() : 3;
    c.resize(n, 0.0);
    TPDFSimpleColorManager& cm = R.ColorManager();
    // For example gray 0.5 gives RoundCode(127.5) = 128, which fills all three bytes as 0x808080.
    if (c.size() == 1) style.Backdrop = static_cast<TPDFColorValue>(RoundCode(c[0] * 255)) * 0x010101;
    else if (c.size() == 3) style.Backdrop = cm.RGB2Color({c[0], c[1], c[2]});
    else if (c.size() == 4) style.Backdrop = cm.RGB2Color(cm.CMYK2RGB({c[0], c[1], c[2], c[3]}));
  }
  style.Transfer = TransferTable(Mask.FindValueByKeyName("TR", true));
  D.BeginSoftMask(style);
  // The group is painted only on devices that render soft masks. It runs as a mask group, starting
  // from a fresh state.
  if (D.RendersSoftMasks()) RunForm(Group, true);
  return D.EndSoftMask();
}

// A name such as Identity, or an unusable function, gives an empty table. Otherwise 256 samples
// are taken, so f(x) = x gives table[i] = i.
std::vector<std::uint8_t> TPDFContentRun::TransferTable(TPDFObject* Function) {
  if (!Function || PDFAs<TPDFName>(Function)) return {};
  const std::unique_ptr<TPDFFunction> f = FunctionFactory(Function);
  if (!f) return {};
  std::vector<std::uint8_t> table(256);
  for (int i = 0; i < 256; ++i) {
    const TDoubles out = f->RunFunction({i / 255.0});
    const double v = out.empty() || !std::isfinite(out[0]) ? 0 : std::clamp(out[0], 0.0, 1.0);
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(RoundCode(v * 255));
  }
  return table;
}

// --- colour -------------------------------------------------------------------------------

TPDFColorSpaceHandle TPDFContentRun::SpaceOf(const std::string& Token) {
  const std::string name = NameText(Token);
  if (const auto family = DeviceOrPattern(name)) return *family;
  TPDFObject* raw = nullptr;
  if (!FResources) return TPDFColorFamily::DeviceRGB;
  auto* cat = FResources->ValueAs<TPDFDictionary>("ColorSpace");
  if (cat) raw = PDFResolve(cat->FindValueByKeyName(name, false));
  if (auto* n = PDFAs<TPDFName>(raw)) {
    if (const auto family = DeviceOrPattern(n->Value())) return *family;
    return n->Value() == "CalGray" ? TPDFColorFamily::DeviceGray : TPDFColorFamily::DeviceRGB;
  }
  auto* arr = PDFAs<TPDFArray>(raw);
  if (!arr || arr->Count() == 0) return TPDFColorFamily::DeviceRGB;
  auto* first = PDFResolveAs<TPDFName>(arr->Items(0));
  const std::string family = first ? first->Value() : std::string();
  if (family == "ICCBased") {
    const std::string alt = ColorSpaceFamilyName(arr);
    return alt == "DeviceGray" ? TPDFColorFamily::DeviceGray
           : alt == "DeviceCMYK" ? TPDFColorFamily::DeviceCMYK
                                 : TPDFColorFamily::DeviceRGB;
  }
  if (family == "CalGray") return TPDFColorFamily::DeviceGray;
  if (family == "Pattern") {
    // The base is cached under Name + "/base" so that it cannot collide with a space cached under
    // the pattern's own name.
    const auto base = arr->Count() > 1 ? PatternBase(arr->Items(1), name) : std::nullopt;
    return base ? TPDFColorSpaceHandle::PatternOver(*base) : TPDFColorFamily::Pattern;
  }
  if (const auto loaded = LoadedFamily(family)) return R.ColorSpaces().Resolve(*loaded, name, arr);
  return TPDFColorFamily::DeviceRGB;
}

std::optional<TPDFColorSpaceHandle> TPDFContentRun::PatternBase(TPDFObject* Base, const std::string& Name) {
  const std::string family = ColorSpaceFamilyName(Base);
  if (family.empty()) return std::nullopt;
  if (family == "CalGray") return TPDFColorFamily::DeviceGray;
  if (family == "CalRGB") return TPDFColorFamily::DeviceRGB;
  auto* arr = PDFResolveAs<TPDFArray>(Base);
  const auto loaded = LoadedFamily(family);
  if (arr && loaded) return R.ColorSpaces().Resolve(*loaded, Name + "/base", arr);
  if (const auto device = DeviceFamily(family)) return *device;
  return TPDFColorFamily::Unsupported;
}

// The white default is kept only when a pattern space finds no pattern. A coloured pattern that is
// found leaves the previous solid colour in place.
void TPDFContentRun::SetColorIn(bool Fill, const TPDFColorSpaceHandle& Space) {
  TFPLPattern*& pattern = Fill ? S.FillPattern : S.StrokePattern;
  pattern = nullptr;
  TPDFGivenColor given{Space};
  TPDFColorValue color = 0xFFFFFF;  // a pattern that cannot be found paints white
  if (Space.IsPattern()) {
    const std::string& name = Fill ? S.FillPatternName : S.StrokePatternName;
    TFPLPattern* found = name.empty() ? nullptr : R.FindPattern(FResources, name);
    const auto base = Space.PatternBase();
    if (found && found->IsUncoloured() && base) {
      // An uncoloured cell is painted in the colour given before the pattern's name, in
      // the space the pattern space is built on.
      SetColorIn(Fill, *base);
      pattern = found;
      return;
    }
    pattern = found;
    if (pattern) return;  // the colour stays for fills the pattern cannot paint
  } else {
    given.Count = Space.ComponentCount();
    // Components are popped from the end, so "0.1 0.2 0.3 rg" gives {0.1, 0.2, 0.3} in order.
    for (std::size_t i = given.Count; i-- > 0;) given.Components[i] = PopNumber();
    color = Space.Color(given.Values(), R.ColorManager());
  }
  (Fill ? S.FillColor : S.StrokeColor) = color;
  (Fill ? S.FillGiven : S.StrokeGiven) = given;
}

void TPDFContentRun::SetColorSpace(bool Fill, const TPDFColorSpaceHandle& Space) {
  (Fill ? S.FillColorSpace : S.StrokeColorSpace) = Space;
  (Fill ? S.FillPatternName : S.StrokePatternName).clear();
}

// Colour operators are ignored inside a d1 glyph procedure and in a knockout state.
void TPDFContentRun::SetColor(bool Fill) {
  if (FUncoloured || S.Knockout) {
    ClearOperands();
    return;
  }
  const TPDFColorSpaceHandle& space = Fill ? S.FillColorSpace : S.StrokeColorSpace;
  if (space.IsPattern() && !FOperands.empty() && FOperands.back()[0] == '/') {
    (Fill ? S.FillPatternName : S.StrokePatternName) = NameText(PopString());
  } else if (FOperands.size() < space.ComponentCount()) {
    // The operands are left for RunOperator to clear.
    R.Warn("colour with too few components skipped");
    return;
  }
  SetColorIn(Fill, space);
}

// The whole state is copied and restored, so the temporary pattern fill does not outlive the sh
// operator.
void TPDFContentRun::ShadingFill(const std::string& Name) {
  if (FCollectOnly) return;
  // The shading paints through the fill set-up but leaves the fill colour as it was.
  const TPDFGraphicsState before = S;
  SetColorSpace(true, TPDFColorFamily::Pattern);
  S.FillPatternName = Name;
  if (!FUncoloured && !S.Knockout) SetColorIn(true, S.FillColorSpace);
  TPDFFillStyle& style = FillStyle(false);
  if (FVisible) D.FillShading(style);
  S = before;
}

// --- XObjects and optional content -------------------------------------------------------------

bool TPDFContentRun::OCVisible(TPDFObject* OC) {
  auto* dict = PDFResolveAs<TPDFDictionary>(OC);
  if (!dict) return true;
  auto stateOf = [&](TPDFObject* Ref, bool Default) {
    auto* r = PDFAs<TPDFIndRef>(Ref);
    if (!r) return Default;
    for (const auto& e : R.Settings().OCGStates)
      if (e.OCGObjNum == r->ObjNum() && e.OCGGenNum == r->GenNum()) return e.Show;
    return Default;
  };
  if (dict->DictType() == "OCG") return stateOf(OC, true);
  if (dict->DictType() != "OCMD") return true;
  std::vector<bool> on;
  TPDFObject* ocgs = dict->FindValueByKeyName("OCGs", false);
  if (auto* arr = PDFResolveAs<TPDFArray>(ocgs)) {
    for (auto* item : arr->ItemList()) on.push_back(stateOf(item, true));
  } else if (ocgs) {
    on.push_back(stateOf(ocgs, true));
  }
  if (on.empty()) return true;
  auto* p = dict->ValueAs<TPDFName>("P");
  const std::string policy = p ? p->Value() : "AnyOn";
  const auto count = std::count(on.begin(), on.end(), true);
  const auto n = static_cast<std::ptrdiff_t>(on.size());
  if (policy == "AllOn") return count == n;
  if (policy == "AllOff") return count == 0;
  if (policy == "AnyOff") return count < n;
  // A missing or unrecognised policy acts as AnyOn.
  return count > 0;
}

// The visibility in force is pushed first so that EMC can restore it. Once hidden, nested content
// stays hidden, because the result is combined with &&.
void TPDFContentRun::BeginMarkedContent(bool WithProperties) {
  std::string props, tag;
  if (WithProperties) props = PopString();
  tag = PopString();
  FMarked.push_back(FVisible);
  // Only "/OC" with a named properties entry can hide content. Inline dictionaries and other tags
  // leave visibility as it is.
  if (!WithProperties || tag != "/OC" || props.empty() || props[0] != '/') return;
  TPDFObject* raw = nullptr;
  SubResource("Properties", NameText(props), &raw);
  auto* ref = PDFAs<TPDFIndRef>(raw);
  if (!ref || !PDFResolveAs<TPDFDictionary>(raw)) return;
  auto* dict = PDFResolveAs<TPDFDictionary>(raw);
  if (dict->DictType() == "OCG") {
    for (const auto& e : R.Settings().OCGStates)
      if (e.OCGObjNum == ref->ObjNum() && e.OCGGenNum == ref->GenNum()) FVisible = FVisible && e.Show;
  } else {
    FVisible = FVisible && OCVisible(raw);
  }
}

// Forms are run and images are drawn with the current fill colour and alpha. Any other subtype is
// ignored.
void TPDFContentRun::DoXObject(const std::string& Name) {
  if (!FVisible || !FResources || FCollectOnly) return;
  auto* cat = FResources->ValueAs<TPDFDictionary>("XObject");
  if (!cat) return;
  auto* stream = PDFResolveAs<TPDFStream>(cat->FindValueByKeyName(Name, false));
  if (!stream || !stream->Dictionary()) return;
  TPDFDictionary& dict = *stream->Dictionary();
  if (TPDFObject* oc = dict.FindValueByKeyName("OC", false); oc && !OCVisible(oc)) return;
  auto* subtype = dict.ValueAs<TPDFName>("Subtype");
  if (!subtype) return;
  if (subtype->Value() == "Form") {
    RunForm(*stream);
  } else if (subtype->Value() == "Image") {
    R.DrawImage(*stream, {R.Matrix(), S.FillColor, S.FillAlpha, FResources});
  }
}

void TPDFContentRun::RunForm(TPDFStream& Form, bool MaskGroup) {
  TPDFDictionary& dict = *Form.Dictionary();
  // Saving first lets RestoreState at the end undo the form's matrix and BBox clip.
  SaveState();
  double m[6];
  if (auto* a = dict.ValueAs<TPDFArray>("Matrix"); a && a->Count() == 6) {
    bool ok = true;
    for (int i = 0; i < 6; ++i) {
      auto* n = PDFResolveAs<TPDFNumeric>(a->Items(i));
      ok = ok && n && std::isfinite(n->AsDouble());
      m[i] = ok ? n->AsDouble() : 0;
    }
    // The matrix is applied only when all six entries are finite numbers.
    if (ok) R.Matrix() = Multiply({m[0], m[1], m[2], m[3], m[4], m[5]}, R.Matrix());
  }
  if (auto* box = dict.ValueAs<TPDFArray>("BBox"); box && box->Count() == 4) {
    double v[4];
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      auto* n = PDFResolveAs<TPDFNumeric>(box->Items(i));
      ok = ok && n && std::isfinite(n->AsDouble());
      v[i] = ok ? n->AsDouble() : 0;
    }
    if (ok) {
      D.BeginPath();
      // The corners are mapped through the matrix that already includes the form's Matrix, and the
      // clip is set from a path that is then discarded.
      const TPDFPoint p[4] = {Device(v[0], v[1]), Device(v[2], v[1]), Device(v[2], v[3]), Device(v[0], v[3])};
      D.MoveTo(p[0].X, p[0].Y);
      for (int i = 1; i < 4; ++i) D.AddLineToPath(p[i].X, p[i].Y);
      D.ClosePath();
      D.SetClippingPath(pfAlternate);
      D.NullPath();
      FPathOpen = false;
    }
  }
  // A transparency group is painted as one, with the alpha, blend mode and soft mask in
  // force; its content starts without them. A mask's group starts from a fresh state.
  auto* group = dict.ValueAs<TPDFDictionary>("Group");
  auto* kind = group ? group->ValueAs<TPDFName>("S") : nullptr;
  // A mask group is never treated as a transparency group, even when its dictionary says it is
  // one.
  const bool isGroup = !MaskGroup && kind && kind->Value() == "Transparency";
  TPDFGraphicsState fresh;
  const TPDFGraphicsState* initial = MaskGroup ? &fresh : &S;
  if (isGroup) {
    auto flag = [group](std::string_view Key) {
      auto* b = group->ValueAs<TPDFBoolean>(Key);
      return b && b->AsBoolean();
    };
    // The group receives its isolated and knockout flags and the current fill alpha. Its content
    // then starts with full alpha, Normal blending and no mask.
    D.BeginGroup({flag("I"), flag("K"), S.FillAlpha});
    fresh = S;
    fresh.FillAlpha = fresh.StrokeAlpha = 1;
    fresh.BlendMode = bmNormal;
    fresh.SoftMask = nullptr;
    initial = &fresh;
  }
  TPDFDictionary* res = dict.ValueAs<TPDFDictionary>("Resources");
  const std::string content = Form.GetDecodedStream();
  // The form's own resources are used when present, and otherwise the caller's.
  R.RunNested({content, res ? res : FResources, &Form, initial});
  if (isGroup) D.EndGroup();
  RestoreState();
}

// --- text ----------------------------------------------------------------------------------

std::shared_ptr<TPDFTextFont> TPDFContentRun::FontOf(TPDFObject* Value) {
  // Only dictionaries are passed to font selection; anything else gives no font.
  return PDFResolveAs<TPDFDictionary>(Value) ? R.SelectFont(Value) : nullptr;
}

std::shared_ptr<TPDFTextFont> TPDFContentRun::ResourceFont(const std::string& Name) {
  auto* cat = FResources ? FResources->ValueAs<TPDFDictionary>("Font") : nullptr;
  return FontOf(cat ? cat->FindValueByKeyName(Name, false) : nullptr);
}

void TPDFContentRun::NextLine() {
  // Moves the line start down by the leading: TL 14 moves it 14 units down in text space.
  S.TLM = Multiply(Translate(0, -S.TextLeading), S.TLM);
  S.TM = S.TLM;
}

void TPDFContentRun::ShowText(const std::vector<std::string>& Items) {
  // Nothing is shown without a font, at size 0, or in a collect-only run.
  if (!S.TextFont || S.TextSize == 0 || FCollectOnly) return;
  const std::shared_ptr<TPDFTextFont> held = S.TextFont;  // the font outlives whatever its glyphs run
  TPDFTextFont& font = *held;
  const bool type3 = font.IsType3();
  // The pen counts thousandths of text space per unit of font size for every font; a
  // Type 3 font's widths are in its glyph space and its font matrix maps them there.
  const double u = 1000;
  const double E = 1.0;
  const TPDFXForm fm = type3 ? font.FontMatrix() : TPDFXForm{};
  // A Type 3 width in glyph space is scaled to pen units: with a font matrix of 0.001, a width of
  // 500 stays 500.
  const double widthScale = type3 ? fm.eM11 * u : 1;
  const TPDFXForm saved = R.Matrix();
  const TPDFXForm glyphSpace =
      Multiply(Multiply({S.TextSize / u * S.TextScaling / 100, 0, 0, S.TextSize / u, 0, 0}, S.TM), R.Matrix());
  R.Matrix() = glyphSpace;
  // Type 3 glyphs paint themselves (invisible and clip-only text paints nothing); for
  // the clip modes their paths are gathered afterwards by runs that paint nothing.
  const bool collect = FVisible && !type3;
  // Render modes 3 and 7 paint nothing, so their glyph procedures are not run.
  const bool runGlyphs = FVisible && type3 && (S.TextRenderingMode & 3) != 3;
  const bool clipGlyphs = FVisible && type3 && S.TextRenderingMode >= 4;
  std::vector<std::pair<std::uint32_t, TPDFXForm>> clipped;
  // A path still open when text is shown is no part of the text: readers paint it with the
  // operator that follows. It is set aside and laid again once the glyphs are painted.
  std::vector<TPathStep> openPath;
  if (collect && FPathOpen) {
    openPath.swap(FPathSteps);
    D.NullPath();
  }
  if (collect) {
    D.BeginPath();
    FPathOpen = true;
  }
  // Upright glyphs on a pixel device sit on whole pixel rows, as readers draw them: a
  // baseline between rows would smear every glyph's bottom edge over two rows.
  const bool snapBaseline = !D.KeepsUserSpace() && glyphSpace.eM12 == 0 && glyphSpace.eM21 == 0;
  double x = 0, y = 0;
  // Converts text-space spacing into pen units: Tc 1 at size 10 adds 100 to each advance.
  const double spacingUnit = u / S.TextSize;
  const double rise = S.TextRise * u / S.TextSize;
  for (const std::string& item : Items) {
    if (item.empty()) continue;
    if (item[0] != '(' && item[0] != '<') {
      // The glyph-space matrix already carries the horizontal scaling.
      const double n = ParseNumber(item) * u / 1000 / E;
      if (font.IsVertical()) y -= n;
      else x -= n;
      continue;
    }
    for (const TPDFCharCode& code : font.SplitCodes(StringBytes(item))) {
      const TPDFXForm at = Multiply(Translate(x, y + rise), glyphSpace);
      if (collect) font.AddGlyphPath(D, code.Code, snapBaseline ? SnappedToPixelRow(at) : at);
      if (runGlyphs || clipGlyphs) {
        const TPDFXForm glyphMat = Multiply(Multiply(fm, {u, 0, 0, u, 0, 0}), at);
        if (runGlyphs) RunGlyphProcedure(font, code.Code, glyphMat, false);
        if (clipGlyphs) clipped.emplace_back(code.Code, glyphMat);
      }
      double adv = font.GlyphWidth(code.Code) * widthScale + S.CharSpacing * spacingUnit;
      // Word spacing applies only to the one-byte code 32.
      if (code.Code == 32 && code.Length == 1) adv += S.WordSpacing * spacingUnit;
      if (!std::isfinite(adv)) adv = 0;
      if (font.IsVertical()) y -= adv;
      else x += adv;
    }
  }
  // The pen advance is converted back into text space: 1000 pen units at size 12 and Tz 100 move
  // TM by 12.
  S.TM = Multiply(Translate(S.TextScaling / 100 * E * S.TextSize * x / u, E * S.TextSize * y / u), S.TM);
  R.Matrix() = saved;
  if (collect) PaintText();
  // The clip modes of Type 3 fonts gather the glyph outlines in a second pass that paints nothing,
  // and then clip to them.
  if (clipGlyphs) {
    D.BeginPath();
    FPathOpen = true;
    for (const auto& [code, glyphMat] : clipped) RunGlyphProcedure(font, code, glyphMat, true);
    PaintText(false);
  }
  // The path that was set aside is laid again, so the next painting operator still finds it.
  if (!openPath.empty()) {
    EnsurePath();
    for (const TPathStep& step : openPath) AddPathStep(step);
  }
}

void TPDFContentRun::RunGlyphProcedure(TPDFTextFont& Font, std::uint32_t Code, const TPDFXForm& GlyphMat,
                                       bool CollectPaths) {
  // Glyph procedures run only when the context allows it.
  if (!R.GlyphProcedureAllowed()) return;
  const std::string proc = Font.GlyphProcedure(Code);
  if (proc.empty()) return;
  // The procedure starts from the text's state under the glyph matrix; whatever it
  // changes (clip, matrix, blend mode) is undone afterwards; its state and fonts are its
  // own run's.
  const TPDFXForm textMat = R.Matrix();
  const TPDFClipRegion clip = D.GetCurrentClipRegion();
  R.Matrix() = GlyphMat;
  TPDFDictionary* res = PDFResolveAs<TPDFDictionary>(Font.GlyphResources());
  R.RunGlyphProcedure({proc, res ? res : FResources, nullptr, &S, CollectPaths});
  // Whatever the procedure changed is undone: the clip, blend mode, soft mask and matrix are set
  // back from before.
  D.SetClippingRegion(clip);
  D.SetBlendMode(S.BlendMode);
  D.SetSoftMask(S.SoftMask);
  R.Matrix() = textMat;
}

void TPDFContentRun::PaintText(bool Paint) {
  FPathOpen = false;
  // An empty glyph path adds no clip and paints nothing.
  if (D.PathEmpty()) {
    D.NullPath();
    return;
  }
  const int mode = S.TextRenderingMode;
  // Modes 4 to 7 add the glyphs to the clip before any painting. Mode 7 then only discards the
  // path.
  if (mode >= 4) D.ClipText(pfWinding);
  if (!Paint) {
    D.NullPath();
    return;
  }
  switch (mode & 3) {
    case 0: D.FillText(FillStyle(false)); break;
    case 1: D.StrokeText(StrokeStyle()); break;
    case 2: D.FillAndStrokeText(FillStyle(false), StrokeStyle()); break;
    default: D.NullPath(); break;
  }
}

// --- dispatch ------------------------------------------------------------------------------

void TPDFContentRun::Dispatch(int Op) {
  TPDFDevice& c = D;
  switch (static_cast<TOp>(Op)) {
    case opq: SaveState(); break;
    case opQ: RestoreState(); break;
    case opcm: {
      double v[6];
      // Operands are popped last first, so v[0] receives the first operand as written.
      for (int i = 5; i >= 0; --i) v[i] = PopNumber();
      ConcatMatrix({v[0], v[1], v[2], v[3], v[4], v[5]});
      break;
    }
    case opw: SetLineWidth(PopNumber()); break;
    case opJ: S.LineCap = RoundCode(PopNumber()); break;
    case opj: S.LineJoin = RoundCode(PopNumber()); break;
    case opM: S.MiterLimit = PopNumber(); break;
    case opd: {
      const double phase = PopNumber();
      const std::string array = PopString();
      SetDash(!array.empty() && array[0] == '[' ? array : std::string(), phase);
      break;
    }
    case opri: PopString(); break;
    // After d1, every later colour operator in this run is ignored.
    case opd1: FUncoloured = true; ClearOperands(); break;
    case opgs: ApplyExtGState(NameText(PopString())); break;
    case opm: {
      const double y0 = PopNumber(), x0 = PopNumber();
      EnsurePath();
      const TPDFPoint p = Device(x0, y0);
      AddPathStep({TPathStep::Move, p});
      S.XPos = p.X;
      S.YPos = p.Y;
      break;
    }
    case opl: {
      const double y0 = PopNumber(), x0 = PopNumber();
      EnsurePath();
      const TPDFPoint p = Device(x0, y0);
      // A segment to the current point is moved to a point 0.01 × LineWidth down and to the left,
      // so that it is not zero length.
      if (p.X == S.XPos && p.Y == S.YPos) AddPathStep({TPathStep::Line, {p.X - 0.01 * S.LineWidth, p.Y - 0.01 * S.LineWidth}});
      else AddPathStep({TPathStep::Line, p});
      S.XPos = p.X;
      S.YPos = p.Y;
      break;
    }
    case opc: case opv: case opy: {
      const auto op = static_cast<TOp>(Op);
      const int count = op == opc ? 6 : 4;
      double v[6];
      for (int i = count - 1; i >= 0; --i) v[i] = PopNumber();
      EnsurePath();
      TPDFPoint a, b, e;
      if (op == opc) { a = Device(v[0], v[1]); b = Device(v[2], v[3]); e = Device(v[4], v[5]); }
      else if (op == opv) { a = {S.XPos, S.YPos}; b = Device(v[0], v[1]); e = Device(v[2], v[3]); }
      else { a = Device(v[0], v[1]); e = Device(v[2], v[3]); b = e; }
      AddPathStep({TPathStep::Curve, a, b, e});
      S.XPos = e.X;
      S.YPos = e.Y;
      break;
    }
    // h adds a close step only while a path is open.
    case oph: if (FPathOpen) AddPathStep({TPathStep::Close}); break;
    case opre: {
      const double h = PopNumber(), w = PopNumber(), y0 = PopNumber(), x0 = PopNumber();
      EnsurePath();
      const TPDFPoint p[4] = {Device(x0, y0), Device(x0 + w, y0), Device(x0 + w, y0 + h), Device(x0, y0 + h)};
      AddPathStep({TPathStep::Move, p[0]});
      for (int i = 1; i < 4; ++i) AddPathStep({TPathStep::Line, p[i]});
      AddPathStep({TPathStep::Close});
      S.XPos = p[0].X;
      S.YPos = p[0].Y;
      break;
    }
    case opS: Paint(true, false, false, false); break;
    case ops: Paint(true, false, false, true); break;
    case opf: Paint(false, true, false, false); break;
    case opfstar: Paint(false, true, true, false); break;
    case opB: Paint(true, true, false, false); break;
    case opBstar: Paint(true, true, true, false); break;
    case opb: Paint(true, true, false, true); break;
    case opbstar: Paint(true, true, true, true); break;
    case opn:
      if (!FCollectOnly) c.NullPath();
      FPathOpen = false;
      break;
    // W and W* set the clip from the current path, which the painting operator that follows
    // consumes.
    case opW: if (!FCollectOnly) c.SetClippingPath(pfWinding); break;
    case opWstar: if (!FCollectOnly) c.SetClippingPath(pfAlternate); break;
    case opBT: S.TM = S.TLM = TPDFXForm{}; break;
    case opTc: S.CharSpacing = PopNumber(); break;
    case opTw: S.WordSpacing = PopNumber(); break;
    case opTz: S.TextScaling = PopNumber(); break;
    case opTL: S.TextLeading = PopNumber(); break;
    case opTs: S.TextRise = PopNumber(); break;
    // The rendering mode is clamped to 0..7, so "9 Tr" gives mode 7.
    case opTr: S.TextRenderingMode = std::clamp(RoundCode(PopNumber()), 0, 7); break;
    case opTf: {
      S.TextSize = PopNumber();
      const std::string name = PopString();
      // Only a name operand names a font; anything else leaves no font.
      S.TextFont = !name.empty() && name[0] == '/' ? ResourceFont(NameText(name)) : nullptr;
      if (S.TextFont && !S.TextFont->StandIn().empty())
        R.Warn("font " + S.TextFont->StandIn() + " is not embedded; an installed font stands in");
      break;
    }
    case opTd: case opTD: {
      const double ty = PopNumber(), tx = PopNumber();
      // TD also sets the leading to -ty, so "0 -14 TD" sets TL to 14.
      if (Op == opTD) S.TextLeading = -ty;
      S.TLM = Multiply(Translate(tx, ty), S.TLM);
      S.TM = S.TLM;
      break;
    }
    case opTm: {
      double v[6];
      for (int i = 5; i >= 0; --i) v[i] = PopNumber();
      S.TM = S.TLM = {v[0], v[1], v[2], v[3], v[4], v[5]};
      break;
    }
    case opTstar: NextLine(); break;
    case opTj: ShowText({PopString()}); break;
    case opTJ: ShowText(ArrayItems(PopString())); break;
    case opQuote: NextLine(); ShowText({PopString()}); break;
    case opDQuote: {
      // The operands pop in reverse, as word spacing, character spacing, then the string.
      std::string str = PopString();
      S.CharSpacing = PopNumber();
      S.WordSpacing = PopNumber();
      NextLine();
      ShowText({str});
      break;
    }
    case opCS: SetColorSpace(false, SpaceOf(PopString())); break;
    case opcs: SetColorSpace(true, SpaceOf(PopString())); break;
    // The device operators first reset the space, which also clears any pattern name, and then
    // read their components.
    case opG: SetColorSpace(false, TPDFColorFamily::DeviceGray); SetColor(false); break;
    case opg: SetColorSpace(true, TPDFColorFamily::DeviceGray); SetColor(true); break;
    case opRG: SetColorSpace(false, TPDFColorFamily::DeviceRGB); SetColor(false); break;
    case oprg: SetColorSpace(true, TPDFColorFamily::DeviceRGB); SetColor(true); break;
    case opK: SetColorSpace(false, TPDFColorFamily::DeviceCMYK); SetColor(false); break;
    case opk: SetColorSpace(true, TPDFColorFamily::DeviceCMYK); SetColor(true); break;
    case opSC: case opSCN: SetColor(false); break;
    case opsc: case opscn: SetColor(true); break;
    case opsh: ShadingFill(NameText(PopString())); break;
    case opDo: DoXObject(NameText(PopString())); break;
    case opBI: {
      // In a collect-only run without a document, the inline image is not read.
      if (FCollectOnly && !R.Document()) return;
      const std::size_t next = R.DrawInlineImage(FContent, FTokens.Position(),
                                                 {R.Matrix(), S.FillColor, S.FillAlpha, FResources}, !FCollectOnly);
      // The position only moves forward past the image, never back.
      FTokens.SetPosition(std::max(next, FTokens.Position()));
      break;
    }
    case opBMC: BeginMarkedContent(false); break;
    case opBDC: BeginMarkedContent(true); break;
    case opEMC:
      // An EMC without a matching begin makes content visible.
      if (FMarked.empty()) {
        FVisible = true;
      } else {
        FVisible = FMarked.back();
        FMarked.pop_back();
      }
      break;
    case opArray: case opIgnored: break;
  }
}

}  // namespace rastelle
