#pragma once
// TFPLCCITTDecoder: decodes ITU-T T.4 (Group 3, one- and two-dimensional) and T.6
// (Group 4) coded data into a packed bilevel buffer.
//
// Output buffer: Height rows of (Columns + 7) / 8 bytes, most significant bit leftmost,
// bit 1 where the coded data paints a black run. The caller passes a zeroed buffer of
// exactly that size (RowStride() × Height); rows not decoded stay 0.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rastelle {

class TFPLCCITTDecoder {
 public:
  // AWidth is Columns (at least 1), Height the rows to decode. FillBits: the data pads
  // EOL codes to byte boundaries (Group 3). FillOrder 2 reads each byte least
  // significant bit first. BitsPerComponent is carried for the caller; rows are 1 bit.
  TFPLCCITTDecoder(int AWidth, int BitsPerComponent, bool FillBits, bool EncodedByteAlign,
                   int FillOrder, int Height);

  // K = 0. Never throws; true only when every row decoded.
  bool DecodeT41D(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData);
  // K > 0. Throws EPDFError (ekFormat) with the decoder's message on malformed data;
  // data that simply ends keeps the rows decoded so far.
  void DecodeT42D(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData);
  // K < 0. Never throws; false (and a zeroed buffer) on any malformed code, including an
  // end-of-block before the last row.
  bool DecodeT6(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData);
  // T.6 data as embedded in JBIG2 (MMR): rows up to an end-of-block or the first bad
  // code are kept, a trailing end-of-block is consumed. Returns the bytes consumed,
  // rounded up to whole bytes. Never throws.
  std::size_t DecodeMMR(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData);

  std::size_t RowStride() const noexcept { return (static_cast<std::size_t>(FWidth) + 7) / 8; }
  int RowsDecoded() const noexcept { return FRowsDecoded; }
  int BitsPerComponent() const noexcept { return FBitsPerComponent; }
  // Why the last decode stopped early ("" when it did not).
  const std::string& LastError() const noexcept { return FLastError; }

 private:
  enum TRowEnd { reDone, reEOL };

  bool FEncodedByteAlign;
  int ChangingElemSize = 0;     // entries in CurrChangingElems
  int LastChangingElement = 0;  // where the b1 search starts in PrevChangingElems
  bool FFillBits;
  int FFillOrder;
  int FWidth;
  int FHeight;
  int FBitsPerComponent;
  int FBitPointer = 0;  // next bit inside FCompData[FBytePointer], 0 = most significant
  std::size_t FBytePointer = 0;
  int PrevChangingElemsSize = 0;
  std::vector<int> PrevChangingElems;
  std::vector<int> CurrChangingElems;
  std::span<const std::uint8_t> FCompData;
  std::vector<std::uint8_t> FReversed;  // bit-reversed copy for FillOrder 2
  int FRowsDecoded = 0;
  std::string FLastError;

  void Start(std::span<const std::uint8_t> CompData);
  std::uint32_t Peek(int Bits) const noexcept;
  void Skip(int Bits) noexcept;
  int ReadBit() noexcept;
  void AlignToByte() noexcept;
  bool PastEnd() const noexcept { return FBytePointer >= FCompData.size(); }
  std::size_t BytesConsumed() const noexcept { return FBytePointer + (FBitPointer ? 1 : 0); }

  void ResetReference();
  void AddChange(int Pos);
  void FinishRow(std::vector<std::uint8_t>& Buffer, int Row);
  int FindB1(int A0, int Color);

  int DecodeRun(bool Black);  // a whole run (make-up codes plus terminating code), or kRunEOL
  TRowEnd Decode1DRow();
  TRowEnd Decode2DRow(const char* InvalidCodeMessage);
  int DecodeUncompressed(int A0, int& Color);
  bool SkipEOL();
  void FindT42DEOL(bool FirstRow);
};

}  // namespace rastelle
