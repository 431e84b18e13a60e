#pragma once
// The object parser lives on TPDFStructure (Decode, DecodeWithLength, PDFStructure.h);
// these are the string decoders that other tokenizers (content streams, fonts) share.
#include <string>
#include <string_view>

namespace rastelle {

// A literal string of a content stream, given with its parentheses: escapes \b \t \n \f
// \r \( \) \\, line continuations, octal escapes of one to three digits (at most 777, 77
// or 7 read as decimal); any other escaped byte is kept without its backslash. CRs stay.
std::string DecodeString(std::string_view Source);

// A hex string given with its angle brackets: letters and digits up to the first ">",
// upper-cased, an odd count padded with "0"; a pair that is not hex gives byte 0.
std::string DecodeHex(std::string_view Source);

// The bytes of a name given without its slash: each "#" with two hex digits is the byte
// they give; any other "#" stays.
std::string DecodeName(std::string_view Raw);

}  // namespace rastelle
