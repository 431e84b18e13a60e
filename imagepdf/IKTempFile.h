#pragma once
// Storage for one stream's encoded data between the image that made it and the close that
// copies it into the PDF. All such data of a folder shares one spill file that has no name
// from the moment it is made: nothing is left on disk when the run ends, however it ends
// (an error, a signal, a crash).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rastelle {

class TIKPDFOutput;
class TIKSpillFile;

class TIKTempFile {
 public:
  // Stores Data in the spill file of Folder (ending in a separator or not); throws
  // EPDFError(ekIO) when the folder takes no file or the data does not fit.
  TIKTempFile(const std::string& Folder, std::string_view Data);
  ~TIKTempFile();
  TIKTempFile(const TIKTempFile&) = delete;
  TIKTempFile& operator=(const TIKTempFile&) = delete;

  std::uint64_t Size() const noexcept { return FSize; }
  // Copies the whole content to Out; a short read throws EPDFError(ekIO).
  void CopyTo(TIKPDFOutput& Out) const;

 private:
  std::shared_ptr<TIKSpillFile> FSpill;
  std::uint64_t FOffset = 0;
  std::uint64_t FSize = 0;
};

}  // namespace rastelle
