#pragma once
// The text of --version: the program, its version and the libraries the engine runs on.
#include <string>
#include <string_view>

namespace rastelle::frontend {

std::string_view ProgramVersion();

// "PROGRAM VERSION" and one line per library with the version loaded at run time where
// the library tells it, else the one built against.
std::string VersionText(std::string_view Program);

}  // namespace rastelle::frontend
