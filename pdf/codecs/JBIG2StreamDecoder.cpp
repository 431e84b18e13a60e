/*
 * Parses a JBIG2 stream into segments and decodes each one as soon as it is read. decodeJBIG2
 * resets all state. It then reads either a file that starts with its own header, in sequential or
 * random-access organisation, or an embedded stream, whose global segments are read before its
 * own. ReadSegments cuts the data into headers and bodies, HandleSegment filters by page,
 * CreateSegment picks the class by type, and readSegment decodes the segment at once. Every
 * referred-to segment or bitmap therefore has to be stored already. Truncated data ends the
 * reading and sets FBufferOverrun, while a missing reference or page throws EPDFError.
 */
#include "pdf/codecs/JBIG2StreamDecoder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "pdf/codecs/JBIG2Halftone.h"
#include "pdf/codecs/JBIG2Page.h"
#include "pdf/codecs/JBIG2RegionSegments.h"
#include "pdf/codecs/JBIG2SymbolDictionary.h"
#include "pdf/codecs/JBIG2TextRegion.h"
#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle::jbig2 {

namespace {

// The eight identifying bytes of a JBIG2 file; data without them is read as an embedded stream.
constexpr std::uint8_t kFileHeader[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

// Where the data of an immediate generic region of unknown length ends: after its end
// sequence (0xFF 0xAC arithmetic, 0x00 0x00 MMR) and the 4-byte row count. Returns the
// data length and the row count, or nothing when the sequence is missing.
struct TUnknownLength {
  std::size_t Length;
  std::uint32_t Rows;
};
std::optional<TUnknownLength> FindGenericRegionEnd(std::span<const std::uint8_t> Data) {
  // These are the 17 bytes of region information (4 + 4 + 4 + 4 + 1) plus the generic region flags
  // byte at index 17, whose bit 0 selects MMR.
  constexpr std::size_t kHeaderBytes = 18;  // region information and flags
  if (Data.size() < kHeaderBytes) return std::nullopt;
  const bool MMR = Data[17] & 1;
  const std::uint8_t First = MMR ? 0x00 : 0xFF, Second = MMR ? 0x00 : 0xAC;
  for (std::size_t I = kHeaderBytes; I + 6 <= Data.size(); ++I) {
    if (Data[I] == First && Data[I + 1] == Second) {
      const std::uint32_t Rows = static_cast<std::uint32_t>(Data[I + 2]) << 24 | static_cast<std::uint32_t>(Data[I + 3]) << 16 |
                                 static_cast<std::uint32_t>(Data[I + 4]) << 8 | Data[I + 5];
      // The length counts the marker and the row count. The caller later drops the last 4 bytes,
      // so the region decoder sees the marker but not the count.
      return TUnknownLength{I + 6, Rows};
    }
  }
  return std::nullopt;
}

}  // namespace

TSegmentHeader ReadSegmentHeader(TStreamReader& R) {
  TSegmentHeader H;
  H.SegmentNumber = R.ReadUInt32();
  H.Flags = R.ReadByte();
  const std::uint8_t Referred = R.ReadByte();
  // The top three bits hold a short count of 0 to 4, or 7 to select the long form.
  std::uint32_t Count = Referred >> 5;
  if (Count == 7) {
    // Long form: a 29-bit count in four bytes, then one retention bit per segment + 1.
    Count = (static_cast<std::uint32_t>(Referred & 0x1F) << 24) | (static_cast<std::uint32_t>(R.ReadByte()) << 16);
    Count |= static_cast<std::uint32_t>(R.ReadByte()) << 8;
    Count |= R.ReadByte();
    // There are Count + 1 retention bits, rounded up to whole bytes: Count 10 gives 11 bits, and
    // (10 + 8) / 8 = 2 bytes.
    R.SkipBytes((static_cast<std::size_t>(Count) + 8) / 8);
  } else if (Count > 4) {
    // Seeking past the end makes the reader report BufferOverrun, which every caller takes as the
    // end of the headers.
    R.Seek(R.Size() + 1);  // 5 and 6 are not valid counts: stop here
    return H;
  }
  // The width of each referred-to number depends on this segment's own number: segment 300 uses
  // 2-byte numbers, and segment 70000 uses 4-byte numbers.
  const int Size = H.SegmentNumber <= 256 ? 1 : H.SegmentNumber <= 65536 ? 2 : 4;
  // A count that cannot fit in the remaining bytes stops the reading here, before reserve is
  // called with a long-form count of up to 2^29.
  if (static_cast<std::uint64_t>(Count) * static_cast<std::uint64_t>(Size) > R.Remaining()) {
    R.Seek(R.Size() + 1);
    return H;
  }
  H.ReferredToSegments.reserve(Count);
  for (std::uint32_t I = 0; I < Count; ++I)
    H.ReferredToSegments.push_back(Size == 1 ? R.ReadByte() : Size == 2 ? R.ReadUInt16() : R.ReadUInt32());
  H.PageAssociation = H.PageAssociationSize4() ? R.ReadUInt32() : R.ReadByte();
  // An end-of-file header has no data length field, so DataLength stays 0.
  if (H.Type() != stEndOfFile) H.DataLength = R.ReadUInt32();
  return H;
}

TJBIG2StreamDecoder::TJBIG2StreamDecoder(const TJBIG2Budget& Budget) : FBitmapFactory(Budget) {}

// Count is the number of segments kept so far. At the limit this warns once per call and the
// caller stops.
bool TJBIG2StreamDecoder::SegmentLimitReached(std::size_t Count) {
  if (Count < limits::kMaxJBIG2Segments) return false;
  Warn("more than " + std::to_string(limits::kMaxJBIG2Segments) + " segments: the rest is passed over");
  return true;
}
TJBIG2StreamDecoder::~TJBIG2StreamDecoder() = default;

void TJBIG2StreamDecoder::decodeJBIG2(std::span<const std::uint8_t> Data) {
  // Each call starts afresh and drops the segments, bitmaps and page of any earlier call.
  segments.clear();
  bitmaps.clear();
  FPage = nullptr;
  FBufferOverrun = false;
  if (Data.size() >= 9 && std::memcmp(Data.data(), kFileHeader, 8) == 0) {
    const std::uint8_t Flags = Data[8];
    // Flag bit 0 clear means random-access organisation, and bit 1 clear means a 4-byte page count
    // follows.
    randomAccessOrganisation = !(Flags & 1);
    std::size_t Pos = 9;
    noOfPagesKnown = !(Flags & 2);
    if (noOfPagesKnown) {
      TStreamReader R(Data.subspan(Pos));
      noOfPages = static_cast<int>(std::min<std::uint32_t>(R.ReadUInt32(), 0x7FFFFFFF));
      Pos += 4;
    }
    // The min keeps subspan in range when the file ends inside the page count; the segments are
    // then read from an empty span.
    ReadSegments(Data.subspan(std::min(Pos, Data.size())), randomAccessOrganisation);
    return;
  }
  randomAccessOrganisation = false;
  // Global segments are stored first, so the image's segments can find the dictionaries among
  // them.
  if (!globalData.empty()) ReadSegments(globalData, false);
  FBufferOverrun = false;  // globals that end early do not end the image's own segments
  ReadSegments(Data, false);
}

void TJBIG2StreamDecoder::ReadSegments(std::span<const std::uint8_t> Data, bool RandomAccess) {
  TStreamReader R(Data);
  if (!RandomAccess) {
    while (R.Remaining() > 0) {
      // The limit is checked before each header, so no more than the limit is ever stored.
      if (SegmentLimitReached(segments.size())) return;
      TSegmentHeader H = ReadSegmentHeader(R);
      // A header cut short ends the reading without setting FBufferOverrun.
      if (R.BufferOverrun()) break;
      if (H.Type() == stEndOfFile) return;
      std::size_t Length = H.DataLength;
      const std::size_t Start = R.Position();
      if (H.DataLength == kUnknownLength) {
        // Only immediate generic regions can have their end found by scanning. Any other type of
        // unknown length ends the reading.
        if (H.Type() != stImmediateGenericRegion && H.Type() != stImmediateLosslessGenericRegion) return;
        const auto End = FindGenericRegionEnd(R.Rest());
        // Without an end marker, the rest of the data is taken as the region and the overrun flag
        // is set.
        Length = End ? End->Length : R.Remaining();
        if (!End) FBufferOverrun = true;
        const std::span<const std::uint8_t> Body = R.Rest().subspan(0, Length);
        // This segment is built and decoded here rather than through HandleSegment, and it
        // receives the scanned row count.
        auto Segment = std::make_unique<TGenericRegionSegment>(H, Body.subspan(0, End ? Length - 4 : Length));
        if (End) Segment->SetRowCount(End->Rows);
        segments.push_back(std::move(Segment));
        segments.back()->readSegment(*this);
        // Seeking to Start + Length steps over the marker and the row count together.
        R.Seek(Start + Length);
        continue;
      }
      const std::size_t Available = std::min(Length, R.Remaining());
      // A false result, meaning an unknown segment type, ends the reading.
      if (!HandleSegment(std::move(H), R.Rest().subspan(0, Available))) return;
      // A body cut short is still decoded with what is there, and then the reading stops.
      if (Available < Length) {
        FBufferOverrun = true;
        return;
      }
      R.Seek(Start + Length);
    }
    return;
  }
  // Random access: all headers first, then the data of each in the same order.
  std::vector<TSegmentHeader> Headers;
  // Every header is read before any body, up to and including the end-of-file header.
  while (R.Remaining() > 0) {
    if (SegmentLimitReached(Headers.size())) break;
    TSegmentHeader H = ReadSegmentHeader(R);
    if (R.BufferOverrun()) break;
    const bool End = H.Type() == stEndOfFile;
    Headers.push_back(std::move(H));
    if (End) break;
  }
  for (auto& H : Headers) {
    if (H.Type() == stEndOfFile) return;
    // The next body's position cannot be known after a body of unknown length, so the bodies stop
    // there.
    if (H.DataLength == kUnknownLength) return;
    const std::size_t Start = R.Position();
    const std::size_t Available = std::min<std::size_t>(H.DataLength, R.Remaining());
    const bool Truncated = Available < H.DataLength;
    const std::size_t Length = H.DataLength;
    // The bodies follow one another in header order, each starting where the previous one ended.
    if (!HandleSegment(std::move(H), R.Rest().subspan(0, Available))) return;
    if (Truncated) {
      FBufferOverrun = true;
      return;
    }
    R.Seek(Start + Length);
  }
}

// Returns null for types without a class, such as 1 or 5.
std::unique_ptr<TSegment> TJBIG2StreamDecoder::CreateSegment(TSegmentHeader H, std::span<const std::uint8_t> Data) {
  switch (H.Type()) {
    case stSymbolDictionary: return std::make_unique<TSymbolDictionarySegment>(std::move(H), Data);
    case stIntermediateTextRegion:
    case stImmediateTextRegion:
    case stImmediateLosslessTextRegion: return std::make_unique<TTextRegionSegment>(std::move(H), Data);
    case stPatternDictionary: return std::make_unique<TPatternDictionarySegment>(std::move(H), Data);
    case stIntermediateHalftoneRegion:
    case stImmediateHalftoneRegion:
    case stImmediateLosslessHalftoneRegion: return std::make_unique<THalftoneRegionSegment>(std::move(H), Data);
    case stIntermediateGenericRegion:
    case stImmediateGenericRegion:
    case stImmediateLosslessGenericRegion: return std::make_unique<TGenericRegionSegment>(std::move(H), Data);
    case stIntermediateRefinementRegion:
    case stImmediateRefinementRegion:
    case stImmediateLosslessRefinementRegion: return std::make_unique<TRefinementRegionSegment>(std::move(H), Data);
    case stPageInformation: return std::make_unique<TPageInformationSegment>(std::move(H), Data);
    case stEndOfStripe: return std::make_unique<TEndOfStripeSegment>(std::move(H), Data);
    case stEndOfPage:
    case stProfiles:
    case stTables:
    case stExtension: return std::make_unique<TPassedOverSegment>(std::move(H), Data);
    default: return nullptr;
  }
}

bool TJBIG2StreamDecoder::HandleSegment(TSegmentHeader H, std::span<const std::uint8_t> Data) {
  // These types still become passed-over segments after the warning.
  if (H.Type() == stProfiles || H.Type() == stTables) Warn("segment type " + std::to_string(H.Type()) + " not interpreted");
  // Only the first page is produced: segments of other pages are passed over.
  if (FPage && H.PageAssociation != 0 && H.PageAssociation != FPage->Header().PageAssociation) return true;
  std::unique_ptr<TSegment> Segment = CreateSegment(std::move(H), Data);
  if (!Segment) return false;
  if (Segment->Header().Type() == stPageInformation) {
    // A second page information segment is dropped before readSegment, so FPage keeps pointing at
    // the first one.
    if (FPage) return true;  // a second page
    // The raw pointer stays valid because segments owns the object for the rest of the call.
    FPage = static_cast<TPageInformationSegment*>(Segment.get());
  }
  segments.push_back(std::move(Segment));
  // The segment is decoded right after it is stored, before any later segment is read.
  segments.back()->readSegment(*this);
  return true;
}

TJBIG2Bitmap* TJBIG2StreamDecoder::getPageAsJBIG2Bitmap(int PageIndex) {
  // Only page index 0 exists, since later pages are passed over.
  if (PageIndex != 0 || !FPage) return nullptr;
  return FPage->PageBitmap();
}

TSegment* TJBIG2StreamDecoder::findSegment(std::uint32_t Number) {
  // The search runs newest first, so when two segments share a number, such as a global and an
  // image segment both numbered 1, the later one is found.
  for (auto It = segments.rbegin(); It != segments.rend(); ++It)
    if ((*It)->Header().SegmentNumber == Number) return It->get();
  return nullptr;
}

TPageInformationSegment* TJBIG2StreamDecoder::findPageSegment(std::uint32_t Page) {
  for (auto& S : segments)
    if (S->Header().Type() == stPageInformation && S->Header().PageAssociation == Page)
      return static_cast<TPageInformationSegment*>(S.get());
  return nullptr;
}

TJBIG2Bitmap* TJBIG2StreamDecoder::findBitmap(std::uint32_t Number) {
  // The search runs newest first as well. A missing number throws instead of returning null,
  // unlike findSegment.
  for (auto It = bitmaps.rbegin(); It != bitmaps.rend(); ++It)
    if (static_cast<std::uint32_t>((*It)->Number) == Number) return *It;
  throw EPDFError(ekFormat, "JBIG2 region refers to bitmap " + std::to_string(Number) + " that does not exist.");
}

TSegment& TJBIG2StreamDecoder::ReferredSegment(const TSegment& S, std::size_t I) {
  // An index beyond the referred-to list throws std::out_of_range through at().
  const std::uint32_t Number = S.Header().ReferredToSegments.at(I);
  TSegment* Found = findSegment(Number);
  if (!Found)
    throw EPDFError(ekFormat, "JBIG2 segment " + std::to_string(S.Header().SegmentNumber) + " refers to segment " +
                                  std::to_string(Number) + " that does not exist.");
  return *Found;
}

TPageInformationSegment& TJBIG2StreamDecoder::Page() {
  // This also throws when the page segment exists but its readSegment has not yet created the
  // bitmap.
  if (!FPage || !FPage->PageBitmap()) throw EPDFError(ekFormat, "JBIG2 region before the page information.");
  return *FPage;
}

}  // namespace rastelle::jbig2
