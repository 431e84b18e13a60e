/*
 * Implements the tree walks over direct children and the serialisation and conversions of the
 * scalar classes. WalkTree keeps a seen-set and a depth cap, and HasChanged, ShiftIndRef,
 * PDFForEachStringAndStream and PDFMarkUnchanged all run through it. Purge has a walk of its own
 * that gathers an object's children before the arena frees it. Output hands the virtual OutputAt a
 * depth, which the scalars ignore, and numbers are written by AppendPDFNumber using the arena's
 * PDFPrecNum decimals.
 */
#include "pdf/core/PDFObject.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "pdf/core/PDFChars.h"
#include "pdf/core/PDFError.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFTextString.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// Visits every object reachable through direct children of O once. Shared children
// (the editing API allows them) are visited once, so a walk never repeats work or applies
// a change twice; depth is bounded so that a cycle cannot run the stack out.
template <class Fn>
void WalkFrom(TPDFObject* O, int Depth, std::unordered_set<const TPDFObject*>& Seen, const Fn& Visit) {
  // The seen check comes before Visit, so a shared child is visited only once; past
  // kMaxObjectNesting the walk stops without reporting anything.
  if (!O || Depth > limits::kMaxObjectNesting || !Seen.insert(O).second) return;
  Visit(*O);
  O->ForEachChild([&](TPDFObject* C) { WalkFrom(C, Depth + 1, Seen, Visit); });
}

template <class Fn>
void WalkTree(TPDFObject* O, const Fn& Visit) {
  std::unordered_set<const TPDFObject*> Seen;
  WalkFrom(O, 0, Seen, Visit);
}

// Children are taken before the object is freed; an object met again (shared, or freed
// already) is not touched twice.
void PurgeAt(TPDFObject* O, int Depth, std::unordered_set<const TPDFObject*>& Seen) {
  if (!O || Depth > limits::kMaxObjectNesting || !Seen.insert(O).second) return;
  std::vector<TPDFObject*> Children;
  O->ForEachChild([&](TPDFObject* C) { Children.push_back(C); });
  // When the arena keeps O (a common name, or an object held elsewhere), its children are left
  // alone; they were gathered first because O may no longer exist once it has been removed.
  if (!O->Owner().RemoveObject(O)) return;
  for (TPDFObject* C : Children) PurgeAt(C, Depth + 1, Seen);
}

}  // namespace

void TPDFObject::Own(std::int32_t ObjNum, std::int32_t GenNum) noexcept {
  FIsIndirect = true;
  FIndObjNum = ObjNum;
  FIndGenNum = GenNum;
}

bool TPDFObject::HasChanged() const {
  bool Any = false;
  // const_cast: the walk only reads.
  WalkTree(const_cast<TPDFObject*>(this), [&](TPDFObject& O) { Any = Any || O.FChanged; });
  return Any;
}

std::string TPDFObject::Output() const {
  std::string Out;
  OutputAt(Out, 0);
  return Out;
}

void TPDFObject::Purge() {
  std::unordered_set<const TPDFObject*> Seen;
  PurgeAt(this, 0, Seen);
}

void TPDFObject::ShiftIndRef(std::int32_t Offset) {
  WalkTree(this, [&](TPDFObject& O) {
    // The sum is taken in unsigned arithmetic so that it wraps rather than overflowing a signed
    // value; for example, ObjNum 5 with Offset -2 gives 3.
    if (auto* R = PDFAs<TPDFIndRef>(&O)) R->SetTo(static_cast<std::int32_t>(static_cast<std::uint32_t>(R->ObjNum()) + static_cast<std::uint32_t>(Offset)), R->GenNum());
  });
}

bool TPDFObject::HasChild(const TPDFObject* Child) const {
  bool Found = false;
  // Only pointer identity among direct children counts; a child whose value is equal does not
  // match.
  if (Child) ForEachChild([&](TPDFObject* C) { Found = Found || C == Child; });
  return Found;
}

