#pragma once
// CCITTFaxDecode for images: the decode parameters as a plain record, our own decoder
// first, and libtiff's fax decoder as the fallback when ours gives up.
#include <cstdint>
#include <span>
#include <string>

#include "pdf/codecs/BilevelImage.h"

namespace rastelle {

// The filter's DecodeParms plus the image size, filled in by the image drawing code.
struct TCCITTParams {
  int K = 0;                    // < 0 Group 4, 0 Group 3 1-D, > 0 Group 3 mixed 1-D/2-D
  int Columns = 1728;           // coded row length in pixels
  int Rows = 0;                 // rows to decode: the image Height
  int Width = 0;                // image Width: the result is cut (or padded) to it; 0 = Columns
  bool EncodedByteAlign = false;
  bool BlackIs1 = false;        // only for the palette (CCITTPalette); pixels stay coded colours
  // Carried for completeness: EOLs are found in the data whatever these say, and a
  // damaged row ends decoding (then libtiff tries).
  bool EndOfLine = false;
  bool EndOfBlock = true;
  int DamagedRowsBeforeError = 0;
};

struct TCCITTDecodeInfo {
  bool UsedFallback = false;  // libtiff decoded the image
  bool Complete = false;      // every row decoded by one of the two decoders
  std::string OwnError;       // why our decoder gave up ("" when it did not)
};

// Decodes Data to Width × Rows pixels, 1 where the coded data paints black.
// Throws EPDFError: ekLimit for sizes beyond limits::kMaxBilevelPixels, ekFormat for
// non-positive sizes and for the mixed 1-D/2-D decoder's messages on malformed data.
// Data that ends early gives the rows decoded before, the rest 0.
TBilevelImage DecodeCCITTFax(std::span<const std::uint8_t> Data, const TCCITTParams& Params,
                             TCCITTDecodeInfo* Info = nullptr);

// The fallback on its own: Data wrapped into a one-strip TIFF and decoded by libtiff
// into packed rows ((Columns + 7) / 8 bytes, 1 = black). Returns the number of rows
// libtiff delivered (0 when it could not open the data).
int DecodeCCITTWithLibTiff(std::span<const std::uint8_t> Data, const TCCITTParams& Params,
                           std::span<std::uint8_t> Packed);

// The TIFF file the fallback hands to libtiff (little-endian, data at offset 128).
std::string BuildCCITTTiff(std::span<const std::uint8_t> Data, const TCCITTParams& Params);

}  // namespace rastelle
