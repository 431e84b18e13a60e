// A whole file through the loader: open (repairing when needed), walk every page and
// measure it, and decode every stream the object table names.
#include <cstdint>
#include <string>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFPageTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace rastelle;
  if (Size > (1u << 20)) return 0;
  TPDFDocument doc;
  if (doc.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size), "") != lrOkay) return 0;
  const int pages = std::min(doc.PageCount(), 200);
  for (int p = 1; p <= pages; ++p) {
    doc.PageTree().SetPage(p);
    doc.PageTree().PageWidth();
    doc.PageTree().Resources();
    doc.PageRotation();
  }
  std::string out;
  for (int n = 0; n <= doc.MaxObjNum() && n < 5000; ++n) doc.GetObjectText(n, true, out);
  return 0;
}
