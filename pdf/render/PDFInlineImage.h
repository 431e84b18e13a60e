#pragma once
// Reading an inline image ("BI" dictionary "ID" data "EI") out of a content stream.
#include <cstddef>
#include <string_view>

namespace rastelle {

class TPDFDictionary;
class TPDFStructure;

struct TPDFInlineImage {
  TPDFDictionary* Dict = nullptr;  // in the structure's arena
  std::string_view Data;           // between "ID" and "EI", undecoded
  std::size_t End = 0;             // just after "EI" (the end of Content when there is none)
};

// Pos is just after "BI". The end of the data follows the filter: JPEG markers for DCT,
// the first "EI" at which Flate data (alone or before RunLength) inflates to within 4 bytes
// of the expected size, "~>" for ASCII85, the expected length for unfiltered data, and
// the next "EI" for anything else.
TPDFInlineImage ReadInlineImage(TPDFStructure& Structure, std::string_view Content, std::size_t Pos);

}  // namespace rastelle
