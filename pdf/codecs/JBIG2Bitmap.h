#pragma once
// TJBIG2Bitmap: the page, region, symbol and pattern bitmaps of a JBIG2 run, one byte
// (0 or 1, 1 = black) per pixel. TJBIG2BitmapFactory creates and owns all of them and
// charges every pixel to the run's budget; decoders only borrow pointers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rastelle::jbig2 {

enum TCombinationOperator { coOr = 0, coAnd = 1, coXor = 2, coXnor = 3, coReplace = 4 };

class TJBIG2Bitmap {
 public:
  TJBIG2Bitmap(int Width, int Height);
  // Takes Storage for the pixels (its contents do not matter); all pixels become Fill.
  TJBIG2Bitmap(int Width, int Height, std::vector<std::uint8_t> Storage, int Fill);

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  std::uint8_t* Row(int Y) noexcept { return FPixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth); }
  const std::uint8_t* Row(int Y) const noexcept {
    return FPixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth);
  }
  // Pixels outside the bitmap read as 0, as the decoding templates require.
  int GetPixel(int X, int Y) const noexcept {
    return (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) ? 0 : Row(Y)[X];
  }
  void SetPixel(int X, int Y, int V) noexcept {
    if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) Row(Y)[X] = static_cast<std::uint8_t>(V & 1);
  }
  void Clear(int Value) noexcept;
  struct TRect {
    std::int64_t X, Y, Width, Height;
  };
  // Draws Source with its top-left corner at (X, Y), clipped to this bitmap (and to Clip).
  void Combine(const TJBIG2Bitmap& Source, std::int64_t X, std::int64_t Y, int Op) noexcept {
    Combine(Source, X, Y, Op, {0, 0, FWidth, FHeight});
  }
  void Combine(const TJBIG2Bitmap& Source, std::int64_t X, std::int64_t Y, int Op, const TRect& Clip) noexcept;
  // Grows to NewHeight rows; the new rows take DefaultPixel.
  void Expand(int NewHeight, int DefaultPixel);
  // Copies the Width × Height part at (X, Y) into Target (which has that size).
  void GetSlice(int X, int Y, TJBIG2Bitmap& Target) const noexcept;
  // Fills from packed rows of Stride bytes, most significant bit leftmost; rows the
  // data lacks are left as they are.
  void SetFromPacked(std::span<const std::uint8_t> Packed, std::size_t Stride) noexcept;
  // Gives up the pixels (Width × Height bytes, rows top first); the bitmap becomes empty.
  std::vector<std::uint8_t> TakePixels() noexcept;

  int Number = 0;  // the segment that made it, for bitmaps kept by number

 private:
  int FWidth;
  int FHeight;
  std::vector<std::uint8_t> FPixels;
};

// The limits of one decode run, all in pixels or elementary steps.
struct TJBIG2Budget {
  std::uint64_t MaxBitmapPixels;  // any single bitmap (the page included)
  std::uint64_t TotalPixels;      // all bitmaps of the run together
  std::uint64_t Work;             // arithmetic decisions, Huffman codes and pixel copies
};
TJBIG2Budget DefaultJBIG2Budget();

class TJBIG2BitmapFactory {
 public:
  explicit TJBIG2BitmapFactory(const TJBIG2Budget& Budget) : FBudget(Budget) {}
  // All pixels Fill. Throws EPDFError (ekLimit) beyond the budget, ekFormat for negative sizes.
  TJBIG2Bitmap* Create(std::int64_t Width, std::int64_t Height, int Fill = 0);
  // Charges a bitmap as Create does without making it: for a region drawn straight into
  // the page, which costs the budget what its own bitmap would have.
  void Reserve(std::int64_t Width, std::int64_t Height);
  // Frees the pixels of a bitmap nothing will read again (an immediate region once it is
  // in the page, a collective bitmap once it is cut), so that the next bitmap can reuse
  // the memory. Its pixels stay charged to the budget; the bitmap becomes empty.
  void Release(TJBIG2Bitmap& Bitmap) noexcept;
  // Charges the rows a bitmap is about to grow by.
  void ChargeGrowth(const TJBIG2Bitmap& Bitmap, std::int64_t NewHeight);
  // Charges Count steps of work; throws EPDFError (ekLimit) when the run has done too much.
  void Work(std::uint64_t Count) {
    if (Count > FBudget.Work - FWorkDone) Exhausted();
    FWorkDone += Count;
  }
  // For loops that count their steps themselves (TMQLocal): the steps still allowed, and
  // the charge for those taken, which the caller has kept within WorkLeft().
  std::uint64_t WorkLeft() const noexcept { return FBudget.Work - FWorkDone; }
  void Spend(std::uint64_t Count) noexcept { FWorkDone += Count; }
  [[noreturn]] static void Exhausted();

 private:
  void Charge(std::uint64_t Pixels);

  TJBIG2Budget FBudget;
  std::uint64_t FPixelsUsed = 0;
  std::uint64_t FWorkDone = 0;
  std::vector<std::unique_ptr<TJBIG2Bitmap>> FBitmaps;
  std::vector<std::uint8_t> FSpare;  // the largest released pixel storage
};

}  // namespace rastelle::jbig2
