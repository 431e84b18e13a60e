/*
 * Decodes text regions. DecodeTextRegion places symbol instances strip by strip, reading each
 * position, symbol ID and optional refinement from Huffman tables or arithmetic integer contexts,
 * and combines them into a clipped target rectangle. readSegment parses the flags and table
 * choices, collects symbols from referred-to dictionaries, and picks the target: the page itself
 * or a new region bitmap. In Huffman mode it also reads the symbol ID code table before decoding.
 * Symbol dictionaries call DecodeTextRegion too, with their own contexts and standard tables.
 */
#include "pdf/codecs/JBIG2TextRegion.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pdf/codecs/JBIG2RefinementRegion.h"
#include "pdf/codecs/JBIG2StreamDecoder.h"
#include "pdf/codecs/JBIG2SymbolDictionary.h"
#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle::jbig2 {

int CeilLog2(std::uint64_t Count) {
  int N = 0;
  while (N < 63 && (std::uint64_t{1} << N) < Count) ++N;
  return N;
}

namespace {

// One integer from the Huffman table or the arithmetic integer decoder. nullopt is OOB;
// Failed is set when the data cannot give a value.
struct TValueSource {
  TStreamReader& Reader;
  TArithmeticDecoder* Arith;
  bool Failed = false;

  // Once Failed is set, every later call returns nullopt, so the loops over instances and strips
  // stop.
  std::optional<std::int32_t> Get(const THuffmanTable* Table, TIntegerDecoder* Integer) {
    if (Failed) return std::nullopt;
    if (Table) {
      const THuffmanResult R = Table->Decode(Reader);
      if (!R.Valid) {
        Failed = true;
        return std::nullopt;
      }
      if (R.OOB) return std::nullopt;
      return R.Value;
    }
    // A call with no table and no arithmetic source cannot give a value, so it counts as a
    // failure.
    if (!Integer || !Arith) {
      Failed = true;
      return std::nullopt;
    }
    return Integer->Decode(*Arith);
  }
  // A value that may not be OOB.
  std::int64_t Must(const THuffmanTable* Table, TIntegerDecoder* Integer) {
    const auto V = Get(Table, Integer);
    // OOB where a value is required counts as failure. The 0 returned keeps the caller's
    // arithmetic defined until it checks Failed.
    if (!V) Failed = true;
    return V.value_or(0);
  }
};

}  // namespace

