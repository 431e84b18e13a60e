/*
 * Holds a stream's dictionary and stored bytes and decodes them on demand: FilterChain turns
 * Filter and DecodeParms (or DP) into steps, and Decode runs the general filters in order under a
 * size bound and the page budget. The setters keep Length and the filter entries in step with the
 * bytes, and output writes the stored bytes as they are.
 */
#include "pdf/core/PDFStream.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <iterator>
#include <vector>

#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFTextString.h"
#include "pdf/core/StreamFilters.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {

namespace {

// One reference resolved through Lookup when given, else through the arena.
TPDFObject* Follow(TPDFObject* O, const TPDFIndObjLookup* Lookup) {
  auto* R = PDFAs<TPDFIndRef>(O);
  if (!R) return O;
  // With Lookup given, an empty function resolves every reference to nullptr instead of falling
  // back to the arena.
  if (Lookup) return *Lookup ? (*Lookup)(R->ObjNum(), R->GenNum()) : nullptr;
  return R->Obj();
}

TFilterParams ReadParams(const TPDFDictionary& P) {
  TFilterParams R;
  // Each missing key takes its default, so an empty parameter dictionary means predictor 1, one
  // colour, 8 bits and one column.
  R.Predictor = P.IntValue("Predictor", 1);
  R.Colors = P.IntValue("Colors", 1);
  R.BitsPerComponent = P.IntValue("BitsPerComponent", 8);
  R.Columns = P.IntValue("Columns", 1);
  R.EarlyChange = P.IntValue("EarlyChange", 1);
  return R;
}

struct TFilterStep {
  std::string_view Name;
  const TPDFDictionary* Params = nullptr;
};

std::vector<TFilterStep> FilterChain(const TPDFDictionary& D, const TPDFIndObjLookup* Lookup) {
  std::vector<TFilterStep> Steps;
  TPDFObject* Filter = Follow(D.FindValueByKeyName("Filter"), Lookup);
  if (const auto* N = PDFAs<TPDFName>(Filter)) {
    Steps.push_back({N->Value()});
  } else if (const auto* A = PDFAs<TPDFArray>(Filter)) {
    for (TPDFObject* Item : A->ItemList())
      if (const auto* N = PDFAs<TPDFName>(Follow(Item, Lookup))) Steps.push_back({N->Value()});
  }
  if (Steps.empty()) return Steps;
  TPDFObject* Parms = D.FindValueByKeyName("DecodeParms");
  if (!Parms) Parms = D.FindValueByKeyName("DP");
  Parms = Follow(Parms, Lookup);
  if (const auto* P = PDFAs<TPDFDictionary>(Parms)) {
    // A single dictionary goes to the first filter only; an array is matched by position, and
    // steps past its end or with non-dictionary items get no parameters.
    Steps[0].Params = P;
  } else if (const auto* A = PDFAs<TPDFArray>(Parms)) {
    // An element that is a reference to a dictionary is followed too: writers do emit
    // those, and ignoring them would leave a predictor undone.
    for (std::size_t I = 0; I < Steps.size() && I < A->Count(); ++I)
      Steps[I].Params = PDFAs<TPDFDictionary>(Follow(A->Items(static_cast<std::int64_t>(I)), Lookup));
  }
  return Steps;
}

// The most the filters of a stream of Encoded bytes may make: a chain that expands its
// input more than limits::kMaxDecodeRatio times is a bomb and is cut there.
std::size_t DecodedSizeBound(std::size_t Encoded, std::size_t MaxOutput) {
  // Done in 64 bits so Encoded times the ratio cannot wrap; kMinBombBytes lets even a tiny stream
  // expand up to that floor.
  const std::uint64_t byRatio = std::max<std::uint64_t>(limits::kMinBombBytes, std::uint64_t{Encoded} * limits::kMaxDecodeRatio);
  return static_cast<std::size_t>(std::min<std::uint64_t>(MaxOutput, byRatio));
}

std::string Decode(const TPDFStream& S, const TPDFIndObjLookup* Lookup, std::size_t MaxOutput) {
  std::vector<TFilterStep> Steps = FilterChain(*S.Dictionary(), Lookup);
  if (Steps.empty()) return S.Stream();
  // Filters past kMaxFilterChain are dropped, not applied.
  if (Steps.size() > limits::kMaxFilterChain) Steps.resize(limits::kMaxFilterChain);
  const std::size_t bound = DecodedSizeBound(S.Stream().size(), MaxOutput);
  // On a page being rendered the decoded bytes count against the page's budget: a stage
  // stops one byte past what the page may still take, so a bomb is caught before it has
  // filled the memory.
  const std::uint64_t left = PageBytesLeft();
  // UINT64_MAX is passed through so that adding one cannot wrap to zero; with 500 bytes left a
  // stage may make 501, enough to show that the budget was passed.
  const std::size_t cap = static_cast<std::size_t>(std::min<std::uint64_t>(bound, left == UINT64_MAX ? left : left + 1));
  std::string Data = S.Stream();
  bool decoded = false;
  for (const TFilterStep& Step : Steps) {
    const TFilterKind Kind = StreamFilterKindFromName(Step.Name);
    // These steps leave the data untouched; a chain of only such filters returns the stored bytes
    // uncharged.
    if (IsImageFilter(Kind) || Kind == fkCrypt || Kind == fkUnknown) continue;
    Data = DecodeFilter(Kind, Data, Step.Params ? ReadParams(*Step.Params) : TFilterParams{}, cap);
    decoded = true;
    // Charging right after the stage that passed the budget stops the chain before any later stage
    // runs.
    if (Data.size() > left) ChargePageBytes(Data.size(), "decoded stream data");
    // Reaching the bound throws only when the ratio, not MaxOutput, set it and a page budget is
    // active; otherwise the data is simply cut at the bound.
    if (Data.size() >= bound && bound < MaxOutput && left != UINT64_MAX)
      throw EPageTooLarge("Page too large: a stream of " + std::to_string(S.Stream().size()) +
                          " bytes expands more than " + std::to_string(limits::kMaxDecodeRatio) +
                          " times (a decompression bomb)");
  }
  if (decoded) ChargePageBytes(Data.size(), "decoded stream data");
  return Data;
}

}  // namespace

