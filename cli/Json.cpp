/*
 * Builds the JSON pieces of the script reports. JsonString quotes and escapes a byte string: valid
 * UTF-8 sequences pass through whole, and each invalid byte becomes U+FFFD. JsonNumber writes
 * doubles with to_chars, so no locale is involved. Utf8Length does the UTF-8 check one sequence at
 * a time.
 */
#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rastelle::cli {

namespace {

// The length of the valid UTF-8 sequence at Text[At], or 0.
std::size_t Utf8Length(std::string_view Text, std::size_t At) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char lead = byte(At);
  std::size_t length = 0;
  // The second byte's range is narrowed per lead byte. E0 needs A0..BF, which rejects overlong
  // forms. ED needs 80..9F, which rejects surrogates. F0 needs 90..BF and F4 needs 80..8F, which
  // keeps code points within U+10FFFF. For example, ED A0 80 gives 0.
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  // A sequence cut off by the end of Text counts as invalid.
  if (length == 0 || At + length > Text.size()) return 0;
  if (byte(At + 1) < low || byte(At + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(At + i) < 0x80 || byte(At + i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string JsonString(std::string_view Text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < Text.size();) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(Text, i);
      out += length ? Text.substr(i, length) : std::string_view("\xEF\xBF\xBD");
      // Only one byte is skipped after an invalid lead, so the bytes after it are checked again.
      // C3 28 becomes U+FFFD followed by "(".
      i += length ? length : 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

std::string JsonNumber(double Value) {
  if (!std::isfinite(Value)) return "null";
  char text[32];
  // If the 32-character buffer is too small, to_chars sets ec and the value becomes null rather
  // than truncated text.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, Value);
  return ec == std::errc() ? std::string(text, end) : "null";
}

}  // namespace rastelle::cli