void DecodeTextRegion(const TTextRegionTarget& Out, const TTextRegionParams& P, TStreamReader& Reader,
                      TArithmeticDecoder* Arith, TTextRegionContexts* C, TArithmeticDecoderStats& GRStats,
                      TJBIG2BitmapFactory& Factory) {
  const TJBIG2Bitmap::TRect Clip{Out.X, Out.Y, Out.Width, Out.Height};
  const bool Huff = P.SBHUFF;
  // Arithmetic coding without a decoder or contexts draws nothing.
  if (!Huff && (!Arith || !C)) return;
  TValueSource V{Reader, Arith};
  // Table and Ctx pass only the source that matches the coding mode, so each Get call receives one
  // of the two.
  auto Table = [&](const THuffmanTable* T) { return Huff ? T : nullptr; };
  auto Ctx = [&](TIntegerDecoder TTextRegionContexts::*M) { return Huff ? nullptr : &(C->*M); };
  // LOG_SB_STRIPS 2 gives strips 4 rows high, and every strip T is a multiple of 4.
  const std::int64_t Strips = std::int64_t{1} << P.LOG_SB_STRIPS;

  std::int64_t StripT = -V.Must(Table(P.DT), Ctx(&TTextRegionContexts::IADT)) * Strips;
  std::int64_t FirstS = 0;
  std::uint32_t Instances = 0;
  while (Instances < P.SBNUMINSTANCES && !V.Failed) {
    // With 4-row strips, a first DT of 1 and a strip DT of 2 give StripT -4 + 8 = 4.
    StripT += V.Must(Table(P.DT), Ctx(&TTextRegionContexts::IADT)) * Strips;
    std::int64_t CurS = 0;
    // A strip ends only at its out-of-band value, which must be read even after the
    // last instance: a symbol dictionary goes on decoding right after it.
    for (bool First = true; !V.Failed; First = false) {
      Factory.Work(1);
      if (First) {
        // FirstS accumulates across strips, and the first instance of each strip starts there.
        FirstS += V.Must(Table(P.FS), Ctx(&TTextRegionContexts::IAFS));
        CurS = FirstS;
      } else {
        const auto IDS = V.Get(Table(P.DS), Ctx(&TTextRegionContexts::IADS));
        if (!IDS) break;  // end of the strip
        // CurS already lies on the far edge of the previous symbol, so the gap is DS plus
        // SBDSOFFSET.
        CurS += *IDS + P.SBDSOFFSET;
      }
      if (V.Failed) break;
      std::int64_t CurT = 0;
      // In Huffman mode the offset within the strip is LOG_SB_STRIPS raw bits.
      if (Strips > 1) CurT = Huff ? Reader.ReadBits(P.LOG_SB_STRIPS) : V.Must(nullptr, &C->IAIT);
      const std::int64_t T = StripT + CurT;
      std::uint32_t ID;
      if (!Huff) {
        ID = C->IAID.Decode(*Arith);
      } else if (P.SymbolCodes) {
        const THuffmanResult R = P.SymbolCodes->Decode(Reader);
        if (!R.Valid || R.OOB) break;
        ID = static_cast<std::uint32_t>(R.Value);
      } else {
        ID = Reader.ReadBits(P.SBSYMCODELEN);
      }
      // A Huffman read past the end ends the region.
      if (Reader.BufferOverrun() && Huff) break;
      // An ID beyond the symbols gives no bitmap. Nothing is drawn, and width and height 0 are
      // used for the position steps.
      const TJBIG2Bitmap* IB = ID < P.SBSYMS.size() ? P.SBSYMS[ID] : nullptr;
      const int RI = !P.SBREFINE ? 0 : Huff ? Reader.ReadBit() : static_cast<int>(V.Must(nullptr, &C->IARI));
      TJBIG2Bitmap* Refined = nullptr;
      if (RI) {
        const std::int64_t RDW = V.Must(Table(P.RDW), Ctx(&TTextRegionContexts::IARDW));
        const std::int64_t RDH = V.Must(Table(P.RDH), Ctx(&TTextRegionContexts::IARDH));
        const std::int64_t RDX = V.Must(Table(P.RDX), Ctx(&TTextRegionContexts::IARDX));
        const std::int64_t RDY = V.Must(Table(P.RDY), Ctx(&TTextRegionContexts::IARDY));
        std::int64_t BMSize = 0;
        if (Huff) {
          BMSize = V.Must(P.RSIZE, nullptr);
          Reader.AlignToByte();
        }
        if (V.Failed) break;
        const std::size_t Start = Reader.Position();
        // A refined size below zero ends the region.
        if (IB && (IB->Width() + RDW < 0 || IB->Height() + RDH < 0)) break;
        if (IB) {
          TRefinementParams RP;
          RP.GRTemplate = P.SBRTEMPLATE;
          RP.Reference = IB;
          // The reference offset is half the size change plus the offset: RDW 4 and RDX -1 give 1
          // before ReferenceOffset.
          RP.DX = ReferenceOffset((RDW >> 1) + RDX);
          RP.DY = ReferenceOffset((RDH >> 1) + RDY);
          RP.ATX[0] = P.RATX[0], RP.ATX[1] = P.RATX[1], RP.ATY[0] = P.RATY[0], RP.ATY[1] = P.RATY[1];
          Refined = Factory.Create(IB->Width() + RDW, IB->Height() + RDH);
          if (Huff) {
            TArithmeticDecoder Local(Reader.Rest(), Factory);
            DecodeRefinementRegion(*Refined, RP, Local, GRStats);
          } else {
            DecodeRefinementRegion(*Refined, RP, *Arith, GRStats);
          }
          IB = Refined;
        }
        // The reader jumps by BMSize bytes from the start of the refinement data, however much the
        // local decoder read.
        if (Huff) Reader.Seek(Start + static_cast<std::size_t>(BMSize));
      }
      const std::int64_t WI = IB ? IB->Width() : 0, HI = IB ? IB->Height() : 0;
      const bool Right = P.REFCORNER == rcTopRight || P.REFCORNER == rcBottomRight;
      const bool Bottom = P.REFCORNER == rcBottomLeft || P.REFCORNER == rcBottomRight;
      // For a right corner, S names the symbol's right edge, so it moves by the width first. Left
      // corners move after drawing instead.
      if (!P.TRANSPOSED && Right) CurS += WI - 1;
      if (P.TRANSPOSED && Bottom) CurS += HI - 1;
      const std::int64_t S = CurS;
      std::int64_t X, Y;
      if (!P.TRANSPOSED) {
        // With a right corner, S 20 and width 8, the symbol's left column is 13.
        X = Right ? S - WI + 1 : S;
        Y = Bottom ? T - HI + 1 : T;
      } else {
        X = Right ? T - WI + 1 : T;
        Y = Bottom ? S - HI + 1 : S;
      }
      if (IB) {
        Factory.Work(static_cast<std::uint64_t>(WI * HI));
        // The position is offset by the target's origin and clipped to the region, which matters
        // when drawing straight into the page.
        Out.Bitmap->Combine(*IB, Out.X + X, Out.Y + Y, P.SBCOMBOP, Clip);
        if (Refined) Factory.Release(*Refined);  // drawn once, never read again
      }
      if (!P.TRANSPOSED && !Right) CurS += WI - 1;
      if (P.TRANSPOSED && !Bottom) CurS += HI - 1;
      ++Instances;
    }
  }
}

