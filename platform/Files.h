#pragma once
// File access the engine and front ends share. Paths are UTF-8 byte strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rastelle {

// True when Path names an existing regular file; a folder of that name does not count.
bool FileExists(const std::string& Path);

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& Path);

// Writes Data to Path as a TAtomicFile (platform/AtomicFile.h): a failure never leaves a
// half file or destroys an earlier one. Returns false (and removes the temporary) on failure.
bool WriteFileAtomically(const std::string& Path, std::string_view Data);

// The system temporary folder, ending in a separator.
std::string TempPath();

// The folder of the running executable, ending in a separator.
std::string ExecutableDir();

}  // namespace rastelle
