#pragma once
// The colour-space objects of one render, loaded once per space array and named by the
// handles the graphics states keep (PDFColorSpaceHandle.h).
#include <memory>
#include <string>
#include <vector>

#include "pdf/render/PDFColorSpaceHandle.h"

namespace rastelle {

class TPDFArray;
class TPDFObject;
class TPDFSimpleColorManager;

// One loaded space: the object of its family is set.
struct TPDFCachedColorSpace {
  TPDFCachedColorSpace();
  ~TPDFCachedColorSpace();

  TPDFColorFamily Family = TPDFColorFamily::Unsupported;
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;
  std::unique_ptr<TPDFIndexedColorSpace> Indexed;
  std::unique_ptr<TPDFLabColorSpace> Lab;
};

class TPDFColorSpaceCache {
 public:
  explicit TPDFColorSpaceCache(TPDFSimpleColorManager& ColorManager);
  ~TPDFColorSpaceCache();

  // The handle of Space read as Family (Separation, DeviceN, Indexed or Lab; any other is
  // read as Lab); an array already loaded as that family keeps its space. ResName is the
  // resource name a tint space is known by.
  TPDFColorSpaceHandle Resolve(TPDFColorFamily Family, const std::string& ResName, TPDFArray* Space);
  // Drops every space: no handle of them may be used afterwards.
  void Clear();

 private:
  TPDFSimpleColorManager& FColorManager;
  std::vector<std::unique_ptr<TPDFCachedColorSpace>> FSpaces;
  std::vector<const TPDFObject*> FSources;
};

}  // namespace rastelle