namespace {

// Value indexes the list. An entry of 0, or a Value past the end of the list, means a
// user-supplied table and gives nullptr.
const THuffmanTable* Select(int Value, std::initializer_list<int> Standard) {
  auto It = Standard.begin();
  for (int K = 0; It != Standard.end(); ++It, ++K)
    if (K == Value) return *It > 0 ? &StandardHuffmanTable(*It) : nullptr;
  return nullptr;  // a user-supplied table
}

// The symbol-ID code table of a Huffman text region: run-length coded code lengths.
std::optional<THuffmanTable> ReadSymbolIDTable(TStreamReader& R, std::size_t SymbolCount) {
  // Thirty-five 4-bit code lengths build the table for the run codes 0 to 34.
  std::vector<int> RunLengths(35);
  for (auto& L : RunLengths) L = static_cast<int>(R.ReadBits(4));
  const THuffmanTable RunCodes = TableFromCodeLengths(RunLengths);
  std::vector<int> Lengths;
  Lengths.reserve(SymbolCount);
  while (Lengths.size() < SymbolCount) {
    const THuffmanResult Code = RunCodes.Decode(R);
    if (!Code.Valid || Code.OOB) return std::nullopt;
    std::size_t Repeat = 1;
    int Length = 0;
    // Codes 0 to 31 are literal lengths. Code 32 repeats the previous length 3 to 6 times, code 33
    // gives 3 to 10 zeros, and code 34 gives 11 to 138 zeros.
    if (Code.Value < 32) {
      Length = Code.Value;
    } else if (Code.Value == 32) {
      if (Lengths.empty()) return std::nullopt;
      Length = Lengths.back();
      Repeat = 3 + R.ReadBits(2);
    } else if (Code.Value == 33) {
      Repeat = 3 + R.ReadBits(3);
    } else {
      Repeat = 11 + R.ReadBits(7);
    }
    // A repeat that would go past SymbolCount is cut off there.
    for (std::size_t K = 0; K < Repeat && Lengths.size() < SymbolCount; ++K) Lengths.push_back(Length);
  }
  R.AlignToByte();
  return TableFromCodeLengths(Lengths);
}

}  // namespace

