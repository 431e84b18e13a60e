/*
 * Keeps image decoders for one page, keyed so that the same image object finds its decoder again.
 * Calling SetPage whenever the page changes empties the map; Add also empties it once the size or
 * count limit is exceeded.
 */
#include "pdf/render/PDFImageCache.h"

#include "pdf/core/PDFObject.h"
#include "platform/Limits.h"

namespace rastelle {

void TPDFImageCache::SetPage(const void* Page) {
  if (Page == FPage) return;
  FImages.clear();
  FPage = Page;
}

std::uint64_t TPDFImageCache::Key(const TPDFObject& Image) {
  // Indirect images by number and generation; a direct stream (never shared) by address.
  if (Image.IsIndirect())
    return (std::uint64_t(std::uint32_t(Image.IndObjNum())) << 32) | std::uint32_t(Image.IndGenNum());
  // The top bit marks an address key; a number key has that bit clear as long as the object number
  // is below 2^31.
  return reinterpret_cast<std::uintptr_t>(&Image) | (1ull << 63);
}

TPDFImageDecoder* TPDFImageCache::Find(const TPDFObject& Image) const {
  const auto it = FImages.find(Key(Image));
  return it == FImages.end() ? nullptr : it->second.get();
}

TPDFImageDecoder* TPDFImageCache::Add(const TPDFObject& Image, std::unique_ptr<TPDFImageDecoder> Decoder) {
  std::uint64_t bytes = 0;
  for (const auto& [key, d] : FImages) bytes += d->GetImageDataSize();
  if (bytes > limits::kMaxImageCacheBytes || FImages.size() > limits::kMaxImageCacheCount) FImages.clear();
  auto& slot = FImages[Key(Image)];
  slot = std::move(Decoder);
  return slot.get();
}

}  // namespace rastelle
