#include "pdf/render/PDFImageColorSpace.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"

namespace rastelle {
namespace {

constexpr int kMaxSpaceDepth = 4;  // Indexed over a named space over an alternate

std::uint8_t Byte(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V * 255), 0L, 255L)); }

TPDFColorValue Pack(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return TPDFColorValue{R} | (TPDFColorValue{G} << 8) | (TPDFColorValue{B} << 16);
}
TPDFColorValue PackRGBColor(const TPDFRGBColor& C) { return Pack(Byte(C.Red), Byte(C.Green), Byte(C.Blue)); }

TImageColorSpace DeviceByCount(int N) {
  TImageColorSpace cs;
  cs.Kind = N == 4 ? iskCMYK : N == 3 ? iskRGB : iskGray;
  cs.Components = N == 4 ? 4 : N == 3 ? 3 : 1;
  return cs;
}

std::string NameOf(TPDFObject* O) {
  auto* n = PDFAs<TPDFName>(PDFResolve(O));
  return n ? n->Value() : std::string();
}

double Num(TPDFArray* A, std::size_t I, double Default) {
  auto* n = A ? PDFResolveAs<TPDFNumeric>(A->Items(static_cast<std::int64_t>(I))) : nullptr;
  return n ? n->AsDouble() : Default;
}

TImageColorSpace FromName(const std::string& Name, TPDFDictionary* Resources, int Depth) {
  if (Name == "DeviceGray" || Name == "G" || Name == "CalGray") return DeviceByCount(1);
  if (Name == "DeviceRGB" || Name == "RGB" || Name == "CalRGB") return DeviceByCount(3);
  if (Name == "DeviceCMYK" || Name == "CMYK") return DeviceByCount(4);
  if (Resources) {
    auto* spaces = Resources->ValueAs<TPDFDictionary>("ColorSpace");
    if (spaces && spaces->FindValueByKeyName(Name)) return ResolveImageColorSpace(spaces->FindValueByKeyName(Name, true), nullptr, Depth + 1);
  }
  return DeviceByCount(1);
}

TImageColorSpace FromArray(TPDFArray& A, TPDFDictionary* Resources, int Depth) {
  const std::string family = NameOf(A.Items(0));
  if (family == "ICCBased") {
    auto* profile = PDFResolveAs<TPDFStream>(A.Items(1));
    TPDFDictionary* dict = profile ? profile->Dictionary() : nullptr;
    TImageColorSpace cs;
    if (dict && dict->FindValueByKeyName("Alternate") && Depth < kMaxSpaceDepth) {
      cs = ResolveImageColorSpace(dict->FindValueByKeyName("Alternate", true), Resources, Depth + 1);
    } else {
      cs = DeviceByCount(dict ? dict->IntValue("N", 3) : 3);
    }
    cs.Calibrated = true;
    return cs;
  }
  if (family == "CalGray" || family == "CalRGB") {
    TImageColorSpace cs = DeviceByCount(family == "CalGray" ? 1 : 3);
    cs.Calibrated = true;
    return cs;
  }
  if (family == "Lab") {
    TImageColorSpace cs;
    cs.Kind = iskLab;
    cs.Components = 3;
    if (auto* dict = PDFResolveAs<TPDFDictionary>(A.Items(1))) {
      auto* wp = dict->ValueAs<TPDFArray>("WhitePoint");
      cs.Lab.SetWhitePoint(Num(wp, 0, 0.9505), Num(wp, 1, 1), Num(wp, 2, 1.089));
      auto* range = dict->ValueAs<TPDFArray>("Range");
      cs.Lab.SetLabRange(Num(range, 0, -100), Num(range, 1, 100), Num(range, 2, -100), Num(range, 3, 100));
    } else {
      cs.Lab.SetLabRange(-100, 100, -100, 100);
    }
    return cs;
  }
  if ((family == "Indexed" || family == "I") && Depth < kMaxSpaceDepth) {
    TImageColorSpace cs;
    cs.Kind = iskIndexed;
    cs.Base = std::make_shared<TImageColorSpace>(ResolveImageColorSpace(A.Items(1), Resources, Depth + 1));
    if (!A.Items(1)) *cs.Base = DeviceByCount(3);  // a missing base reads the table as RGB
    cs.Hival = std::clamp(static_cast<int>(Num(&A, 2, 0)), 0, 255);
    TPDFObject* table = PDFResolve(A.Items(3));
    if (auto* s = PDFAs<TPDFString>(table)) cs.Lookup = s->AsString();
    if (auto* s = PDFAs<TPDFStream>(table)) cs.Lookup = s->GetDecodedStream();
    return cs;
  }
  if ((family == "Separation" || family == "DeviceN") && Depth < kMaxSpaceDepth) {
    TImageColorSpace cs;
    cs.Kind = family == "Separation" ? iskSeparation : iskDeviceN;
    auto* names = PDFResolveAs<TPDFArray>(A.Items(1));
    cs.Components = cs.Kind == iskSeparation ? 1 : std::clamp<int>(names ? static_cast<int>(names->Count()) : 1, 1, 32);
    cs.Alternate = std::make_shared<TImageColorSpace>(ResolveImageColorSpace(A.Items(2), Resources, Depth + 1));
    return cs;
  }
  if (family == "Pattern") return DeviceByCount(1);
  return FromName(family, Resources, Depth);
}

}  // namespace

