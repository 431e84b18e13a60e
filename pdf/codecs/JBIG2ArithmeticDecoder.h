#pragma once
// The MQ arithmetic decoder of JBIG2 with its context tables, and the integer (IAx) and
// symbol-ID (IAID) procedures built on it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rastelle::jbig2 {

class TJBIG2BitmapFactory;

// One adaptive probability state per context: index into the estimation table and the
// more probable symbol.
class TArithmeticDecoderStats {
 public:
  explicit TArithmeticDecoderStats(std::size_t ContextCount = 0) : FState(ContextCount, 0) {}
  void Reset() noexcept { std::fill(FState.begin(), FState.end(), 0); }
  std::size_t Size() const noexcept { return FState.size(); }
  std::uint8_t& operator[](std::size_t Context) noexcept { return FState[Context]; }

 private:
  std::vector<std::uint8_t> FState;  // bit 7: MPS, bits 0-6: table index
};

class TArithmeticDecoder {
 public:
  // Every decision is charged to Factory's work budget.
  TArithmeticDecoder(std::span<const std::uint8_t> Data, TJBIG2BitmapFactory& Factory);
  int DecodeBit(TArithmeticDecoderStats& Stats, std::size_t Context);
  // Bytes read so far (the marker bytes a finished segment ends with included).
  std::size_t Position() const noexcept { return FPos; }

 private:
  void ByteIn() noexcept;
  std::uint8_t Byte(std::size_t Pos) const noexcept { return Pos < FData.size() ? FData[Pos] : 0xFF; }

  std::span<const std::uint8_t> FData;
  TJBIG2BitmapFactory& FFactory;
  std::size_t FPos = 0;
  std::uint32_t FC = 0;
  std::uint32_t FA = 0;
  int FCT = 0;
};

// The integer decoding procedure for one kind of value (IADH, IADW, ...): 512 contexts.
class TIntegerDecoder {
 public:
  TIntegerDecoder() : FStats(512) {}
  // nullopt is the out-of-band value (or a value too large for 32 bits).
  std::optional<std::int32_t> Decode(TArithmeticDecoder& Decoder);
  void Reset() noexcept { FStats.Reset(); }

 private:
  std::uint32_t Bits(TArithmeticDecoder& Decoder, int Count, std::uint32_t& Prev);
  TArithmeticDecoderStats FStats;
};

// IAID: symbol IDs of a fixed code length.
class TSymbolIDDecoder {
 public:
  explicit TSymbolIDDecoder(int CodeLength);
  std::uint32_t Decode(TArithmeticDecoder& Decoder);

 private:
  int FCodeLength;
  TArithmeticDecoderStats FStats;
};

}  // namespace rastelle::jbig2
