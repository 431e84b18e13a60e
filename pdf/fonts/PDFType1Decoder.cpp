/*
 * Loads a Type 1 font program from PFB segments, a plain PostScript program or a PDF stream with
 * Length1/2/3, splitting it into clear-text, encrypted and trailing portions. The clear text gives
 * the font matrix, bounding box and encoding; the eexec section is decrypted into FData, whose
 * Private dictionary yields subroutines and charstrings as views into that buffer, each decrypted
 * in place. A charstring is run by key into a list of text commands of the form name(args), which
 * BuildOutline parses back into an outline cached per key. Every load starts with Reset, which
 * keeps only the ForceCIDFont setting.
 */
#include "pdf/fonts/PDFType1Decoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pdf/core/PDFChars.h"
#include "pdf/fonts/PDFFontProgramTables.h"
#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFPSTokenizer.h"
#include "platform/Files.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

// Starting keys of the eexec and charstring decryption; both run through DecryptInPlace.
constexpr std::uint16_t kEexecKey = 55665;
constexpr std::uint16_t kCharstringKey = 4330;


// The eexec section of a PFA is hex; a binary section practically never starts with four
// hex digits.
std::string FromHexIfHex(std::string_view S) {
  // Only the first four bytes decide; decoding stops at the first byte that is neither hex nor
  // white space, and an odd last digit is dropped, e.g. "0A 1f" gives the bytes 0x0A 0x1F.
  if (S.size() < 4 || !std::all_of(S.begin(), S.begin() + 4, IsPDFHexDigit)) return std::string(S);
  std::string Out;
  Out.reserve(S.size() / 2);
  int Hi = -1;
  for (char C : S) {
    if (!IsPDFHexDigit(C)) {
      if (TPSTokenizer::IsWhite(C)) continue;
      break;
    }
    if (Hi < 0) {
      Hi = PDFHexValue(C);
    } else {
      Out.push_back(static_cast<char>(Hi * 16 + PDFHexValue(C)));
      Hi = -1;
    }
  }
  return Out;
}

// Decrypts in place; the plain bytes replace the cipher bytes.
void DecryptInPlace(char* P, std::size_t N, std::uint16_t Key) {
  std::uint16_t R = Key;
  for (std::size_t I = 0; I < N; ++I) {
    const std::uint8_t C = static_cast<std::uint8_t>(P[I]);
    P[I] = static_cast<char>(C ^ (R >> 8));
    // The key advances from the cipher byte, read before it is overwritten, so decryption must run
    // front to back over the whole run.
    R = static_cast<std::uint16_t>((C + R) * 52845u + 22719u);
  }
}

// Plain decimal text (no exponent); operands are within ±1e9, and tiny values are 0.
void AppendNumber(std::string& S, double V) {
  char Buf[64];
  if (!(std::abs(V) >= 1e-9)) V = 0;  // also turns "-0" and NaN into "0"
  // Fixed notation with the shortest digits that read back exactly, e.g. 10 gives "10" and 0.25
  // gives "0.25"; a failed conversion writes 0.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed);
  if (R.ec == std::errc()) S.append(Buf, R.ptr);
  else S.push_back('0');
}

// Splits "name(a,b,c)suffix" into name and numbers.
std::string_view ParseCommand(std::string_view Item, double* Args, std::size_t& Count, std::size_t Max) {
  // E.g. "rlineto(10,-5)" gives the name "rlineto", Args 10 and -5 and Count 2; parsing stops at
  // the first non-number or after Max values, and without '(' the whole item is the name with
  // Count 0.
  Count = 0;
  const std::size_t Open = Item.find('(');
  if (Open == std::string_view::npos) return Item;
  const std::size_t Close = Item.find(')', Open);
  std::string_view Body = Item.substr(Open + 1, Close == std::string_view::npos ? std::string_view::npos : Close - Open - 1);
  const char* P = Body.data();
  const char* E = P + Body.size();
  while (P < E && Count < Max) {
    double V = 0;
    auto R = std::from_chars(P, E, V);
    if (R.ec != std::errc()) break;
    Args[Count++] = V;
    P = R.ptr;
    if (P < E && *P == ',') ++P;
  }
  return Item.substr(0, Open);
}

}  // namespace

