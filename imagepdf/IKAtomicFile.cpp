/*
 * Writes a file under a temporary name in the target's folder and moves it onto the target only
 * when Commit succeeds. The constructor creates and opens the temporary, callers write through
 * File(), and Commit flushes, syncs, closes and renames it. Discard, which the destructor also
 * runs, closes and removes whatever is still open, so a failure at any step leaves the earlier
 * target as it was.
 */
#include "imagepdf/IKAtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pdf/core/PDFError.h"

namespace rastelle {

namespace {
std::string SystemError() { return std::strerror(errno); }
}  // namespace

TIKAtomicFile::TIKAtomicFile(std::string Target) : FTarget(std::move(Target)) {
  // A target "/out/a.pdf" gives the template "/out/.a.pdf.XXXXXX"; keeping the temporary in the
  // same folder keeps the later rename on one file system.
  const auto slash = FTarget.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : FTarget.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? FTarget : FTarget.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable buffer that ends in NUL.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) throw EPDFError(ekIO, "cannot create a file in the folder of " + FTarget + ": " + SystemError());
  FTempName = buf.data();
  // mkstemp makes the file private; the finished PDF gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  FFile = ::fdopen(fd, "wb");
  // A throwing constructor never runs the destructor, so the descriptor and the file are released
  // here by hand.
  if (!FFile) {
    ::close(fd);
    ::unlink(FTempName.c_str());
    throw EPDFError(ekIO, "cannot open a file in the folder of " + FTarget + ": " + SystemError());
  }
}

TIKAtomicFile::~TIKAtomicFile() { Discard(); }

// Can run any number of times, because each step clears the field it used.
void TIKAtomicFile::Discard() noexcept {
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
  }
  if (!FTempName.empty()) {
    ::unlink(FTempName.c_str());
    FTempName.clear();
  }
}

void TIKAtomicFile::Commit() {
  if (!FFile) throw EPDFError(ekIO, "the file " + FTarget + " was already closed");
  // fsync puts the data on disk before the name points to it, and errno is taken right away,
  // before fclose can change it.
  bool ok = std::fflush(FFile) == 0 && ::fsync(::fileno(FFile)) == 0;
  std::string why = ok ? std::string() : SystemError();
  // fclose runs even after a failed flush, so the FILE is always released; its own failure also
  // fails the commit.
  ok = std::fclose(FFile) == 0 && ok;
  FFile = nullptr;
  if (!ok) {
    if (why.empty()) why = SystemError();
    Discard();
    throw EPDFError(ekIO, "cannot write " + FTarget + ": " + why);
  }
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    why = SystemError();
    Discard();
    throw EPDFError(ekIO, "cannot replace " + FTarget + ": " + why);
  }
  // Clearing the name stops the destructor from unlinking it, since after the rename that name no
  // longer refers to the written file.
  FTempName.clear();
}

}  // namespace rastelle
