#pragma once
// TJBIG2StreamDecoder: one decode run of an embedded JBIG2 stream (optionally preceded
// by its global segments) or of a stream with the JBIG2 file header. It reads the
// segments, keeps the dictionaries and intermediate bitmaps by segment number, and
// composes the regions into the page bitmap.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2Segment.h"

namespace rastelle::jbig2 {

class TPageInformationSegment;

class TJBIG2StreamDecoder {
 public:
  explicit TJBIG2StreamDecoder(const TJBIG2Budget& Budget = DefaultJBIG2Budget());
  ~TJBIG2StreamDecoder();

  void setGlobalData(std::span<const std::uint8_t> Data) { globalData = Data; }
  // Reads and decodes every segment. Throws EPDFError for structural errors (a missing
  // referred-to segment, a size beyond the budget); data that ends early only ends it.
  void decodeJBIG2(std::span<const std::uint8_t> Data);
  // The page bitmap (page 1 is the only page decoded); nullptr without page information.
  TJBIG2Bitmap* getPageAsJBIG2Bitmap(int PageIndex);

  TSegment* findSegment(std::uint32_t Number);
  TPageInformationSegment* findPageSegment(std::uint32_t Page);
  // The intermediate region bitmap made by segment Number; throws when there is none.
  TJBIG2Bitmap* findBitmap(std::uint32_t Number);
  void appendBitmap(TJBIG2Bitmap* Bitmap) { bitmaps.push_back(Bitmap); }

  // The referred-to segment I of S; throws EPDFError when it does not exist.
  TSegment& ReferredSegment(const TSegment& S, std::size_t I);
  // The page the regions go into; throws when no page information came first.
  TPageInformationSegment& Page();

  TJBIG2BitmapFactory& Factory() noexcept { return FBitmapFactory; }
  bool BufferOverrun() const noexcept { return FBufferOverrun; }
  // What the run stepped over (unsupported tables, undecodable regions).
  const std::vector<std::string>& Warnings() const noexcept { return FWarnings; }
  void Warn(std::string Text) { FWarnings.push_back(std::move(Text)); }

  int noOfPages = 1;
  bool noOfPagesKnown = false;
  bool randomAccessOrganisation = false;

 private:
  void ReadSegments(std::span<const std::uint8_t> Data, bool RandomAccess);
  // False when the segment ends the reading (end of file, unknown type).
  bool HandleSegment(TSegmentHeader Header, std::span<const std::uint8_t> Data);
  // True (with a warning) once Count segments are as many as one stream may hold.
  bool SegmentLimitReached(std::size_t Count);
  std::unique_ptr<TSegment> CreateSegment(TSegmentHeader Header, std::span<const std::uint8_t> Data);

  std::span<const std::uint8_t> globalData;
  std::vector<std::unique_ptr<TSegment>> segments;
  std::vector<TJBIG2Bitmap*> bitmaps;
  TJBIG2BitmapFactory FBitmapFactory;
  TPageInformationSegment* FPage = nullptr;
  bool FBufferOverrun = false;
  std::vector<std::string> FWarnings;
};

}  // namespace rastelle::jbig2
