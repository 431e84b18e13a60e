/*
 * Converts colours given in Lab, Separation, DeviceN and Indexed spaces into packed 0x00BBGGRR
 * values, and for tint spaces into PostScript colour commands. Each space is first filled from its
 * colour-space array by LoadFromArray, and its getters then read only what loading stored.
 * Separation and DeviceN share TPDFTintSpace: the tint transform maps the inputs to outputs, and
 * Run decides from the output count and the alternate family name whether the outputs read as
 * CMYK, RGB, Lab or gray. Convert and Command then route that result through the shared colour
 * manager, PackUnclamped or text formatting.
 */
#include "pdf/render/PDFColorSpaces.h"

#include <charconv>
#include <cmath>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFFunctionFactory.h"
#include "platform/Limits.h"

namespace rastelle {

namespace {

// Returns an empty string for anything that is not a name, so callers can test the result with
// empty().
std::string NameOf(TPDFObject* O) {
  auto* n = PDFResolveAs<TPDFName>(O);
  return n ? n->Value() : std::string();
}

// Succeeds only on an array of exactly Count finite numbers. On failure Out may already hold some
// of the values, so callers copy from it only after a true result.
bool ReadNumbers(TPDFObject* O, std::size_t Count, double* Out) {
  auto* a = PDFResolveAs<TPDFArray>(O);
  if (!a || a->Count() != Count) return false;
  for (std::size_t i = 0; i < Count; ++i) {
    auto* n = PDFResolveAs<TPDFNumeric>(a->Items(static_cast<std::int64_t>(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    Out[i] = n->AsDouble();
  }
  return true;
}

// Packs 0..1 components the way tint results are packed: rounded, not clamped (a byte
// is still taken from each so that out-of-range outputs cannot spill into the others).
TPDFColorValue PackUnclamped(double R, double G, double B) {
  // For example 1.2 gives 306, and 306 & 0xFF is 50: the channel wraps instead of saturating, but
  // it stays within its own byte. Non-finite inputs count as 0.
  auto byte = [](double v) {
    const double r = std::nearbyint(std::isfinite(v) ? v * 255 : 0);
    return static_cast<TPDFColorValue>(static_cast<std::int64_t>(std::clamp(r, -limits::kMaxIntegerValue, limits::kMaxIntegerValue)) & 0xFF);
  };
  // Red goes in the low byte and blue in the third, which is the 0x00BBGGRR layout used
  // throughout.
  return byte(B) << 16 | byte(G) << 8 | byte(R);
}

// Writes at most six significant digits, followed by a separating space: 0.333333333 becomes
// "0.333333 ". Non-finite values are written as 0.
void AppendNumber(std::string& Out, double V) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(V) ? V : 0.0, std::chars_format::general, 6);
  Out.append(buf, r.ptr);
  Out += ' ';
}

}  // namespace

// For example [/ICCBased stream] whose dictionary has no "Alternate" and has N 4 gives
// "DeviceCMYK". With no N at all, the default of 3 selects "DeviceRGB".
std::string ColorSpaceFamilyName(TPDFObject* Space) {
  Space = PDFResolve(Space);
  if (auto* n = PDFAs<TPDFName>(Space)) return n->Value();
  auto* a = PDFAs<TPDFArray>(Space);
  if (!a || a->Count() == 0) return {};
  std::string first = NameOf(a->Items(0));
  if (first != "ICCBased") return first;
  auto* stream = PDFResolveAs<TPDFStream>(a->Items(1));
  if (!stream) return "DeviceRGB";
  if (auto alt = NameOf(stream->Dictionary()->FindValueByKeyName("Alternate", true)); !alt.empty()) return alt;
  switch (stream->Dictionary()->IntValue("N", 3)) {
    case 1: return "DeviceGray";
    case 4: return "DeviceCMYK";
    default: return "DeviceRGB";
  }
}

// --- Lab ------------------------------------------------------------------------------

bool TPDFLabColorSpace::LoadFromArray(TPDFArray* Space) {
  // The white point and range are each taken only when complete. A bad entry leaves its default
  // while the call still returns true.
  if (!Space || Space->Count() < 2) return false;
  auto* dict = PDFResolveAs<TPDFDictionary>(Space->Items(1));
  if (!dict) return false;
  double v[4];
  if (ReadNumbers(dict->FindValueByKeyName("WhitePoint"), 3, v)) FWhitePoint = {v[0], v[1], v[2]};
  if (ReadNumbers(dict->FindValueByKeyName("Range"), 4, v)) FLabRange = {v[0], v[1], v[2], v[3]};
  return true;
}

TPDFColorValue TPDFLabColorSpace::GetColor(const TPDFLabColor& Color, TPDFSimpleColorManager& Manager) const {
  // The manager is shared, so this overwrites its white point and range. Any later Lab conversion
  // through it uses these values until they are set again.
  Manager.SetWhitePoint(FWhitePoint[0], FWhitePoint[1], FWhitePoint[2]);
  Manager.SetLabRange(FLabRange[0], FLabRange[1], FLabRange[2], FLabRange[3]);
  return Manager.RGB2Color(Manager.Lab2RGB(Color));
}

// --- Separation and DeviceN -------------------------------------------------------------

void TPDFTintSpace::LoadAlternateAndTransform(TPDFArray& Space) {
  // Callers have already checked that the array has at least four elements. The alternate is
  // resolved once here and used both for its family name and for a Lab array.
  TPDFObject* alt = PDFResolve(Space.Items(2));
  FAlternate = ColorSpaceFamilyName(alt);
  if (FAlternate == "Lab") {
    FLabColorSpace = std::make_unique<TPDFLabColorSpace>();
    FLabColorSpace->LoadFromArray(PDFAs<TPDFArray>(alt));
  }
  // The transform may come back null. Convert and Command check for that before Run is reached.
  FTintTransform = FunctionFactory(Space.Items(3));
}

TPDFTintSpace::TOutputs TPDFTintSpace::Run(const TDoubles& Inputs) const {
  TOutputs out;
  out.Values = FTintTransform->RunFunction(Inputs);
  const int declared = FTintTransform->OutputValueCount();
  // A declared output count takes precedence over the number of values actually returned. When
  // nothing is declared, a transform returning 4 values over DeviceCMYK reads as CMYK.
  const int count = declared > 0 ? declared : static_cast<int>(out.Values.size());
  // Any mismatch, for example 3 outputs over DeviceCMYK, leaves akNone. Convert then gives black
  // and Command gives kNoTintCommand.
  if (count == 4 && FAlternate == "DeviceCMYK") out.Kind = akCMYK;
  else if (count == 3 && (FAlternate == "DeviceRGB" || FAlternate == "CalRGB" || FAlternate == "ICCBased")) out.Kind = akRGB;
  else if (count == 3 && FAlternate == "Lab") out.Kind = akLab;
  else if (count == 1 && (FAlternate == "DeviceGray" || FAlternate == "CalGray")) out.Kind = akGray;
  return out;
}

TPDFColorValue TPDFTintSpace::Convert(const TDoubles& Inputs) const {
  // Black (0) when there is no transform or when the outputs fit none of the alternate kinds.
  // Missing outputs are read as 0 by At.
  if (!FTintTransform) return 0;
  const TOutputs out = Run(Inputs);
  switch (out.Kind) {
    case akCMYK: return FManager->RGB2Color(FManager->CMYK2RGB({out.At(0), out.At(1), out.At(2), out.At(3)}));
    case akRGB: return PackUnclamped(out.At(0), out.At(1), out.At(2));
    case akLab:
      return FLabColorSpace ? FLabColorSpace->GetColor({out.At(0), out.At(1), out.At(2)}, *FManager)
                            : FManager->RGB2Color(FManager->Lab2RGB({out.At(0), out.At(1), out.At(2)}));
    case akGray: return PackUnclamped(out.At(0), out.At(0), out.At(0));
    case akNone: break;
  }
  return 0;
}

std::string TPDFTintSpace::Command(const TDoubles& Inputs, const std::string& NamePart) const {
  if (!FTintTransform) return std::string(kNoTintCommand);
  const TOutputs out = Run(Inputs);
  std::string text;
  switch (out.Kind) {
    case akCMYK: {
      // A custom colour: its full-strength CMYK and the tints.
      const TDoubles full = FTintTransform->RunFunction(TDoubles(Inputs.size(), 1.0));
      for (std::size_t i = 0; i < 4; ++i) AppendNumber(text, i < full.size() ? full[i] : 0.0);
      text += "(" + NamePart + ") findcmykcustomcolor ";
      for (double v : Inputs) AppendNumber(text, v);
      return text + "setcustomcolor";
    }
    case akRGB:
      for (std::size_t i = 0; i < 3; ++i) AppendNumber(text, out.At(i));
      return text + "setrgbcolor";
    case akGray:
      AppendNumber(text, out.At(0));
      return text + "setgray";
    case akLab: case akNone: break;
  }
  return std::string(kNoTintCommand);
}

// The resource name is stored even when the array is rejected.
bool TPDFSeparationColorSpace::LoadFromArray(TPDFArray* Space, std::string ResName) {
  FResName = std::move(ResName);
  if (!Space || Space->Count() < 4) return false;
  // A non-name colourant gives an empty separation name.
  FSeparationName = NameOf(Space->Items(1));
  LoadAlternateAndTransform(*Space);
  return true;
}

// Accepts a transform that declares zero or one input, because GetColor and PostScriptCommand
// always pass exactly one tint.
bool TPDFSeparationColorSpace::Usable() const { return FTintTransform && FTintTransform->InputValueCount() <= 1; }

TPDFColorValue TPDFSeparationColorSpace::GetColor(double Tint) const { return Usable() ? Convert({Tint}) : 0; }

std::string TPDFSeparationColorSpace::PostScriptCommand(double Tint) const {
  return Usable() ? Command({Tint}, FSeparationName) : std::string(kNoTintCommand);
}

bool TPDFDeviceNColorSpace::LoadFromArray(TPDFArray* Space, std::string ResName) {
  FResName = std::move(ResName);
  if (!Space || Space->Count() < 4) return false;
  // The names are rebuilt on each load. A non-name entry is kept as an empty string, so the
  // component count still matches the array length.
  FColorNames.clear();
  if (auto* names = PDFResolveAs<TPDFArray>(Space->Items(1)))
    for (auto* item : names->ItemList()) FColorNames.push_back(NameOf(item));
  FComponentCount = static_cast<int>(FColorNames.size());
  LoadAlternateAndTransform(*Space);
  return true;
}

// The number of components has to equal the transform's declared input count exactly. Otherwise
// GetColor gives black and PostScriptCommand gives kNoTintCommand.
bool TPDFDeviceNColorSpace::Takes(const TDoubles& Components) const {
  return FTintTransform && static_cast<int>(Components.size()) == FTintTransform->InputValueCount();
}

TPDFColorValue TPDFDeviceNColorSpace::GetColor(const TDoubles& Components) const {
  return Takes(Components) ? Convert(Components) : 0;
}

std::string TPDFDeviceNColorSpace::PostScriptCommand(const TDoubles& Components) const {
  if (!Takes(Components)) return std::string(kNoTintCommand);
  // The names are joined as "[Cyan Magenta ]", trailing space included, and Command wraps this in
  // parentheses as the custom colour's name.
  std::string names = "[";
  for (const auto& n : FColorNames) names += n + ' ';
  names += ']';
  return Command(Components, names);
}

// --- Indexed ---------------------------------------------------------------------------

bool TPDFIndexedColorSpace::LoadFromArray(TPDFArray* Space) {
  // Only the base's family name is kept: the first name of an array base, or the name itself.
  if (!Space || Space->Count() != 4) return false;
  TPDFObject* base = PDFResolve(Space->Items(1));
  if (auto* a = PDFAs<TPDFArray>(base)) FBaseColorSpace = NameOf(a->Items(0));
  else FBaseColorSpace = NameOf(base);
  auto* hival = PDFResolveAs<TPDFNumeric>(Space->Items(2));
  // hival is clamped to 0..255 and becomes 0 when it is missing or not a number.
  FHiVal = hival ? std::clamp(hival->AsInteger(), 0, 255) : 0;
  TPDFObject* table = PDFResolve(Space->Items(3));
  // A lookup that is neither a stream nor a string leaves the table as it was, which is empty on a
  // first load.
  if (auto* s = PDFAs<TPDFStream>(table)) FColorTable = s->GetDecodedStream();
  else if (auto* str = PDFAs<TPDFString>(table)) FColorTable = str->AsString();
  return true;
}

// The lookup is bounded by the table's length, not by hival.
TPDFColorValue TPDFIndexedColorSpace::GetColor(std::uint8_t Index, const TPDFColorManager& Manager) const {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(FColorTable[i]); };
  if (FBaseColorSpace == "DeviceRGB" || FBaseColorSpace == "CalRGB") {
    // For an RGB base, index 2 reads bytes 6..8. A 6-byte table makes 6 + 3 > 6 true, so the
    // result is white.
    const std::size_t at = 3u * Index;
    if (at + 3 > FColorTable.size()) return 0xFFFFFF;
    return TPDFColorValue{byte(at)} | TPDFColorValue{byte(at + 1)} << 8 | TPDFColorValue{byte(at + 2)} << 16;
  }
  if (FBaseColorSpace == "DeviceCMYK") {
    const std::size_t at = 4u * Index;
    if (at + 4 > FColorTable.size()) return 0xFFFFFF;
    return Manager.RGB2Color(
        Manager.CMYK2RGB({byte(at) / 255.0, byte(at + 1) / 255.0, byte(at + 2) / 255.0, byte(at + 3) / 255.0}));
  }
  // Gray, Lab and any other base give white.
  return 0xFFFFFF;
}

}  // namespace rastelle
