#include "pdf/codecs/JBIG2ArithmeticDecoder.h"

#include <algorithm>

#include "pdf/codecs/JBIG2Bitmap.h"

namespace rastelle::jbig2 {

namespace {

struct TQe {
  std::uint16_t Qe;
  std::uint8_t NMPS, NLPS, Switch;
};

// The probability estimation table: Qe, next index after MPS and LPS, MPS switch.
constexpr TQe kQeTable[47] = {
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

}  // namespace

TArithmeticDecoder::TArithmeticDecoder(std::span<const std::uint8_t> Data, TJBIG2BitmapFactory& Factory)
    : FData(Data), FFactory(Factory) {
  FC = static_cast<std::uint32_t>(Byte(0)) << 16;
  ByteIn();
  FC <<= 7;
  FCT -= 7;
  FA = 0x8000;
}

// Past the end of the data the decoder reads 0xFF bytes, as after a marker.
void TArithmeticDecoder::ByteIn() noexcept {
  if (Byte(FPos) == 0xFF) {
    if (Byte(FPos + 1) > 0x8F) {
      FC += 0xFF00;
      FCT = 8;
    } else {
      ++FPos;
      FC += static_cast<std::uint32_t>(Byte(FPos)) << 9;
      FCT = 7;
    }
  } else {
    ++FPos;
    FC += static_cast<std::uint32_t>(Byte(FPos)) << 8;
    FCT = 8;
  }
}

int TArithmeticDecoder::DecodeBit(TArithmeticDecoderStats& Stats, std::size_t Context) {
  FFactory.Work(1);
  std::uint8_t& State = Stats[Context];
  int Index = State & 0x7F;
  int MPS = State >> 7;
  const TQe& Q = kQeTable[Index];
  int D;
  FA -= Q.Qe;
  if ((FC >> 16) < Q.Qe) {
    // The lower sub-interval: LPS unless the conditional exchange applies.
    if (FA < Q.Qe) {
      D = MPS;
      Index = Q.NMPS;
    } else {
      D = 1 - MPS;
      if (Q.Switch) MPS = 1 - MPS;
      Index = Q.NLPS;
    }
    FA = Q.Qe;
  } else {
    FC -= static_cast<std::uint32_t>(Q.Qe) << 16;
    if (FA & 0x8000) return MPS;
    if (FA < Q.Qe) {
      D = 1 - MPS;
      if (Q.Switch) MPS = 1 - MPS;
      Index = Q.NLPS;
    } else {
      D = MPS;
      Index = Q.NMPS;
    }
  }
  State = static_cast<std::uint8_t>(MPS << 7 | Index);
  do {
    if (FCT == 0) ByteIn();
    FA <<= 1;
    FC <<= 1;
    --FCT;
  } while ((FA & 0x8000) == 0);
  return D;
}

std::uint32_t TIntegerDecoder::Bits(TArithmeticDecoder& Decoder, int Count, std::uint32_t& Prev) {
  std::uint32_t V = 0;
  for (int I = 0; I < Count; ++I) {
    const int D = Decoder.DecodeBit(FStats, Prev);
    Prev = Prev < 256 ? (Prev << 1 | static_cast<std::uint32_t>(D)) : (((Prev << 1 | static_cast<std::uint32_t>(D)) & 511) | 256);
    V = V << 1 | static_cast<std::uint32_t>(D);
  }
  return V;
}

std::optional<std::int32_t> TIntegerDecoder::Decode(TArithmeticDecoder& Decoder) {
  std::uint32_t Prev = 1;
  const std::uint32_t S = Bits(Decoder, 1, Prev);
  std::int64_t V;
  if (!Bits(Decoder, 1, Prev))
    V = Bits(Decoder, 2, Prev);
  else if (!Bits(Decoder, 1, Prev))
    V = Bits(Decoder, 4, Prev) + 4;
  else if (!Bits(Decoder, 1, Prev))
    V = Bits(Decoder, 6, Prev) + 20;
  else if (!Bits(Decoder, 1, Prev))
    V = Bits(Decoder, 8, Prev) + 84;
  else if (!Bits(Decoder, 1, Prev))
    V = Bits(Decoder, 12, Prev) + 340;
  else
    V = static_cast<std::int64_t>(Bits(Decoder, 32, Prev)) + 4436;
  if (S) {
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
  std::uint32_t Prev = 1;
  for (int I = 0; I < FCodeLength; ++I) Prev = Prev << 1 | static_cast<std::uint32_t>(Decoder.DecodeBit(FStats, Prev));
  return Prev - (1u << FCodeLength);
}

}  // namespace rastelle::jbig2

