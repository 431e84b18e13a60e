#pragma once
// An output file that appears under its name only when complete: bytes go to a temporary
// file beside the target, which Commit renames over the target. Destroying it uncommitted
// removes the temporary and leaves any earlier target untouched.
#include <cstdio>
#include <string>

namespace rastelle {

class TIKAtomicFile {
 public:
  // Creates the temporary file in Target's folder; throws EPDFError(ekIO) when it cannot.
  explicit TIKAtomicFile(std::string Target);
  ~TIKAtomicFile();
  TIKAtomicFile(const TIKAtomicFile&) = delete;
  TIKAtomicFile& operator=(const TIKAtomicFile&) = delete;

  std::FILE* File() const noexcept { return FFile; }
  const std::string& TempName() const noexcept { return FTempName; }
  // Flushes, closes and renames over the target; throws EPDFError(ekIO) on failure, after
  // which the temporary is gone and the target unchanged.
  void Commit();

 private:
  void Discard() noexcept;

  std::string FTarget;
  std::string FTempName;
  std::FILE* FFile = nullptr;
};

}  // namespace rastelle
