/*
 * Maps colour-space names to families and gives handles their component count and colour. A handle
 * owns nothing: it carries a family and, for loaded spaces, a pointer into the cache. The typed
 * accessors return that object only when the handle's family matches, so Color and ComponentCount
 * fall back to 0 for a DeviceN or tint handle made from a bare family.
 */
#include "pdf/render/PDFColorSpaceHandle.h"

#include <algorithm>
#include <cmath>

#include "pdf/render/PDFColorSpaceCache.h"
#include "pdf/render/PDFColorSpaces.h"

namespace rastelle {

std::optional<TPDFColorFamily> ColorFamilyOf(std::string_view Name) {
  static constexpr std::pair<std::string_view, TPDFColorFamily> kNames[] = {
      {"DeviceGray", TPDFColorFamily::DeviceGray}, {"DeviceRGB", TPDFColorFamily::DeviceRGB},
      {"DeviceCMYK", TPDFColorFamily::DeviceCMYK}, {"Separation", TPDFColorFamily::Separation},
      {"DeviceN", TPDFColorFamily::DeviceN},       {"Indexed", TPDFColorFamily::Indexed},
      {"Lab", TPDFColorFamily::Lab},               {"Pattern", TPDFColorFamily::Pattern}};
  // Matching is exact and case-sensitive, so a name such as CalRGB or ICCBased gives nullopt.
  for (const auto& [text, family] : kNames)
    if (Name == text) return family;
  return std::nullopt;
}

TPDFColorSpaceHandle::TPDFColorSpaceHandle(const TPDFCachedColorSpace& Space) noexcept
    : FFamily(Space.Family), FSpace(&Space) {}

// The base's family and cache pointer move into the pattern handle. PatternBase rebuilds a handle
// of that family over the same pointer, so its accessors work again.
TPDFColorSpaceHandle TPDFColorSpaceHandle::PatternOver(const TPDFColorSpaceHandle& Base) noexcept {
  TPDFColorSpaceHandle pattern(TPDFColorFamily::Pattern);
  pattern.FBaseFamily = Base.FFamily;
  pattern.FSpace = Base.FSpace;
  return pattern;
}

std::optional<TPDFColorSpaceHandle> TPDFColorSpaceHandle::PatternBase() const noexcept {
  if (!IsPattern() || !FBaseFamily) return std::nullopt;
  TPDFColorSpaceHandle base(*FBaseFamily);
  base.FSpace = FSpace;
  return base;
}

std::size_t TPDFColorSpaceHandle::ComponentCount() const noexcept {
  switch (FFamily) {
    case TPDFColorFamily::DeviceGray: case TPDFColorFamily::Separation: case TPDFColorFamily::Indexed: return 1;
    case TPDFColorFamily::DeviceRGB: case TPDFColorFamily::Lab: return 3;
    case TPDFColorFamily::DeviceCMYK: return 4;
    case TPDFColorFamily::DeviceN:
      // A negative count from the DeviceN space gives 0, and larger counts are capped at
      // kMaxColorComponents.
      return DeviceN() ? std::min(static_cast<std::size_t>(std::max(DeviceN()->ComponentCount(), 0)), limits::kMaxColorComponents) : 0;
    case TPDFColorFamily::Pattern: case TPDFColorFamily::Unsupported: return 0;
  }
  return 0;
}

TPDFColorValue TPDFColorSpaceHandle::Color(std::span<const double> Components, TPDFSimpleColorManager& Manager) const {
  // Components missing from the span read as 0, so a short list still yields a colour.
  auto at = [Components](std::size_t I) { return I < Components.size() ? Components[I] : 0.0; };
  switch (FFamily) {
    case TPDFColorFamily::DeviceGray:
      // For example, gray 0.5 gives 127.5, which rounds to 128 and is repeated in all three bytes
      // as 0x808080.
      return static_cast<TPDFColorValue>(std::nearbyint(std::clamp(at(0), 0.0, 1.0) * 255)) * 0x010101;
    case TPDFColorFamily::DeviceRGB: return Manager.RGB2Color({at(0), at(1), at(2)});
    case TPDFColorFamily::DeviceCMYK: return Manager.RGB2Color(Manager.CMYK2RGB({at(0), at(1), at(2), at(3)}));
    case TPDFColorFamily::Separation: return Separation() ? Separation()->GetColor(at(0)) : 0;
    case TPDFColorFamily::DeviceN:
      // The whole span is handed over, not only ComponentCount values.
      return DeviceN() ? DeviceN()->GetColor(TDoubles(Components.begin(), Components.end())) : 0;
    case TPDFColorFamily::Indexed:
      // The index is truncated and clamped: 3.7 reads entry 3, −2 reads entry 0 and 300 reads
      // entry 255.
      return Indexed() ? Indexed()->GetColor(static_cast<std::uint8_t>(std::clamp(std::trunc(at(0)), 0.0, 255.0)), Manager) : 0;
    case TPDFColorFamily::Lab: return Lab() ? Lab()->GetColor({at(0), at(1), at(2)}, Manager) : 0;
    case TPDFColorFamily::Pattern: case TPDFColorFamily::Unsupported: return 0;
  }
  return 0;
}

const TPDFSeparationColorSpace* TPDFColorSpaceHandle::Separation() const noexcept {
  // Returns null when the family differs or the handle was built without a cached space.
  return FFamily == TPDFColorFamily::Separation && FSpace ? FSpace->Separation.get() : nullptr;
}
const TPDFDeviceNColorSpace* TPDFColorSpaceHandle::DeviceN() const noexcept {
  return FFamily == TPDFColorFamily::DeviceN && FSpace ? FSpace->DeviceN.get() : nullptr;
}
const TPDFIndexedColorSpace* TPDFColorSpaceHandle::Indexed() const noexcept {
  return FFamily == TPDFColorFamily::Indexed && FSpace ? FSpace->Indexed.get() : nullptr;
}
const TPDFLabColorSpace* TPDFColorSpaceHandle::Lab() const noexcept {
  return FFamily == TPDFColorFamily::Lab && FSpace ? FSpace->Lab.get() : nullptr;
}

}  // namespace rastelle
