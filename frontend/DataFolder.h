#pragma once
// Where the programs find their data files (language files, help documents).
#include <filesystem>

namespace rastelle::frontend {

// In the build tree the data lies beside the executable; once installed it lies in the
// prefix's share/rastelle, found from the executable's folder so that any prefix works.
std::filesystem::path DataFolder(const std::filesystem::path& ExecutableFolder);

}  // namespace rastelle::frontend
