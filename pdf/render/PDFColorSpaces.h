#pragma once
// Colour spaces that need more than a device conversion: Lab, Separation, DeviceN and
// Indexed. Each is loaded once from its colour-space array and then asked for colour
// values (0x00BBGGRR) by the interpreter and by image sample conversion.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFFunction.h"

namespace rastelle {

class TPDFArray;
class TPDFObject;

// The device-space name that a colour-space value stands for: a name as it is, an
// array by its first name, except "ICCBased", which gives its stream's "Alternate"
// name or, by "N" 1, 3 or 4, "DeviceGray", "DeviceRGB" or "DeviceCMYK" ("DeviceRGB"
// when neither is usable). Empty for anything else.
std::string ColorSpaceFamilyName(TPDFObject* Space);

class TPDFLabColorSpace {
 public:
  // Needs at least two elements, the second a dictionary; "WhitePoint" and "Range" are
  // taken when they have three and four numbers. False when the array is unusable (the
  // defaults stay).
  bool LoadFromArray(TPDFArray* Space);
  // Sets the manager's white point and Lab range from this space, then converts.
  TPDFColorValue GetColor(const TPDFLabColor& Color, TPDFSimpleColorManager& Manager) const;

  std::array<double, 3> FWhitePoint{0.9505, 1.0, 1.089};
  std::array<double, 4> FLabRange{-100, 100, -100, 100};
};

// The command of a tint colour whose alternate space has no PostScript command.
inline constexpr std::string_view kNoTintCommand = "0.5 setgray";

// What a tint transform result converts through; shared by Separation and DeviceN.
// Loaded once; its colours and commands depend on the inputs alone, so the states of a
// render share it.
class TPDFTintSpace {
 public:
  explicit TPDFTintSpace(TPDFSimpleColorManager& Manager) : FManager(&Manager) {}
  virtual ~TPDFTintSpace() = default;

  const std::string& Alternate() const noexcept { return FAlternate; }
  const std::string& ResName() const noexcept { return FResName; }

 protected:
  // Reads the alternate space (element 2) and the tint transform (element 3).
  void LoadAlternateAndTransform(TPDFArray& Space);
  // The colour of the tint transform's outputs for Inputs (black when they do not fit the
  // alternate space).
  TPDFColorValue Convert(const TDoubles& Inputs) const;
  // The same colour as PostScript names it: the alternate's own command, or a custom
  // colour named NamePart over a CMYK alternate; kNoTintCommand when the alternate has
  // no command.
  std::string Command(const TDoubles& Inputs, const std::string& NamePart) const;

  TPDFSimpleColorManager* FManager;
  std::string FAlternate;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;  // when the alternate is Lab
  std::unique_ptr<TPDFFunction> FTintTransform;
  std::string FResName;

 private:
  // How the outputs read: the alternate space they fit, if any.
  enum TAlternateKind { akNone, akCMYK, akRGB, akLab, akGray };
  struct TOutputs {
    TDoubles Values;
    TAlternateKind Kind = akNone;
    double At(std::size_t I) const { return I < Values.size() ? Values[I] : 0.0; }
  };
  // Runs the tint transform (which must be there) on Inputs.
  TOutputs Run(const TDoubles& Inputs) const;
};

class TPDFSeparationColorSpace final : public TPDFTintSpace {
 public:
  using TPDFTintSpace::TPDFTintSpace;
  // [/Separation name alternate tintTransform]; false when it has fewer than four elements.
  bool LoadFromArray(TPDFArray* Space, std::string ResName);
  TPDFColorValue GetColor(double Tint) const;
  // The PostScript command of the colour of Tint.
  std::string PostScriptCommand(double Tint) const;
  const std::string& SeparationName() const noexcept { return FSeparationName; }

 private:
  // A tint transform of at most one input.
  bool Usable() const;

  std::string FSeparationName;
};

class TPDFDeviceNColorSpace final : public TPDFTintSpace {
 public:
  using TPDFTintSpace::TPDFTintSpace;
  // [/DeviceN [names] alternate tintTransform attributes?]; false when unusable.
  bool LoadFromArray(TPDFArray* Space, std::string ResName);
  // Black unless the component count equals the tint transform's input count.
  TPDFColorValue GetColor(const TDoubles& Components) const;
  std::string PostScriptCommand(const TDoubles& Components) const;
  int ComponentCount() const noexcept { return FComponentCount; }

 private:
  // A tint transform that takes as many inputs as there are Components.
  bool Takes(const TDoubles& Components) const;

  std::vector<std::string> FColorNames;
  int FComponentCount = 0;
};

class TPDFIndexedColorSpace final {
 public:
  // [/Indexed base hival lookup]; false unless there are four elements.
  bool LoadFromArray(TPDFArray* Space);
  // RGB or CalRGB bases read three table bytes, CMYK bases four; other bases and
  // entries past the table give white.
  TPDFColorValue GetColor(std::uint8_t Index, const TPDFColorManager& Manager) const;

  const std::string& BaseColorSpace() const noexcept { return FBaseColorSpace; }
  int HiVal() const noexcept { return FHiVal; }
  const std::string& ColorTable() const noexcept { return FColorTable; }

 private:
  std::string FBaseColorSpace;
  int FHiVal = 0;
  std::string FColorTable;
};

}  // namespace rastelle
