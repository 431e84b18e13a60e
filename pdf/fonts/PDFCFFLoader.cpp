// CFF program loading: header, INDEXes, DICTs, charsets, encodings, FDSelect/FDArray.
#include <charconv>
#include <cmath>
#include <map>

#include "pdf/fonts/PDFFontReader.h"
#include "pdf/fonts/PDFFontProgramTables.h"
#include "pdf/fonts/PDFGlyphKey.h"
#include "pdf/fonts/PDFTrueTypeParser.h"
#include "pdf/fonts/PDFType1Decoder.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

// DICT operators, escaped ones as 1200 + second byte.
enum : int {
  // These are the keys ParseDict stores operands under, so FontMatrix, written as the escape byte
  // 12 followed by 7, is looked up as 1207.
  opFontBBox = 5, opCharset = 15, opEncoding = 16, opCharStrings = 17, opPrivate = 18, opSubrs = 19,
  opDefaultWidthX = 20, opNominalWidthX = 21,
  opFontMatrix = 1207, opROS = 1230, opFDArray = 1236, opFDSelect = 1237,
};

using TDict = std::map<int, std::vector<double>>;

// An INDEX: the items as views into the data. False when its header or offsets do not
// fit; items whose offsets point outside the data are empty.
bool ReadIndex(TPDFFontReader& R, std::string_view Data, std::vector<std::string_view>& Items) {
  Items.clear();
  // An INDEX with a zero count has no offset-size byte, so it returns at once with no items and
  // the reader just past the count.
  const std::uint16_t Count = R.U16();
  if (R.Truncated()) return false;
  if (Count == 0) return true;
  const int OffSize = R.U8();
  // All Count + 1 offsets must fit in what remains. For example, Count 3 with OffSize 2 needs 8
  // bytes.
  if (OffSize < 1 || OffSize > 4 || R.Remaining() < (std::size_t(Count) + 1) * std::size_t(OffSize)) return false;
  std::vector<std::uint32_t> Offsets(std::size_t(Count) + 1);
  for (std::uint32_t& O : Offsets) O = R.UN(OffSize);
  // Offsets are 1-based from the byte before the item data. Subtracting one makes offset 1 land on
  // the first byte after the offset array.
  const std::size_t Base = R.Position() - 1;  // offsets count from 1
  Items.reserve(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t A = Base + Offsets[I], B = Base + Offsets[I + 1];
    // An offset of 0, a pair that runs backwards, or an end past the data gives an empty item
    // rather than failing the whole INDEX.
    Items.push_back(Offsets[I] >= 1 && A <= B && B <= Data.size() ? Data.substr(A, B - A) : std::string_view());
  }
  // The last offset marks the end of the item data, so the reader is left where the next INDEX of
  // the header sequence begins.
  R.Seek(Base + Offsets[Count]);
  return true;
}

bool ReadIndexAt(std::string_view Data, double Offset, std::vector<std::string_view>& Items) {
  // The negated comparison also rejects NaN, and Items is cleared so callers see no items from an
  // earlier read.
  if (!(Offset > 0) || Offset >= static_cast<double>(Data.size())) {
    Items.clear();
    return false;
  }
  TPDFFontReader R(Data, static_cast<std::size_t>(Offset));
  return ReadIndex(R, Data, Items);
}

// Each byte holds two nibbles: 0-9 are digits, A is '.', B is 'E', C is 'E-', E is '-' and F ends
// the number; D adds nothing. For example, 0xE2 0xA2 0x5F spells "-2.25". The text is capped at 64
// characters, and text that does not parse, or parses to a non-finite value, yields 0.
double ReadReal(TPDFFontReader& R) {
  std::string S;
  for (bool End = false; !End && R.Remaining() > 0 && S.size() < 64;) {
    const std::uint8_t B = R.U8();
    for (int Nib : {B >> 4, B & 15}) {
      if (Nib <= 9) S.push_back(static_cast<char>('0' + Nib));
      else if (Nib == 0xA) S.push_back('.');
      else if (Nib == 0xB) S.push_back('E');
      else if (Nib == 0xC) S += "E-";
      else if (Nib == 0xE) S.push_back('-');
      else if (Nib == 0xF) { End = true; break; }
    }
  }
  double V = 0;
  auto Res = std::from_chars(S.data(), S.data() + S.size(), V);
  return Res.ec == std::errc() && std::isfinite(V) ? V : 0.0;
}