std::string TPDFType1Decoder::Decrypt(std::string_view Cipher, std::uint16_t Key, std::size_t Skip) {
  std::string Plain(Cipher);
  DecryptInPlace(Plain.data(), Plain.size(), Key);
  // Skip drops the leading random bytes of the plain text; a Skip past the end gives an empty
  // string.
  return Plain.substr(std::min(Skip, Plain.size()));
}

bool TPDFType1Decoder::ReadCharstringNumber(std::string_view Code, std::size_t& I, int V, bool Type2, double& Out) {
  auto Byte = [&]() { return I < Code.size() ? static_cast<std::uint8_t>(Code[I++]) : 0; };
  if (Type2 && V == 28) {
    const int Hi = Byte();
    Out = static_cast<std::int16_t>((Hi << 8) | Byte());
  } else if (V < 32) {
    return false;
  } else if (V <= 246) {
    // One byte: 139 is 0, 32 is -107 and 246 is 107.
    Out = V - 139;
  } else if (V <= 250) {
    // Two bytes: 247 followed by 0 is 108, 250 followed by 255 is 3*256+255+108 = 1131; the
    // negative form mirrors it.
    Out = (V - 247) * 256 + Byte() + 108;
  } else if (V <= 254) {
    Out = -(V - 251) * 256 - Byte() - 108;
  } else {
    // 255 with four big-endian bytes: a signed 32-bit integer in Type 1, a 16.16 fixed value in
    // Type 2, where 0x00018000 reads as 1.5.
    std::uint32_t W = 0;
    for (int K = 0; K < 4; ++K) W = (W << 8) | Byte();
    Out = Type2 ? static_cast<std::int32_t>(W) / 65536.0 : static_cast<std::int32_t>(W);
  }
  return true;
}

void TPDFType1Decoder::PushOperand(std::vector<double>& Stack, double V) {
  // A full stack drops the value; non-finite values push 0 and others are clamped to the integer
  // limit.
  if (Stack.size() >= limits::kMaxCharstringStack) return;
  Stack.push_back(std::isfinite(V) ? std::clamp(V, -limits::kMaxIntegerValue, limits::kMaxIntegerValue) : 0.0);
}

void TPDFType1Decoder::Reset() {
  const bool Force = FForceCIDFont;
  *this = TPDFType1Decoder();
  FForceCIDFont = Force;
  for (int I = 0; I < 256; ++I) FEncoding[static_cast<std::size_t>(I)] = StandardEncodingName(I);
}

// --- Type 1 loading ----------------------------------------------------------------

bool TPDFType1Decoder::LoadPFBFromFile(const std::string& Path) {
  const std::optional<std::string> Data = ReadWholeFile(Path);
  if (!Data) {
    Reset();
    return false;
  }
  return LoadPFBFromString(*Data);
}

bool TPDFType1Decoder::LoadPFBFromString(std::string_view Data) {
  Reset();
  if (Data.empty()) return false;
  if (static_cast<std::uint8_t>(Data[0]) != 0x80) {
    // Not a PFB: the text must show "%!" within its first 100 bytes and contain eexec.
    if (Data.substr(0, 100).find("%!") == std::string_view::npos || !SplitPlainProgram(Data)) return false;
  } else {
    std::size_t Pos = 0;
    std::string* Portions[3] = {&FClearTextPortion, &FEncryptedPortion, &FFixedContentPortion};
    int Segment = 0;
    // Each segment is 0x80, a type byte and a little-endian 32-bit length; type 3, any type other
    // than 1 or 2, or a header cut short ends the walk, and a length beyond the data takes what is
    // left.
    while (Pos + 2 <= Data.size() && static_cast<std::uint8_t>(Data[Pos]) == 0x80) {
      const int Type = static_cast<std::uint8_t>(Data[Pos + 1]);
      if (Type == 3 || Pos + 6 > Data.size()) break;
      std::uint32_t Len = 0;
      for (int I = 0; I < 4; ++I) Len |= std::uint32_t(std::uint8_t(Data[Pos + 2 + static_cast<std::size_t>(I)])) << (8 * I);
      Pos += 6;
      const std::string_view Body = Data.substr(Pos, Len);
      Pos += Body.size();
      if (Type != 1 && Type != 2) break;
      // Consecutive segments of one kind belong together.
      if (Segment > 0 && (Type == 2) == (Portions[Segment - 1] == &FEncryptedPortion)) Segment--;
      if (Segment < 3) Portions[Segment++]->append(Body);
    }
  }
  DecodeFontDict();
  return DecodeEncryptedPortion();
}

