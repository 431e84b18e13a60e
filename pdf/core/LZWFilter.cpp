#include <algorithm>
#include <array>
#include <cstdint>

#include "pdf/core/StreamFilters.h"

namespace rastelle {

namespace {

// LZW as PDF and TIFF write it: codes of 9 to 12 bits, most significant bit first.
// The dictionary keeps each entry as (prefix code, last byte) with its length, so a
// sequence is written backwards straight into the output and no entry owns a string.
class TPDFLZWDecompressor {
 public:
  explicit TPDFLZWDecompressor(bool EarlyChange) : FEarlyChange(EarlyChange) {
    for (unsigned C = 0; C < 256; ++C) {
      FPrefix[C] = kNoCode;
      FSuffix[C] = FFirst[C] = static_cast<std::uint8_t>(C);
      FLength[C] = 1;
    }
  }

  std::string Decompress(std::string_view Input, std::size_t MaxOutput) {
    FInput = Input;
    FMaxOutput = MaxOutput;
    FOutput.resize(std::min<std::size_t>(MaxOutput, std::max<std::size_t>(Input.size() * 4, 4096)));
    Reset();
    unsigned Previous = kNoCode;
    while (FOutputLen < FMaxOutput) {
      const unsigned Code = ReadCode();
      if (Code == kEOICode) break;
      if (Code == kClearCode) {
        Reset();
        Previous = kNoCode;
        continue;
      }
      if (Previous == kNoCode) {
        // The first code after a clear only names a sequence; a code it cannot name is noise.
        if (Code < FNextCode) {
          Emit(Code);
          Previous = Code;
        }
        continue;
      }
      if (Code < FNextCode) {
        Emit(Code);
        Define(Previous, FFirst[Code]);
        Previous = Code;
      } else {
        // The code being defined right now: the previous sequence plus its own first byte.
        // Damaged data may name a code further on; it is read the same way. (A full table
        // defines every 12-bit code, so this branch always has a free slot.)
        const unsigned Slot = FNextCode;
        Define(Previous, FFirst[Previous]);
        Emit(Slot);
        Previous = Slot;
      }
    }
    FOutput.resize(FOutputLen);
    return std::move(FOutput);
  }

 private:
  static constexpr unsigned kClearCode = 256;
  static constexpr unsigned kEOICode = 257;
  static constexpr unsigned kFirstFreeCode = 258;
  static constexpr unsigned kTableSize = 4096;
  static constexpr unsigned kNoCode = 0xFFFF;

  void Reset() {
    FCodeSize = 9;
    FNextCode = kFirstFreeCode;
    FChangeCode = ChangeCodeFor(FCodeSize);
  }

  // The code width grows when the next free code reaches the largest value of the current
  // width; early change moves that one code ahead.
  unsigned ChangeCodeFor(unsigned CodeSize) const { return (1u << CodeSize) - (FEarlyChange ? 1 : 0); }

  // The end code when the data holds no further whole code. Encoders end the data with
  // zero fill bits; reading a code that runs past the end would turn them into bytes that
  // were never written, so a code cut short ends the data like the end code.
  unsigned ReadCode() {
    while (FBitCount < FCodeSize) {
      if (FInputPos >= FInput.size()) return kEOICode;
      FBitBuffer = (FBitBuffer << 8) | static_cast<unsigned char>(FInput[FInputPos++]);
      FBitCount += 8;
    }
    FBitCount -= FCodeSize;
    return (FBitBuffer >> FBitCount) & ((1u << FCodeSize) - 1);
  }

  // Adds Previous's sequence plus Byte as the next free code; a full table stays as it is.
  void Define(unsigned Previous, std::uint8_t Byte) {
    if (FNextCode >= kTableSize) return;
    FPrefix[FNextCode] = static_cast<std::uint16_t>(Previous);
    FSuffix[FNextCode] = Byte;
    FFirst[FNextCode] = FFirst[Previous];
    FLength[FNextCode] = static_cast<std::uint16_t>(FLength[Previous] + 1);
    ++FNextCode;
    if (FNextCode >= FChangeCode && FCodeSize < 12) {
      ++FCodeSize;
      FChangeCode = ChangeCodeFor(FCodeSize);
    }
  }

  void Emit(unsigned Code) {
    const std::size_t Length = FLength[Code];
    const std::size_t Room = FMaxOutput - FOutputLen;
    if (FOutput.size() - FOutputLen < Length) {
      const std::size_t Wanted = std::max(FOutput.size() * 2, FOutputLen + Length);
      FOutput.resize(std::min(Wanted, FMaxOutput));
    }
    // Bytes past the output bound are dropped; the sequence is walked from its end.
    char* Start = FOutput.data() + FOutputLen;
    for (std::size_t I = Length; I-- > 0;) {
      if (I < Room) Start[I] = static_cast<char>(FSuffix[Code]);
      Code = FPrefix[Code];
    }
    FOutputLen += std::min(Length, Room);
  }

  bool FEarlyChange;
  std::string_view FInput;
  std::size_t FInputPos = 0;
  std::uint32_t FBitBuffer = 0;
  unsigned FBitCount = 0;
  unsigned FCodeSize = 9;
  unsigned FNextCode = kFirstFreeCode;
  unsigned FChangeCode = 511;
  std::string FOutput;
  std::size_t FOutputLen = 0;
  std::size_t FMaxOutput = 0;
  std::array<std::uint16_t, 4096> FPrefix{};
  std::array<std::uint8_t, 4096> FSuffix{};
  std::array<std::uint8_t, 4096> FFirst{};
  std::array<std::uint16_t, 4096> FLength{};
};

}  // namespace

std::string LZWDecode(std::string_view Data, bool EarlyChange, std::size_t MaxOutput) {
  return TPDFLZWDecompressor(EarlyChange).Decompress(Data, MaxOutput);
}

}  // namespace rastelle
