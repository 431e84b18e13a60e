#include "platform/AtomicFile.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

namespace rastelle {

namespace {

std::string SystemError() { return std::strerror(errno); }

// Temporaries of unfinished files, where a signal handler can reach them: fixed storage,
// no allocation, nothing but atomics and unlink. A slot is free (0), being filled or
// emptied (1), or names a temporary to remove (2). Writers beyond the slots still work;
// only their temporaries outlive a signal.
constexpr std::size_t kSlots = 128;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kNameBytes = 4096;
struct TPendingSlot {
  std::atomic<int> State{0};
  char Name[kNameBytes]{};
};
// Constant-initialized, so the half megabyte stays untouched zero pages until used.
constinit std::array<TPendingSlot, kSlots> PendingFiles;
// The handler may run on one thread while another creates a temporary (with the signals
// blocked on its own thread only): the creator counts itself in Creating, and a creator
// that finds the process Terminating makes nothing. The handler waits for the count to
// fall, so that every temporary made is listed before it removes them.
constinit std::atomic<int> Creating{0};
constinit std::atomic<bool> Terminating{false};

void RemovePendingFiles(int Signal) {
  Terminating.store(true);
  while (Creating.load() > 0) {
  }
  for (TPendingSlot& slot : PendingFiles)
    if (slot.State.load() == 2) ::unlink(slot.Name);
  // Then end as the signal would have ended the process without us.
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
}

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : kCleanupSignals) {
      struct sigaction old{};
      if (::sigaction(signal, nullptr, &old) != 0) continue;
      // A signal someone ignores (nohup) or handles stays theirs.
      if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
      struct sigaction action{};
      action.sa_handler = RemovePendingFiles;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

int RegisterPending(const std::string& Name) {
  if (Name.size() >= kNameBytes) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!PendingFiles[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(PendingFiles[i].Name, Name.c_str(), Name.size() + 1);
    PendingFiles[i].State.store(2);
    return static_cast<int>(i);
  }
  return -1;
}

void ReleasePending(int& Slot) {
  if (Slot < 0) return;
  PendingFiles[static_cast<std::size_t>(Slot)].State.store(0);
  Slot = -1;
}

}  // namespace

TAtomicFile::TAtomicFile(std::string Target) : FTarget(std::move(Target)) {
  InstallSignalCleanup();
  const auto slash = FTarget.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : FTarget.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? FTarget : FTarget.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // A signal between creating the temporary and listing it would leave it behind.
  sigset_t cleanupSignals, previous;
  sigemptyset(&cleanupSignals);
  for (int signal : kCleanupSignals) sigaddset(&cleanupSignals, signal);
  ::pthread_sigmask(SIG_BLOCK, &cleanupSignals, &previous);
  Creating.fetch_add(1);
  if (Terminating.load()) {
    // Another thread is removing the temporaries and ending the process.
    Creating.fetch_sub(1);
    for (;;) ::pause();
  }
  const int fd = ::mkstemp(buf.data());
  const std::string why = fd < 0 ? SystemError() : std::string();
  if (fd >= 0) {
    FTempName = buf.data();
    FSlot = RegisterPending(FTempName);
  }
  Creating.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) throw EFileWriteError("cannot create a file in the folder of " + FTarget + ": " + why);
  // mkstemp makes the file private; the finished file gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  FFile = ::fdopen(fd, "wb");
  if (!FFile) {
    const std::string why = SystemError();
    ::close(fd);
    Discard();
    throw EFileWriteError("cannot open a file in the folder of " + FTarget + ": " + why);
  }
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() noexcept {
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
  }
  if (!FTempName.empty()) {
    ::unlink(FTempName.c_str());
    FTempName.clear();
  }
  ReleasePending(FSlot);
}

void TAtomicFile::Write(std::string_view Data) {
  if (!FFile) throw EFileWriteError("the file " + FTarget + " was already closed");
  if (!Data.empty() && std::fwrite(Data.data(), 1, Data.size(), FFile) != Data.size())
    throw EFileWriteError("cannot write " + FTarget + ": " + SystemError());
}

void TAtomicFile::Commit() {
  if (!FFile) throw EFileWriteError("the file " + FTarget + " was already closed");
  bool ok = std::fflush(FFile) == 0 && ::fsync(::fileno(FFile)) == 0;
  std::string why = ok ? std::string() : SystemError();
  ok = std::fclose(FFile) == 0 && ok;
  FFile = nullptr;
  if (!ok) {
    if (why.empty()) why = SystemError();
    Discard();
    throw EFileWriteError("cannot write " + FTarget + ": " + why);
  }
  // rename replaces whatever has the name, a symbolic link included, and never follows it.
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    why = SystemError();
    Discard();
    throw EFileWriteError("cannot replace " + FTarget + ": " + why);
  }
  FTempName.clear();
  ReleasePending(FSlot);
}

}  // namespace rastelle
