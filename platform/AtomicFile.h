#pragma once
// An output file that appears under its name only when complete. Bytes go to a temporary
// file beside the target (same folder, so the final rename stays on one file system),
// which Commit renames over the target. A failure, an exception unwinding past it, and
// SIGINT, SIGTERM or SIGHUP arriving meanwhile remove the temporary: no writer leaves a
// half file or empties an earlier one, and two writers of one name never mix their bytes
// (the last complete file wins). A symbolic link at the target's name is replaced by the
// file, never written through.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rastelle {

// A file that could not be created, written or put in place; the message names the file
// and the system's reason.
class EFileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TAtomicFile {
 public:
  // Creates the temporary file in Target's folder; throws EFileWriteError when it cannot.
  explicit TAtomicFile(std::string Target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  std::FILE* File() const noexcept { return FFile; }
  const std::string& TempName() const noexcept { return FTempName; }
  // Appends Data; throws EFileWriteError when the system refuses (a full disk).
  void Write(std::string_view Data);
  // Flushes, syncs, closes and renames over the target; throws EFileWriteError on
  // failure, after which the temporary is gone and the target unchanged.
  void Commit();

 private:
  void Discard() noexcept;

  std::string FTarget;
  std::string FTempName;
  std::FILE* FFile = nullptr;
  int FSlot = -1;  // in the list the signal handler cleans up
};

}  // namespace rastelle
