#pragma once
// The INI files of the window (language files): held as their lines, so that writing a
// key keeps comments, order and every other line as it was. Plain C++ on UTF-8 bytes;
// section and key names compare without regard to ASCII case, and the first occurrence
// of a section or key wins, as with the profile functions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle::app {

class TIniText {
 public:
  // A byte order mark is kept apart (and written back); lines end at LF, CRs before it
  // are dropped.
  static TIniText Parse(std::string_view Bytes);

  // The value with spaces and tabs around it removed; nothing when the section or the
  // key is missing. An empty value is returned as an empty string.
  std::optional<std::string> Read(std::string_view Section, std::string_view Key) const;

  // Replaces the key's value in place, or adds the key at the end of its section, or the
  // section at the end of the text. Line breaks in the value become spaces, since a
  // value cannot span lines.
  void Write(std::string_view Section, std::string_view Key, std::string_view Value);

  // The text to store: the lines joined with the line end the file was read with.
  std::string Text() const;

 private:
  // Index of the section's header line, or npos.
  std::size_t FindSection(std::string_view Section) const;
  // Index of the key's line in the section that starts after Header, or npos.
  std::size_t FindKey(std::size_t Header, std::string_view Key) const;

  std::vector<std::string> FLines;
  bool FCRLF = true;  // new files are written as Windows writes them
  bool FBOM = false;
};

}  // namespace rastelle::app
