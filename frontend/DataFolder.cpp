/*
 * Picks the data folder. It is the executable's folder if en.ini is there, otherwise the folder
 * reached through RASTELLE_DATA_FROM_BIN if that is a directory, and otherwise the executable's
 * folder again. The error_code overloads keep filesystem errors from throwing, and an error counts
 * as not found.
 */
#include "frontend/DataFolder.h"

namespace rastelle::frontend {

std::filesystem::path DataFolder(const std::filesystem::path& ExecutableFolder) {
  std::error_code ec;
  if (std::filesystem::exists(ExecutableFolder / "en.ini", ec)) return ExecutableFolder;
  // lexically_normal only rewrites the text of the path, removing ".." steps without touching the
  // disk.
  const std::filesystem::path installed = (ExecutableFolder / RASTELLE_DATA_FROM_BIN).lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return ExecutableFolder;
}

}  // namespace rastelle::frontend