void TTextRegionSegment::readSegment(TJBIG2StreamDecoder& Decoder) {
  TStreamReader R(FData);
  ReadRegionInfo(R);
  const std::uint16_t Flags = R.ReadUInt16();
  TTextRegionParams P;
  P.SBHUFF = Flags & 1;
  P.SBREFINE = (Flags >> 1) & 1;
  P.LOG_SB_STRIPS = (Flags >> 2) & 3;
  P.REFCORNER = (Flags >> 4) & 3;
  P.TRANSPOSED = (Flags >> 6) & 1;
  P.SBCOMBOP = (Flags >> 7) & 3;
  P.SBDEFPIXEL = (Flags >> 9) & 1;
  P.SBDSOFFSET = (Flags >> 10) & 0x1F;
  // SBDSOFFSET is a signed 5-bit field: 17 becomes -15.
  if (P.SBDSOFFSET > 15) P.SBDSOFFSET -= 32;
  P.SBRTEMPLATE = (Flags >> 15) & 1;
  bool UserTable = false;
  if (P.SBHUFF) {
    const std::uint16_t H = R.ReadUInt16();
    auto Pick = [&](int Value, std::initializer_list<int> Standard) {
      const THuffmanTable* T = Select(Value, Standard);
      if (!T) UserTable = true;
      return T;
    };
    // A selection whose entry is 0, such as FS value 2, marks the region as using user tables.
    P.FS = Pick(H & 3, {6, 7, 0, 0});
    P.DS = Pick((H >> 2) & 3, {8, 9, 10, 0});
    P.DT = Pick((H >> 4) & 3, {11, 12, 13, 0});
    P.RDW = Pick((H >> 6) & 3, {14, 15, 0, 0});
    P.RDH = Pick((H >> 8) & 3, {14, 15, 0, 0});
    P.RDX = Pick((H >> 10) & 3, {14, 15, 0, 0});
    P.RDY = Pick((H >> 12) & 3, {14, 15, 0, 0});
    P.RSIZE = Pick((H >> 14) & 1, {1, 0});
  }
  // Only refinement template 0 has adaptive pixels.
  if (P.SBREFINE && P.SBRTEMPLATE == 0) {
    for (int I = 0; I < 2; ++I) {
      P.RATX[I] = R.ReadInt8();
      P.RATY[I] = R.ReadInt8();
    }
  }
  P.SBNUMINSTANCES = R.ReadUInt32();

  // The symbols of every referred-to symbol dictionary, in order.
  std::vector<TJBIG2Bitmap*> Symbols;
  for (std::size_t I = 0; I < FHeader.ReferredToSegments.size(); ++I) {
    if (auto* Dict = dynamic_cast<TSymbolDictionarySegment*>(&Decoder.ReferredSegment(*this, I))) {
      const auto& Exported = Dict->ExportedSymbols();
      if (Symbols.size() + Exported.size() > limits::kMaxJBIG2Symbols) throw EPDFError(ekLimit, "Too many JBIG2 symbols.");
      Symbols.insert(Symbols.end(), Exported.begin(), Exported.end());
    } else if (Decoder.ReferredSegment(*this, I).Header().Type() == stTables) {
      UserTable = true;
    }
  }
  P.SBSYMS = Symbols;
  // An immediate region whose instances are ORed onto 0 and which is ORed into the page
  // is drawn straight into the page, clipped to where the region lies there: the same
  // pixels without filling and composing a region-sized bitmap (often the whole page).
  TJBIG2Bitmap* Page = Decoder.getPageAsJBIG2Bitmap(0);
  // OR onto 0 followed by OR into the page sets the same pixels as drawing into the page directly.
  const bool Direct =
      Page && IsImmediate() && FRegion.CombinationOperator == coOr && P.SBCOMBOP == coOr && P.SBDEFPIXEL == 0;
  TJBIG2Bitmap* Bitmap = nullptr;
  TTextRegionTarget Target;
  if (Direct) {
    Decoder.Factory().Reserve(FRegion.Width, FRegion.Height);
    // Only the origin is clamped at 0. Clip keeps instances inside the region's width and height
    // from there.
    Target = {Page, std::max(FRegion.X, 0), std::max(FRegion.Y, 0), FRegion.Width, FRegion.Height};
  } else {
    Bitmap = Decoder.Factory().Create(FRegion.Width, FRegion.Height, P.SBDEFPIXEL);
    Target = TTextRegionTarget::Whole(*Bitmap);
  }
  auto Finish = [&] {
    if (Direct)  // what composing the region would have cost
      Decoder.Factory().Work(static_cast<std::uint64_t>(FRegion.Width) * FRegion.Height);
    else
      Deliver(Decoder, *Bitmap, false);
  };
  // The region stays at SBDEFPIXEL, or the page is left unchanged when drawing directly.
  if (UserTable) {
    // User-supplied Huffman tables are not interpreted: the instances cannot be decoded.
    Decoder.Warn("text region with user-supplied Huffman tables not decoded");
    Finish();
    return;
  }
  std::optional<THuffmanTable> SymbolCodes;
  std::unique_ptr<TArithmeticDecoder> Arith;
  std::unique_ptr<TTextRegionContexts> Contexts;
  if (P.SBHUFF) {
    // In Huffman mode the symbol ID code table comes right after the header fields.
    SymbolCodes = ReadSymbolIDTable(R, Symbols.size());
    if (!SymbolCodes) {
      Decoder.Warn("text region with a damaged symbol code table not decoded");
      Finish();
      return;
    }
    P.SymbolCodes = &*SymbolCodes;
  } else {
    // In arithmetic mode the symbol ID length comes from the symbol count, and the decoder starts
    // after the header.
    P.SBSYMCODELEN = CeilLog2(Symbols.size());
    Arith = std::make_unique<TArithmeticDecoder>(R.Rest(), Decoder.Factory());
    Contexts = std::make_unique<TTextRegionContexts>(P.SBSYMCODELEN);
  }
  // Each region starts with fresh refinement contexts.
  TArithmeticDecoderStats GRStats(kRefinementContexts);
  DecodeTextRegion(Target, P, R, Arith.get(), Contexts.get(), GRStats, Decoder.Factory());
  Finish();
}

}  // namespace rastelle::jbig2
