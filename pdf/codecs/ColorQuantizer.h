#pragma once
// Octree colour reduction of a 24-bit bitmap to at most 256 colours. Pixels go into the
// tree row by row, and the tree is reduced only after a whole row, so a page with at
// most 256 distinct colours keeps every one of them exactly.
#include <array>
#include <cstdint>
#include <vector>

#include "pdf/codecs/GIFPalette.h"
#include "platform/Bitmap.h"

namespace rastelle {

struct TOctreeNode {
  bool IsLeaf = false;
  // 64-bit sums: a leaf can collect every pixel of a very large page.
  std::int64_t PixelCount = 0;
  std::int64_t RedSum = 0;
  std::int64_t GreenSum = 0;
  std::int64_t BlueSum = 0;
  // The winner of a majority vote among the colours below this node, and its margin. A
  // colour that covers most of its leaf (the paper white, the text black) is kept exactly
  // rather than averaged with its anti-aliased neighbours.
  std::uint32_t ModeColor = 0;
  std::int64_t ModeCount = 0;
  int PaletteIndex = 0;
  std::int32_t NextReducible = -1;  // next node of the same level still to be reduced
  std::array<std::int32_t, 8> Children{-1, -1, -1, -1, -1, -1, -1, -1};
};

class TColorQuantizer {
 public:
  // MaxColors 1..256; ColorBits 1..8 is the depth of the tree (8 keeps exact colours).
  explicit TColorQuantizer(int MaxColors = 256, int ColorBits = 8);

  // Adds every pixel of Bitmap to the tree, reducing after each row while there are more
  // than MaxColors leaves. May be called again to add more pixels.
  void ProcessImage(const TPDFBitmap& Bitmap);

  int LeafCount() const noexcept { return FLeafCount; }

  // The leaves' colours in depth-first order (children 0 to 7), numbered from 0: a leaf's
  // vote winner when its margin is at least a third of the leaf's pixels, else the average.
  // Entries beyond the leaf count repeat the last leaf's colour (black when there is
  // none): a repeated colour never wins a nearest-colour search against its original.
  TGIFPalette Palette();

 private:
  std::int32_t NewNode(int Level);
  std::int32_t AddColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);
  bool ReduceTree();  // false when nothing is left to reduce
  void AssignPalette(std::int32_t Node, TGIFPalette& Palette, int& Next);

  std::vector<TOctreeNode> FNodes;       // node pool; indexes stand for pointers
  std::vector<std::int32_t> FFreeNodes;  // pool slots of deleted nodes
  std::int32_t FTree = -1;
  int FLeafCount = 0;
  std::array<std::int32_t, 8> FReducibleNodes{-1, -1, -1, -1, -1, -1, -1, -1};
  int FMaxColors;
  int FColorBits;
};

}  // namespace rastelle
