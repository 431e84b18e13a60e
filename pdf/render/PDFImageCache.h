#pragma once
// Decoded image XObjects of one page, so an image drawn again is not decoded again.
// Before an image is added, the cache is emptied when it holds more than
// limits::kMaxImageCacheBytes or limits::kMaxImageCacheCount images.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "pdf/render/PDFImageDecoder.h"

namespace rastelle {

class TPDFObject;

class TPDFImageCache {
 public:
  // Forgets everything when Page is not the page the cache was filled for.
  void SetPage(const void* Page);
  TPDFImageDecoder* Find(const TPDFObject& Image) const;
  TPDFImageDecoder* Add(const TPDFObject& Image, std::unique_ptr<TPDFImageDecoder> Decoder);
  std::size_t Count() const noexcept { return FImages.size(); }

 private:
  static std::uint64_t Key(const TPDFObject& Image);
  const void* FPage = nullptr;
  std::unordered_map<std::uint64_t, std::unique_ptr<TPDFImageDecoder>> FImages;
};

}  // namespace rastelle
