/*
 * Builds an octree of colours in a pool of nodes addressed by index, counts its leaves, and merges
 * the deepest pending nodes until the leaf count fits MaxColors; the leaves then become palette
 * entries. ProcessImage feeds each pixel through AddColor, which walks down from the root and
 * makes missing nodes with NewNode. NewNode reuses slots that ReduceTree frees and links every
 * inner node into a per-level list, which is what ReduceTree pops from. AssignPalette numbers the
 * leaves in depth-first order and stores each leaf's index in PaletteIndex.
 */
#include "pdf/codecs/ColorQuantizer.h"

#include <algorithm>

namespace rastelle {

namespace {

// Packs the colour as 0xRRGGBB, the layout AssignPalette unpacks with shifts of 16, 8 and 0.
std::uint32_t PackRGB(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  return static_cast<std::uint32_t>(Red) << 16 | static_cast<std::uint32_t>(Green) << 8 | Blue;
}

void AddToLeaf(TOctreeNode& Leaf, std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  // A running majority vote: a colour that covers most of the leaf ends up as its mode.
  const std::uint32_t Color = PackRGB(Red, Green, Blue);
  if (Leaf.ModeCount == 0) {
    Leaf.ModeColor = Color;
    Leaf.ModeCount = 1;
  } else if (Leaf.ModeColor == Color) {
    ++Leaf.ModeCount;
  } else {
    // A different colour cancels one vote, and at zero the next colour takes over. Example: A, A,
    // B, C leaves A with 0, so a following D becomes the mode with 1.
    --Leaf.ModeCount;
  }
  ++Leaf.PixelCount;
  Leaf.RedSum += Red;
  Leaf.GreenSum += Green;
  Leaf.BlueSum += Blue;
}

}  // namespace

TColorQuantizer::TColorQuantizer(int MaxColors, int ColorBits)
    : FMaxColors(std::clamp(MaxColors, 1, 256)), FColorBits(std::clamp(ColorBits, 1, 8)) {}

// A freed slot is reset to a fresh node before reuse. A node at depth ColorBits is a leaf and
// counts in FLeafCount; any shallower node goes to the front of its level's list, so the newest
// node of a level is reduced first.
std::int32_t TColorQuantizer::NewNode(int Level) {
  std::int32_t Index;
  if (!FFreeNodes.empty()) {
    Index = FFreeNodes.back();
    FFreeNodes.pop_back();
    FNodes[Index] = TOctreeNode{};
  } else {
    Index = static_cast<std::int32_t>(FNodes.size());
    FNodes.emplace_back();
  }
  if (Level == FColorBits) {
    FNodes[Index].IsLeaf = true;
    ++FLeafCount;
  } else {
    FNodes[Index].NextReducible = FReducibleNodes[Level];
    FReducibleNodes[Level] = Index;
  }
  return Index;
}

std::int32_t TColorQuantizer::AddColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  // The root is made on the first colour, so a quantizer given no pixels has no tree and Palette
  // returns all-zero entries.
  if (FTree < 0) FTree = NewNode(0);
  std::int32_t Node = FTree;
  for (int Level = 0;; ++Level) {
    if (FNodes[Node].IsLeaf) {
      AddToLeaf(FNodes[Node], Red, Green, Blue);
      return Node;
    }
    // Level 0 takes the top bit of each channel, and red, green and blue give child bits 4, 2 and
    // 1. Example: red 0x80, green 0x00, blue 0xFF at level 0 gives child 0b101 = 5.
    const int Shift = 7 - Level;
    const int Child = (((Red >> Shift) & 1) << 2) | (((Green >> Shift) & 1) << 1) | ((Blue >> Shift) & 1);
    std::int32_t Next = FNodes[Node].Children[Child];
    if (Next < 0) {
      Next = NewNode(Level + 1);  // may grow the pool: index FNodes afresh below
      FNodes[Node].Children[Child] = Next;
    }
    Node = Next;
  }
}

