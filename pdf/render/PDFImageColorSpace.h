#pragma once
// The colour space of an image as its samples are converted. Lab, Separation and DeviceN
// images convert through the colour-space objects the interpreter uses for its colour
// operators (PDFColorSpaces.h), so tint transforms and Lab ranges act the same on images
// as on fills. ICC-based and calibrated spaces count as the device space with the same
// number of components.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFCanvasImage.h"

namespace rastelle {

class TPDFObject;
class TPDFDictionary;
class TPDFLabColorSpace;
class TPDFSeparationColorSpace;
class TPDFDeviceNColorSpace;

enum TImageSpaceKind { iskGray, iskRGB, iskCMYK, iskLab, iskIndexed, iskSeparation, iskDeviceN };

struct TImageColorSpace {
  TImageSpaceKind Kind = iskGray;
  int Components = 1;
  bool Calibrated = false;  // CalGray, CalRGB or ICC-based: the device space it counts as
  bool Named = false;       // the image dictionary names a space
  std::shared_ptr<TPDFLabColorSpace> Lab;                // iskLab
  std::shared_ptr<TPDFSeparationColorSpace> Separation;  // iskSeparation
  std::shared_ptr<TPDFDeviceNColorSpace> DeviceN;        // iskDeviceN
  // Indexed
  std::shared_ptr<TImageColorSpace> Base;
  int Hival = 0;
  std::string Lookup;

  // The alternate space name of a Separation or DeviceN space ("DeviceCMYK", ...).
  std::string AlternateName() const;
  bool IsSeparationOverCMYK() const { return Kind == iskSeparation && AlternateName() == "DeviceCMYK"; }
};

// Reads a ColorSpace value: a name (with the inline abbreviations G, RGB, CMYK, I), a
// name from Resources' ColorSpace, or an array. Unknown and damaged values give gray.
// Separation and DeviceN spaces keep Manager for their conversions.
TImageColorSpace ResolveImageColorSpace(TPDFObject* Value, TPDFDictionary* Resources, TPDFSimpleColorManager& Manager,
                                        int Depth = 0);

// Turns component bytes (0..255 each; Indexed: the index) of one image space into
// colours. A space of one component is converted once per byte value into a table;
// CMYK, Lab and DeviceN colours are remembered per distinct sample value, so a tint
// transform or Lab conversion runs once per colour rather than once per pixel.
// A colour 0x00BBGGRR as an opaque pixel word 0xFFRRGGBB (see LoadPixelWord).
constexpr std::uint32_t PixelWordOf(TPDFColorValue C) noexcept {
  return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

class TImageColorConverter {
 public:
  TImageColorConverter(const TImageColorSpace& Space, TPDFSimpleColorManager& Manager);

  TPDFColorValue Convert(const std::uint8_t* C);
  // Count pixels of Components bytes each into words of cairo's RGB24 layout (see
  // LoadPixelWord), four bytes each.
  void ConvertRow(const std::uint8_t* In, std::size_t Count, std::uint8_t* OutRGB24);
  // The colour of every byte value for spaces of one component, else nullptr.
  const std::array<TPDFColorValue, 256>* Table() const noexcept { return FHasTable ? &FTable : nullptr; }
  int Components() const noexcept { return FSpace.Components; }

  // The 256 colours of an Indexed space: entry i shows table entry min(i, hival), black
  // where the table is too short for it.
  static std::array<TPDFColorValue, 256> IndexedPalette(const TImageColorSpace& Space, TPDFSimpleColorManager& Manager);

 private:
  TPDFColorValue ConvertUncached(const std::uint8_t* C);

  const TImageColorSpace& FSpace;
  TPDFSimpleColorManager& FManager;
  bool FHasTable = false;
  std::array<TPDFColorValue, 256> FTable{};
  // Direct-mapped memory of recent conversions, keyed by up to eight component bytes.
  struct TEntry {
    std::uint64_t Key = 0;
    TPDFColorValue Color = 0;
    bool Used = false;
  };
  std::vector<TEntry> FCache;
  std::vector<double> FInputs;  // DeviceN components, reused
};

}  // namespace rastelle
