#pragma once
// Segments of a JBIG2 stream: the header every segment starts with, the common base of
// the segment classes, and the region segment information shared by all regions.
#include <cstdint>
#include <span>
#include <vector>

#include "pdf/codecs/JBIG2StreamReader.h"

namespace rastelle::jbig2 {

class TJBIG2StreamDecoder;
class TJBIG2Bitmap;

enum TSegmentType {
  stSymbolDictionary = 0,
  stIntermediateTextRegion = 4,
  stImmediateTextRegion = 6,
  stImmediateLosslessTextRegion = 7,
  stPatternDictionary = 16,
  stIntermediateHalftoneRegion = 20,
  stImmediateHalftoneRegion = 22,
  stImmediateLosslessHalftoneRegion = 23,
  stIntermediateGenericRegion = 36,
  stImmediateGenericRegion = 38,
  stImmediateLosslessGenericRegion = 39,
  stIntermediateRefinementRegion = 40,
  stImmediateRefinementRegion = 42,
  stImmediateLosslessRefinementRegion = 43,
  stPageInformation = 48,
  stEndOfPage = 49,
  stEndOfStripe = 50,
  stEndOfFile = 51,
  stProfiles = 52,
  stTables = 53,
  stExtension = 62,
};

inline constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;

struct TSegmentHeader {
  std::uint32_t SegmentNumber = 0;
  std::uint8_t Flags = 0;
  int Type() const noexcept { return Flags & 0x3F; }
  bool PageAssociationSize4() const noexcept { return Flags & 0x40; }
  std::vector<std::uint32_t> ReferredToSegments;
  std::uint32_t PageAssociation = 0;
  std::uint32_t DataLength = 0;
};

// Reads one header; on damaged or truncated data the reader reports BufferOverrun.
TSegmentHeader ReadSegmentHeader(TStreamReader& Reader);

class TSegment {
 public:
  TSegment(TSegmentHeader Header, std::span<const std::uint8_t> Data) : FHeader(std::move(Header)), FData(Data) {}
  virtual ~TSegment() = default;
  // Decodes the segment's data; regions draw into the page or keep their bitmap.
  virtual void readSegment(TJBIG2StreamDecoder& Decoder) = 0;

  const TSegmentHeader& Header() const noexcept { return FHeader; }
  std::span<const std::uint8_t> Data() const noexcept { return FData; }

 protected:
  TSegmentHeader FHeader;
  std::span<const std::uint8_t> FData;
};

// Segments whose content is not interpreted (end of page, profiles, tables, extensions).
class TPassedOverSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TJBIG2StreamDecoder&) override {}
};

struct TRegionInfo {
  std::uint32_t Width = 0, Height = 0;
  std::int32_t X = 0, Y = 0;
  int CombinationOperator = 0;  // EXTERNAL_COMBINATION_OPERATOR
};

class TRegionSegment : public TSegment {
 public:
  using TSegment::TSegment;
  const TRegionInfo& Region() const noexcept { return FRegion; }
  bool IsImmediate() const noexcept { return (FHeader.Type() & 2) != 0; }

 protected:
  void ReadRegionInfo(TStreamReader& Reader);
  // Immediate regions go into the page, intermediate ones are kept for refinement.
  void Deliver(TJBIG2StreamDecoder& Decoder, TJBIG2Bitmap& Bitmap, bool MayExtendPage);
  TRegionInfo FRegion;
};

}  // namespace rastelle::jbig2