// Takes the deepest level with a pending node, starting at ColorBits - 1, then folds all of that
// node's children into it. By then every child is a leaf, because an inner node stays on its
// level's list until it is reduced. Example: three children become one leaf, so FLeafCount drops
// by 2.
bool TColorQuantizer::ReduceTree() {
  int Level = FColorBits - 1;
  while (Level > 0 && FReducibleNodes[Level] < 0) --Level;
  const std::int32_t Index = FReducibleNodes[Level];
  if (Index < 0) return false;
  TOctreeNode& Node = FNodes[Index];
  FReducibleNodes[Level] = Node.NextReducible;
  Node.NextReducible = -1;
  int Children = 0;
  for (std::int32_t& C : Node.Children) {
    if (C < 0) continue;
    const TOctreeNode& Child = FNodes[C];
    // The votes of the children meet: equal modes add up, different ones cancel.
    if (Child.ModeColor == Node.ModeColor || Node.ModeCount == 0) {
      Node.ModeColor = Child.ModeColor;
      Node.ModeCount += Child.ModeCount;
    } else if (Child.ModeCount > Node.ModeCount) {
      Node.ModeColor = Child.ModeColor;
      Node.ModeCount = Child.ModeCount - Node.ModeCount;
    } else {
      Node.ModeCount -= Child.ModeCount;
    }
    Node.PixelCount += Child.PixelCount;
    Node.RedSum += Child.RedSum;
    Node.GreenSum += Child.GreenSum;
    Node.BlueSum += Child.BlueSum;
    // The freed slots go to NewNode through FFreeNodes. FNodes never shrinks, so Node stays a
    // valid reference.
    FFreeNodes.push_back(C);
    C = -1;
    ++Children;
  }
  Node.IsLeaf = true;
  FLeafCount -= Children - 1;
  return true;
}

// Rows hold three bytes per pixel in blue, green, red order, which is why P[2] is passed as red.
// The leaf count may exceed MaxColors until the row is done.
void TColorQuantizer::ProcessImage(const TPDFBitmap& Bitmap) {
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const std::uint8_t* P = Bitmap.Row(y);
    // Nothing is deleted within a row, so a run of one colour can reuse its leaf.
    std::int32_t LastLeaf = -1;
    std::uint32_t LastColor = 0;
    for (int x = 0; x < Bitmap.Width(); ++x, P += 3) {
      // Packs the bytes as they lie in memory, only to compare with the previous pixel.
      const std::uint32_t Color = P[0] | (P[1] << 8) | (P[2] << 16);
      if (LastLeaf >= 0 && Color == LastColor) {
        AddToLeaf(FNodes[LastLeaf], P[2], P[1], P[0]);
        continue;
      }
      LastLeaf = AddColor(P[2], P[1], P[0]);
      LastColor = Color;
    }
    // The loop also ends when ReduceTree finds nothing to merge, even if the leaves still exceed
    // MaxColors.
    while (FLeafCount > FMaxColors && ReduceTree()) {
    }
  }
}

void TColorQuantizer::AssignPalette(std::int32_t Index, TGIFPalette& Palette, int& Next) {
  TOctreeNode& Node = FNodes[Index];
  if (Node.IsLeaf) {
    // Leaves beyond the palette's 256 entries get no entry.
    if (Next >= static_cast<int>(Palette.size())) return;
    Node.PaletteIndex = Next;
    TPaletteEntry& E = Palette[Next++];
    // The vote's margin is at most the winner's own count: a margin of a third of the
    // pixels means the winner covers at least that share (a colour covering two thirds
    // or more always has it).
    if (Node.ModeCount * 3 >= Node.PixelCount) {
      E.Red = static_cast<std::uint8_t>(Node.ModeColor >> 16);
      E.Green = static_cast<std::uint8_t>(Node.ModeColor >> 8);
      E.Blue = static_cast<std::uint8_t>(Node.ModeColor);
    } else {
      // Every leaf holds at least one pixel, because AddColor adds a pixel to each leaf it
      // creates. Example: a red sum of 301 over 4 pixels gives 75.
      E.Red = static_cast<std::uint8_t>(Node.RedSum / Node.PixelCount);
      E.Green = static_cast<std::uint8_t>(Node.GreenSum / Node.PixelCount);
      E.Blue = static_cast<std::uint8_t>(Node.BlueSum / Node.PixelCount);
    }
    return;
  }
  for (std::int32_t C : Node.Children)
    if (C >= 0) AssignPalette(C, Palette, Next);
}

TGIFPalette TColorQuantizer::Palette() {
  TGIFPalette Palette{};
  int Next = 0;
  if (FTree >= 0) AssignPalette(FTree, Palette, Next);
  // Copies the last assigned entry into the unused tail. With Next at 0 the loop does nothing and
  // every entry stays zero.
  for (int i = Next; i > 0 && i < static_cast<int>(Palette.size()); ++i) Palette[i] = Palette[Next - 1];
  return Palette;
}

}  // namespace rastelle