// A PostScript font program without PFB segments: clear text up to "eexec", then the
// encrypted section, then the zeros and cleartomark.
bool TPDFType1Decoder::SplitPlainProgram(std::string_view Data) {
  const std::size_t E = Data.find("eexec");
  if (E == std::string_view::npos) return false;
  // The clear text keeps eexec and one line end: CR, LF or CRLF, or else a single space or tab.
  std::size_t Start = E + 5;
  if (Start < Data.size() && Data[Start] == '\r') ++Start;
  if (Start < Data.size() && Data[Start] == '\n') ++Start;
  else if (Start < Data.size() && (Data[Start] == ' ' || Data[Start] == '\t') && Start == E + 5) ++Start;
  FClearTextPortion = std::string(Data.substr(0, Start));
  std::size_t End = Data.size();
  const std::size_t Mark = Data.rfind("cleartomark");
  if (Mark != std::string_view::npos && Mark > Start) {
    // Step back over the 512 zeros (and the line breaks between them).
    End = Mark;
    while (End > Start && (Data[End - 1] == '0' || TPSTokenizer::IsWhite(Data[End - 1]))) --End;
  }
  // The fixed portion starts after the encrypted text, at the zeros and cleartomark, and is empty
  // without a cleartomark after eexec.
  FEncryptedPortion = std::string(Data.substr(Start, End - Start));
  FFixedContentPortion = std::string(Data.substr(End));
  return true;
}

bool TPDFType1Decoder::LoadPFBFromPDFStream(std::string_view Data, const TPDFType1Lengths& L) {
  Reset();
  if (!Data.empty() && static_cast<std::uint8_t>(Data[0]) == 0x80) return LoadPFBFromString(Data);
  if (L.Length1 <= 0 || L.Length2 <= 0 || L.Length3 < 0) return false;
  const std::uint64_t L1 = static_cast<std::uint64_t>(L.Length1), L2 = static_cast<std::uint64_t>(L.Length2);
  const std::uint64_t L3 = static_cast<std::uint64_t>(L.Length3);
  // Each length is checked against what is left, without adding, so huge lengths cannot wrap; e.g.
  // 100 bytes with lengths 30, 60 and 20 fails since only 10 remain.
  if (L1 > Data.size() || L2 > Data.size() - L1 || L3 > Data.size() - L1 - L2) return false;
  FClearTextPortion = std::string(Data.substr(0, L1));
  FEncryptedPortion = std::string(Data.substr(L1, L2));
  FFixedContentPortion = std::string(Data.substr(L1 + L2, L3));
  DecodeFontDict();
  return DecodeEncryptedPortion();
}

void TPDFType1Decoder::SetFontMatrix(std::span<const double> V) {
  FFontMatrix.reset();
  if (V.empty()) return;
  // The first entry times 1000 is the uniform scale: 0.001 gives 1, and a zero first entry gives
  // 1.
  FFontMatrixScaling = V[0] == 0 ? 1.0 : V[0] * 1000;
  // A full matrix is kept only with six finite entries that are not a plain uniform scale, e.g.
  // [0.001 0 0.0002 0.001 0 0] keeps {1, 0, 0.2, 1, 0, 0}.
  if (V.size() != 6 || V[0] == 0) return;
  std::array<double, 6> M{};
  for (std::size_t I = 0; I < 6; ++I) {
    M[I] = V[I] * 1000;
    if (!std::isfinite(M[I])) return;
  }
  // A uniform scale is what FontMatrixScaling already says.
  if (M[1] == 0 && M[2] == 0 && M[3] == M[0] && M[4] == 0 && M[5] == 0) return;
  FFontMatrix = M;
}

