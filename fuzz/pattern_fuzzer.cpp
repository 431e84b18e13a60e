// Arbitrary bytes as the objects behind a page's patterns and shadings: the page fixes
// objects 1 to 4 and names /P, /Q (patterns) and /S (a shading) in resource object 5;
// the input supplies object 5 onwards as PDF text (found by the loader's repair scan).
// The page fills and strokes with each and paints the shading, on a 60 × 60 bitmap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 64 * 1024) return 0;
  const std::string content =
      "/Pattern cs /P scn 0 0 50 50 re f /Pattern CS /Q SCN 5 5 m 40 40 l S "
      "q 1 0 0 1 10 10 cm /Q scn 0 0 30 30 re f Q q 10 10 20 20 re W n /S sh Q";
  std::string pdf = "%PDF-1.5\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 60 60] /Contents 4 0 R /Resources 5 0 R >> endobj\n"
                    "4 0 obj << /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream\nendobj\n";
  pdf.append(reinterpret_cast<const char*>(Data), Size);
  pdf += "\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  rastelle::fuzzing::RenderFirstPage(pdf);
  return 0;
}
