#pragma once
// Where the image-page writer puts its bytes: a counting sink over a string (for
// tests and object texts) or over a C file. The position is what the
// cross-reference table records, so every byte goes through Write.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rastelle {

class TIKPDFOutput {
 public:
  virtual ~TIKPDFOutput() = default;
  void Write(std::string_view Bytes) {
    DoWrite(Bytes);
    FPosition += Bytes.size();
  }
  // Bytes written so far, 0-based: the offset the next byte lands at.
  std::uint64_t Position() const noexcept { return FPosition; }

 protected:
  virtual void DoWrite(std::string_view Bytes) = 0;

 private:
  std::uint64_t FPosition = 0;
};

class TIKPDFStringOutput final : public TIKPDFOutput {
 public:
  const std::string& Data() const noexcept { return FData; }

 protected:
  void DoWrite(std::string_view Bytes) override { FData.append(Bytes); }

 private:
  std::string FData;
};

// Writes to a file the caller opened and closes; a failed write throws EPDFError(ekIO).
class TIKPDFFileOutput final : public TIKPDFOutput {
 public:
  explicit TIKPDFFileOutput(std::FILE* File) : FFile(File) {}

 protected:
  void DoWrite(std::string_view Bytes) override;

 private:
  std::FILE* FFile;
};

// Number texts of the writer, independent of any locale.
// Decimal integer.
std::string IKFormatInt(std::int64_t Value);
// Fixed point with exactly two decimals and a "." ("%f" of the writer): 0.50, -0.50, 619.00.
std::string IKFormatFixed(double Value);

}  // namespace rastelle
