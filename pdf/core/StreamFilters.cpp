/*
 * Maps filter names to kinds through one table and dispatches decoding by kind. Both name lookups
 * share KindFromName and differ only in whether InlineOnly entries count. DecodeFilter passes
 * Flate and LZW output through UndoPredictor, returns the ASCII and RunLength results directly,
 * and copies image, Crypt and unknown data unchanged.
 */
#include "pdf/core/StreamFilters.h"

#include <new>

namespace rastelle {

namespace {

struct TFilterName {
  std::string_view Name;
  TFilterKind Kind;
  bool InlineOnly;  // an abbreviation that only image dictionaries use
};

constexpr TFilterName kFilterNames[] = {
    {"FlateDecode", fkFlate, false},     {"Fl", fkFlate, false},
    {"LZWDecode", fkLZW, false},         {"LZW", fkLZW, true},
    {"ASCII85Decode", fkASCII85, false}, {"A85", fkASCII85, false},
    {"ASCIIHexDecode", fkASCIIHex, false}, {"AHx", fkASCIIHex, true},
    {"RunLengthDecode", fkRunLength, false}, {"RL", fkRunLength, false},
    {"DCTDecode", fkDCT, false},         {"DCT", fkDCT, false},
    {"JPEGDecode", fkDCT, false},        {"CCITTFaxDecode", fkCCITTFax, false},
    {"CCF", fkCCITTFax, false},          {"JBIG2Decode", fkJBIG2, false},
    {"JPXDecode", fkJPX, false},         {"Crypt", fkCrypt, false},
};

TFilterKind KindFromName(std::string_view Name, bool InStreamDictionary) {
  for (const TFilterName& Entry : kFilterNames) {
    // Names must match exactly, case included: "flatedecode" gives fkUnknown. In a stream
    // dictionary, "LZW" and "AHx" also give fkUnknown.
    if (Entry.Name == Name) return InStreamDictionary && Entry.InlineOnly ? fkUnknown : Entry.Kind;
  }
  return fkUnknown;
}

}  // namespace

TFilterKind FilterKindFromName(std::string_view Name) { return KindFromName(Name, false); }

TFilterKind StreamFilterKindFromName(std::string_view Name) { return KindFromName(Name, true); }

bool IsImageFilter(TFilterKind Kind) {
  return Kind == fkDCT || Kind == fkCCITTFax || Kind == fkJBIG2 || Kind == fkJPX;
}

std::string DecodeFilter(TFilterKind Kind, std::string_view Data, const TFilterParams& Params) {
  return DecodeFilter(Kind, Data, Params, limits::kMaxDecodedStreamBytes);
}

std::string DecodeFilter(TFilterKind Kind, std::string_view Data, const TFilterParams& Params,
                         std::size_t MaxOutput, std::size_t ExpectedOutput) {
  // Running out of memory is the one failure the decoders can meet; a filter reports it
  // as data that could not be decoded, like any other damage.
  try {
    switch (Kind) {
      case fkFlate:
        // The predictor runs after the MaxOutput cut and pads the last row, so the result can
        // exceed MaxOutput by less than one row.
        return UndoPredictor(FlateDecode(Data, MaxOutput, ExpectedOutput), Params);
      case fkLZW:
        // Any non-zero EarlyChange selects early code widening.
        return UndoPredictor(LZWDecode(Data, Params.EarlyChange != 0, MaxOutput), Params);
      case fkASCII85:
        return ASCII85Decode(Data);
      case fkASCIIHex:
        return ASCIIHexDecode(Data);
      case fkRunLength:
        return RunLengthDecode(Data, MaxOutput);
      case fkDCT:
      case fkCCITTFax:
      case fkJBIG2:
      case fkJPX:
      case fkCrypt:
      case fkUnknown:
        break;
    }
    return std::string(Data);
  } catch (const std::bad_alloc&) {
    // This drops any partial output, unlike damaged data, where decoders return the bytes decoded
    // so far.
    return {};
  }
}

}  // namespace rastelle
