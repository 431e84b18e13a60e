#include "pdf/core/XRefReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFStructure.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// The digits of Text as a number; nothing when Text holds anything else.
std::optional<std::int64_t> WholeNumber(std::string_view Text) {
  std::int64_t v = 0;
  if (Text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
  if (ec != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
  return v;
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// Reads a run of digits at Pos (advancing it); nothing when there is none.
std::optional<std::int64_t> ReadDigits(std::string_view S, std::size_t& Pos) {
  const std::size_t start = Pos;
  while (Pos < S.size() && IsPDFDigit(S[Pos]) && Pos - start < 18) ++Pos;
  if (Pos == start) return std::nullopt;
  return WholeNumber(S.substr(start, Pos - start));
}

// The whole number under Key; Default when it is missing, Invalid when it is no usable number.
std::int64_t NumberValue(const TPDFDictionary* D, std::string_view Key, std::int64_t Default,
                         std::int64_t Invalid = -1) {
  const auto* n = D ? PDFAs<TPDFNumeric>(D->FindValueByKeyName(Key)) : nullptr;
  return n ? n->AsWholeNumber().value_or(Invalid) : Default;
}

}  // namespace

TPDFXRefReader::TPDFXRefReader(std::string_view Source) : FSource(Source) {}
TPDFXRefReader::~TPDFXRefReader() = default;

std::int64_t TPDFXRefReader::FindXRefPos() const {
  const std::string_view s = FSource;
  // The last end marker, however much junk follows it.
  const std::size_t marker = s.rfind("%%EOF");
  if (marker == std::string_view::npos) return 0;
  const std::size_t start = s.rfind("startxref", marker);
  if (start == std::string_view::npos) return 0;
  // The lines between "startxref" and the marker; the last one holds the offset.
  std::string_view between = s.substr(start + 9, marker - start - 9);
  std::int64_t offset = 0;
  bool sawLine = false;
  while (!between.empty()) {
    std::size_t end = between.find_first_of("\r\n");
    std::string_view line = between.substr(0, end);
    if (end == std::string_view::npos) {
      between = {};
    } else {
      end += (between[end] == '\r' && end + 1 < between.size() && between[end + 1] == '\n') ? 2 : 1;
      between.remove_prefix(end);
    }
    line = Trim(line);
    if (auto pct = line.find('%'); pct != std::string_view::npos) line = Trim(line.substr(0, pct));
    offset = WholeNumber(line).value_or(0);
    sawLine = true;
  }
  return sawLine ? offset : 0;
}

bool TPDFXRefReader::ReadXRef(std::int64_t Start) {
  FVisited.clear();
  FDepth = 0;
  // Sections wait on a stack rather than in recursion: a chain of thousands of Prev links
  // must not take the call stack with it. Popping the newest first reads them in the
  // order a depth-first walk would: a hybrid table's stream before its Prev.
  FPending.assign(1, {Start, true});
  while (!FPending.empty()) {
    const TPendingSection next = FPending.back();
    FPending.pop_back();
    // A chained section that fails fails the whole read; the extra stream of a hybrid
    // file is read for what it adds.
    if (!ReadSection(next.Start, next.Chained) && next.Chained) {
      FPending.clear();
      return false;
    }
  }
  return true;
}

bool TPDFXRefReader::ReadSection(std::int64_t Start, bool Chained) {
  // A number outside any file's range is no offset (and its negation, reported below,
  // must not overflow).
  if (Start <= -kMaxFileOffset || Start >= kMaxFileOffset) return false;
  if (OnXRefRead) OnXRefRead(Start);
  const std::int64_t pos = Start + FOffset;
  // A section read before means a Prev loop; a chain this long means a broken file.
  bool ok = pos >= 0 && static_cast<std::uint64_t>(pos) < FSource.size() &&
            FVisited.insert(pos).second && FDepth < limits::kMaxXRefSections;
  FChained = Chained;
  if (ok) {
    ++FDepth;
    // Offsets may be a little off, and may point at white space that pads the section
    // (linearizing writers leave room to patch the first-page table in place).
    std::size_t at = static_cast<std::size_t>(pos);
    while (at < FSource.size() && at - static_cast<std::size_t>(pos) < limits::kMaxObjectHeaderSkip && IsPDFWhite(FSource[at])) ++at;
    const std::size_t from = pos < 10 ? 0 : static_cast<std::size_t>(pos - 10);
    const std::string_view window = FSource.substr(from, at - from + 30);
    std::size_t xref = window.find("xref");
    while (xref != std::string_view::npos && xref > 0 && window[xref - 1] == 't') xref = window.find("xref", xref + 1);
    const std::size_t obj = window.find(" obj");
    if (xref == std::string_view::npos && obj != std::string_view::npos) {
      ok = ReadXRefStream(from + obj + 4);
    } else if (xref != std::string_view::npos && (obj == std::string_view::npos || obj > xref)) {
      ok = ReadClassicTable(from + xref + 4);
    } else {
      ok = false;
    }
  }
  if (!ok && OnXRefRead) OnXRefRead(-Start);
  return ok;
}

bool TPDFXRefReader::ReadClassicTable(std::size_t Pos) {
  const std::string_view s = FSource;
  for (;;) {
    const std::string_view head = s.substr(std::min(Pos, s.size()), 20);
    if (head.substr(0, 3).find('%') != std::string_view::npos || head.find("trailer") != std::string_view::npos ||
        head.empty())
      break;
    std::size_t p = Pos;
    while (p < s.size() && !IsPDFDigit(s[p])) ++p;
    const auto first = ReadDigits(s, p);
    while (p < s.size() && !IsPDFDigit(s[p]) && s[p] != '\r' && s[p] != '\n') ++p;
    const auto count = ReadDigits(s, p);
    if (!first || !count || *first < 0 || *count <= 0) break;
    while (p < s.size() && !IsPDFDigit(s[p])) ++p;
    std::int64_t number = *first;
    for (std::int64_t i = 0; i < *count; ++i, ++number) {
      if (p + 18 > s.size()) return false;
      const auto offset = WholeNumber(s.substr(p, 10));
      const auto gen = WholeNumber(s.substr(p + 11, 5));
      if (!offset || !gen) return false;
      const char type = s[p + 17];
      // Tables written by some tools number their first section from 1 although its
      // first entry is the free head of the list.
      if (i == 0 && number == 1 && *offset == 0 && *gen == 65535) number = 0;
      if (OnXRefItem)
        OnXRefItem(static_cast<std::int32_t>(number), static_cast<std::int32_t>(*gen), type, *offset + FOffset);
      p += 18;
      while (p < s.size() && (s[p] == '\r' || s[p] == '\n' || s[p] == ' ')) ++p;
    }
    Pos = p;
  }
  return ReadTrailerAfterTable(Pos);
}

bool TPDFXRefReader::ReadTrailerAfterTable(std::size_t Pos) {
  const std::string_view s = FSource;
  const std::size_t at = s.find("trailer", std::min(Pos, s.size()));
  if (at == std::string_view::npos) return false;
  TPDFStructure scratch;
  TPDFDictionary* trailer = nullptr;
  for (std::size_t window = 2048; window <= 10240 && !trailer; window += 2048) {
    const std::string_view text = s.substr(at + 7, window - 7);
    if (text.find("<<") == std::string_view::npos || text.find(">>") == std::string_view::npos) {
      if (at + window >= s.size()) break;
      continue;
    }
    std::int64_t length = 0;
    trailer = PDFAs<TPDFDictionary>(scratch.DecodeWithLength(text, length, 1));
  }
  if (!trailer) return false;
  if (OnXRefTrailer) OnXRefTrailer(trailer->Output());
  const bool chained = FChained;
  if (PDFAs<TPDFNumeric>(trailer->FindValueByKeyName("Prev"))) {
    const std::int64_t next = NumberValue(trailer, "Prev", 0, kMaxFileOffset);
    if (next == FLastStartPos) return false;
    FLastStartPos = next;
    FPending.push_back({next, chained});
  }
  if (PDFAs<TPDFNumeric>(trailer->FindValueByKeyName("XRefStm"))) {
    FHybrid = true;
    FPending.push_back({NumberValue(trailer, "XRefStm", 0, kMaxFileOffset), false});
  }
  return true;
}

std::int32_t TPDFXRefReader::OwnObjectNumber(std::size_t Pos) const {
  // "<number> <generation> obj" ends right before Pos.
  const std::size_t from = Pos >= 24 ? Pos - 24 : 0;
  std::string_view t = FSource.substr(from, Pos - from);
  if (t.size() < 3 || t.substr(t.size() - 3) != "obj") return -1;
  t.remove_suffix(3);
  while (!t.empty() && IsPDFWhite(t.back())) t.remove_suffix(1);
  while (!t.empty() && IsPDFDigit(t.back())) t.remove_suffix(1);
  while (!t.empty() && IsPDFWhite(t.back())) t.remove_suffix(1);
  std::size_t end = t.size();
  while (!t.empty() && IsPDFDigit(t.back())) t.remove_suffix(1);
  return static_cast<std::int32_t>(WholeNumber(FSource.substr(from + t.size(), end - t.size())).value_or(-1));
}

bool TPDFXRefReader::ReadXRefStream(std::size_t Pos) {
  const std::string_view s = FSource;
  FHasXRefStream = true;
  // The dictionary lies in a window that grows until it holds "<<" and "stream" (and a
  // whole Index array when there is one).
  std::string_view text;
  for (std::size_t window = 20480;; window *= 2) {
    text = s.substr(std::min(Pos, s.size()), window);
    const std::size_t stream = text.find("stream");
    bool complete = text.find("<<") != std::string_view::npos && stream != std::string_view::npos;
    if (complete) {
      const std::size_t index = text.find("/Index");
      if (index != std::string_view::npos && index < stream) {
        const std::size_t open = text.find('[', index), close = text.find(']', index);
        complete = open < stream && close < stream;
      }
    }
    if (complete || Pos + window >= s.size()) break;
  }
  TPDFStructure scratch;
  std::int64_t dictLength = 0;
  auto* dict = PDFAs<TPDFDictionary>(scratch.DecodeWithLength(text, dictLength, 1));
  if (!dict || dict->DictType() != "XRef" || !PDFAs<TPDFNumeric>(dict->FindValueByKeyName("Size"))) return false;
  const std::int64_t size = NumberValue(dict, "Size", 0);
  auto* w = PDFAs<TPDFArray>(dict->FindValueByKeyName("W"));
  if (!w || w->Count() < 3) return false;
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    const auto* n = PDFAs<TPDFNumeric>(w->Items(i));
    if (!n) return false;
    widths[i] = static_cast<int>(std::clamp(n->AsWholeNumber().value_or(0), std::int64_t{0}, std::int64_t{8}));
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> sections;
  if (auto* index = PDFAs<TPDFArray>(dict->FindValueByKeyName("Index"))) {
    for (std::size_t i = 0; i + 1 < index->Count(); i += 2) {
      const auto* a = PDFAs<TPDFNumeric>(index->Items(static_cast<std::int64_t>(i)));
      const auto* b = PDFAs<TPDFNumeric>(index->Items(static_cast<std::int64_t>(i + 1)));
      const auto first = a ? a->AsWholeNumber() : std::nullopt;
      const auto count = b ? b->AsWholeNumber() : std::nullopt;
      if (first && count && *first >= 0 && *first <= std::numeric_limits<std::int32_t>::max())
        sections.emplace_back(*first, *count);
    }
  } else {
    sections.emplace_back(0, size);
  }
  const std::int64_t prev = NumberValue(dict, "Prev", 0, kMaxFileOffset);

  // The stream data follows "stream" and one line end.
  std::size_t p = s.find("stream", std::min(Pos + static_cast<std::size_t>(dictLength), s.size()));
  std::size_t dataStart = 0;
  std::string data;
  if (p != std::string_view::npos) {
    p += 6;
    while (p < s.size() && IsPDFBlank(s[p])) ++p;
    bool hasData = true;
    if (p + 1 < s.size() && s[p] == '\r' && s[p + 1] == '\n') p += 2;
    else if (p < s.size() && (s[p] == '\r' || s[p] == '\n')) p += 1;
    else hasData = false;
    const auto* length = PDFAs<TPDFNumeric>(dict->FindValueByKeyName("Length"));
    dataStart = p;
    if (hasData && length && length->AsDouble() > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<double>(length->AsDouble(), static_cast<double>(s.size() - p)));
      TPDFStream* stream = scratch.NewStreamWithDict(dict, std::string(s.substr(p, n)));
      // Nothing past the entries the sections name is decoded (a bomb behind the table's
      // filter stops there); a predictor adds one byte to each entry's row.
      std::uint64_t entries = 0;
      for (const auto& section : sections)
        entries += static_cast<std::uint64_t>(std::clamp<std::int64_t>(section.second, 0, INT32_MAX));
      const auto width = static_cast<std::uint64_t>(widths[0] + widths[1] + widths[2] + 1);
      data = stream->GetDecodedStream(
          static_cast<std::size_t>(std::min<std::uint64_t>(entries * width, limits::kMaxDecodedStreamBytes)));
    }
  }

  const std::int32_t own = OwnObjectNumber(Pos);
  const int entryWidth = widths[0] + widths[1] + widths[2];
  auto field = [&](std::size_t At, int Width) -> std::int64_t {
    std::uint32_t v = 0;
    for (int i = 0; i < Width; ++i) v = (v << 8) | static_cast<unsigned char>(data[At + i]);
    return v;
  };
  std::size_t at = 0;
  for (const auto& [first, count] : sections) {
    for (std::int64_t i = 0; i < count && entryWidth > 0 && at + entryWidth <= data.size(); ++i, at += entryWidth) {
      const std::int64_t type = widths[0] == 0 ? 1 : field(at, widths[0]);
      const std::int64_t f2 = field(at + widths[0], widths[1]);
      const std::int64_t f3 = field(at + widths[0] + widths[1], widths[2]);
      const auto number = static_cast<std::int32_t>(first + i);
      if (!OnXRefItem) continue;
      switch (type) {
        case 0: OnXRefItem(number, static_cast<std::int32_t>(f3), 'f', f2); break;
        case 1: {
          std::int64_t offset = f2;
          // Some writers put the stream's own number where its offset belongs.
          if (number == own && offset == own) {
            const std::string digits = std::to_string(own);
            if (s.substr(static_cast<std::size_t>(offset), digits.size()) != digits) offset = static_cast<std::int64_t>(dataStart);
          }
          OnXRefItem(number, static_cast<std::int32_t>(f3), 'n', offset + FOffset);
          break;
        }
        case 2: OnXRefItem(number, static_cast<std::int32_t>(f3), 'c', f2); break;
        default: OnXRefItem(number, 0, ' ', 0); break;
      }
    }
  }
  if (OnXRefTrailer) OnXRefTrailer(dict->Output());
  if (prev >= 1) FPending.push_back({prev, FChained});
  return true;
}

}  // namespace rastelle
