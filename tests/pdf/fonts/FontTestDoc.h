#pragma once
// Small documents around hand-made font dictionaries: object 1 is the catalog, 2 an empty
// page tree, 3 onwards the bodies given (the font under test first).
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/PDFDocument.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/fonts/PDFFontCollection.h"
#include "tests/support/MiniPDF.h"

namespace rastelle::testing {

// A stream object body with its Length.
inline std::string StreamBody(const std::string& Data, const std::string& DictExtra = "") {
  return "<< /Length " + std::to_string(Data.size()) + " " + DictExtra + " >>\nstream\n" + Data + "\nendstream";
}

class TFontTestDoc {
 public:
  explicit TFontTestDoc(std::vector<std::string> Bodies) {
    Bodies.insert(Bodies.begin(), {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    Loaded = Doc.LoadFromString(MiniPDF(Bodies), "") == lrOkay;
  }
  // Selects the font object ObjNum (3 = the first body).
  TPDFFontCollectionData* Font(int ObjNum = 3) {
    return Fonts.GetFontData(Doc.Structure().NewIndirectRef(ObjNum, 0));
  }
  std::vector<TPDFShownGlyph> Show(const std::string& Bytes) {
    std::vector<TPDFShownGlyph> Out;
    Fonts.GetGlyphs(Bytes, Out);
    return Out;
  }

  bool Loaded = false;
  TPDFDocument Doc;
  TPDFFontCollection Fonts;
};

}  // namespace rastelle::testing