std::array<double, 6> TPDFType1Decoder::GlyphMatrix() const {
  if (FFontMatrix) return *FFontMatrix;
  return {FFontMatrixScaling, 0, 0, FFontMatrixScaling, 0, 0};
}

bool TPDFType1Decoder::DecodeFontDict() {
  TPSTokenizer T(FClearTextPortion);
  // Only literals before eexec are examined; FontMatrix and FontBBox take up to six numbers after
  // an opening bracket or brace, and a bounding box needs four.
  for (TPSToken K = T.Next(); K.Kind != tkEnd; K = T.Next()) {
    if (K.Kind == tkExec && K.Text == "eexec") break;
    if (K.Kind != tkLiteral) continue;
    if (K.Text == "FontMatrix" || K.Text == "FontBBox") {
      std::vector<double> V;
      TPSToken A = T.Next();
      if (A.Kind != tkOpenArray && A.Kind != tkOpenProc) continue;
      for (A = T.Next(); A.Kind == tkNumber && V.size() < 6; A = T.Next()) V.push_back(A.Number);
      if (K.Text == "FontBBox" && V.size() >= 4) std::copy_n(V.begin(), 4, FFontBBox.begin());
      if (K.Text == "FontMatrix" && !V.empty()) SetFontMatrix(V);
    } else if (K.Text == "Encoding") {
      TPSToken A = T.Next();
      // StandardEncoding keeps the table Reset filled; a number (the array size) starts a custom
      // array read from "dup code /name put" entries until def or readonly, with codes outside 0
      // to 255 ignored.
      if (A.Kind == tkExec && A.Text == "StandardEncoding") continue;
      if (A.Kind != tkNumber) continue;
      // A custom encoding array starts empty, as PostScript fills it with .notdef.
      FEncoding.fill(std::string());
      for (A = T.Next(); A.Kind != tkEnd; A = T.Next()) {
        if (A.Kind == tkExec && (A.Text == "def" || A.Text == "readonly")) break;
        if (A.Kind != tkExec || A.Text != "dup") continue;
        const TPSToken Code = T.Next();
        const TPSToken Name = T.Next();
        if (Code.Kind == tkNumber && Name.Kind == tkLiteral && Code.Number >= 0 && Code.Number < 256)
          FEncoding[static_cast<std::size_t>(Code.Number)] = Name.Text;
      }
    }
  }
  return true;
}

std::string TPDFType1Decoder::DecryptedEncryptionPortion() const {
  std::string_view S = FEncryptedPortion;
  // Only a keyword at the very start counts: binary cipher text may contain any bytes.
  const std::size_t E = S.substr(0, 64).find("eexec");
  if (E != std::string_view::npos) {
    S.remove_prefix(E + 5);
    // One white-space byte after the keyword is skipped, CRLF counting as one.
    if (!S.empty() && TPSTokenizer::IsWhite(S[0])) {
      const bool CR = S[0] == '\r';
      S.remove_prefix(1);
      if (CR && !S.empty() && S[0] == '\n') S.remove_prefix(1);
    }
  }
  // The text is hex-decoded when it looks like hex, decrypted with the eexec key and its first
  // four bytes dropped.
  return Decrypt(FromHexIfHex(S), kEexecKey, 4);
}

bool TPDFType1Decoder::DecodeEncryptedPortion() {
  // FData owns the plain text on the heap; the subroutine and charstring views point into it, so
  // it must not be replaced while they are used.
  FData = std::make_unique<std::string>(DecryptedEncryptionPortion());
  FCharStringType = 1;
  ParsePrivate(*FData);
  return !FCharStringValues.empty();
}

