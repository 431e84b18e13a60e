/*
 * Wraps std::filesystem and file streams to check for files, read a whole file, write one
 * atomically and find two folders. Each function reports failure through its return value: false,
 * nullopt, or a fallback folder.
 */
#include "platform/Files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"

namespace rastelle {

namespace fs = std::filesystem;

bool FileExists(const std::string& Path) {
  std::error_code ec;
  return fs::is_regular_file(fs::u8path(Path), ec);
}

std::optional<std::string> ReadWholeFile(const std::string& Path) {
  std::ifstream in(fs::u8path(Path), std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // tellg gives -1 when the stream cannot report its position, so such a file reads as nothing
  // rather than as empty.
  if (size < 0) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  in.seekg(0, std::ios::beg);
  // An empty file skips the read and comes back as an empty string, not nullopt.
  if (size > 0 && !in.read(data.data(), size)) return std::nullopt;
  return data;
}

bool WriteFileAtomically(const std::string& Path, std::string_view Data) {
  try {
    TAtomicFile file(Path);
    file.Write(Data);
    file.Commit();
    return true;
  } catch (const EFileWriteError&) {
    // Only EFileWriteError is turned into false; any other exception still propagates.
    return false;
  }
}

std::string TempPath() {
  std::error_code ec;
  std::string p = fs::temp_directory_path(ec).string();
  if (ec || p.empty()) p = "/tmp";
  if (p.back() != '/') p += '/';
  return p;
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the current folder stands in, so the result is "./".
  std::string dir = ec ? std::string(".") : exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace rastelle
