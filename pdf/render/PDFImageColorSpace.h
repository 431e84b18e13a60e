#pragma once
// The colour space of an image as its samples are converted: every space reduced to
// what turns component bytes (0..255) into a colour. ICC-based and calibrated spaces count
// as the device space with the same number of components.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/render/ColorManager.h"

namespace rastelle {

class TPDFObject;
class TPDFDictionary;

enum TImageSpaceKind { iskGray, iskRGB, iskCMYK, iskLab, iskIndexed, iskSeparation, iskDeviceN };

struct TImageColorSpace {
  TImageSpaceKind Kind = iskGray;
  int Components = 1;
  bool Calibrated = false;  // CalGray, CalRGB or ICC-based: the device space it counts as
  bool Named = false;       // the image dictionary names a space
  // Lab
  TPDFSimpleColorManager Lab;
  // Indexed
  std::shared_ptr<TImageColorSpace> Base;
  int Hival = 0;
  std::string Lookup;
  // Separation and DeviceN: the alternate, when it is a device space
  std::shared_ptr<TImageColorSpace> Alternate;

  // Component bytes to a 0x00BBGGRR colour. Indexed takes the index in C[0].
  TPDFColorValue Convert(const std::uint8_t* C, const TPDFColorManager& CM) const;
  // The 256 colours of an Indexed space (entry i shows table entry min(i, hival); black
  // where the table is short).
  std::array<TPDFColorValue, 256> IndexedPalette(const TPDFColorManager& CM) const;
  bool IsSeparationOverCMYK() const { return Kind == iskSeparation && Alternate && Alternate->Kind == iskCMYK; }
};

// Reads a ColorSpace value: a name (with the inline abbreviations G, RGB, CMYK, I), a
// name from Resources' ColorSpace, or an array. Unknown and damaged values give gray.
TImageColorSpace ResolveImageColorSpace(TPDFObject* Value, TPDFDictionary* Resources, int Depth = 0);

}  // namespace rastelle
