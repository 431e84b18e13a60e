/*
 * Reads the update information text and decides whether it offers a newer version. ParseUpdateFile
 * splits the text into lines, finds the data mark, and takes the version, the size and the first
 * valid SHA-256 line after it. Missing or short content gives the running version, so no update is
 * offered. IsNewerVersion compares both versions as four-digit numbers.
 */
#include "app/UpdateFile.h"

#include <algorithm>

namespace rastelle::app {

namespace {

constexpr std::string_view kDataMark = "[data full]";
constexpr std::string_view kSHA256Name = "sha256";
constexpr std::size_t kVersionSkip = 8;  // characters before the version on its line
constexpr std::size_t kSizeSkip = 5;     // characters before the size on its line

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// A line no longer than the prefix gives an empty value rather than an out-of-range substr.
std::string Rest(const std::string& Line, std::size_t Skip) { return Line.size() > Skip ? Line.substr(Skip) : ""; }

// The digest of a "sha256=<64 hex digits>" line (the name in any case, blanks around the
// parts allowed), lower case; empty for any other line.
std::string SHA256Line(std::string_view Line) {
  const std::size_t eq = Line.find('=');
  if (eq == std::string_view::npos) return {};
  const std::string_view name = Trim(Line.substr(0, eq));
  if (name.size() != kSHA256Name.size() ||
      !std::equal(name.begin(), name.end(), kSHA256Name.begin(), [](char A, char B) { return AsciiLower(A) == B; }))
    return {};
  const std::string_view hex = Trim(Line.substr(eq + 1));
  if (hex.size() != 64 || !std::all_of(hex.begin(), hex.end(), IsHexDigit)) return {};
  std::string digest(hex);
  std::transform(digest.begin(), digest.end(), digest.begin(), AsciiLower);
  return digest;
}

}  // namespace

// CR characters are dropped wherever they occur, so CRLF and LF files split the same. For example,
// "a\r\nb" gives only "a".
std::vector<std::string> SplitUpdateLines(std::string_view Text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : Text) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;  // what follows the last LF is dropped
}

std::optional<TUpdateInfo> ParseUpdateFile(std::string_view Text, std::string_view ThisVersion) {
  TUpdateInfo info{std::string(ThisVersion), std::string(ThisVersion), "0", {}};
  const std::vector<std::string> lines = SplitUpdateLines(Text);
  // Two lines or fewer hold no data block, so the result reports this version as the newest.
  if (lines.size() <= 2) return info;
  const auto mark = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& L) { return L.find(kDataMark) != std::string::npos; });
  if (mark == lines.end()) return info;
  const std::size_t at = static_cast<std::size_t>(mark - lines.begin());
  // A mark without both a version line and a size line after it makes the file invalid, unlike a
  // file that has no mark at all.
  if (at + 2 >= lines.size()) return std::nullopt;
  // The version and size are the text after a fixed prefix on the two lines right after the mark.
  info.NetVersion = Rest(lines[at + 1], kVersionSkip);
  info.NetVersionSize = Rest(lines[at + 2], kSizeSkip);
  // The digest comes from the first well-formed SHA-256 line after the size; if there is none, it
  // stays empty.
  for (std::size_t i = at + 3; i < lines.size() && info.NetSHA256.empty(); ++i) info.NetSHA256 = SHA256Line(lines[i]);
  return info;
}

// Uses the digit at position 0 and those at 2 to 4. For example, "1.234" gives 1234, while a
// shorter string or a non-digit there gives no number.
std::optional<int> VersionNumber(std::string_view Version) {
  if (Version.size() < 5) return std::nullopt;
  int number = 0;
  for (const std::size_t i : {0, 2, 3, 4}) {
    if (!IsDigit(Version[i])) return std::nullopt;
    number = number * 10 + (Version[i] - '0');
  }
  return number;
}

bool IsNewerVersion(const TUpdateInfo& Info) {
  const auto running = VersionNumber(Info.ThisVersion);
  const auto newest = VersionNumber(Info.NetVersion);
  // If either version cannot be read as a number, no update is reported.
  return running && newest && *running < *newest;
}

}  // namespace rastelle::app
