#pragma once
// Colour spaces that need more than a device conversion: Lab, Separation, DeviceN and
// Indexed. Each is loaded once from its colour-space array and then asked for colour
// values (0x00BBGGRR) by the interpreter and by image sample conversion.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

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

// What a tint transform result converts through; shared by Separation and DeviceN.
class TPDFTintSpace {
 public:
  explicit TPDFTintSpace(TPDFSimpleColorManager& Manager) : FManager(&Manager) {}
  virtual ~TPDFTintSpace() = default;

  const std::string& Alternate() const noexcept { return FAlternate; }
  const std::string& ResName() const noexcept { return FResName; }
  // The last colour and its PostScript text.
  TPDFColorValue ResultColor() const noexcept { return FResultColor; }
  const std::string& ResultName() const noexcept { return FResultName; }

 protected:
  // Reads the alternate space (element 2) and the tint transform (element 3).
  void LoadAlternateAndTransform(TPDFArray& Space);
  // Converts the tint transform's outputs for Inputs into FResultColor (black when the
  // outputs do not fit the alternate space); Fast skips the PostScript text.
  void Convert(const TDoubles& Inputs, bool Fast, const std::string& NamePart);

  TPDFSimpleColorManager* FManager;
  std::string FAlternate;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;  // when the alternate is Lab
  std::unique_ptr<TPDFFunction> FTintTransform;
  std::string FResName;
  TPDFColorValue FResultColor = 0;
  std::string FResultName = "0.5 setgray";
};

class TPDFSeparationColorSpace final : public TPDFTintSpace {
 public:
  using TPDFTintSpace::TPDFTintSpace;
  // [/Separation name alternate tintTransform]; false when it has fewer than four elements.
  bool LoadFromArray(TPDFArray* Space, std::string ResName);
  TPDFColorValue GetColor(double Tint, bool Fast);
  const std::string& SeparationName() const noexcept { return FSeparationName; }

 private:
  std::string FSeparationName;
};

class TPDFDeviceNColorSpace final : public TPDFTintSpace {
 public:
  using TPDFTintSpace::TPDFTintSpace;
  // [/DeviceN [names] alternate tintTransform attributes?]; false when unusable.
  bool LoadFromArray(TPDFArray* Space, std::string ResName);
  // Black unless the component count equals the tint transform's input count.
  TPDFColorValue GetColor(const TDoubles& Components, bool Fast);
  int ComponentCount() const noexcept { return FComponentCount; }

 private:
  std::vector<std::string> FColorNames;
  int FComponentCount = 0;
  // One-component results by the decimal text of the input.
  std::map<std::string, std::pair<TPDFColorValue, std::string>> FResultCache;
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
