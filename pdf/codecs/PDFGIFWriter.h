#pragma once
// GIF output (render option 6): the page reduced to 256 colours by the octree quantiser,
// written as a GIF87a file with one image, a local 256-entry colour table and no
// extension blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/codecs/GIFPalette.h"
#include "platform/Bitmap.h"

namespace rastelle {

class TPDFGIFWriter {
 public:
  // Quantises Bitmap and keeps its palette and indices. Throws EPDFError: ekFormat for an
  // empty bitmap, ekLimit for a side longer than GIF's 16-bit fields hold.
  void Assign(const TPDFBitmap& Bitmap);

  // Appends the GIF file to Out. Throws EPDFError (ekFormat) before any Assign.
  void SaveToStream(std::string& Out) const;
  bool SaveToFile(const std::string& Path) const;

  const TGIFPalette& Palette() const noexcept { return FPalette; }
  // One palette index per pixel, row by row from the top.
  const std::vector<std::uint8_t>& Indices() const noexcept { return FIndices; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  TGIFPalette FPalette{};
  std::vector<std::uint8_t> FIndices;
};

}  // namespace rastelle
