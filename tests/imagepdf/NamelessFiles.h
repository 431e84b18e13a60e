#pragma once
// Counts the nameless temporary files the image-page writer keeps open.
#include <filesystem>
#include <string>

namespace rastelle::test {

// Open files of this process that lie in Folder and have no name left: where image data
// waits, out of sight, until the PDF is written.
inline int NamelessFilesIn(const std::filesystem::path& Folder) {
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind(Folder.string() + "/", 0) == 0 && target.size() > 10 &&
        target.compare(target.size() - 10, 10, " (deleted)") == 0)
      ++count;
  }
  return count;
}

}  // namespace rastelle::test
