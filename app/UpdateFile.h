#pragma once
// The update file that names the newest version, and the version numbers compared with
// it. Plain C++ on bytes: the file is plain ASCII text from the network.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle::app {

struct TUpdateInfo {
  std::string ThisVersion;     // version text of the running program, e.g. "1.205"
  std::string NetVersion;      // newest version; ThisVersion when the file names none
  std::string NetVersionSize;  // installer size text, "0" when none; kept, not used
  // Lower-case hex SHA-256 of the installer from a "sha256=" line after the size line;
  // empty when the file carries none, and then no download is ever opened.
  std::string NetSHA256;
};

// Every LF ends a line; CRs are dropped wherever they stand; bytes after the last LF
// form no line.
std::vector<std::string> SplitUpdateLines(std::string_view Text);

// Reads the update file for a program of version ThisVersion. Nothing when the file is
// unusable: a "[data full]" line without the two lines after it.
std::optional<TUpdateInfo> ParseUpdateFile(std::string_view Text, std::string_view ThisVersion);

// Characters 1, 3, 4 and 5 of a version text as one decimal number ("1.205" gives 1205,
// "2.10315" gives 2103); nothing when the text is shorter or one of them is no digit.
std::optional<int> VersionNumber(std::string_view Version);

// True only when both versions read as numbers and the newest one is larger.
bool IsNewerVersion(const TUpdateInfo& Info);

}  // namespace rastelle::app