void TPDFType1Decoder::AddCharString(std::string Name, std::string_view Value) {
  // With a repeated name the index keeps the first entry, though every body is stored in order.
  FNameIndex.emplace(Name, static_cast<int>(FCharStringNames.size()));
  FCharStringNames.push_back(std::move(Name));
  FCharStringValues.push_back(Value);
}

// Reads the Private dictionary and CharStrings out of the decrypted text. FData owns
// the text; charstrings and subroutines are decrypted in place and kept as views.
void TPDFType1Decoder::ParsePrivate(std::string_view Text) {
  TPSTokenizer T(Text);
  auto IsRD = [&](const TPSToken& K) { return K.Kind == tkExec && (K.Text == FRDAlias || K.Text == "-|" || K.Text == "RD"); };
  // Decrypts Len bytes in place inside FData with the charstring key and drops lenIV leading
  // bytes; a negative lenIV leaves them plain.
  auto TakeBinary = [&](std::size_t Len) {
    T.SkipBytes(1);  // the separator after RD
    const std::size_t At = T.Position();
    std::string_view Raw = T.SkipBytes(Len);
    if (FLenIV < 0) return Raw;
    DecryptInPlace(FData->data() + At, Raw.size(), kCharstringKey);
    return Raw.substr(std::min<std::size_t>(static_cast<std::size_t>(FLenIV), Raw.size()));
  };
  bool SubrsRead = false;
  for (TPSToken K = T.Next(); K.Kind != tkEnd; K = T.Next()) {
    if (K.Kind != tkLiteral) continue;
    if (K.Text == "lenIV") {
      const TPSToken V = T.Next();
      if (V.Kind == tkNumber && std::abs(V.Number) < 256) FLenIV = static_cast<int>(V.Number);
    } else if (K.Text == "Subrs") {
      const TPSToken Count = T.Next();
      if (Count.Kind != tkNumber || Count.Number < 0) continue;
      // The entry count is capped at the table limit; entries whose index falls outside it are
      // read past but not kept.
      const std::size_t N = static_cast<std::size_t>(std::min<double>(Count.Number, limits::kMaxType1Entries));
      // Some fonts carry a second Subrs array that only a device above ~600 dpi selects (the
      // "hires" idiom); at screen resolutions the font program keeps the first. The later one
      // is still read past, into a scratch list, so that its binary bodies do not reach the
      // tokenizer.
      std::vector<std::string_view> Scratch;
      std::vector<std::string_view>& Subrs = SubrsRead ? Scratch : FSubrs;
      SubrsRead = true;
      Subrs.assign(N, std::string_view());
      for (std::size_t Read = 0; Read < N;) {
        TPSToken D = T.Next();
        // Each entry is "dup index length RD bytes NP"; a malformed entry ends the array.
        if (D.Kind == tkExec && D.Text == "array") continue;
        if (D.Kind != tkExec || D.Text != "dup") break;
        const TPSToken Index = T.Next(), Len = T.Next(), RD = T.Next();
        if (Index.Kind != tkNumber || Len.Kind != tkNumber || Len.Number < 0 || !IsRD(RD)) break;
        std::string_view Body = TakeBinary(static_cast<std::size_t>(std::min<double>(Len.Number, Text.size())));
        if (Index.Number >= 0 && Index.Number < static_cast<double>(N)) Subrs[static_cast<std::size_t>(Index.Number)] = Body;
        ++Read;
        // The NP alias (or "noaccess put") follows; the next "dup" starts the next entry.
        const std::size_t Save = T.Position();
        TPSToken After = T.Next();
        if (After.Kind == tkExec && After.Text == "noaccess") After = T.Next();
        // The ND alias or "|-" closes the array; any token other than the NP forms is given back
        // by rewinding to Save.
        if (After.Kind == tkExec && (After.Text == FNDAlias || After.Text == "|-")) break;
        if (!(After.Kind == tkExec && (After.Text == FNPAlias || After.Text == "|" || After.Text == "put")))
          T = TPSTokenizer(Text, Save);
      }
    } else if (K.Text == "CharStrings") {
      // Pairs "/name length RD bytes" are read until end; parsing stops for good after
      // CharStrings, so nothing after them is read.
      for (TPSToken E = T.Next(); E.Kind != tkEnd; E = T.Next()) {
        if (E.Kind == tkExec && E.Text == "end") break;
        if (E.Kind != tkLiteral) continue;
        const TPSToken Len = T.Next(), RD = T.Next();
        if (Len.Kind != tkNumber || Len.Number < 0 || !IsRD(RD)) continue;
        std::string_view Body = TakeBinary(static_cast<std::size_t>(std::min<double>(Len.Number, Text.size())));
        if (FCharStringNames.size() < limits::kMaxType1Entries) AddCharString(std::string(E.Text), Body);
      }
      return;
    } else {
      // "/name { ... } def": a procedure that names the RD, ND or NP alias.
      const std::size_t Save = T.Position();
      TPSToken A = T.Next();
      if (A.Kind != tkOpenProc) {
        T = TPSTokenizer(Text, Save);
        continue;
      }
      bool ReadString = false, Def = false, Put = false;
      int Depth = 1;
      // The procedure is scanned to its closing brace but no further than 200 bytes; readstring
      // marks the RD alias, else def the ND alias, else put the NP alias, and a def after the
      // closing brace is not seen.
      for (A = T.Next(); A.Kind != tkEnd && Depth > 0 && T.Position() - Save < 200; A = T.Next()) {
        if (A.Kind == tkOpenProc) ++Depth;
        if (A.Kind == tkCloseProc) --Depth;
        ReadString |= A.Text == "readstring";
        Def |= A.Text == "def";
        Put |= A.Text == "put";
        if (Depth == 0) break;
      }
      if (ReadString) FRDAlias = K.Text;
      else if (Def) FNDAlias = K.Text;
      else if (Put) FNPAlias = K.Text;
    }
  }
}