TImageColorSpace ResolveImageColorSpace(TPDFObject* Value, TPDFDictionary* Resources, int Depth) {
  TPDFObject* v = PDFResolve(Value);
  TImageColorSpace cs;
  if (auto* name = PDFAs<TPDFName>(v)) cs = FromName(name->Value(), Resources, Depth);
  else if (auto* arr = PDFAs<TPDFArray>(v); arr && arr->Count() > 0) cs = FromArray(*arr, Resources, Depth);
  else return cs;
  cs.Named = true;
  return cs;
}

TPDFColorValue TImageColorSpace::Convert(const std::uint8_t* C, const TPDFColorManager& CM) const {
  switch (Kind) {
    case iskGray: return Pack(C[0], C[0], C[0]);
    case iskRGB: return Pack(C[0], C[1], C[2]);
    case iskCMYK:
      return PackRGBColor(CM.CMYK2RGB({C[0] / 255.0, C[1] / 255.0, C[2] / 255.0, C[3] / 255.0}));
    case iskLab: {
      const TPDFLabColor lab{C[0] * 100.0 / 255, Lab.LabRange.aMin + (Lab.LabRange.aMax - Lab.LabRange.aMin) * C[1] / 255.0,
                             Lab.LabRange.bMin + (Lab.LabRange.bMax - Lab.LabRange.bMin) * C[2] / 255.0};
      return PackRGBColor(Lab.Lab2RGB(lab));
    }
    case iskIndexed: return IndexedPalette(CM)[C[0]];
    case iskSeparation:
    case iskDeviceN: {
      // Without the space's tint transform four inks over a CMYK alternate are taken as the
      // process colours; any other inks are shown by their darkness.
      if (Alternate && Alternate->Kind == iskCMYK && Components == 4) return Alternate->Convert(C, CM);
      int sum = 0;
      for (int i = 0; i < Components; ++i) sum += C[i];
      const auto g = static_cast<std::uint8_t>(255 - std::min(255, sum));
      return Pack(g, g, g);
    }
  }
  return 0;
}

std::array<TPDFColorValue, 256> TImageColorSpace::IndexedPalette(const TPDFColorManager& CM) const {
  std::array<TPDFColorValue, 256> palette{};
  if (!Base || Base->Kind == iskIndexed) return palette;
  const auto n = static_cast<std::size_t>(Base->Components);
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t entry = std::min<std::size_t>(i, static_cast<std::size_t>(Hival));
    if ((entry + 1) * n > Lookup.size()) continue;  // black
    palette[i] = Base->Convert(reinterpret_cast<const std::uint8_t*>(Lookup.data()) + entry * n, CM);
  }
  return palette;
}

}  // namespace rastelle