void TPDFStream::SetDict(TPDFDictionary* Dict) {
  if (!Dict || &Dict->Owner() != &Owner()) return;
  FDictionary = Dict;
  Changed();
}

void TPDFStream::SetStream(std::string Data) {
  FStream = std::move(Data);
  // Each call adds a new numeric object to the arena for Length.
  FDictionary->Add("Length", Owner().NewNumeric(static_cast<double>(FStream.size())));
  Changed();
}

void TPDFStream::SetTo(std::string_view Data, bool Compress) {
  // Both branches drop DecodeParms and DP, since old predictor parameters would otherwise be
  // applied to the new bytes.
  FDictionary->DeleteEntryByKeyName("DecodeParms");
  FDictionary->DeleteEntryByKeyName("DP");
  if (Compress) {
    FDictionary->Add("Filter", Owner().NewCommonName("FlateDecode"));
    SetStream(FlateEncode(Data));
  } else {
    FDictionary->DeleteEntryByKeyName("Filter");
    SetStream(std::string(Data));
  }
}

bool TPDFStream::ReadFromStream(std::istream& In, bool Deflate) {
  // Only bad() counts as failure here; reaching the end of In is the normal way out.
  std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) return false;
  SetTo(Data, Deflate);
  return true;
}

std::string TPDFStream::GetDecodedStream() const { return Decode(*this, nullptr, limits::kMaxDecodedStreamBytes); }

std::string TPDFStream::GetDecodedStream(std::size_t MaxBytes) const { return Decode(*this, nullptr, MaxBytes); }

std::string TPDFStream::GetDecodedStreamWithLookup(const TPDFIndObjLookup& Lookup) const {
  return Decode(*this, &Lookup, limits::kMaxDecodedStreamBytes);
}

std::u16string TPDFStream::GetDecodedTextStream() const { return DecodePDFTextString(GetDecodedStream()); }

// An empty stream in the given arena; no dictionary entries or bytes are carried over.
TPDFObject* TPDFStream::Create(TPDFStructure& Owner) const { return Owner.NewStreamWithDict(nullptr, {}); }

void TPDFStream::ForEachChild(const std::function<void(TPDFObject*)>& Fn) const { Fn(FDictionary); }

void TPDFStream::OutputAt(std::string& Out, int Depth) const {
  // The dictionary comes first, one level deeper, then the stored and still encoded bytes between
  // the keywords.
  FDictionary->OutputAt(Out, Depth + 1);
  Out += "stream\n";
  Out += FStream;
  Out += "\nendstream";
}

}  // namespace rastelle
