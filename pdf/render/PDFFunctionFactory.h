#pragma once
// Builds a TPDFFunction from its dictionary or stream.
#include <memory>

#include "pdf/render/PDFFunction.h"

namespace rastelle {

class TPDFObject;

// Reads FunctionType (0, 2, 3 or 4) of a dictionary or a stream's dictionary (one
// reference followed) and builds that function. Any other type, a source that is
// neither, or stitching nested deeper than the limit (a cycle of references) gives none.
std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source);

}  // namespace rastelle
