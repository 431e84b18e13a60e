#include "imagepdf/IKTempFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "imagepdf/IKPDFOutput.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

// An open file without a name; its space returns to the file system when the last data
// stored in it is gone (or the process ends).
class TIKSpillFile {
 public:
  explicit TIKSpillFile(std::string Folder) : FFolder(std::move(Folder)) {
    std::string pattern = FFolder.empty() ? std::string("./") : FFolder;
    if (pattern.back() != '/') pattern += '/';
    pattern += "rastelle-img-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // No signal may end the process between the file's creation and the removal of its
    // name: the name would stay behind.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    FFd = ::mkstemp(name.data());
    const int error = errno;
    if (FFd >= 0) ::unlink(name.data());
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (FFd < 0)
      throw EPDFError(ekIO, "cannot create a temporary file in " + FFolder + ": " + std::strerror(error));
  }
  ~TIKSpillFile() { ::close(FFd); }
  TIKSpillFile(const TIKSpillFile&) = delete;
  TIKSpillFile& operator=(const TIKSpillFile&) = delete;

  // Appends Data; returns where it starts.
  std::uint64_t Append(std::string_view Data) {
    std::uint64_t at;
    {
      std::lock_guard lock(FMutex);
      at = FEnd;
      FEnd += Data.size();
    }
    for (std::uint64_t done = 0; done < Data.size();) {
      const ssize_t n = ::pwrite(FFd, Data.data() + done, Data.size() - done, static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw EPDFError(ekIO, "cannot write a temporary file in " + FFolder + ": " + std::strerror(errno));
      done += static_cast<std::uint64_t>(n);
    }
    return at;
  }

  // Reads Size bytes from At into Buffer; false on a short read.
  bool Read(std::uint64_t At, char* Buffer, std::size_t Size) const {
    for (std::size_t done = 0; done < Size;) {
      const ssize_t n = ::pread(FFd, Buffer + done, Size - done, static_cast<off_t>(At + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  std::string FFolder;
  int FFd = -1;
  std::mutex FMutex;
  std::uint64_t FEnd = 0;
};

namespace {

// One spill file per folder, shared by everything stored there at once.
std::shared_ptr<TIKSpillFile> SpillFileIn(const std::string& Folder) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<TIKSpillFile>> spills;
  std::lock_guard lock(mutex);
  std::weak_ptr<TIKSpillFile>& known = spills[Folder];
  if (auto spill = known.lock()) return spill;
  auto spill = std::make_shared<TIKSpillFile>(Folder);
  known = spill;
  return spill;
}

}  // namespace

TIKTempFile::TIKTempFile(const std::string& Folder, std::string_view Data)
    : FSpill(SpillFileIn(Folder)), FOffset(FSpill->Append(Data)), FSize(Data.size()) {}

TIKTempFile::~TIKTempFile() = default;

void TIKTempFile::CopyTo(TIKPDFOutput& Out) const {
  std::vector<char> buf(1 << 16);
  for (std::uint64_t done = 0; done < FSize;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(FSize - done, buf.size()));
    if (!FSpill->Read(FOffset + done, buf.data(), want))
      throw EPDFError(ekIO, "a temporary file holds less than was written to it");
    Out.Write(std::string_view(buf.data(), want));
    done += want;
  }
}

}  // namespace rastelle