TPDFObject* PDFResolve(TPDFObject* O) {
  // Only one step is taken: a reference whose target is itself a reference returns that inner
  // reference.
  if (auto* R = PDFAs<TPDFIndRef>(O)) return R->Obj();
  return O;
}

void PDFForEachStringAndStream(TPDFObject* Root, const std::function<void(TPDFObject&, std::string&)>& Fn) {
  WalkTree(Root, [&](TPDFObject& O) {
    // RawValue and RawStream give write access without setting the changed flag.
    if (auto* S = PDFAs<TPDFString>(&O)) Fn(O, S->RawValue());
    else if (auto* St = PDFAs<TPDFStream>(&O)) Fn(O, St->RawStream());
  });
}

void PDFMarkUnchanged(TPDFObject* Root) {
  WalkTree(Root, [](TPDFObject& O) { O.SetChanged(false); });
}

void AppendPDFNumber(std::string& Out, double Value, int Decimals) {
  // NaN and infinities have no PDF form and are written as 0.
  if (!std::isfinite(Value)) {
    Out += '0';
    return;
  }
  if (Decimals > 17) Decimals = 17;  // beyond what a double carries
  // With Decimals 3, the value 1.23456 scales to 1234.56 and rounds to 1235.
  const double Scaled = std::nearbyint(Decimals > 0 ? Value * std::pow(10.0, Decimals) : Value);
  char Buf[400];
  // Values that round to zero at this precision, such as -0.0004 with 3 decimals, are written as
  // an unsigned 0.
  if (Scaled == 0) {
    Out += '0';
    return;
  }
  // 9e18 lies below the int64 maximum (about 9.22e18), so the cast further down cannot overflow.
  if (std::fabs(Scaled) >= 9.0e18) {
    // Beyond 64-bit integers: the fixed form of the value itself, trimmed the same way.
    auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::fixed, Decimals > 0 ? Decimals : 0);
    if (Ec != std::errc()) {
      Out += '0';
      return;
    }
    std::string_view Text(Buf, static_cast<std::size_t>(End - Buf));
    // Zeros are trimmed only after a point; otherwise a result such as "100" would lose its
    // digits.
    if (Text.find('.') != std::string_view::npos) {
      while (Text.back() == '0') Text.remove_suffix(1);
      if (Text.back() == '.') Text.remove_suffix(1);
    }
    Out += Text;
    return;
  }
  const auto Int = static_cast<std::int64_t>(Scaled);
  // A Decimals of zero or below has been treated as no scaling, so Scaled is simply the rounded
  // value.
  if (Decimals <= 0) {
    auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, Int);
    Out.append(Buf, End);
    return;
  }
  if (Int < 0) Out += '-';
  const std::uint64_t Mag = Int < 0 ? 0 - static_cast<std::uint64_t>(Int) : static_cast<std::uint64_t>(Int);
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, Mag);
  std::string_view Digits(Buf, static_cast<std::size_t>(End - Buf));
  const auto D = static_cast<std::size_t>(Decimals);
  // The last D digits are the fraction: Int 1235 with D 3 gives "1" and "235", written as 1.235.
  std::string_view IntPart = Digits.size() > D ? Digits.substr(0, Digits.size() - D) : std::string_view();
  std::string_view Frac = Digits.size() > D ? Digits.substr(Digits.size() - D) : Digits;
  // These leading zeros are counted before trailing zeros are trimmed: Int 5 with D 3 gives Frac
  // "5" and two leading zeros, written as 0.005.
  const std::size_t LeadingZeros = D - Frac.size();
  while (!Frac.empty() && Frac.back() == '0') Frac.remove_suffix(1);
  // Int 1200 with D 3 is written as 1.2, and Int 1000 as 1, because the emptied fraction drops the
  // point.
  if (IntPart.empty()) Out += '0';
  else Out += IntPart;
  if (!Frac.empty()) {
    Out += '.';
    Out.append(LeadingZeros, '0');
    Out += Frac;
  }
}

// --- scalars -------------------------------------------------------------------

