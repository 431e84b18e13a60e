#pragma once
// PDF text strings: UTF-16 after a byte-order mark, else PDFDocEncoding bytes.
#include <string>
#include <string_view>

namespace rastelle {

// FE FF: UTF-16BE; FF FE: UTF-16LE (marks dropped, an odd last byte ignored); anything
// else byte by byte through PDFDocEncoding.
std::u16string DecodePDFTextString(std::string_view Bytes);
// PDFDocEncoding bytes when every character has a code there, else FE FF and UTF-16BE.
std::string EncodePDFTextString(std::u16string_view Text);
// The PDFDocEncoding character of one byte (codes without a character map to themselves).
char16_t PDFDocEncodingChar(unsigned char Byte) noexcept;
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string UTF16ToUTF8(std::u16string_view Text);

}  // namespace rastelle
