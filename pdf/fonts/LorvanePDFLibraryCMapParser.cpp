#include "pdf/fonts/LorvanePDFLibraryCMapParser.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

#include "pdf/core/PDFChars.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

bool IsWhite(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\0'; }

bool IsDelimiter(char C) {
  return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' ||
         C == '/' || C == '%';
}

// Splits CMap text into tokens. Comments are dropped here, so that a comment inside a
// mapping block never shifts the pairing of the tokens around it.
class TCMapTokenizer {
 public:
  explicit TCMapTokenizer(std::string_view Data) : FData(Data) {}

  std::optional<std::string_view> Next() {
    for (;;) {
      while (FPos < FData.size() && IsWhite(FData[FPos])) ++FPos;
      if (FPos >= FData.size()) return std::nullopt;
      if (FData[FPos] != '%') break;
      while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r') ++FPos;
    }
    const std::size_t Start = FPos;
    const char C = FData[FPos++];
    if (C == '[' || C == ']' || C == '{' || C == '}') return Take(Start);
    if (C == '<' || C == '>') {
      if (FPos < FData.size() && FData[FPos] == C) {
        ++FPos;
        return Take(Start);
      }
      if (C == '<') {
        const std::size_t Close = FData.find('>', FPos);
        FPos = Close == std::string_view::npos ? FData.size() : Close + 1;
      }
      return Take(Start);
    }
    if (C == '(') {
      SkipString();
      return Take(Start);
    }
    while (FPos < FData.size() && !IsWhite(FData[FPos]) && !IsDelimiter(FData[FPos])) ++FPos;
    return Take(Start);
  }

 private:
  std::string_view Take(std::size_t Start) const { return FData.substr(Start, FPos - Start); }

  void SkipString() {
    int Depth = 1;
    while (FPos < FData.size() && Depth > 0) {
      const char C = FData[FPos++];
      if (C == '\\')
        ++FPos;
      else if (C == '(')
        ++Depth;
      else if (C == ')')
        --Depth;
    }
    if (FPos > FData.size()) FPos = FData.size();
  }

  std::string_view FData;
  std::size_t FPos = 0;
};

// The digits of a "<...>" token with white space removed. Only the first 16 are kept (a
// code has at most 8, a destination at most four 4-digit units); Count counts them all.
struct THexDigits {
  char Digits[16];
  std::size_t Count = 0;

  std::string_view Kept() const { return {Digits, std::min<std::size_t>(Count, sizeof Digits)}; }
};

// nullopt when the token is not a complete hex string or holds anything but hex digits.
std::optional<THexDigits> HexDigits(std::string_view Token) {
  if (Token.size() < 2 || Token.front() != '<' || Token.back() != '>' || Token == "<<") return std::nullopt;
  THexDigits Hex;
  for (char C : Token.substr(1, Token.size() - 2)) {
    if (IsWhite(C)) continue;
    if (!IsPDFHexDigit(C)) return std::nullopt;
    if (Hex.Count < sizeof Hex.Digits) Hex.Digits[Hex.Count] = C;
    ++Hex.Count;
  }
  if (Hex.Count == 0) return std::nullopt;
  return Hex;
}

std::optional<std::uint32_t> HexNumber(std::string_view Digits) {
  if (Digits.empty() || Digits.size() > 8) return std::nullopt;
  std::uint32_t V = 0;
  for (char C : Digits) V = (V << 4) | static_cast<std::uint32_t>(PDFHexValueOrNone(C));
  return V;
}

std::optional<std::uint32_t> DecimalNumber(std::string_view Token) {
  std::uint32_t V = 0;
  const auto [End, Ec] = std::from_chars(Token.data(), Token.data() + Token.size(), V);
  if (Ec != std::errc() || End != Token.data() + Token.size()) return std::nullopt;
  return V;
}

// A code: hex after "<", decimal otherwise. Digits tells how many hex digits it had.
struct TCode {
  std::uint32_t Value = 0;
  std::size_t Digits = 0;

  // Bytes of the code; 0 for a decimal one, whose length is not written.
  int Size() const { return static_cast<int>((Digits + 1) / 2); }
};

std::optional<TCode> ParseCode(std::string_view Token) {
  if (!Token.empty() && Token.front() == '<') {
    const auto Hex = HexDigits(Token);
    if (!Hex || Hex->Count > 8) return std::nullopt;
    return TCode{*HexNumber(Hex->Kept()), Hex->Count};
  }
  const auto V = DecimalNumber(Token);
  if (!V) return std::nullopt;
  return TCode{*V, 0};
}

// A bf destination: a hex string cut into 4-digit groups (one UTF-16 unit each; a short
// last group is read as it stands; units past the fourth are dropped), or a single
// decimal unit. Count is 0 when the destination does not parse.
struct TDestination {
  std::uint16_t Units[4] = {};
  std::size_t Count = 0;

  std::span<const std::uint16_t> Span() const { return {Units, Count}; }
};

TDestination ParseDestination(std::string_view Token) {
  TDestination D;
  if (!Token.empty() && Token.front() == '<') {
    const auto Hex = HexDigits(Token);
    if (!Hex) return D;
    const std::string_view Digits = Hex->Kept();
    for (std::size_t I = 0; I < Digits.size(); I += 4)
      D.Units[D.Count++] = static_cast<std::uint16_t>(*HexNumber(Digits.substr(I, 4)));
    return D;
  }
  if (const auto V = DecimalNumber(Token); V && *V <= 0xFFFF) D.Units[D.Count++] = static_cast<std::uint16_t>(*V);
  return D;
}

enum TBlock { blNone, blCodespace, blBFChar, blBFRange, blCIDChar, blCIDRange };

struct TBlockKeyword {
  std::string_view Begin, End;
  TBlock Block;
  std::size_t Arity;  // tokens per entry
};

constexpr TBlockKeyword kBlocks[] = {
    {"begincodespacerange", "endcodespacerange", blCodespace, 2},
    {"beginbfchar", "endbfchar", blBFChar, 2},
    {"beginbfrange", "endbfrange", blBFRange, 3},
    {"begincidchar", "endcidchar", blCIDChar, 2},
    {"begincidrange", "endcidrange", blCIDRange, 3},
};

class TCMapReader {
 public:
  TCMapReader(std::string_view Data, TLorvanePDFLibraryCMap& CMap) : FTokens(Data), FCMap(CMap) {}

  void Run() {
    std::string_view Previous;
    while (auto Token = FTokens.Next()) {
      if (*Token == "endcmap") return;
      if (const auto* B = FindBegin(*Token)) {
        if (!ReadBlock(*B)) return;
      } else if (*Token == "/CMapType") {
        const auto Value = FTokens.Next();
        if (!Value) return;
        if (*Value == "0" || *Value == "1") FCMap.FCMapType = cmapGIDToCID;
        if (*Value == "2") FCMap.FCMapType = cmapToUnicode;
        Token = Value;
      } else if (*Token == "/CMapName") {
        const auto Value = FTokens.Next();
        if (!Value) return;
        if (Value->size() > 1 && Value->front() == '/') FCMap.FCMapName = std::string(Value->substr(1));
        Token = Value;
      } else if (*Token == "usecmap") {
        FCMap.FUseCMapName = std::string(Previous.substr(Previous.starts_with('/') ? 1 : 0));
      }
      Previous = *Token;
    }
  }

 private:
  static const TBlockKeyword* FindBegin(std::string_view Token) {
    for (const auto& B : kBlocks)
      if (Token == B.Begin) return &B;
    return nullptr;
  }

  static bool IsBlockEnd(std::string_view Token) {
    for (const auto& B : kBlocks)
      if (Token == B.End) return true;
    return false;
  }

  bool Full() const {
    const std::size_t Count = FCMap.FCodespaceRanges.size() + FCMap.FBFRanges.size() + FCMap.FCIDRanges.size();
    return Count >= limits::kMaxCMapRanges;
  }

  // Reads entries up to the block's end keyword. Returns false when the whole parse ends
  // ("endcmap", the end of the data, or the range limit). A begin keyword without the end
  // of the block before it starts the new block.
  bool ReadBlock(const TBlockKeyword& Block) {
    std::vector<std::string_view> Entry;
    const TBlockKeyword* Current = &Block;
    while (auto Token = FTokens.Next()) {
      if (*Token == "endcmap" || Full()) return false;
      if (IsBlockEnd(*Token)) return true;
      if (const auto* B = FindBegin(*Token)) {
        Current = B;
        Entry.clear();
        continue;
      }
      Entry.push_back(*Token);
      if (Current->Block == blBFRange && Entry.size() == 3 && Entry[2] == "[") {
        if (!ReadBFRangeArray(Entry[0], Entry[1])) return false;
        Entry.clear();
      } else if (Entry.size() == Current->Arity) {
        AddEntry(Current->Block, Entry);
        Entry.clear();
      }
    }
    return false;
  }

  void NoteLowCode(const TCode& Low) {
    if (Low.Digits == 2) FCMap.FSingleByteCMap = true;
  }

  void AddEntry(TBlock Block, const std::vector<std::string_view>& Entry) {
    const auto Low = ParseCode(Entry[0]);
    if (!Low) return;
    if (Block == blCodespace) {
      if (const auto High = ParseCode(Entry[1]))
        FCMap.AddCodespaceRange(Low->Value, High->Value, static_cast<int>(Low->Digits / 2));
      return;
    }
    std::uint32_t High = Low->Value;
    if (Block == blBFRange || Block == blCIDRange) {
      const auto H = ParseCode(Entry[1]);
      if (!H) return;
      High = H->Value;
    }
    const std::string_view Target = Entry.back();
    if (Block == blBFChar || Block == blBFRange) {
      const auto Destination = ParseDestination(Target);
      if (Destination.Count == 0) return;
      FCMap.AddBFRange(Low->Value, High, Destination.Span(), Low->Size());
    } else {
      const auto CID = ParseCode(Target);
      if (!CID || CID->Value > 0xFFFF) return;
      FCMap.AddCIDRange(Low->Value, High, static_cast<std::uint16_t>(CID->Value), Low->Size());
    }
    NoteLowCode(*Low);
  }

  // "lo hi [d0 d1 ...]": one single-code range per element, for codes lo, lo+1, ... while
  // they stay within hi; surplus elements are skipped up to "]".
  bool ReadBFRangeArray(std::string_view LowToken, std::string_view HighToken) {
    const auto Low = ParseCode(LowToken);
    const auto High = ParseCode(HighToken);
    const bool Valid = Low && High && Low->Value <= High->Value;
    std::uint64_t Code = Valid ? Low->Value : 0;
    bool Any = false;
    while (auto Token = FTokens.Next()) {
      if (*Token == "]") {
        if (Any) NoteLowCode(*Low);
        return true;
      }
      if (*Token == "endcmap" || Full()) return false;
      if (!Valid || Code > High->Value) continue;
      const auto Destination = ParseDestination(*Token);
      if (Destination.Count > 0) {
        FCMap.AddBFRange(static_cast<std::uint32_t>(Code), static_cast<std::uint32_t>(Code), Destination.Span(),
                         Low->Size());
        Any = true;
      }
      ++Code;
    }
    return false;
  }

  TCMapTokenizer FTokens;
  TLorvanePDFLibraryCMap& FCMap;
};

}  // namespace

std::unique_ptr<TLorvanePDFLibraryCMap> TLorvanePDFLibraryCMapParser::ParseCMap(std::string_view Buffer) const {
  auto CMap = std::make_unique<TLorvanePDFLibraryCMap>();
  TCMapReader(Buffer, *CMap).Run();
  CMap->BuildLookupIndex();
  return CMap;
}

}  // namespace rastelle
