/*
 * Decodes a symbol dictionary segment. It reads the flags and adaptive pixels, collects the
 * symbols exported by referred-to dictionaries, then decodes the new symbols one height class at a
 * time, with the arithmetic decoder or with standard Huffman tables. New symbols are appended
 * after the imported ones, so their indexes follow on. The export run lengths then choose which
 * symbols later segments see, and the arithmetic contexts may be kept for a following dictionary.
 */
#include "pdf/codecs/JBIG2SymbolDictionary.h"

#include <optional>

#include "pdf/codecs/JBIG2Bitmap.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2HuffmanTables.h"
#include "pdf/codecs/JBIG2RefinementRegion.h"
#include "pdf/codecs/JBIG2StreamDecoder.h"
#include "pdf/codecs/JBIG2TextRegion.h"
#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle::jbig2 {

namespace {

struct TSymbolDictionaryFlags {
  // Bit 0 is SD_HUFF and bit 1 SD_REF_AGG. Two-bit fields at 2 and 4 pick the height and width
  // tables, and bits 10 and 11 hold the generic template. For example, flags 0x0001 mean Huffman
  // coding with standard tables 4, 2 and 1 and no refinement.
  explicit TSymbolDictionaryFlags(std::uint16_t F)
      : SD_HUFF(F & 1), SD_REF_AGG((F >> 1) & 1), SD_HUFF_DH((F >> 2) & 3), SD_HUFF_DW((F >> 4) & 3),
        SD_HUFF_BM_SIZE((F >> 6) & 1), SD_HUFF_AGG_INST((F >> 7) & 1), BITMAP_CC_USED((F >> 8) & 1),
        BITMAP_CC_RETAINED((F >> 9) & 1), SD_TEMPLATE((F >> 10) & 3), SD_R_TEMPLATE((F >> 12) & 1) {}
  bool SD_HUFF, SD_REF_AGG;
  int SD_HUFF_DH, SD_HUFF_DW;
  bool SD_HUFF_BM_SIZE, SD_HUFF_AGG_INST, BITMAP_CC_USED, BITMAP_CC_RETAINED;
  int SD_TEMPLATE, SD_R_TEMPLATE;
};

// Rows of ceil(Width / 8) bytes, most significant bit first; bytes the data lacks read
// as 0.
void ReadUncompressed(TStreamReader& R, TJBIG2Bitmap& B) {
  // Each row is rounded up to whole bytes: a width of 10 gives 2 bytes per row, so 5 rows take 10
  // bytes.
  const std::size_t Stride = (static_cast<std::size_t>(B.Width()) + 7) / 8;
  const std::size_t Bytes = Stride * static_cast<std::size_t>(B.Height());
  if (Bytes == 0) return;
  const std::span<const std::uint8_t> Rest = R.Rest();
  if (Rest.size() >= Bytes) {
    B.SetFromPacked(Rest.subspan(0, Bytes), Stride);
  } else {
    std::vector<std::uint8_t> Padded(Rest.begin(), Rest.end());
    Padded.resize(Bytes, 0);
    B.SetFromPacked(Padded, Stride);
  }
  // Skipping past the end clamps the position and sets the overrun flag, which the Huffman loop
  // sees through Failed.
  R.SkipBytes(Bytes);
}

}  // namespace

void TSymbolDictionarySegment::readSegment(TJBIG2StreamDecoder& Decoder) { Decode(Decoder); }

