/*
 * Inline, stateless helpers for the font tests. Fixture reads a file from the test fixture
 * directory, giving an empty string on failure, and Installed reads an installed font, giving
 * nothing when it is absent. Assemble turns readable charstring text into Type 1 or Type 2 bytes.
 * OpLetters and CurveBounds summarise an outline's commands and drawn extent, and Segments splits
 * a PFB file into its segment payloads.
 */
#pragma once
// Helpers shared by the font program tests: fixtures, a charstring assembler and
// outline summaries.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/PDFGlyphOutline.h"
#include "platform/Files.h"

namespace rastelle::fonttest {

// A missing fixture yields an empty string rather than an error, so the loader call that follows
// is what fails.
inline std::string Fixture(const std::string& Name) {
  return ReadWholeFile(std::string(RASTELLE_TEST_DIR) + "/fixtures/" + Name).value_or(std::string());
}

// An installed font, or nothing when the package is absent.
inline std::optional<std::string> Installed(const std::string& Path) { return ReadWholeFile(Path); }

inline void AppendNumber(std::string& Out, long V, bool Type2) {
  if (V >= -107 && V <= 107) {
    Out.push_back(static_cast<char>(V + 139));
  } else if (V >= 108 && V <= 1131) {
    V -= 108;
    Out.push_back(static_cast<char>(247 + (V >> 8)));
    Out.push_back(static_cast<char>(V & 0xFF));
  } else if (V >= -1131 && V <= -108) {
    V = -V - 108;
    Out.push_back(static_cast<char>(251 + (V >> 8)));
    Out.push_back(static_cast<char>(V & 0xFF));
  } else if (Type2) {
    Out.push_back(28);
    Out.push_back(static_cast<char>((V >> 8) & 0xFF));
    Out.push_back(static_cast<char>(V & 0xFF));
  } else {
    Out.push_back(static_cast<char>(255));
    for (int S = 24; S >= 0; S -= 8) Out.push_back(static_cast<char>((V >> S) & 0xFF));
  }
}

// Assembles charstring text: decimal integers, operator names, "#n" for a raw byte.
inline std::string Assemble(std::string_view Text, bool Type2) {
  static const std::map<std::string, std::string, std::less<>> Type1Ops = {
      {"hstem", "\x01"}, {"vstem", "\x03"}, {"vmoveto", "\x04"}, {"rlineto", "\x05"}, {"hlineto", "\x06"},
      {"vlineto", "\x07"}, {"rrcurveto", "\x08"}, {"closepath", "\x09"}, {"callsubr", "\x0a"},
      {"return", "\x0b"}, {"hsbw", "\x0d"}, {"endchar", "\x0e"}, {"rmoveto", "\x15"}, {"hmoveto", "\x16"},
      {"vhcurveto", "\x1e"}, {"hvcurveto", "\x1f"}, {"dotsection", std::string("\x0c\x00", 2)},
      {"vstem3", "\x0c\x01"}, {"hstem3", "\x0c\x02"}, {"seac", "\x0c\x06"}, {"sbw", "\x0c\x07"},
      {"div", "\x0c\x0c"}, {"callothersubr", "\x0c\x10"}, {"pop", "\x0c\x11"}, {"setcurrentpoint", "\x0c\x21"}};
  static const std::map<std::string, std::string, std::less<>> Type2Ops = {
      {"hstem", "\x01"}, {"vstem", "\x03"}, {"vmoveto", "\x04"}, {"rlineto", "\x05"}, {"hlineto", "\x06"},
      {"vlineto", "\x07"}, {"rrcurveto", "\x08"}, {"callsubr", "\x0a"}, {"return", "\x0b"}, {"endchar", "\x0e"},
      {"hstemhm", "\x12"}, {"hintmask", "\x13"}, {"cntrmask", "\x14"}, {"rmoveto", "\x15"}, {"hmoveto", "\x16"},
      {"vstemhm", "\x17"}, {"rcurveline", "\x18"}, {"rlinecurve", "\x19"}, {"vvcurveto", "\x1a"},
      {"hhcurveto", "\x1b"}, {"callgsubr", "\x1d"}, {"vhcurveto", "\x1e"}, {"hvcurveto", "\x1f"},
      {"and", "\x0c\x03"}, {"or", "\x0c\x04"}, {"not", "\x0c\x05"}, {"abs", "\x0c\x09"}, {"add", "\x0c\x0a"},
      {"sub", "\x0c\x0b"}, {"div", "\x0c\x0c"}, {"neg", "\x0c\x0e"}, {"eq", "\x0c\x0f"}, {"drop", "\x0c\x12"},
      {"put", "\x0c\x14"}, {"get", "\x0c\x15"}, {"ifelse", "\x0c\x16"}, {"mul", "\x0c\x18"}, {"sqrt", "\x0c\x1a"},
      {"dup", "\x0c\x1b"}, {"exch", "\x0c\x1c"}, {"index", "\x0c\x1d"}, {"roll", "\x0c\x1e"},
      {"hflex", "\x0c\x22"}, {"flex", "\x0c\x23"}, {"hflex1", "\x0c\x24"}, {"flex1", "\x0c\x25"}};
  // Each table holds only its own format's operators, so a Type 2 name such as "add" assembled for
  // Type 1 falls through to std::stol, which throws for a non-numeric word.
  const auto& Ops = Type2 ? Type2Ops : Type1Ops;
  std::string Out;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    // find gives npos after the last token, and std::min clamps it to the text's end, which also
    // ends the loop.
    const std::size_t End = std::min(Text.find(' ', Pos), Text.size());
    const std::string_view Tok = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    // Repeated spaces produce empty tokens, which are skipped.
    if (Tok.empty()) continue;
    if (Tok[0] == '#') {
      // "#n" emits byte n unchanged, for hint mask bytes and for opcodes with no name.
      Out.push_back(static_cast<char>(std::stoi(std::string(Tok.substr(1)))));
    } else if (auto It = Ops.find(Tok); It != Ops.end()) {
      Out += It->second;
    } else {
      AppendNumber(Out, std::stol(std::string(Tok)), Type2);
    }
  }
  return Out;
}