TDict ParseDict(std::string_view Data) {
  TDict D;
  TPDFFontReader R(Data);
  std::vector<double> Operands;
  while (R.Remaining() > 0) {
    const int B = R.U8();
    double V;
    // Bytes 0-21 are operators. The operands gathered since the last operator are stored under it,
    // so a repeated operator keeps only its last operands.
    if (B <= 21) {
      const int Op = B == 12 ? 1200 + R.U8() : B;
      D[Op] = Operands;
      Operands.clear();
      continue;
    }
    if (B == 28) V = R.S16();
    else if (B == 29) V = R.S32();
    else if (B == 30) V = ReadReal(R);
    else if (B >= 32 && B <= 246) V = B - 139;
    else if (B >= 247 && B <= 250) V = (B - 247) * 256 + R.U8() + 108;
    else if (B >= 251 && B <= 254) V = -(B - 251) * 256 - R.U8() - 108;
    else continue;  // reserved bytes carry nothing
    // Operands past the stack limit are dropped while parsing continues, so the next operator
    // still gets the first ones.
    if (Operands.size() < limits::kMaxCharstringStack) Operands.push_back(V);
  }
  return D;
}

double Get(const TDict& D, int Op, std::size_t I = 0, double Default = 0) {
  auto It = D.find(Op);
  return It != D.end() && I < It->second.size() ? It->second[I] : Default;
}

// A Private DICT's local subroutines (their offset counts from the DICT) and widths.
struct TPrivate {
  std::vector<std::string_view> Subrs;
  double DefaultWidthX = 0;
  double NominalWidthX = 0;
};

TPrivate ReadPrivate(std::string_view Data, const TDict& Top) {
  TPrivate P;
  // The Private operator carries two operands, the DICT's size first and its offset second.
  const double Size = Get(Top, opPrivate, 0), Offset = Get(Top, opPrivate, 1);
  if (!(Size > 0) || !(Offset > 0) || Offset >= static_cast<double>(Data.size())) return P;
  const std::size_t Start = static_cast<std::size_t>(Offset);
  // The DICT's bytes are clipped at the end of the data, so an oversized Size only shortens what
  // is parsed.
  const TDict Private = ParseDict(Data.substr(Start, static_cast<std::size_t>(std::min<double>(Size, Data.size() - Start))));
  const double Local = Get(Private, opSubrs);
  // The Subrs operand is relative to the Private DICT, so it is added to the DICT's own offset.
  if (Local > 0) ReadIndexAt(Data, Offset + Local, P.Subrs);
  P.DefaultWidthX = Get(Private, opDefaultWidthX);
  P.NominalWidthX = Get(Private, opNominalWidthX);
  return P;
}

}  // namespace

bool TPDFType1Decoder::LoadOpenTypeFromStream(std::string_view Data, int FaceIndex) {
  TPDFTrueTypeParser P;
  // Only the table directory is needed, to locate the CFF table.
  P.OnlyTables = true;
  if (!P.LoadFromString(std::string(Data), FaceIndex)) {
    Reset();
    return false;
  }
  const TPDFTTTableDirEntry* E = P.FindTable("CFF ");
  // The table's start must lie inside the data. A length that runs past the end is shortened by
  // substr.
  if (!E || E->offset >= Data.size()) {
    Reset();
    return false;
  }
  return LoadCFF(Data.substr(E->offset, E->length));
}

bool TPDFType1Decoder::LoadCFFFromStream(std::string_view Data) {
  // OpenType, TrueType collection and version-1.0 TrueType signatures go through the table
  // directory; anything else is taken as a bare CFF program.
  if (Data.starts_with("OTTO") || Data.starts_with("ttcf") || Data.starts_with(std::string_view("\0\1\0\0", 4)))
    return LoadOpenTypeFromStream(Data);
  return LoadCFF(Data);
}

