#include "imagepdf/IKLZWEncoder.h"

namespace rastelle {

namespace {
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
// The decoder's table would hold 4096 entries when the next free code passes this, so the
// table is cleared one step early and every code stays within 12 bits.
constexpr int kLastFree = 4093;
}  // namespace

TIKLZWEncoder::TIKLZWEncoder(std::string& Out) : FBits(Out) {
  ResetTable();
  PutCode(kClearCode);
}

void TIKLZWEncoder::ResetTable() {
  FKeys.fill(0);
  FWidth = 9;
  FFreeCode = kFirstFree;
}

void TIKLZWEncoder::NextFreeCode() {
  ++FFreeCode;
  if (FFreeCode > kLastFree) {
    PutCode(kClearCode);
    ResetTable();
  } else if (FFreeCode >= (1 << FWidth)) {
    // The reader widens its codes one entry early, when its own table (which lags one
    // entry behind ours) reaches 511, 1023 or 2047.
    ++FWidth;
  }
}

void TIKLZWEncoder::PutCode(int Code) { FBits.Put(static_cast<std::uint32_t>(Code), FWidth); }

void TIKLZWEncoder::Encode(std::span<const std::uint8_t> Bytes) {
  std::size_t i = 0;
  if (FPrefix < 0) {
    if (Bytes.empty()) return;
    FPrefix = Bytes[0];
    i = 1;
  }
  for (; i < Bytes.size(); ++i) {
    const int c = Bytes[i];
    const std::int32_t key = ((c << 12) | FPrefix) + 1;
    int h = ((c << 4) ^ FPrefix) % kHashSize;
    const int step = h == 0 ? 1 : kHashSize - h;
    bool found = false;
    while (FKeys[h] != 0) {
      if (FKeys[h] == key) {
        found = true;
        break;
      }
      h -= step;
      if (h < 0) h += kHashSize;
    }
    if (found) {
      FPrefix = FCodes[h];
      continue;
    }
    PutCode(FPrefix);
    FKeys[h] = key;
    FCodes[h] = static_cast<std::uint16_t>(FFreeCode);
    NextFreeCode();
    FPrefix = c;
  }
}

void TIKLZWEncoder::Finish() {
  if (FPrefix >= 0) {
    PutCode(FPrefix);
    NextFreeCode();  // the reader adds its entry for this code before it reads the end code
    FPrefix = -1;
  }
  PutCode(kEndCode);
  FBits.Flush();
}

std::string LZWEncode(std::span<const std::uint8_t> Bytes) {
  std::string out;
  TIKLZWEncoder enc(out);
  enc.Encode(Bytes);
  enc.Finish();
  return out;
}

}  // namespace rastelle
