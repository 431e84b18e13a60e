#include "pdf/render/PDFColorSpaceCache.h"

#include <charconv>

#include "pdf/core/PDFArray.h"
#include "pdf/render/PDFColorSpaces.h"

namespace rastelle {

struct TPDFColorSpaceCache::TCachedSpace {
  std::string Family;
  std::unique_ptr<TPDFSeparationColorSpace> Separation;
  std::unique_ptr<TPDFDeviceNColorSpace> DeviceN;
  std::unique_ptr<TPDFIndexedColorSpace> Indexed;
  std::unique_ptr<TPDFLabColorSpace> Lab;
};

TPDFColorSpaceCache::TPDFColorSpaceCache(TPDFSimpleColorManager& ColorManager) : FColorManager(ColorManager) {}
TPDFColorSpaceCache::~TPDFColorSpaceCache() = default;

int TPDFColorSpaceCache::Handle(const std::string& Family, const std::string& ResName, TPDFArray* Space) {
  for (std::size_t i = 0; i < FSources.size(); ++i)
    if (FSources[i] == Space && FSpaces[i]->Family == Family) return static_cast<int>(i + 1);
  auto entry = std::make_unique<TCachedSpace>();
  entry->Family = Family;
  if (Family == "Separation") {
    entry->Separation = std::make_unique<TPDFSeparationColorSpace>(FColorManager);
    entry->Separation->LoadFromArray(Space, ResName);
  } else if (Family == "DeviceN") {
    entry->DeviceN = std::make_unique<TPDFDeviceNColorSpace>(FColorManager);
    entry->DeviceN->LoadFromArray(Space, ResName);
  } else if (Family == "Indexed") {
    entry->Indexed = std::make_unique<TPDFIndexedColorSpace>();
    entry->Indexed->LoadFromArray(Space);
  } else {
    entry->Lab = std::make_unique<TPDFLabColorSpace>();
    entry->Lab->LoadFromArray(Space);
  }
  FSpaces.push_back(std::move(entry));
  FSources.push_back(Space);
  return static_cast<int>(FSpaces.size());
}

namespace {
// The handle after the family name of a descriptor, 0 when the descriptor is another kind.
std::size_t HandleOf(std::string_view Descriptor, std::string_view Family) {
  if (!Descriptor.starts_with(Family)) return 0;
  std::size_t h = 0;
  const char* first = Descriptor.data() + Family.size();
  const auto r = std::from_chars(first, Descriptor.data() + Descriptor.size(), h);
  return r.ec == std::errc() && r.ptr == Descriptor.data() + Descriptor.size() ? h : 0;
}
}  // namespace

template <typename T>
T* TPDFColorSpaceCache::Find(std::string_view Descriptor, std::string_view Family,
                             std::unique_ptr<T> TCachedSpace::*Member) const {
  const std::size_t h = HandleOf(Descriptor, Family);
  return h && h <= FSpaces.size() ? (FSpaces[h - 1].get()->*Member).get() : nullptr;
}

TPDFSeparationColorSpace* TPDFColorSpaceCache::Separation(std::string_view D) {
  return Find(D, "Separation", &TCachedSpace::Separation);
}
TPDFDeviceNColorSpace* TPDFColorSpaceCache::DeviceN(std::string_view D) { return Find(D, "DeviceN", &TCachedSpace::DeviceN); }
TPDFIndexedColorSpace* TPDFColorSpaceCache::Indexed(std::string_view D) { return Find(D, "Indexed", &TCachedSpace::Indexed); }
TPDFLabColorSpace* TPDFColorSpaceCache::Lab(std::string_view D) { return Find(D, "Lab", &TCachedSpace::Lab); }

void TPDFColorSpaceCache::Clear() {
  FSpaces.clear();
  FSources.clear();
}

}  // namespace rastelle