// --- glyph lookup and outlines -----------------------------------------------------

std::string TPDFType1Decoder::GetCharStringName(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FCharStringNames.size()) return {};
  return FCharStringNames[static_cast<std::size_t>(Index)];
}

int TPDFType1Decoder::FindCharString(std::string_view Key) const {
  // Exact names win; a key that parses as a glyph id is tried as a CID-named charstring, then as a
  // plain index into the charstrings.
  auto It = FNameIndex.find(std::string(Key));
  if (It != FNameIndex.end()) return It->second;
  const TPDFGlyphKey K = ParseGlyphKey(Key);
  if (K.Kind != gkGID) return -1;
  It = FNameIndex.find(MakeGlyphKey("CID:", K.Number));
  if (It != FNameIndex.end()) return It->second;
  return K.Number < FCharStringValues.size() ? static_cast<int>(K.Number) : -1;
}

bool TPDFType1Decoder::DecodeCharstring(std::string_view Key) {
  FCharStack.clear();
  const int Index = FindCharString(Key);
  if (Index < 0) return false;
  FFDSel = -1;
  // For a CID font the glyph's font-dictionary selector is taken from FCIDSelect; otherwise it
  // stays -1.
  if (FIsCIDFont && static_cast<std::size_t>(Index) < FCIDSelect.size()) FFDSel = FCIDSelect[static_cast<std::size_t>(Index)];
  const std::string_view Code = FCharStringValues[static_cast<std::size_t>(Index)];
  return FCharStringType == 2 ? DecodeType2Charstring(Code) : DecodeType1Charstring(Code);
}

bool TPDFType1Decoder::GetGlyphWidth(std::string_view Key, double& Width) {
  // Runs the whole charstring only for its width and discards the emitted commands.
  const bool Found = DecodeCharstring(Key);
  Width = Found ? FGlyphWidth : 0;
  FCharStack.clear();
  return Found;
}

