/*
 * Keeps an INI text as a vector of lines, so an edit touches only the lines it concerns. Parse
 * strips an optional UTF-8 byte order mark, notes whether the text uses CRLF, and splits the text
 * at LF. Read and Write both find a section header by a linear scan where the first match wins,
 * then scan for the key line up to the next header. Write replaces, appends or inserts a single
 * line. Text joins the lines again with the noted line end and mark.
 */
#include "app/IniText.h"

#include <algorithm>

namespace rastelle::app {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kBOM = "\xEF\xBB\xBF";

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

// The name of a section header line ("[Name]", spaces allowed around the name), or
// nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view Line) {
  Line = Trim(Line);
  if (Line.empty() || Line.front() != '[') return std::nullopt;
  // The first "]" closes the name and anything after it is ignored, so "[Main] ; note" gives close
  // = 5 and the name "Main".
  const std::size_t close = Line.find(']');
  if (close == npos) return std::nullopt;
  return Trim(Line.substr(1, close - 1));
}

// Key and value of a key line; comment lines and lines without "=" have none.
bool SplitKeyLine(std::string_view Line, std::string_view& Key, std::string_view& Value) {
  Line = Trim(Line);
  // A line starting with ";" is a comment even when it holds "=".
  if (Line.empty() || Line.front() == ';') return false;
  const std::size_t eq = Line.find('=');
  // Zero means "=value", a line with no key before the sign.
  if (eq == npos || eq == 0) return false;
  Key = Trim(Line.substr(0, eq));
  Value = Trim(Line.substr(eq + 1));
  return !Key.empty();
}

std::string OneLine(std::string_view S) {
  std::string out(S);
  std::replace_if(out.begin(), out.end(), [](char C) { return C == '\r' || C == '\n'; }, ' ');
  return out;
}

}  // namespace

TIniText TIniText::Parse(std::string_view Bytes) {
  TIniText ini;
  ini.FBOM = Bytes.substr(0, 3) == kBOM;
  if (ini.FBOM) Bytes.remove_prefix(3);
  // CRLF is chosen when any CRLF occurs, or when there is no LF at all (an empty or single-line
  // text). A text that mixes both line ends is written back wholly as CRLF.
  ini.FCRLF = Bytes.find("\r\n") != npos || Bytes.find('\n') == npos;
  while (!Bytes.empty()) {
    const std::size_t lf = Bytes.find('\n');
    std::string_view line = Bytes.substr(0, lf);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.FLines.emplace_back(line);
    // A last line without LF is still stored. A text ending in LF adds no empty last line, because
    // the loop stops once Bytes is empty: "a\nb\n" gives the lines "a" and "b".
    if (lf == npos) break;
    Bytes.remove_prefix(lf + 1);
  }
  return ini;
}

std::size_t TIniText::FindSection(std::string_view Section) const {
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    const auto name = SectionName(FLines[i]);
    if (name && SameName(*name, Trim(Section))) return i;
  }
  return npos;
}

std::size_t TIniText::FindKey(std::size_t Header, std::string_view Key) const {
  // The scan stops at the next header, so a key of a later section is never found. Keys above the
  // first header belong to no section.
  for (std::size_t i = Header + 1; i < FLines.size() && !SectionName(FLines[i]); ++i) {
    std::string_view key, value;
    if (SplitKeyLine(FLines[i], key, value) && SameName(key, Trim(Key))) return i;
  }
  return npos;
}

std::optional<std::string> TIniText::Read(std::string_view Section, std::string_view Key) const {
  const std::size_t header = FindSection(Section);
  if (header == npos) return std::nullopt;
  const std::size_t line = FindKey(header, Key);
  if (line == npos) return std::nullopt;
  std::string_view key, value;
  SplitKeyLine(FLines[line], key, value);
  return std::string(value);
}

void TIniText::Write(std::string_view Section, std::string_view Key, std::string_view Value) {
  // Built before the lookup because all three branches write this same line. The value is not
  // trimmed here, but Read trims it on the way back.
  const std::string keyLine = OneLine(Trim(Key)) + '=' + OneLine(Value);
  std::size_t header = FindSection(Section);
  if (header == npos) {
    // Puts one blank line between the old text and the new section, unless the text is empty or
    // already ends blank.
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back('[' + OneLine(Trim(Section)) + ']');
    FLines.push_back(keyLine);
    return;
  }
  if (const std::size_t line = FindKey(header, Key); line != npos) {
    FLines[line] = keyLine;
    return;
  }
  // After the section's last non-blank line, so a blank line before the next section stays.
  std::size_t end = header + 1;
  // Example: a header at 2, then "a=1" at 3, "" at 4 and "[Next]" at 5 gives end = 4. The key goes
  // to index 4, before the blank line. In an empty section, end stays header + 1.
  for (std::size_t i = header + 1; i < FLines.size() && !SectionName(FLines[i]); ++i)
    if (!Trim(FLines[i]).empty()) end = i + 1;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), keyLine);
}

std::string TIniText::Text() const {
  const std::string_view eol = FCRLF ? "\r\n" : "\n";
  std::string out(FBOM ? kBOM : "");
  for (const std::string& line : FLines) {
    out += line;
    // Every line, the last included, gets a line end.
    out += eol;
  }
  return out;
}

}  // namespace rastelle::app