TPDFObject* TPDFNull::Create(TPDFStructure& Owner) const { return Owner.NewNull(); }
void TPDFNull::OutputAt(std::string& Out, int) const { Out += "null"; }

TPDFObject* TPDFBoolean::Create(TPDFStructure& Owner) const { return Owner.NewBoolean(false); }
void TPDFBoolean::OutputAt(std::string& Out, int) const { Out += FValue ? "true" : "false"; }

std::int32_t TPDFNumeric::AsInteger() const noexcept {
  if (std::isnan(FValue)) return 0;
  const double R = std::nearbyint(FValue);  // the default rounding mode: ties to even
  if (R <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (R >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(R);
}
std::optional<std::int64_t> TPDFNumeric::AsWholeNumber() const noexcept {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  // Below 2^53 every whole double is exact, and the cast truncates toward zero: 3.9 gives 3 and
  // -3.9 gives -3.
  if (!(std::fabs(FValue) < kLimit)) return std::nullopt;  // NaN fails as well
  return static_cast<std::int64_t>(FValue);
}
TPDFObject* TPDFNumeric::Create(TPDFStructure& Owner) const { return Owner.NewNumeric(0); }
void TPDFNumeric::OutputAt(std::string& Out, int) const { AppendPDFNumber(Out, FValue, Owner().PDFPrecNum); }

std::u16string TPDFString::AsTextString() const { return DecodePDFTextString(FValue); }
void TPDFString::SetToTextString(std::u16string_view Text) { SetTo(EncodePDFTextString(Text), smLiteral); }
TPDFObject* TPDFString::Create(TPDFStructure& Owner) const { return Owner.NewString({}); }
void TPDFString::OutputAt(std::string& Out, int) const {
  if (FMode == smHex) {
    Out.reserve(Out.size() + FValue.size() * 2 + 2);
    Out += '<';
    for (unsigned char C : FValue) {
      Out += PDFHexDigit(C >> 4);
      Out += PDFHexDigit(C);
    }
    Out += '>';
    return;
  }
  Out += '(';
  // Only the controls listed, the parentheses and the backslash are escaped; every other byte,
  // including bytes above 127, is written as it is.
  for (char C : FValue) {
    switch (C) {
      case '\b': Out += "\\b"; break;
      case '\t': Out += "\\t"; break;
      case '\n': Out += "\\n"; break;
      case '\f': Out += "\\f"; break;
      case '\r': Out += "\\r"; break;
      case '(': Out += "\\("; break;
      case ')': Out += "\\)"; break;
      case '\\': Out += "\\\\"; break;
      default: Out += C;
    }
  }
  Out += ')';
}

TPDFObject* TPDFName::Create(TPDFStructure& Owner) const { return Owner.NewName({}); }
void TPDFName::OutputAt(std::string& Out, int) const {
  Out += '/';
  for (unsigned char C : FValue) {
    // Whitespace, controls, bytes from 127 up, delimiters and '#' itself become #xx, so that
    // reading the name back restores the same bytes; a space, for instance, is written as #20.
    const bool Escape = C <= 32 || C >= 127 || C == '#' || C == '%' || C == '(' || C == ')' || C == '/' ||
                        C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}';
    if (Escape) {
      Out += '#';
      Out += PDFHexDigit(C >> 4);
      Out += PDFHexDigit(C);
    } else {
      Out += static_cast<char>(C);
    }
  }
}

// Each call resolves the reference again through the arena's lookup; no pointer is cached.
TPDFObject* TPDFIndRef::Obj() const { return Owner().LookupIndObj(FObjNum, FGenNum); }
TPDFObject* TPDFIndRef::Create(TPDFStructure& Owner) const { return Owner.NewIndirectRef(0, 0); }
void TPDFIndRef::OutputAt(std::string& Out, int) const {
  char Buf[16];
  // Sixteen bytes hold any int32 in decimal, which is eleven characters at most.
  Out.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, FObjNum).ptr);
  Out += ' ';
  Out.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, FGenNum).ptr);
  Out += " R";
}

}  // namespace rastelle
