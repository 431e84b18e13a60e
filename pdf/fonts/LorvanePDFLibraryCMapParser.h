#pragma once
// Reads the PostScript text of a CMap (a predefined resource, an embedded encoding CMap
// or a ToUnicode stream) into a TLorvanePDFLibraryCMap. Parsing never fails: entries whose
// numbers do not parse are dropped, and the parse ends at "endcmap" or the end of the data.
#include <memory>
#include <string_view>

#include "pdf/fonts/LorvanePDFLibraryCMap.h"

namespace rastelle {

class TLorvanePDFLibraryCMapParser {
 public:
  TLorvanePDFLibraryCMapParser() = default;

  // The caller owns the result. FUseCMap stays -1: resolving the usecmap parent by
  // name is the registry's job (FUseCMapName carries the name).
  std::unique_ptr<TLorvanePDFLibraryCMap> ParseCMap(std::string_view Buffer) const;
};

}  // namespace rastelle