// "M L C Z" letters of an outline's commands.
inline std::string OpLetters(const TPDFGlyphOutline& O) {
  std::string S;
  for (const TPDFOutlineCommand& C : O.Commands()) {
    if (!S.empty()) S.push_back(' ');
    // Indexes the letters by the enum value, so MoveTo, LineTo, CurveTo and ClosePath must have
    // the values 0 to 3 in that order.
    S.push_back("MLCZ"[C.Op]);
  }
  return S;
}

// The bounding box of the drawn curves (not their control points), sampled finely.
inline TPDFOutlineBounds CurveBounds(const TPDFGlyphOutline& O) {
  // The box starts inverted so the first point sets every side; an outline with no points returns
  // it still inverted.
  TPDFOutlineBounds B{1e300, 1e300, -1e300, -1e300};
  auto Take = [&](double X, double Y) {
    B.XMin = std::min(B.XMin, X);
    B.YMin = std::min(B.YMin, Y);
    B.XMax = std::max(B.XMax, X);
    B.YMax = std::max(B.YMax, Y);
  };
  TPDFOutlinePoint Cur;
  for (const TPDFOutlineCommand& C : O.Commands()) {
    // Moves and lines are taken as points; curves are sampled at 64 steps of the cubic Bezier from
    // the current point, so control points off the curve do not widen the box, and closepath adds
    // nothing.
    if (C.Op == ooMoveTo || C.Op == ooLineTo) {
      Cur = C.P[0];
      Take(Cur.X, Cur.Y);
    } else if (C.Op == ooCurveTo) {
      for (int I = 1; I <= 64; ++I) {
        const double T = I / 64.0, U = 1 - T;
        Take(U * U * U * Cur.X + 3 * U * U * T * C.P[0].X + 3 * U * T * T * C.P[1].X + T * T * T * C.P[2].X,
             U * U * U * Cur.Y + 3 * U * U * T * C.P[0].Y + 3 * U * T * T * C.P[1].Y + T * T * T * C.P[2].Y);
      }
      Cur = C.P[2];
    }
  }
  return B;
}

// The three portions of a PFB, by segment.
inline std::vector<std::string> Segments(const std::string& Pfb) {
  std::vector<std::string> Out;
  // Each segment has a 6-byte header: a marker byte, a type byte where 3 ends the file, and a
  // 32-bit little-endian length; e.g. length bytes 16 0 0 0 mean 16. The marker byte is not
  // checked.
  for (std::size_t Pos = 0; Pos + 6 <= Pfb.size() && Pfb[Pos + 1] != 3;) {
    const std::uint32_t Len = std::uint8_t(Pfb[Pos + 2]) | std::uint8_t(Pfb[Pos + 3]) << 8 |
                              std::uint8_t(Pfb[Pos + 4]) << 16 | std::uint32_t(std::uint8_t(Pfb[Pos + 5])) << 24;
    // substr clips a length that runs past the end of the data.
    Out.push_back(Pfb.substr(Pos + 6, Len));
    Pos += 6 + Len;
  }
  return Out;
}

}  // namespace rastelle::fonttest
