#pragma once
// The MQ arithmetic decoder of JBIG2 with its context tables, and the integer (IAx) and
// symbol-ID (IAID) procedures built on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pdf/codecs/JBIG2Bitmap.h"

namespace rastelle::jbig2 {

// One adaptive probability state per context: index into the estimation table and the
// more probable symbol.
class TArithmeticDecoderStats {
 public:
  explicit TArithmeticDecoderStats(std::size_t ContextCount = 0) : FState(ContextCount, 0) {}
  void Reset() noexcept { std::fill(FState.begin(), FState.end(), 0); }
  std::size_t Size() const noexcept { return FState.size(); }
  std::uint8_t& operator[](std::size_t Context) noexcept { return FState[Context]; }
  // For loops that index by contexts they know to be below Size().
  std::uint8_t* Data() noexcept { return FState.data(); }

 private:
  std::vector<std::uint8_t> FState;  // bit 7: MPS, bits 0-6: table index
};

struct TQeEntry {
  std::uint16_t Qe;
  std::uint8_t NMPS, NLPS, Switch;
};
// The probability estimation table: Qe, next index after MPS and LPS, MPS switch.
extern const TQeEntry kQeTable[47];

// The registers of the decoder. Kept in a plain struct so that hot loops can hold a
// copy in a local variable (see TMQLocal), where the compiler keeps it in machine
// registers: the context states are bytes and every store to one would otherwise make
// it reload fields of the decoder object.
struct TMQRegisters {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  std::size_t Pos = 0;
  std::uint32_t C = 0;
  std::uint32_t A = 0;
  int CT = 0;

  // Past the end of the data the decoder reads 0xFF bytes, as after a marker.
  std::uint8_t Byte(std::size_t At) const noexcept { return At < Size ? Data[At] : 0xFF; }

  void ByteIn() noexcept {
    if (Byte(Pos) == 0xFF) {
      if (Byte(Pos + 1) > 0x8F) {
        C += 0xFF00;
        CT = 8;
      } else {
        ++Pos;
        C += static_cast<std::uint32_t>(Byte(Pos)) << 9;
        CT = 7;
      }
    } else {
      ++Pos;
      C += static_cast<std::uint32_t>(Byte(Pos)) << 8;
      CT = 8;
    }
  }

  // One decision with the context whose state is State. Inlined into the loops, which
  // is where the speed of the whole decoder comes from.
  [[gnu::always_inline]] int Decode(std::uint8_t& State) noexcept {
    int Index = State & 0x7F;
    int MPS = State >> 7;
    const TQeEntry& Q = kQeTable[Index];
    int D;
    A -= Q.Qe;
    if ((C >> 16) < Q.Qe) {
      // The lower sub-interval: LPS unless the conditional exchange applies.
      if (A < Q.Qe) {
        D = MPS;
        Index = Q.NMPS;
      } else {
        D = 1 - MPS;
        if (Q.Switch) MPS = 1 - MPS;
        Index = Q.NLPS;
      }
      A = Q.Qe;
    } else {
      C -= static_cast<std::uint32_t>(Q.Qe) << 16;
      if (A & 0x8000) return MPS;
      if (A < Q.Qe) {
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
      if (CT == 0) ByteIn();
      A <<= 1;
      C <<= 1;
      --CT;
    } while ((A & 0x8000) == 0);
    return D;
  }
};

class TArithmeticDecoder {
 public:
  // Every decision is charged to Factory's work budget.
  TArithmeticDecoder(std::span<const std::uint8_t> Data, TJBIG2BitmapFactory& Factory);
  int DecodeBit(TArithmeticDecoderStats& Stats, std::size_t Context) {
    FFactory.Work(1);
    return FRegs.Decode(Stats[Context]);
  }
  // Bytes read so far (the marker bytes a finished segment ends with included).
  std::size_t Position() const noexcept { return FRegs.Pos; }

 private:
  friend class TMQLocal;
  TMQRegisters FRegs;
  TJBIG2BitmapFactory& FFactory;
};

// The decoder's registers borrowed by a hot loop. Decisions are charged to the budget
// one by one as DecodeBit does, so the loop stops at the same decision; the registers
// and the work go back to the decoder when the loop's scope ends. Nothing else may use
// the decoder or charge the budget while a TMQLocal of it lives.
class TMQLocal {
 public:
  explicit TMQLocal(TArithmeticDecoder& Decoder) noexcept
      : FDecoder(Decoder), FRegs(Decoder.FRegs), FLeft(Decoder.FFactory.WorkLeft()), FGranted(FLeft) {}
  ~TMQLocal() {
    FDecoder.FRegs = FRegs;
    FDecoder.FFactory.Spend(FGranted - FLeft);
  }
  TMQLocal(const TMQLocal&) = delete;
  TMQLocal& operator=(const TMQLocal&) = delete;

  [[gnu::always_inline]] int Decode(std::uint8_t& State) {
    if (FLeft == 0) TJBIG2BitmapFactory::Exhausted();
    --FLeft;
    return FRegs.Decode(State);
  }

 private:
  TArithmeticDecoder& FDecoder;
  TMQRegisters FRegs;
  std::uint64_t FLeft;
  std::uint64_t FGranted;
};

// The integer decoding procedure for one kind of value (IADH, IADW, ...): 512 contexts.
class TIntegerDecoder {
 public:
  TIntegerDecoder() : FStats(512) {}
  // nullopt is the out-of-band value (or a value too large for 32 bits).
  std::optional<std::int32_t> Decode(TArithmeticDecoder& Decoder);
  void Reset() noexcept { FStats.Reset(); }

 private:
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
