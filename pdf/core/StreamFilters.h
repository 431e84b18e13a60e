#pragma once
// The general stream filters: Flate (with PNG and TIFF predictors), LZW, ASCII85,
// ASCIIHex and RunLength. Reading `Filter` and `DecodeParms` is the stream object's job;
// these functions take one filter kind and its parameter record and work on whole byte
// strings in memory.
//
// Contract shared by every decoder here: it never throws to its caller and never reads
// outside its input; the decoders that can expand their input many times (Flate, LZW,
// RunLength) stop at MaxOutput bytes (by default limits::kMaxDecodedStreamBytes). Damaged
// data yields the bytes decoded before the damage, possibly none; consumers must cope
// with short data.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Limits.h"

namespace rastelle {

// Parameters of a Flate or LZW filter. A filter without a parameters dictionary gets
// the defaults, which apply no predictor.
struct TFilterParams {
  int Predictor = 1;
  int Colors = 1;
  int BitsPerComponent = 8;
  int Columns = 1;
  int EarlyChange = 1;  // LZW only; 0 widens codes one code later
};
using TPDFFlateParms = TFilterParams;
using TPDFLZWParms = TFilterParams;

enum TFilterKind { fkFlate, fkLZW, fkASCII85, fkASCIIHex, fkRunLength, fkDCT, fkCCITTFax, fkJBIG2, fkJPX, fkCrypt, fkUnknown };

// Full and abbreviated names, as image dictionaries use them: "FlateDecode"/"Fl",
// "LZWDecode"/"LZW", "ASCII85Decode"/"A85", "ASCIIHexDecode"/"AHx", "RunLengthDecode"/"RL",
// "DCTDecode"/"DCT"/"JPEGDecode", "CCITTFaxDecode"/"CCF", "JBIG2Decode", "JPXDecode", "Crypt".
TFilterKind FilterKindFromName(std::string_view Name);

// The names a stream dictionary's `Filter` is read with: as FilterKindFromName, except that
// the inline-image abbreviations "AHx" and "LZW" give fkUnknown there (passed over, data
// left as it is); "Fl", "A85" and "RL" are decoded.
TFilterKind StreamFilterKindFromName(std::string_view Name);

// The filters whose data stays encoded for an image decoder (DCT, CCITT fax, JBIG2, JPX).
bool IsImageFilter(TFilterKind Kind);

// Decodes Data through one general filter, predictor included. Never throws: damaged data
// yields what could be decoded. Image filters, Crypt and unknown kinds return Data unchanged.
std::string DecodeFilter(TFilterKind Kind, std::string_view Data, const TFilterParams& Params);
// The same with an explicit bound on the decoded size (before a predictor pads the last row),
// and the size the caller expects (0: unknown), which Flate allocates at once.
std::string DecodeFilter(TFilterKind Kind, std::string_view Data, const TFilterParams& Params,
                         std::size_t MaxOutput, std::size_t ExpectedOutput = 0);

// --- one filter each (no predictor unless the name says so) --------------------------

// zlib inflate. Stops at the end of the compressed stream, at the end of the input, at a
// data error or a preset-dictionary request, or at MaxOutput; the bytes inflated so far are
// the result. Only a failure of zlib itself (out of memory) gives an empty result. An
// ExpectedOutput (0: unknown) that is right saves growing the result as it fills.
std::string FlateDecode(std::string_view Data, std::size_t MaxOutput = limits::kMaxDecodedStreamBytes,
                        std::size_t ExpectedOutput = 0);
// zlib deflate at the default level, for streams the engine writes.
std::string FlateEncode(std::string_view Data);

// LZW with 9- to 12-bit codes, most significant bit first, clear code 256, end code 257.
// EarlyChange widens the code one code early, as PDF writers do by default.
std::string LZWDecode(std::string_view Data, bool EarlyChange = true,
                      std::size_t MaxOutput = limits::kMaxDecodedStreamBytes);

// ASCII85 ("z" for four zero bytes, "~>" at the end). Without the "~>" end mark only the
// complete five-character groups are decoded.
std::string ASCII85Decode(std::string_view Data);

// Hex digits up to the first ">"; other letters pair into zero bytes, an odd count gets a "0".
std::string ASCIIHexDecode(std::string_view Data);

// Length-byte runs; 128 ends the data.
std::string RunLengthDecode(std::string_view Data, std::size_t MaxOutput = limits::kMaxDecodedStreamBytes);

// Undoes a TIFF (2) or PNG (10 and above) predictor on decoded data. Other predictor values,
// and parameters that describe no possible row (no colors, odd bit depths, rows wider than
// limits::kMaxPredictorRowBytes), leave the data as it is. The result is whole rows: the last
// row is padded with zero bytes.
std::string UndoPredictor(std::string Data, const TFilterParams& Params);

}  // namespace rastelle
