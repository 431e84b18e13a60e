#include "imagepdf/IKTempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "imagepdf/IKPDFOutput.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {

bool WriteAll(int Fd, std::string_view Data) {
  while (!Data.empty()) {
    const ssize_t n = ::write(Fd, Data.data(), Data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

TIKTempFile::TIKTempFile(const std::string& Folder, std::string_view Data) {
  std::string pattern = Folder.empty() ? std::string("./") : Folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += "rastelle-img-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EPDFError(ekIO, "cannot create a temporary file in " + Folder + ": " + std::strerror(errno));
  FPath = name.data();
  const bool ok = WriteAll(fd, Data);
  const int err = errno;
  if (::close(fd) != 0 || !ok) {
    ::unlink(FPath.c_str());
    throw EPDFError(ekIO, "cannot write the temporary file " + FPath + ": " + std::strerror(ok ? errno : err));
  }
  FSize = Data.size();
}

TIKTempFile::~TIKTempFile() { ::unlink(FPath.c_str()); }

void TIKTempFile::CopyTo(TIKPDFOutput& Out) const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(FPath.c_str(), "rb"), &std::fclose);
  if (!f) throw EPDFError(ekIO, "cannot reopen the temporary file " + FPath);
  std::vector<char> buf(1 << 16);
  std::uint64_t left = FSize;
  while (left > 0) {
    const std::size_t want = left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
    const std::size_t got = std::fread(buf.data(), 1, want, f.get());
    if (got != want) throw EPDFError(ekIO, "the temporary file " + FPath + " is shorter than written");
    Out.Write(std::string_view(buf.data(), got));
    left -= got;
  }
}

}  // namespace rastelle
