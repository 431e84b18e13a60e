/*
 * Provides the file sink, which turns a short fwrite into an exception, and number texts built
 * with std::to_chars, so the output does not depend on the locale.
 */
#include "imagepdf/IKPDFOutput.h"

#include <charconv>
#include <cmath>

#include "pdf/core/PDFError.h"

namespace rastelle {

void TIKPDFFileOutput::DoWrite(std::string_view Bytes) {
  if (Bytes.empty()) return;
  if (std::fwrite(Bytes.data(), 1, Bytes.size(), FFile) != Bytes.size())
    throw EPDFError(ekIO, "writing the PDF file failed");
}

std::string IKFormatInt(std::int64_t Value) {
  // 24 bytes hold the longest int64 text, the 20 characters of its minimum.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, res.ptr);
}

std::string IKFormatFixed(double Value) {
  // NaN and infinities are written as 0.00.
  if (!std::isfinite(Value)) Value = 0;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 2);
  std::string text(buf, res.ptr);
  // A negative value that rounds to zero would read "-0.00".
  if (text == "-0.00") text = "0.00";
  return text;
}

}  // namespace rastelle
