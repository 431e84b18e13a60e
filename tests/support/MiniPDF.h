#pragma once
// Builds small, well-formed PDF files in tests: objects are given as their bodies and
// numbered from 1; the xref table and trailer are computed.
#include <cstdio>
#include <string>
#include <vector>

namespace rastelle::testing {

inline std::string MiniPDF(const std::vector<std::string>& Bodies, const std::string& TrailerExtra = "",
                           const std::string& Version = "1.4") {
  std::string pdf = "%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < Bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + Bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(Bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(Bodies.size() + 1) + " /Root 1 0 R " + TrailerExtra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A document of N blank pages, all with the given MediaBox text.
inline std::string PagesPDF(int N, const std::string& MediaBox = "[0 0 612 792]", const std::string& PageExtra = "") {
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < N; ++i) kids += std::to_string(i + 3) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(N) + " >>");
  for (int i = 0; i < N; ++i)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + MediaBox + " " + PageExtra + " >>");
  return MiniPDF(bodies);
}

// An object body holding a stream: Dict's entries, the length, then Data.
inline std::string StreamObject(const std::string& Dict, const std::string& Data) {
  return "<< " + Dict + " /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
}

// A one-page document on a 100 × 100 point page: Content is the page stream, Resources
// the resource dictionary text, Extra more objects numbered from 5. PageExtra adds entries
// to the page (a MediaBox there replaces the default), CatalogExtra to the catalog.
inline std::string OnePagePDF(const std::string& Content, const std::string& Resources = "<< >>",
                              const std::vector<std::string>& Extra = {}, const std::string& PageExtra = "",
                              const std::string& CatalogExtra = "") {
  std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R " + CatalogExtra + " >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources " + Resources + " " +
          PageExtra + " >>",
      StreamObject("", Content)};
  bodies.insert(bodies.end(), Extra.begin(), Extra.end());
  return MiniPDF(bodies);
}

}  // namespace rastelle::testing
