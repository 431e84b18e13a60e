#pragma once
// The colour-space objects of one render, made once per space array and named by a
// handle in the descriptor the graphics state keeps ("Separation3").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

class TPDFArray;
class TPDFObject;
class TPDFSimpleColorManager;
class TPDFSeparationColorSpace;
class TPDFDeviceNColorSpace;
class TPDFIndexedColorSpace;
class TPDFLabColorSpace;

class TPDFColorSpaceCache {
 public:
  explicit TPDFColorSpaceCache(TPDFSimpleColorManager& ColorManager);
  ~TPDFColorSpaceCache();

  // The handle of Space read as Family (Separation, DeviceN, Indexed or Lab); an array
  // already loaded keeps its handle.
  int Handle(const std::string& Family, const std::string& ResName, TPDFArray* Space);
  // The object a descriptor names; nullptr when it names another kind.
  TPDFSeparationColorSpace* Separation(std::string_view Descriptor);
  TPDFDeviceNColorSpace* DeviceN(std::string_view Descriptor);
  TPDFIndexedColorSpace* Indexed(std::string_view Descriptor);
  TPDFLabColorSpace* Lab(std::string_view Descriptor);
  void Clear();

 private:
  struct TCachedSpace;
  template <typename T>
  T* Find(std::string_view Descriptor, std::string_view Family, std::unique_ptr<T> TCachedSpace::*Member) const;

  TPDFSimpleColorManager& FColorManager;
  std::vector<std::unique_ptr<TCachedSpace>> FSpaces;  // handle − 1
  std::vector<const TPDFObject*> FSources;
};

}  // namespace rastelle