void TSymbolDictionarySegment::Decode(TJBIG2StreamDecoder& Decoder) {
  TJBIG2BitmapFactory& Factory = Decoder.Factory();
  TStreamReader R(FData);
  const TSymbolDictionaryFlags F(R.ReadUInt16());
  TGenericRegionParams GP;
  GP.GBTemplate = F.SD_TEMPLATE;
  if (!F.SD_HUFF) {
    // Template 0 has four adaptive pixels and the other templates have one. Huffman-coded
    // dictionaries store none.
    for (int I = 0; I < (F.SD_TEMPLATE == 0 ? 4 : 1); ++I) {
      GP.ATX[I] = R.ReadInt8();
      GP.ATY[I] = R.ReadInt8();
    }
  }
  int RATX[2] = {-1, -1}, RATY[2] = {-1, -1};
  // Refinement template 1 has no adaptive pixels, so RATX and RATY keep -1.
  if (F.SD_REF_AGG && F.SD_R_TEMPLATE == 0) {
    for (int I = 0; I < 2; ++I) {
      RATX[I] = R.ReadInt8();
      RATY[I] = R.ReadInt8();
    }
  }
  const std::uint32_t NumExported = R.ReadUInt32();
  const std::uint32_t NumNew = R.ReadUInt32();
  // A truncated header decodes nothing and leaves FExported empty.
  if (R.BufferOverrun()) return;

  // Imported symbols: the exports of the referred-to dictionaries, in order.
  std::vector<TJBIG2Bitmap*> Symbols;
  const TSymbolDictionarySegment* LastDictionary = nullptr;
  for (std::size_t I = 0; I < FHeader.ReferredToSegments.size(); ++I) {
    // Referred-to segments that are not symbol dictionaries add no symbols. ReferredSegment throws
    // when a referred number has no segment.
    if (auto* D = dynamic_cast<TSymbolDictionarySegment*>(&Decoder.ReferredSegment(*this, I))) {
      if (Symbols.size() + D->FExported.size() > limits::kMaxJBIG2Symbols) throw EPDFError(ekLimit, "Too many JBIG2 symbols.");
      Symbols.insert(Symbols.end(), D->FExported.begin(), D->FExported.end());
      LastDictionary = D;
    }
  }
  const std::size_t NumInput = Symbols.size();
  // Writing the test as a subtraction keeps NumInput + NumNew from overflowing, because the loop
  // above already keeps NumInput within the limit.
  if (NumNew > limits::kMaxJBIG2Symbols - NumInput) throw EPDFError(ekLimit, "Too many JBIG2 symbols.");

  const THuffmanTable *DH = nullptr, *DW = nullptr, *BMSIZE = nullptr, *AGGINST = nullptr;
  if (F.SD_HUFF) {
    // Any selector other than 0 or 1 leaves nullptr, which means a user-supplied table. Such a
    // dictionary is skipped with a warning and exports nothing.
    DH = F.SD_HUFF_DH == 0 ? &StandardHuffmanTable(4) : F.SD_HUFF_DH == 1 ? &StandardHuffmanTable(5) : nullptr;
    DW = F.SD_HUFF_DW == 0 ? &StandardHuffmanTable(2) : F.SD_HUFF_DW == 1 ? &StandardHuffmanTable(3) : nullptr;
    BMSIZE = F.SD_HUFF_BM_SIZE ? nullptr : &StandardHuffmanTable(1);
    AGGINST = F.SD_HUFF_AGG_INST ? nullptr : &StandardHuffmanTable(1);
    if (!DH || !DW || !BMSIZE || !AGGINST) {
      Decoder.Warn("symbol dictionary with user-supplied Huffman tables not decoded");
      return;
    }
  }

  // Arithmetic contexts, taken over from the last referred-to dictionary when asked.
  TArithmeticDecoderStats GBStats(kGenericContexts), GRStats(kRefinementContexts);
  // Contexts are carried over only when the flag is set and a referred-to dictionary exists.
  // Otherwise they start fresh.
  if (F.BITMAP_CC_USED && LastDictionary) {
    if (LastDictionary->FRetainedGeneric) GBStats = *LastDictionary->FRetainedGeneric;
    if (LastDictionary->FRetainedRefinement) GRStats = *LastDictionary->FRetainedRefinement;
  }
  std::optional<TArithmeticDecoder> Arith;
  // The arithmetic decoder starts right after the header fields. In Huffman mode everything is
  // read through R.
  if (!F.SD_HUFF) Arith.emplace(R.Rest(), Factory);
  TIntegerDecoder IADH, IADW, IAEX, IAAI;
  // CodeLength is the bit width of any symbol index. With 3 imported and 5 new symbols, a count of
  // 8 gives 3.
  const int CodeLength = CeilLog2(NumInput + NumNew);
  std::unique_ptr<TTextRegionContexts> TextContexts;
  if (F.SD_REF_AGG && !F.SD_HUFF) TextContexts = std::make_unique<TTextRegionContexts>(CodeLength);

  auto Value = [&](const THuffmanTable* Table, TIntegerDecoder& Integer) -> std::optional<std::int32_t> {
    if (!F.SD_HUFF) return Integer.Decode(*Arith);
    const THuffmanResult Res = Table->Decode(R);
    if (!Res.Valid || Res.OOB) return std::nullopt;
    return Res.Value;
  };
  // Only Huffman decoding reads through R, so R's overrun flag means nothing under arithmetic
  // coding.
  auto Failed = [&] { return F.SD_HUFF && R.BufferOverrun(); };

  std::vector<int> NewWidths;
  std::int64_t HCHeight = 0;
  std::uint32_t Decoded = 0;
  while (Decoded < NumNew) {
    const auto HCDH = Value(DH, IADH);
    if (!HCDH || Failed()) break;
    HCHeight += *HCDH;
    // A height class below 0 or above 0xFFFFFF ends decoding. The missing symbols are filled with
    // empty ones afterwards.
    if (HCHeight < 0 || HCHeight > 0xFFFFFF) break;
    std::int64_t SymWidth = 0, TotWidth = 0;
    const std::uint32_t FirstOfClass = Decoded;
    for (;;) {
      Factory.Work(1);
      const auto DWValue = Value(DW, IADW);
      if (!DWValue) break;  // OOB: the height class ends
      // The check comes after the width read, so an OOB right after the last announced symbol
      // still ends the class normally. A further width means the data is damaged.
      if (Decoded >= NumNew || Failed()) {
        // Setting Decoded past NumNew is the signal that breaks out of both loops.
        Decoded = NumNew + 1;  // more symbols than announced: damaged
        break;
      }
      SymWidth += *DWValue;
      // Width deltas 5, 2 and -1 give widths 5, 7 and 6, and a running TotWidth of 18 for the
      // collective bitmap.
      TotWidth += SymWidth;
      if (SymWidth < 0 || TotWidth > 0x7FFFFFFF) {
        Decoded = NumNew + 1;
        break;
      }
      // Huffman coding without refinement only records widths here. Those bitmaps are cut from one
      // collective bitmap after the class ends.
      if (!F.SD_HUFF || F.SD_REF_AGG) {
        TJBIG2Bitmap* Symbol = nullptr;
        if (!F.SD_REF_AGG) {
          Symbol = Factory.Create(SymWidth, HCHeight);
          DecodeGenericRegion(*Symbol, GP, *Arith, GBStats);
        } else {
          const auto Instances = Value(AGGINST, IAAI);
          if (!Instances || Failed()) {
            Decoded = NumNew + 1;
            break;
          }
          Symbol = Factory.Create(SymWidth, HCHeight);
          // With several instances the symbol is built as a text region over all symbols so far,
          // including new symbols of this dictionary.
          if (*Instances > 1) {
            TTextRegionParams TP;
            TP.SBHUFF = F.SD_HUFF;
            TP.SBREFINE = true;
            TP.SBNUMINSTANCES = static_cast<std::uint32_t>(*Instances);
            TP.SBSYMS = Symbols;
            TP.SBSYMCODELEN = CodeLength;
            TP.SBRTEMPLATE = F.SD_R_TEMPLATE;
            TP.RATX[0] = RATX[0], TP.RATX[1] = RATX[1], TP.RATY[0] = RATY[0], TP.RATY[1] = RATY[1];
            TP.FS = &StandardHuffmanTable(6);
            TP.DS = &StandardHuffmanTable(8);
            TP.DT = &StandardHuffmanTable(11);
            TP.RDW = TP.RDH = TP.RDX = TP.RDY = &StandardHuffmanTable(15);
            TP.RSIZE = &StandardHuffmanTable(1);
            DecodeTextRegion(TTextRegionTarget::Whole(*Symbol), TP, R, Arith ? &*Arith : nullptr, TextContexts.get(),
                             GRStats, Factory);
          } else {
            // One refined symbol: its ID and offsets, then the refinement.
            std::uint32_t ID;
            std::int64_t RDX, RDY, BMSize = 0;
            if (F.SD_HUFF) {
              // In Huffman mode the ID is a plain CodeLength-bit field. The offsets come from
              // table 15, and BMSize is the byte length of the refinement data that follows.
              ID = R.ReadBits(CodeLength);
              RDX = StandardHuffmanTable(15).Decode(R).Value;
              RDY = StandardHuffmanTable(15).Decode(R).Value;
              BMSize = StandardHuffmanTable(1).Decode(R).Value;
              R.AlignToByte();
            } else {
              ID = TextContexts->IAID.Decode(*Arith);
              RDX = TextContexts->IARDX.Decode(*Arith).value_or(0);
              RDY = TextContexts->IARDY.Decode(*Arith).value_or(0);
            }
            if (Failed()) {
              Decoded = NumNew + 1;
              break;
            }
            const std::size_t Start = R.Position();
            // An ID beyond the known symbols skips the refinement, and the symbol is added as
            // created.
            if (ID < Symbols.size()) {
              TRefinementParams RP;
              RP.GRTemplate = F.SD_R_TEMPLATE;
              RP.Reference = Symbols[ID];
              RP.DX = ReferenceOffset(RDX);
              RP.DY = ReferenceOffset(RDY);
              RP.ATX[0] = RATX[0], RP.ATX[1] = RATX[1], RP.ATY[0] = RATY[0], RP.ATY[1] = RATY[1];
              if (F.SD_HUFF) {
                TArithmeticDecoder Local(R.Rest(), Factory);
                DecodeRefinementRegion(*Symbol, RP, Local, GRStats);
              } else {
                DecodeRefinementRegion(*Symbol, RP, *Arith, GRStats);
              }
            }
            if (F.SD_HUFF) R.Seek(Start + static_cast<std::size_t>(BMSize));
          }
        }
        Symbols.push_back(Symbol);
      } else {
        NewWidths.push_back(static_cast<int>(SymWidth));
      }
      ++Decoded;
    }
    // Damage ends all decoding, and the missing symbols are filled with empty ones.
    if (Decoded > NumNew) break;
    if (F.SD_HUFF && !F.SD_REF_AGG) {
      // The height class as one collective bitmap, cut into its symbols.
      const THuffmanResult Size = BMSIZE->Decode(R);
      R.AlignToByte();
      if (!Size.Valid) break;
      TJBIG2Bitmap& Collective = *Factory.Create(TotWidth, HCHeight);
      if (Size.Value == 0) {
        ReadUncompressed(R, Collective);
      } else {
        const std::size_t Start = R.Position();
        // The MMR data is clipped to the bytes that remain.
        DecodeGenericMMR(Collective, R.Rest().subspan(0, std::min<std::size_t>(R.Remaining(), static_cast<std::uint32_t>(Size.Value))));
        R.Seek(Start + static_cast<std::uint32_t>(Size.Value));
      }
      int X = 0;
      // NewWidths is indexed from the start of the class. Widths 5, 7 and 6 give slices at x 0, 5
      // and 12.
      for (std::uint32_t I = FirstOfClass; I < Decoded; ++I) {
        const int W = NewWidths[I - FirstOfClass];
        TJBIG2Bitmap* Symbol = Factory.Create(W, HCHeight);
        Collective.GetSlice(X, 0, *Symbol);
        X += W;
        Symbols.push_back(Symbol);
      }
      // The slices are separate bitmaps, so the collective one is released after cutting.
      Factory.Release(Collective);
      NewWidths.clear();
    }
    if (Failed()) break;
  }
  // Symbols that never arrived are empty, so that indexes stay right.
  while (Symbols.size() < NumInput + NumNew) Symbols.push_back(Factory.Create(0, 0));

  // Export flags: run lengths alternately not exported and exported.
  std::vector<TJBIG2Bitmap*> Exported;
  // The first run counts symbols that are not exported.
  bool Export = false;
  std::size_t Index = 0;
  // Runs of length 0 are legal but never more often than there are symbols.
  for (std::size_t Runs = 0; Index < Symbols.size() && Runs <= 2 * Symbols.size() + 2; ++Runs) {
    Factory.Work(1);
    std::optional<std::int32_t> Run;
    if (F.SD_HUFF) {
      const THuffmanResult Res = StandardHuffmanTable(1).Decode(R);
      if (Res.Valid && !Res.OOB) Run = Res.Value;
    } else {
      Run = IAEX.Decode(*Arith);
    }
    // OOB or a negative run ends the flags, and the symbols after it stay unexported.
    if (!Run || *Run < 0) break;
    const std::size_t End = std::min(Symbols.size(), Index + static_cast<std::size_t>(*Run));
    if (Export) Exported.insert(Exported.end(), Symbols.begin() + static_cast<std::ptrdiff_t>(Index), Symbols.begin() + static_cast<std::ptrdiff_t>(End));
    Index = End;
    Export = !Export;
  }
  // Only the first NumExported exported symbols are kept.
  if (Exported.size() > NumExported) Exported.resize(NumExported);
  FExported = std::move(Exported);
  // The contexts are copied as they stand after all symbols have been decoded.
  if (F.BITMAP_CC_RETAINED) {
    FRetainedGeneric = std::make_unique<TArithmeticDecoderStats>(GBStats);
    FRetainedRefinement = std::make_unique<TArithmeticDecoderStats>(GRStats);
  }
}

}  // namespace rastelle::jbig2
