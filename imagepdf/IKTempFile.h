#pragma once
// A temporary file that holds one stream's encoded data between the image that made it
// and the close that copies it into the PDF. It is removed when the object dies, also
// when an error unwinds the writer.
#include <cstdint>
#include <string>
#include <string_view>

namespace rastelle {

class TIKPDFOutput;

class TIKTempFile {
 public:
  // Creates a new file in Folder (ending in a separator or not) holding Data.
  TIKTempFile(const std::string& Folder, std::string_view Data);
  ~TIKTempFile();
  TIKTempFile(const TIKTempFile&) = delete;
  TIKTempFile& operator=(const TIKTempFile&) = delete;

  const std::string& Path() const noexcept { return FPath; }
  std::uint64_t Size() const noexcept { return FSize; }
  // Copies the whole content to Out; a short read throws EPDFError(ekIO).
  void CopyTo(TIKPDFOutput& Out) const;

 private:
  std::string FPath;
  std::uint64_t FSize = 0;
};

}  // namespace rastelle