bool TPDFType1Decoder::LoadCFF(std::string_view Source) {
  Reset();
  // The source is copied into FData. Every view taken below (charstrings, global and local
  // subroutines) points into this copy, so it must live as long as they do.
  FData = std::make_unique<std::string>(Source);
  const std::string_view Data = *FData;
  FCharStringType = 2;
  TPDFFontReader R(Data);
  const int Major = R.U8();
  R.U8();
  const int HeaderSize = R.U8();
  // Only major version 1 is accepted, and the header must be at least 4 bytes.
  if (R.Truncated() || Major != 1 || HeaderSize < 4) return false;
  R.Seek(static_cast<std::size_t>(HeaderSize));
  std::vector<std::string_view> Names, Tops, Strings;
  // The Name, Top DICT, String and Global Subr INDEXes follow one another, each read where the
  // previous one ended. Only the first Top DICT is used, and a missing String or Global Subr INDEX
  // leaves its list empty without failing.
  if (!ReadIndex(R, Data, Names) || !ReadIndex(R, Data, Tops) || Tops.empty()) return false;
  ReadIndex(R, Data, Strings);
  ReadIndex(R, Data, FGlobalSubrs);
  // SIDs below the standard count name standard strings; higher ones index the String INDEX after
  // subtracting that count. Negative or out-of-range SIDs give an empty name.
  auto String = [&](double SID) -> std::string {
    if (SID < 0) return {};
    const std::size_t S = static_cast<std::size_t>(SID);
    if (S < kCFFStandardStringCount) return std::string(CFFStandardString(static_cast<int>(S)));
    return S - kCFFStandardStringCount < Strings.size() ? std::string(Strings[S - kCFFStandardStringCount]) : std::string();
  };
  const TDict Top = ParseDict(Tops[0]);
  FIsCIDFont = Top.count(opROS) > 0 || FForceCIDFont;
  if (const auto M = Top.find(opFontMatrix); M != Top.end()) SetFontMatrix(M->second);
  for (std::size_t I = 0; I < 4; ++I) FFontBBox[I] = Get(Top, opFontBBox, I);

  std::vector<std::string_view> CharStrings;
  if (!ReadIndexAt(Data, Get(Top, opCharStrings), CharStrings) || CharStrings.empty()) return false;
  // The glyph count comes from the CharStrings INDEX, and every per-glyph table below is sized or
  // bounded by it.
  const std::size_t NumGlyphs = CharStrings.size();

  // charset: glyph 0 is .notdef (CID 0); the others come from the table.
  std::vector<std::uint32_t> Ids(NumGlyphs, 0);
  const double Charset = Get(Top, opCharset);
  if (Charset == 1 || Charset == 2) {
    const std::span<const std::uint16_t> P = Charset == 1 ? CFFExpertCharset() : CFFExpertSubsetCharset();
    for (std::size_t G = 0; G < NumGlyphs && G < P.size(); ++G) Ids[G] = P[G];
  } else if (Charset > 2 && Charset < static_cast<double>(Data.size())) {
    TPDFFontReader C(Data, static_cast<std::size_t>(Charset));
    const int Format = C.U8();
    for (std::size_t G = 1; G < NumGlyphs && !C.Truncated();) {
      if (Format == 0) {
        Ids[G++] = C.U16();
      } else if (Format == 1 || Format == 2) {
        const std::uint32_t First = C.U16();
        // Format 1 stores the range's remaining count in one byte and format 2 in two. A range
        // covers Left + 1 glyphs, so First 100 with Left 2 assigns 100, 101 and 102.
        const std::uint32_t Left = Format == 1 ? C.U8() : C.U16();
        for (std::uint32_t K = 0; K <= Left && G < NumGlyphs; ++K) Ids[G++] = First + K;
      } else {
        // An unknown format stops the read, leaving the remaining glyphs at id 0.
        break;
      }
    }
  } else {
    // Charset 0 (or an offset outside the data) means the ISOAdobe charset, whose SIDs equal the
    // glyph indexes.
    for (std::size_t G = 0; G < NumGlyphs && G < 229; ++G) Ids[G] = static_cast<std::uint32_t>(G);  // ISOAdobe
  }
  for (std::size_t G = 0; G < NumGlyphs; ++G) {
    // CID-keyed glyphs are named by CID, the others by their SID's string. When the string is
    // empty, the glyph falls back to a GID key so it is still added.
    std::string Name = FIsCIDFont ? MakeGlyphKey("CID:", Ids[G]) : String(Ids[G]);
    if (Name.empty()) Name = MakeGlyphKey("GID:", static_cast<std::uint32_t>(G));
    AddCharString(std::move(Name), CharStrings[G]);
  }

  if (!FIsCIDFont) {
    const double Enc = Get(Top, opEncoding);
    // Clearing first leaves codes that no encoding entry names without a glyph.
    FEncoding.fill(std::string());
    if (Enc == 0) {
      for (int C = 0; C < 256; ++C) FEncoding[static_cast<std::size_t>(C)] = StandardEncodingName(C);
    } else if (Enc > 1 && Enc < static_cast<double>(Data.size())) {
      TPDFFontReader E(Data, static_cast<std::size_t>(Enc));
      const int Format = E.U8();
      std::size_t G = 1;
      // The low seven bits give the format and the top bit flags supplements. Format 0 lists one
      // code for each glyph from 1 on, read through FCharStringNames by glyph index, which is why
      // this runs after the AddCharString loop.
      if ((Format & 0x7F) == 0) {
        const int N = E.U8();
        for (int K = 0; K < N && G < NumGlyphs; ++K) FEncoding[E.U8()] = FCharStringNames[G++];
      } else if ((Format & 0x7F) == 1) {
        const int N = E.U8();
        for (int K = 0; K < N; ++K) {
          const int First = E.U8(), Left = E.U8();
          // A format 1 range with First 65 and Left 2 gives codes 65, 66 and 67 to the next three
          // glyphs.
          for (int C = First; C <= First + Left && C < 256 && G < NumGlyphs; ++C)
            FEncoding[static_cast<std::size_t>(C)] = FCharStringNames[G++];
        }
      }
      if (Format & 0x80) {
        const int N = E.U8();
        for (int K = 0; K < N && !E.Truncated(); ++K) {
          const int Code = E.U8();
          // Supplements map a code straight to a name given by SID, possibly overriding a code set
          // above.
          FEncoding[static_cast<std::size_t>(Code)] = String(E.U16());
        }
      }
    }
    // The predefined Expert encoding (1) is not carried; its codes stay unnamed.
  }

  TPrivate TopPrivate = ReadPrivate(Data, Top);
  FSubrs = std::move(TopPrivate.Subrs);
  // These apply to a non-CID font. For a CID font, the per-Font-DICT lists filled below are
  // indexed by the FDSelect value of a glyph.
  FWidths = {TopPrivate.DefaultWidthX, TopPrivate.NominalWidthX};
  if (FIsCIDFont) {
    std::vector<std::string_view> FDs;
    ReadIndexAt(Data, Get(Top, opFDArray), FDs);
    // A CIDFont's glyphs are scaled by their Font DICT's matrix, after the top DICT's
    // when that sets one; fonts drawn on 2048 units per em set only the Font DICT's. One
    // scale serves the whole font: the first Font DICT's.
    if (const TDict First = FDs.empty() ? TDict() : ParseDict(FDs.front()); First.count(opFontMatrix)) {
      const double Outer = Top.count(opFontMatrix) ? Get(Top, opFontMatrix) : 1.0;
      // For example, a Font DICT matrix starting 1/2048 with no top matrix gives a scaling of
      // 0.48828125.
      const double M = Get(First, opFontMatrix) * Outer;
      if (M != 0 && std::isfinite(M)) FFontMatrixScaling = M * 1000;
      FFontMatrix.reset();
    }
    for (std::string_view FD : FDs) {
      TPrivate P = ReadPrivate(Data, ParseDict(FD));
      // One entry is pushed for each Font DICT, in order, so a Font DICT number from FCIDSelect
      // indexes these lists directly.
      FCIDSubrs.push_back(std::move(P.Subrs));
      FCIDWidths.push_back({P.DefaultWidthX, P.NominalWidthX});
    }
    const double Sel = Get(Top, opFDSelect);
    if (Sel > 0 && Sel < static_cast<double>(Data.size())) {
      TPDFFontReader S(Data, static_cast<std::size_t>(Sel));
      const int Format = S.U8();
      // Glyphs that no range reaches, and every glyph under an unknown format, use Font DICT 0.
      FCIDSelect.assign(NumGlyphs, 0);
      if (Format == 0) {
        for (std::size_t G = 0; G < NumGlyphs && S.Remaining() > 0; ++G) FCIDSelect[G] = S.U8();
      } else if (Format == 3) {
        const std::uint16_t Ranges = S.U16();
        std::uint32_t First = S.U16();
        for (int K = 0; K < Ranges && !S.Truncated(); ++K) {
          const std::uint8_t FD = S.U8();
          // Each range ends where the next begins, with a sentinel after the last. Ranges (0, FD
          // 0) and (10, FD 1) with sentinel 20 give glyphs 0-9 to FD 0 and 10-19 to FD 1.
          const std::uint32_t Next = S.U16();
          if (Next < First) break;  // ranges must ascend
          for (std::uint32_t G = First; G < Next && G < NumGlyphs; ++G) FCIDSelect[G] = FD;
          First = Next;
        }
      }
    }
  }
  return true;
}

}  // namespace rastelle
