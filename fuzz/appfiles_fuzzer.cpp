// The window's text files from outside: language files (read, then a key written and
// read back) and the update file (lines, versions, digest).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/IniText.h"
#include "app/UpdateFile.h"

using namespace rastelle::app;

namespace {

// Any key the window writes: no line break, no "=", not starting like a comment or header.
std::string KeyFrom(std::string_view Bytes) {
  std::string key = "K";
  for (const char c : Bytes.substr(0, 16))
    if (c > ' ' && c != '=' && c != '[' && c != ';' && c != 0x7F) key += c;
  return key;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > (1u << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);

  TIniText ini = TIniText::Parse(text);
  const std::string key = KeyFrom(text.substr(Size / 2));
  (void)ini.Read("FormMain", key);
  ini.Write("FormMain", key, "<value>");
  Check(ini.Read("formmain", key) == "<value>");
  // What was written reads back the same after storing and parsing again.
  const TIniText again = TIniText::Parse(ini.Text());
  Check(again.Read("FormMain", key) == "<value>");
  Check(again.Text() == ini.Text());

  if (const auto info = ParseUpdateFile(text, "1.205")) {
    (void)IsNewerVersion(*info);
    Check(info->NetSHA256.empty() || info->NetSHA256.size() == 64);
  }
  if (const auto number = VersionNumber(text)) Check(*number >= 0 && *number <= 9999);
  return 0;
}
