/*
 * Converts between PDF text string bytes and UTF-16 through a 256-entry PDFDocEncoding table built
 * at compile time, and converts UTF-16 to UTF-8. Decoding indexes the table, while encoding
 * searches it per character and switches the whole text to UTF-16BE when any character has no
 * byte.
 */
#include "pdf/core/PDFTextString.h"

#include <array>

namespace rastelle {

namespace {

// PDFDocEncoding differs from ISO Latin-1 at 0x18-0x1F (accents) and 0x80-0xA0.
constexpr char16_t kAccents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC};

constexpr std::array<char16_t, 256> MakeDocTable() {
  std::array<char16_t, 256> T{};
  // Every code starts as itself; only 0x18-0x1F and 0x80-0xA0 are then overwritten from the two
  // tables.
  for (int I = 0; I < 256; ++I) T[I] = static_cast<char16_t>(I);
  for (int I = 0; I < 8; ++I) T[0x18 + I] = kAccents[I];
  for (int I = 0; I < 33; ++I) T[0x80 + I] = kHigh[I];
  return T;
}
constexpr std::array<char16_t, 256> kDocTable = MakeDocTable();

// The PDFDocEncoding byte of C, or -1.
int DocByte(char16_t C) {
  // A code below 256 that still maps to itself is its own byte; otherwise only the two overwritten
  // ranges can hold it.
  if (C < 256 && kDocTable[C] == C) return C;
  for (int I = 0x18; I < 0x20; ++I)
    if (kDocTable[I] == C) return I;
  for (int I = 0x80; I <= 0xA0; ++I)
    if (kDocTable[I] == C) return I;
  return -1;
}

}  // namespace

char16_t PDFDocEncodingChar(unsigned char Byte) noexcept { return kDocTable[Byte]; }

std::u16string DecodePDFTextString(std::string_view Bytes) {
  std::u16string Out;
  const auto B = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
  // Either byte-order mark selects UTF-16; fewer than two bytes or no mark fall through to the
  // table.
  if (Bytes.size() >= 2 && ((B(0) == 0xFE && B(1) == 0xFF) || (B(0) == 0xFF && B(1) == 0xFE))) {
    const bool BigEndian = B(0) == 0xFE;
    Out.reserve(Bytes.size() / 2);
    // Each unit needs two bytes, so an odd trailing byte is dropped; surrogates are copied as they
    // are.
    for (std::size_t I = 2; I + 1 < Bytes.size(); I += 2)
      Out += static_cast<char16_t>(BigEndian ? (B(I) << 8 | B(I + 1)) : (B(I + 1) << 8 | B(I)));
    return Out;
  }
  Out.reserve(Bytes.size());
  for (unsigned char C : Bytes) Out += kDocTable[C];
  return Out;
}

std::string EncodePDFTextString(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char16_t C : Text) {
    const int Byte = DocByte(C);
    if (Byte < 0) {
      // The first character without a byte discards the bytes so far and re-encodes the whole
      // text, so the output is never mixed: two characters, the second without a code, give FE FF
      // and four bytes.
      Out = "\xFE\xFF";
      for (char16_t U : Text) {
        Out += static_cast<char>(U >> 8);
        Out += static_cast<char>(U & 0xFF);
      }
      return Out;
    }
    Out += static_cast<char>(Byte);
  }
  return Out;
}

std::string UTF16ToUTF8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000) {
      // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600, written as F0 9F 98 80.
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (C >= 0xD800 && C < 0xE000) {
      C = 0xFFFD;
    }
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0x800) {
      // Two bytes up to 0x7FF: U+00E9 gives C3 A9.
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out += static_cast<char>(0xE0 | (C >> 12));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (C >> 18));
      Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

}  // namespace rastelle
