#include "pdf/codecs/CCITTDecoder.h"

#include <algorithm>
#include <cstring>

#include "pdf/codecs/CCITTCodes.h"
#include "pdf/core/PDFError.h"

namespace rastelle {

using namespace ccitt;

namespace {

constexpr const char* kInvalidCode = "Invalid code encountered.";
constexpr const char* kInvalid2DCode = "Invalid code encountered while decoding 2D group 3 compressed data.";
constexpr const char* kInvalidT6Code = "Invalid code encountered while decoding group 4 compressed data.";
constexpr std::uint32_t kEOL = 1;        // 000000000001
constexpr std::uint32_t kEOFB = 0x1001;  // two EOLs
// Longest run of zero bits looked at while searching an EOL: fill bits pad at most to
// the next byte, but some writers add whole zero bytes.
constexpr int kMaxEOLZeros = 1024;

[[noreturn]] void Fail(const char* Message) { throw EPDFError(ekFormat, Message); }

std::uint8_t ReverseBits(std::uint8_t B) {
  B = static_cast<std::uint8_t>((B & 0xF0) >> 4 | (B & 0x0F) << 4);
  B = static_cast<std::uint8_t>((B & 0xCC) >> 2 | (B & 0x33) << 2);
  return static_cast<std::uint8_t>((B & 0xAA) >> 1 | (B & 0x55) << 1);
}

// Sets bits [Start, End) of a packed row: whole bytes at once, single bits at the ends.
void PaintBlack(std::uint8_t* Row, int Start, int End) {
  if (Start >= End) return;
  int First = Start >> 3, Last = (End - 1) >> 3;
  std::uint8_t HeadMask = static_cast<std::uint8_t>(0xFF >> (Start & 7));
  std::uint8_t TailMask = static_cast<std::uint8_t>(0xFF << (7 - ((End - 1) & 7)));
  if (First == Last) {
    Row[First] |= HeadMask & TailMask;
    return;
  }
  Row[First] |= HeadMask;
  if (Last > First + 1) std::memset(Row + First + 1, 0xFF, static_cast<std::size_t>(Last - First - 1));
  Row[Last] |= TailMask;
}

}  // namespace

TFPLCCITTDecoder::TFPLCCITTDecoder(int AWidth, int BitsPerComponent, bool FillBits, bool EncodedByteAlign,
                                   int FillOrder, int Height)
    : FEncodedByteAlign(EncodedByteAlign),
      FFillBits(FillBits),
      FFillOrder(FillOrder),
      FWidth(std::max(AWidth, 1)),
      FHeight(std::max(Height, 0)),
      FBitsPerComponent(BitsPerComponent),
      // A row has at most one change per pixel plus its end; three more slots hold
      // the sentinels that stop the b1/b2 search.
      PrevChangingElems(static_cast<std::size_t>(std::max(AWidth, 2)) + 4),
      CurrChangingElems(static_cast<std::size_t>(std::max(AWidth, 2)) + 4) {}

void TFPLCCITTDecoder::Start(std::span<const std::uint8_t> CompData) {
  if (FFillOrder == 2) {
    FReversed.assign(CompData.begin(), CompData.end());
    for (auto& B : FReversed) B = ReverseBits(B);
    FCompData = FReversed;
  } else {
    FCompData = CompData;
  }
  FBytePointer = 0;
  FBitPointer = 0;
  FRowsDecoded = 0;
  FLastError.clear();
  ResetReference();
}

std::uint32_t TFPLCCITTDecoder::Peek(int Bits) const noexcept {
  std::uint32_t Word = 0;
  for (std::size_t I = 0; I < 4; ++I) {
    const std::size_t P = FBytePointer + I;
    Word = (Word << 8) | (P < FCompData.size() ? FCompData[P] : 0u);
  }
  return (Word << FBitPointer) >> (32 - Bits);
}

void TFPLCCITTDecoder::Skip(int Bits) noexcept {
  const int Pos = FBitPointer + Bits;
  FBytePointer += static_cast<std::size_t>(Pos >> 3);
  FBitPointer = Pos & 7;
}

int TFPLCCITTDecoder::ReadBit() noexcept {
  const int B = static_cast<int>(Peek(1));
  Skip(1);
  return B;
}

void TFPLCCITTDecoder::AlignToByte() noexcept {
  if (FBitPointer) {
    FBitPointer = 0;
    ++FBytePointer;
  }
}

void TFPLCCITTDecoder::ResetReference() {
  PrevChangingElemsSize = 0;
  PrevChangingElems[0] = PrevChangingElems[1] = PrevChangingElems[2] = FWidth;
  ChangingElemSize = 0;
  LastChangingElement = 0;
}

void TFPLCCITTDecoder::AddChange(int Pos) {
  // Zero-length runs could otherwise repeat forever without moving a0.
  if (ChangingElemSize > FWidth) Fail("Too many changing elements in a row.");
  CurrChangingElems[static_cast<std::size_t>(ChangingElemSize++)] = Pos;
}

void TFPLCCITTDecoder::FinishRow(std::vector<std::uint8_t>& Buffer, int Row) {
  std::uint8_t* Out = Buffer.data() + static_cast<std::size_t>(Row) * RowStride();
  for (int K = 0; K < ChangingElemSize; K += 2) {
    const int End = K + 1 < ChangingElemSize ? CurrChangingElems[static_cast<std::size_t>(K) + 1] : FWidth;
    PaintBlack(Out, CurrChangingElems[static_cast<std::size_t>(K)], std::min(End, FWidth));
  }
  std::swap(PrevChangingElems, CurrChangingElems);
  PrevChangingElemsSize = ChangingElemSize;
  for (std::size_t I = 0; I < 3; ++I) PrevChangingElems[static_cast<std::size_t>(PrevChangingElemsSize) + I] = FWidth;
  ChangingElemSize = 0;
  LastChangingElement = 0;
  FRowsDecoded = Row + 1;
}

// b1: the first change of the reference row right of a0 whose colour is the opposite of
// the current one. Changes at even indexes turn white into black. The search restarts
// one element before the last hit, as a0 never moves left.
int TFPLCCITTDecoder::FindB1(int A0, int Color) {
  int I = LastChangingElement > 0 ? LastChangingElement - 1 : 0;
  if ((I & 1) != Color) ++I;
  while (PrevChangingElems[static_cast<std::size_t>(I)] <= A0) I += 2;  // the sentinels stop it
  LastChangingElement = I;
  return I;
}

int TFPLCCITTDecoder::DecodeRun(bool Black) {
  const TRunCode* Table = Black ? BlackRunTable() : WhiteRunTable();
  int Total = 0;
  for (;;) {
    const TRunCode& Code = Table[Peek(kRunPeekBits)];
    if (Code.Run == kRunInvalid) Fail(kInvalidCode);
    if (Code.Run == kRunEOL) {
      if (Black) Fail("EOL code word encountered in Black run.");
      return kRunEOL;
    }
    Skip(Code.Length);
    Total = std::min(Total + Code.Run, FWidth + 1);  // longer runs are cut at the row end anyway
    if (Code.Run < 64) return Total;
  }
}

TFPLCCITTDecoder::TRowEnd TFPLCCITTDecoder::Decode1DRow() {
  ChangingElemSize = 0;
  int A0 = 0, Color = 0;
  while (A0 < FWidth) {
    const int Run = DecodeRun(Color != 0);
    if (Run == kRunEOL) return reEOL;
    A0 = std::min(A0 + Run, FWidth);
    AddChange(A0);
    Color ^= 1;
  }
  return reDone;
}

TFPLCCITTDecoder::TRowEnd TFPLCCITTDecoder::Decode2DRow(const char* InvalidCodeMessage) {
  ChangingElemSize = 0;
  LastChangingElement = 0;
  int A0 = -1, Color = 0;
  while (A0 < FWidth) {
    const TModeCode Code = ModeTable()[Peek(kModePeekBits)];
    switch (Code.Mode) {
      case mdInvalid:
        if (Peek(12) == kEOL) return reEOL;
        Fail(InvalidCodeMessage);
      case mdExtension: {
        Skip(Code.Length);
        if (Peek(3) != 7) Fail(InvalidCodeMessage);  // only uncompressed mode is defined
        Skip(3);
        A0 = DecodeUncompressed(std::max(A0, 0), Color);
        break;
      }
      case mdPass: {
        Skip(Code.Length);
        const int I = FindB1(A0, Color);
        A0 = PrevChangingElems[static_cast<std::size_t>(I) + 1];
        break;
      }
      case mdHorizontal: {
        Skip(Code.Length);
        const int Start = std::max(A0, 0);
        const int Run1 = DecodeRun(Color != 0);
        if (Run1 == kRunEOL) Fail(InvalidCodeMessage);
        const int Run2 = DecodeRun(Color == 0);
        if (Run2 == kRunEOL) Fail(InvalidCodeMessage);
        const int A1 = std::min(Start + Run1, FWidth);
        const int A2 = std::min(A1 + Run2, FWidth);
        AddChange(A1);
        AddChange(A2);
        A0 = A2;
        break;
      }
      default: {
        Skip(Code.Length);
        const int I = FindB1(A0, Color);
        const int A1 = PrevChangingElems[static_cast<std::size_t>(I)] + VerticalOffset(Code.Mode);
        if (A1 < std::max(A0, 0) || A1 > FWidth) Fail(InvalidCodeMessage);
        AddChange(A1);
        A0 = A1;
        Color ^= 1;
        break;
      }
    }
  }
  return reDone;
}

// Uncompressed mode: k zeros and a one paint k white pixels and a black one (k < 5),
// five zeros and a one paint five white pixels, and 6 + k zeros, a one and a colour
// bit paint k white pixels and return to coded mode with that colour.
int TFPLCCITTDecoder::DecodeUncompressed(int A0, int& Color) {
  int Pos = A0;
  auto Paint = [&](int C) {
    if (Pos >= FWidth) return;
    if (C != Color) {
      AddChange(Pos);
      Color = C;
    }
    ++Pos;
  };
  for (;;) {
    int Zeros = 0;
    while (Zeros <= 10 && ReadBit() == 0) ++Zeros;
    if (Zeros > 10) Fail(kInvalidCode);
    if (Zeros <= 4) {
      for (int I = 0; I < Zeros; ++I) Paint(0);
      Paint(1);
    } else if (Zeros == 5) {
      for (int I = 0; I < 5; ++I) Paint(0);
    } else {
      for (int I = 0; I < Zeros - 6; ++I) Paint(0);
      const int Next = ReadBit();
      if (Next != Color) {
        AddChange(Pos);
        Color = Next;
      }
      return Pos;
    }
  }
}

// An EOL (at least eleven zeros and a one; fill bits may add zeros) at the read
// position is consumed; anything else leaves the position unchanged.
bool TFPLCCITTDecoder::SkipEOL() {
  const std::size_t SaveByte = FBytePointer;
  const int SaveBit = FBitPointer;
  int Zeros = 0;
  while (Zeros < kMaxEOLZeros && !PastEnd() && Peek(1) == 0) {
    Skip(1);
    ++Zeros;
  }
  if (Zeros >= 11 && !PastEnd()) {
    Skip(1);
    return true;
  }
  FBytePointer = SaveByte;
  FBitPointer = SaveBit;
  return false;
}

bool TFPLCCITTDecoder::DecodeT41D(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData) {
  try {
    Start(CompData);
    for (int Row = 0; Row < FHeight; ++Row) {
      // Byte-aligned data pads before the EOL so that the EOL ends on a byte boundary;
      // without EOLs the row itself starts on the next byte.
      if (!SkipEOL() && FEncodedByteAlign && Row > 0) {
        AlignToByte();
        SkipEOL();
      }
      if (PastEnd()) {
        FLastError = "Data ended before the last row.";
        return false;
      }
      if (Decode1DRow() == reEOL) {
        FLastError = "EOL code word encountered in White run.";
        return false;
      }
      FinishRow(Buffer, Row);
    }
    return true;
  } catch (const EPDFError& E) {
    FLastError = E.what();
    return false;
  }
}

void TFPLCCITTDecoder::FindT42DEOL(bool FirstRow) {
  const int StartBit = FBitPointer;
  int Zeros = 0;
  while (Zeros < kMaxEOLZeros && !PastEnd() && Peek(1) == 0) {
    Skip(1);
    ++Zeros;
  }
  if (Zeros >= 11) {
    Skip(1);
    return;
  }
  if (FFillBits) {
    // With fill bits an EOL ends on a byte boundary: a one anywhere else is a fill bit
    // that is not 0, a one at a byte end an EOL short of zeros.
    if ((StartBit + Zeros) % 8 != 7) Fail("All fill bits preceding EOL code must be 0.");
    Fail("0 bits expected before EOL");
  }
  Fail(FirstRow ? "Scanline must begin with EOL code word." : "EOL not found");
}

void TFPLCCITTDecoder::DecodeT42D(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData) {
  Start(CompData);
  for (int Row = 0; Row < FHeight; ++Row) {
    // Data that ends (trailing zeros included) keeps what was decoded.
    if (PastEnd() || (Peek(24) == 0 && FBytePointer + 3 >= FCompData.size())) return;
    FindT42DEOL(Row == 0);
    const int Tag = ReadBit();
    if (Row == 0 && Tag == 0) Fail("First scanline must be 1D encoded.");
    TRowEnd End;
    try {
      End = Tag ? Decode1DRow() : Decode2DRow(kInvalid2DCode);
    } catch (const EPDFError& E) {
      if (PastEnd()) {
        FLastError = E.what();
        return;
      }
      throw;
    }
    if (End == reEOL) return;  // the return-to-control sequence came early
    FinishRow(Buffer, Row);
  }
}

bool TFPLCCITTDecoder::DecodeT6(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData) {
  try {
    Start(CompData);
    for (int Row = 0; Row < FHeight; ++Row) {
      if (FEncodedByteAlign && Row > 0) AlignToByte();
      if (Decode2DRow(kInvalidT6Code) == reEOL) Fail("End of block before the last row.");
      FinishRow(Buffer, Row);
    }
    return true;
  } catch (const EPDFError& E) {
    FLastError = E.what();
    std::fill(Buffer.begin(), Buffer.end(), 0);
    return false;
  }
}

std::size_t TFPLCCITTDecoder::DecodeMMR(std::vector<std::uint8_t>& Buffer, std::span<const std::uint8_t> CompData) {
  Start(CompData);
  try {
    for (int Row = 0; Row < FHeight; ++Row) {
      if (Decode2DRow(kInvalidT6Code) == reEOL) break;
      FinishRow(Buffer, Row);
    }
    if (Peek(24) == kEOFB) Skip(24);
  } catch (const EPDFError& E) {
    FLastError = E.what();
  }
  return std::min(BytesConsumed(), FCompData.size());
}

}  // namespace rastelle