void TPDFType1Decoder::Emit(std::string_view Name, const double* Args, std::size_t Count, std::string_view Suffix) {
  // Past the command limit further commands are dropped silently. E.g. Emit("rlineto", {10, -5},
  // 2) appends "rlineto(10,-5)"; no arguments gives the bare name.
  if (FCharStack.size() >= limits::kMaxGlyphCommands) return;
  std::string S(Name);
  if (Count > 0) {
    S.push_back('(');
    for (std::size_t I = 0; I < Count; ++I) {
      if (I > 0) S.push_back(',');
      AppendNumber(S, Args[I]);
    }
    S.push_back(')');
  }
  S.append(Suffix);
  FCharStack.push_back(std::move(S));
}

const TPDFGlyphOutline& TPDFType1Decoder::GetGlyphOutline(const std::string& Key) {
  auto It = FCharShapes.find(Key);
  if (It != FCharShapes.end()) return It->second;
  TPDFGlyphOutline Shape;
  // A key that finds nothing is cached empty, so it is not looked up again.
  if (DecodeCharstring(Key)) BuildOutline(FCharStack, Shape);
  FCharStack.clear();
  return FCharShapes.emplace(Key, std::move(Shape)).first->second;
}

void TPDFType1Decoder::BuildOutline(const std::vector<std::string>& Commands, TPDFGlyphOutline& Out) {
  Out = {};
  Out.Reserve(Commands.size() + 1);
  // X, Y is the absolute current point rebuilt from the relative commands; OffX, OffY is where the
  // accent of a seac is drawn.
  double X = 0, Y = 0, SideBearing = 0, OffX = 0, OffY = 0;
  bool Accent = false;
  double A[16];
  std::size_t N = 0;
  auto Arg = [&](std::size_t I) { return I < N ? A[I] : 0.0; };
  auto Curve = [&](const double* D) {
    const double X1 = X + D[0], Y1 = Y + D[1], X2 = X1 + D[2], Y2 = Y1 + D[3];
    X = X2 + D[4];
    Y = Y2 + D[5];
    Out.CurveTo(X1, Y1, X2, Y2, X, Y);
  };
  // Hint commands such as hstem and dotsection match no branch and leave the outline as it is.
  for (const std::string& Item : Commands) {
    const std::string_view Name = ParseCommand(Item, A, N, 16);
    // Unread slots are zeroed so operators with missing arguments read 0.
    for (std::size_t I = N; I < 16; ++I) A[I] = 0;
    if (Name == "rmoveto" || Name == "hmoveto" || Name == "vmoveto") {
      if (Name == "vmoveto") Y += Arg(0);
      else X += Arg(0);
      if (Name == "rmoveto") Y += Arg(1);
      Out.MoveTo(X, Y);
    } else if (Name == "rlineto") {
      X += Arg(0);
      Y += Arg(1);
      Out.LineTo(X, Y);
    } else if (Name == "rrcurveto") {
      Curve(A);
    } else if (Name == "flex") {
      // The reference point moves nothing; the six control points make two curves.
      const double Sx = X, Sy = Y;
      X += A[0];
      Y += A[1];
      const double Dx = X - Sx, Dy = Y - Sy;
      X = Sx;
      Y = Sy;
      // E.g. start (0,0) with reference delta (10,0) and first control delta (5,5): the first
      // control point lands at (15,5).
      double D[6] = {Dx + A[2], Dy + A[3], A[4], A[5], A[6], A[7]};
      Curve(D);
      Curve(A + 8);
    } else if (Name == "t2flex") {
      Curve(A);
      Curve(A + 6);
    } else if (Name == "closepath" || Name == "endchar") {
      Out.ClosePath();
    } else if (Name == "hsbw" || Name == "sbw") {
      // After a seac the accent's own hsbw or sbw is skipped, so its drawing starts at the seac
      // offset.
      if (Accent) continue;
      SideBearing = Arg(0);
      X = SideBearing;
      Y = Name == "sbw" ? Arg(1) : 0;
    } else if (Name == "setcurrentpoint") {
      X = Arg(0) + OffX;
      Y = Arg(1) + OffY;
    } else if (Name == "seac") {
      Out.ClosePath();
      Accent = true;
      OffX = SideBearing + Arg(1);
      OffY = Arg(2);
      X = OffX;
      Y = OffY;
    }
  }
  Out.Finish();
}

}  // namespace rastelle
