#pragma once
// Lookup tables for the fax run-length and two-dimensional mode codes. Every code is at
// most 13 bits long, so one peek of 13 bits (run codes) or 7 bits (mode codes) and one
// table access decode it; the caller then consumes only the code's own length.
#include <cstdint>

namespace rastelle::ccitt {

inline constexpr int kRunPeekBits = 13;
inline constexpr int kModePeekBits = 7;

// Run codes. Run is the run length (make-up codes are >= 64 and need a terminating code
// after them), kRunEOL for the end-of-line code, kRunInvalid where no code matches.
inline constexpr std::int16_t kRunInvalid = -1;
inline constexpr std::int16_t kRunEOL = -2;
struct TRunCode {
  std::int16_t Run = kRunInvalid;
  std::uint8_t Length = 0;
};

enum TMode : std::uint8_t {
  mdInvalid,  // seven zero bits: an EOL, EOFB or garbage; the caller looks at 12 bits
  mdPass,
  mdHorizontal,
  mdV0, mdVR1, mdVR2, mdVR3, mdVL1, mdVL2, mdVL3,
  mdExtension,  // 0000001: followed by three bits naming the extension
};
struct TModeCode {
  TMode Mode = mdInvalid;
  std::uint8_t Length = 0;
};

// Index: the next 13 bits of data, most significant first.
const TRunCode* WhiteRunTable();
const TRunCode* BlackRunTable();
// Index: the next 7 bits of data.
const TModeCode* ModeTable();

// Vertical offset of a V mode (a1 - b1).
int VerticalOffset(TMode Mode);

}  // namespace rastelle::ccitt
