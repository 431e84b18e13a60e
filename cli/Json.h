#pragma once
// The few pieces of JSON the reports for scripts need.
#include <string>
#include <string_view>

namespace rastelle::cli {

// A JSON string literal. File names are bytes: a byte that is not part of valid UTF-8
// becomes U+FFFD, so that the report always parses.
std::string JsonString(std::string_view Text);
// A number without locale; a value that is not finite becomes null.
std::string JsonNumber(double Value);

}  // namespace rastelle::cli
