#pragma once
// The size of the pictures: --dpi D (default 110), or --scale-to N for the longer side
// of every page to be N pixels whatever its size.
#include <optional>
#include <string>

#include "cli/Args.h"
#include "pdf/facade/FolioPDF.h"

namespace rastelle::cli {

struct TResolution {
  double DPI = 110;
  std::optional<int> LongerSide;
};

std::optional<TResolution> ReadResolution(const TArgs& Args, std::string& Problem);
// The resolution for Page of the facade's selected document.
double ResolutionFor(TLorvanePDFLibrary1112& Pdf, const TResolution& Resolution, int Page);

}  // namespace rastelle::cli
