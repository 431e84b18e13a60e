/*
 * ReadResolution turns --dpi or --scale-to into a TResolution, with 110 dpi when neither is given.
 * The two options exclude each other. ResolutionFor later turns a longer-side request into a dpi
 * for each page by asking the facade.
 */
#include "cli/Resolution.h"

#include <cmath>

#include "platform/Limits.h"

namespace rastelle::cli {

std::optional<TResolution> ReadResolution(const TArgs& Args, std::string& Problem) {
  TResolution resolution;
  const auto dpi = Args.Value("--dpi");
  const auto side = Args.Value("--scale-to");
  if (dpi && side) {
    Problem = "--dpi and --scale-to exclude each other";
    return std::nullopt;
  }
  if (dpi) {
    const auto value = ParseDouble(*dpi);
    // NaN, infinity, zero and negative values are all rejected.
    if (!value || !std::isfinite(*value) || *value <= 0) {
      Problem = "--dpi takes a positive number, not '" + *dpi + "'";
      return std::nullopt;
    }
    resolution.DPI = *value;
  }
  if (side) {
    // The pixel count is limited to 1..kMaxBitmapSide.
    resolution.LongerSide = ParseInt(*side, 1, static_cast<int>(limits::kMaxBitmapSide));
    if (!resolution.LongerSide) {
      Problem = "--scale-to takes a number of pixels from 1 to " + std::to_string(limits::kMaxBitmapSide) + ", not '" +
                *side + "'";
      return std::nullopt;
    }
  }
  return resolution;
}

double ResolutionFor(TLorvanePDFLibrary1112& Pdf, const TResolution& Resolution, int Page) {
  return Resolution.LongerSide ? Pdf.ResolutionForLongerSide(Page, *Resolution.LongerSide) : Resolution.DPI;
}

}  // namespace rastelle::cli
