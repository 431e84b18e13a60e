#pragma once
// A colour space as the graphics state holds it. The interpreter resolves a space once,
// when cs or CS (or g, rg, k) names it; painting then asks the handle for the family, the
// number of components and the colour of given components. The spaces loaded from an
// array (Separation, DeviceN, Indexed, Lab) belong to the render's colour-space cache
// (PDFColorSpaceCache.h), which outlives every state of the render; a handle is a family
// and a pointer into that cache, copied with the state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pdf/render/ColorManager.h"
#include "platform/Limits.h"

namespace rastelle {

class TPDFSeparationColorSpace;
class TPDFDeviceNColorSpace;
class TPDFIndexedColorSpace;
class TPDFLabColorSpace;
struct TPDFCachedColorSpace;

enum class TPDFColorFamily : std::uint8_t {
  DeviceGray, DeviceRGB, DeviceCMYK, Separation, DeviceN, Indexed, Lab, Pattern,
  Unsupported,  // a pattern's base space that is none of the above: it takes no components and paints black
};

// The family a colour-space name stands for; nullopt for the names that are none.
std::optional<TPDFColorFamily> ColorFamilyOf(std::string_view Name);


class TPDFColorSpaceHandle {
 public:
  // A space of its own: a device family, Pattern without a base, or Unsupported.
  constexpr TPDFColorSpaceHandle(TPDFColorFamily Family = TPDFColorFamily::DeviceGray) noexcept : FFamily(Family) {}
  // A space the cache loaded; its family is the one it was loaded as.
  explicit TPDFColorSpaceHandle(const TPDFCachedColorSpace& Space) noexcept;
  // A pattern space whose uncoloured patterns are painted in the colours of Base.
  static TPDFColorSpaceHandle PatternOver(const TPDFColorSpaceHandle& Base) noexcept;

  TPDFColorFamily Family() const noexcept { return FFamily; }
  bool IsPattern() const noexcept { return FFamily == TPDFColorFamily::Pattern; }
  // The space an uncoloured pattern's colour is given in; nullopt for other spaces and for
  // pattern spaces that name none.
  std::optional<TPDFColorSpaceHandle> PatternBase() const noexcept;
  // The numbers a colour takes: none in a pattern space, whose colour is a pattern's name.
  std::size_t ComponentCount() const noexcept;
  // The colour of ComponentCount components in the order they are written.
  TPDFColorValue Color(std::span<const double> Components, TPDFSimpleColorManager& Manager) const;

  // The loaded space of the family; nullptr for the other families.
  const TPDFSeparationColorSpace* Separation() const noexcept;
  const TPDFDeviceNColorSpace* DeviceN() const noexcept;
  const TPDFIndexedColorSpace* Indexed() const noexcept;
  const TPDFLabColorSpace* Lab() const noexcept;

 private:
  TPDFColorFamily FFamily;
  // Pattern spaces: the family of the base, when there is one.
  std::optional<TPDFColorFamily> FBaseFamily;
  // The loaded space of the family, or of a pattern space's base.
  const TPDFCachedColorSpace* FSpace = nullptr;
};

// A colour as the content gave it: its space and its components in the order written.
// Raster devices paint the colour value made from it; the EPS device writes it as a
// PostScript colour command.
struct TPDFGivenColor {
  TPDFColorSpaceHandle Space;
  std::array<double, limits::kMaxColorComponents> Components{};
  std::size_t Count = 0;

  std::span<const double> Values() const noexcept { return {Components.data(), Count}; }
};

}  // namespace rastelle
