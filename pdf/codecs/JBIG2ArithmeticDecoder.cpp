/*
 * Starts the MQ decoder and implements the integer and symbol-ID procedures, which read a value
 * bit by bit through their own contexts. Both procedures borrow the decoder's registers in a
 * TMQLocal for the whole value. Each bit is therefore charged to the budget, and the registers go
 * back when the procedure returns or throws.
 */
#include "pdf/codecs/JBIG2ArithmeticDecoder.h"

#include <algorithm>

namespace rastelle::jbig2 {

// A context state of 0 (index 0, MPS 0) selects the first row, and TArithmeticDecoderStats starts
// every context there.
const TQeEntry kQeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

TArithmeticDecoder::TArithmeticDecoder(std::span<const std::uint8_t> Data, TJBIG2BitmapFactory& Factory)
    : FFactory(Factory) {
  FRegs.Data = Data.data();
  FRegs.Size = Data.size();
  // The first byte goes into bits 16-23 of C and ByteIn adds the next one. The shift by 7 leaves
  // CT counting the bits still buffered, and A starts at 0x8000.
  FRegs.C = static_cast<std::uint32_t>(FRegs.Byte(0)) << 16;
  FRegs.ByteIn();
  FRegs.C <<= 7;
  FRegs.CT -= 7;
  FRegs.A = 0x8000;
}

std::optional<std::int32_t> TIntegerDecoder::Decode(TArithmeticDecoder& Decoder) {
  TMQLocal MQ(Decoder);
  std::uint8_t* Stats = FStats.Data();
  // Prev is the context: the bits decoded so far, kept to nine bits with the top one set
  // once eight have passed.
  std::uint32_t Prev = 1;
  auto Bits = [&](int Count) {
    std::uint32_t V = 0;
    for (int I = 0; I < Count; ++I) {
      const auto D = static_cast<std::uint32_t>(MQ.Decode(Stats[Prev]));
      // Once Prev reaches 256, each new bit is shifted in, only the low nine bits are kept and bit
      // 8 is forced on, so the context stays within 256..511 of the 512.
      Prev = Prev < 256 ? (Prev << 1 | D) : (((Prev << 1 | D) & 511) | 256);
      V = V << 1 | D;
    }
    return V;
  };
  const std::uint32_t S = Bits(1);
  std::int64_t V;
  // Prefix bits pick a range: 0 gives 0..3 from 2 bits, 10 gives 4..19, 110 gives 20..83, 1110
  // gives 84..339, 11110 gives 340..4435, and otherwise 32 bits are read and 4436 added. Example:
  // prefix 10 and then bits 0101 give 5 + 4 = 9.
  if (!Bits(1))
    V = Bits(2);
  else if (!Bits(1))
    V = Bits(4) + 4;
  else if (!Bits(1))
    V = Bits(6) + 20;
  else if (!Bits(1))
    V = Bits(8) + 84;
  else if (!Bits(1))
    V = Bits(12) + 340;
  else
    V = static_cast<std::int64_t>(Bits(32)) + 4436;
  if (S) {
    // A set sign bit with magnitude 0 is the out-of-band value.
    if (V == 0) return std::nullopt;
    V = -V;
  }
  // Values beyond 32 bits only come from damaged data: they end what is being decoded
  // as the out-of-band value does.
  if (V > 0x7FFFFFFF || V < -0x7FFFFFFF) return std::nullopt;
  return static_cast<std::int32_t>(V);
}

TSymbolIDDecoder::TSymbolIDDecoder(int CodeLength)
    : FCodeLength(std::clamp(CodeLength, 0, 24)), FStats(std::size_t{1} << (FCodeLength + 1)) {}

std::uint32_t TSymbolIDDecoder::Decode(TArithmeticDecoder& Decoder) {
  TMQLocal MQ(Decoder);
  std::uint8_t* Stats = FStats.Data();
  std::uint32_t Prev = 1;
  for (int I = 0; I < FCodeLength; ++I) Prev = Prev << 1 | static_cast<std::uint32_t>(MQ.Decode(Stats[Prev]));
  // Prev starts with a marker bit above the code. Example: length 3 and bits 1, 0, 1 take Prev
  // through 3, 6 and 13, and 13 - 8 gives 5.
  return Prev - (1u << FCodeLength);
}

}  // namespace rastelle::jbig2
