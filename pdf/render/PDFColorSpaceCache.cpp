/*
 * Loads colour-space arrays into objects owned by the cache and returns handles that point at
 * them. FSpaces and FSources are parallel vectors used together by index. Each entry sits on the
 * heap, so later pushes leave earlier handles valid until Clear.
 */
#include "pdf/render/PDFColorSpaceCache.h"

#include "pdf/core/PDFArray.h"
#include "pdf/render/PDFColorSpaces.h"

namespace rastelle {

TPDFCachedColorSpace::TPDFCachedColorSpace() = default;
TPDFCachedColorSpace::~TPDFCachedColorSpace() = default;

TPDFColorSpaceCache::TPDFColorSpaceCache(TPDFSimpleColorManager& ColorManager) : FColorManager(ColorManager) {}
TPDFColorSpaceCache::~TPDFColorSpaceCache() = default;

TPDFColorSpaceHandle TPDFColorSpaceCache::Resolve(TPDFColorFamily Family, const std::string& ResName, TPDFArray* Space) {
  // Every family other than these three is loaded as Lab.
  if (Family != TPDFColorFamily::Separation && Family != TPDFColorFamily::DeviceN && Family != TPDFColorFamily::Indexed)
    Family = TPDFColorFamily::Lab;
  // The search is linear and keyed on array identity and family, so the same array asked for as
  // another family is loaded again as a separate entry.
  for (std::size_t i = 0; i < FSources.size(); ++i)
    if (FSources[i] == Space && FSpaces[i]->Family == Family) return TPDFColorSpaceHandle(*FSpaces[i]);
  auto entry = std::make_unique<TPDFCachedColorSpace>();
  entry->Family = Family;
  switch (Family) {
    case TPDFColorFamily::Separation:
      entry->Separation = std::make_unique<TPDFSeparationColorSpace>(FColorManager);
      entry->Separation->LoadFromArray(Space, ResName);
      break;
    case TPDFColorFamily::DeviceN:
      entry->DeviceN = std::make_unique<TPDFDeviceNColorSpace>(FColorManager);
      entry->DeviceN->LoadFromArray(Space, ResName);
      break;
    case TPDFColorFamily::Indexed:
      entry->Indexed = std::make_unique<TPDFIndexedColorSpace>();
      entry->Indexed->LoadFromArray(Space);
      break;
    default:
      entry->Lab = std::make_unique<TPDFLabColorSpace>();
      entry->Lab->LoadFromArray(Space);
      break;
  }
  // Both vectors grow together so that index i keeps pairing an entry with its source array.
  FSpaces.push_back(std::move(entry));
  FSources.push_back(Space);
  return TPDFColorSpaceHandle(*FSpaces.back());
}

void TPDFColorSpaceCache::Clear() {
  FSpaces.clear();
  FSources.clear();
}

}  // namespace rastelle
