/*
 * Resolves an image's ColorSpace entry into a TImageColorSpace and converts its sample bytes into
 * colours. ResolveImageColorSpace sends names to FromName and arrays to FromArray, and these
 * recurse through each other with Depth rising, so Indexed bases, ICC alternates and resource
 * names stop being followed at kMaxSpaceDepth. TImageColorConverter picks one path at
 * construction: a 256-entry table for one-component spaces, direct packing for RGB, a 16384-slot
 * cache for other spaces of up to eight components, or conversion per pixel otherwise.
 */
#include "pdf/render/PDFImageColorSpace.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/render/PDFColorSpaces.h"

namespace rastelle {
namespace {

// Each nested lookup adds one to Depth; at this depth names no longer consult Resources, and
// neither Indexed bases nor ICC alternates are followed.
constexpr int kMaxSpaceDepth = 4;          // Indexed over a named space over an alternate
constexpr int kMaxDeviceNComponents = 32;  // more inks than any press has
// 16384 slots, addressed by the top 14 bits (64 − 50) of the hashed key.
constexpr std::size_t kCacheSize = 1u << 14;
// Each component takes one byte of the key, so a space with more than eight components gets no
// cache.
constexpr int kMaxCachedComponents = 8;    // what a 64-bit key holds

// Red sits in the low byte, giving 0x00BBGGRR.
TPDFColorValue Pack(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  return TPDFColorValue{R} | (TPDFColorValue{G} << 8) | (TPDFColorValue{B} << 16);
}

// Any count other than 3 or 4, such as 2 or 0, gives one gray component.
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

// A null array, or an entry that is not a number, gives Default.
double Num(TPDFArray* A, std::size_t I, double Default) {
  auto* n = A ? PDFResolveAs<TPDFNumeric>(A->Items(static_cast<std::int64_t>(I))) : nullptr;
  return n ? n->AsDouble() : Default;
}

// Given as plain names, CalGray and CalRGB count as their device spaces without Calibrated; only
// the array forms set it.
TImageColorSpace FromName(const std::string& Name, TPDFDictionary* Resources, TPDFSimpleColorManager& Manager, int Depth) {
  if (Name == "DeviceGray" || Name == "G" || Name == "CalGray") return DeviceByCount(1);
  if (Name == "DeviceRGB" || Name == "RGB" || Name == "CalRGB") return DeviceByCount(3);
  if (Name == "DeviceCMYK" || Name == "CMYK") return DeviceByCount(4);
  if (Resources && Depth < kMaxSpaceDepth) {
    auto* spaces = Resources->ValueAs<TPDFDictionary>("ColorSpace");
    // The named entry is resolved without Resources, so a name found there reads as a device name
    // or as gray, never as another resource.
    if (spaces && spaces->FindValueByKeyName(Name))
      return ResolveImageColorSpace(spaces->FindValueByKeyName(Name, true), nullptr, Manager, Depth + 1);
  }
  // Unknown names, and names met past the depth limit, read as one gray component.
  return DeviceByCount(1);
}

TImageColorSpace FromArray(TPDFArray& A, TPDFDictionary* Resources, TPDFSimpleColorManager& Manager, int Depth) {
  const std::string family = NameOf(A.Items(0));
  if (family == "ICCBased") {
    auto* profile = PDFResolveAs<TPDFStream>(A.Items(1));
    TPDFDictionary* dict = profile ? profile->Dictionary() : nullptr;
    TImageColorSpace cs;
    // The Alternate decides how samples convert; Resources is passed on so that it may be a
    // resource name.
    if (dict && dict->FindValueByKeyName("Alternate") && Depth < kMaxSpaceDepth) {
      cs = ResolveImageColorSpace(dict->FindValueByKeyName("Alternate", true), Resources, Manager, Depth + 1);
    } else {
      // A missing N counts as 3, which is RGB.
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
    cs.Lab = std::make_shared<TPDFLabColorSpace>();
    cs.Lab->LoadFromArray(&A);
    return cs;
  }
  // With no depth left, an Indexed array falls through to FromName and reads as gray.
  if ((family == "Indexed" || family == "I") && Depth < kMaxSpaceDepth) {
    TImageColorSpace cs;
    cs.Kind = iskIndexed;
    cs.Base = std::make_shared<TImageColorSpace>(ResolveImageColorSpace(A.Items(1), Resources, Manager, Depth + 1));
    if (!A.Items(1)) *cs.Base = DeviceByCount(3);  // a missing base reads the table as RGB
    // The index is one byte, so Hival is clamped: 300 becomes 255 and −1 becomes 0.
    cs.Hival = std::clamp(static_cast<int>(Num(&A, 2, 0)), 0, 255);
    // A table that is neither a string nor a stream leaves Lookup empty, which makes every palette
    // entry black.
    TPDFObject* table = PDFResolve(A.Items(3));
    if (auto* s = PDFAs<TPDFString>(table)) cs.Lookup = s->AsString();
    if (auto* s = PDFAs<TPDFStream>(table)) cs.Lookup = s->GetDecodedStream();
    return cs;
  }
  if (family == "Separation") {
    TImageColorSpace cs;
    cs.Kind = iskSeparation;
    cs.Separation = std::make_shared<TPDFSeparationColorSpace>(Manager);
    cs.Separation->LoadFromArray(&A, std::string());
    return cs;
  }
  if (family == "DeviceN") {
    TImageColorSpace cs;
    cs.Kind = iskDeviceN;
    cs.DeviceN = std::make_shared<TPDFDeviceNColorSpace>(Manager);
    cs.DeviceN->LoadFromArray(&A, std::string());
    // A DeviceN space with 40 inks reads 32 bytes per sample; one with no inks still reads one.
    cs.Components = std::clamp(cs.DeviceN->ComponentCount(), 1, kMaxDeviceNComponents);
    return cs;
  }
  if (family == "Pattern") return DeviceByCount(1);
  // Families not matched above, such as a one-element array [/DeviceRGB], are handled as names.
  return FromName(family, Resources, Manager, Depth);
}

}  // namespace

// Empty for every other kind, Indexed over a Separation included.
std::string TImageColorSpace::AlternateName() const {
  if (Separation) return Separation->Alternate();
  if (DeviceN) return DeviceN->Alternate();
  return {};
}

TImageColorSpace ResolveImageColorSpace(TPDFObject* Value, TPDFDictionary* Resources, TPDFSimpleColorManager& Manager,
                                        int Depth) {
  TPDFObject* v = PDFResolve(Value);
  TImageColorSpace cs;
  if (auto* name = PDFAs<TPDFName>(v)) cs = FromName(name->Value(), Resources, Manager, Depth);
  else if (auto* arr = PDFAs<TPDFArray>(v); arr && arr->Count() > 0) cs = FromArray(*arr, Resources, Manager, Depth);
  else return cs;
  // Named is set only for a name or a non-empty array; any other value returns the default, one
  // gray component with Named false.
  cs.Named = true;
  return cs;
}

// --- conversion -------------------------------------------------------------------------

TImageColorConverter::TImageColorConverter(const TImageColorSpace& Space, TPDFSimpleColorManager& Manager)
    : FSpace(Space), FManager(Manager) {
  // One-component spaces, Indexed included, convert all 256 byte values now, so that Convert and
  // ConvertRow only index FTable.
  if (Space.Components == 1) {
    FHasTable = true;
    if (Space.Kind == iskIndexed) {
      FTable = IndexedPalette(Space, Manager);
    } else {
      // Example: for a Separation, byte 128 runs the tint transform once with 128/255, and every
      // pixel with that byte reuses the result.
      for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        FTable[b] = ConvertUncached(&b);
      }
    }
  } else if (Space.Kind != iskRGB && Space.Components <= kMaxCachedComponents) {
    // Allocated only here; while FCache is empty, Convert calls ConvertUncached for every pixel.
    FCache.resize(kCacheSize);
  }
}

TPDFColorValue TImageColorConverter::ConvertUncached(const std::uint8_t* C) {
  switch (FSpace.Kind) {
    case iskGray: return Pack(C[0], C[0], C[0]);
    case iskRGB: return Pack(C[0], C[1], C[2]);
    case iskCMYK:
      // Each byte is scaled to 0..1 before the colour manager's CMYK-to-RGB conversion.
      return FManager.RGB2Color(FManager.CMYK2RGB({C[0] / 255.0, C[1] / 255.0, C[2] / 255.0, C[3] / 255.0}));
    case iskLab: {
      if (!FSpace.Lab) return 0;
      const auto& r = FSpace.Lab->FLabRange;
      // L spans 0..100, and a and b span the Lab range; with a range of −100..100, byte 255 gives
      // a = 100 and byte 0 gives −100.
      const TPDFLabColor lab{C[0] * 100.0 / 255, r[0] + (r[1] - r[0]) * C[1] / 255.0, r[2] + (r[3] - r[2]) * C[2] / 255.0};
      return FSpace.Lab->GetColor(lab, FManager);
    }
    case iskIndexed: return IndexedPalette(FSpace, FManager)[C[0]];
    case iskSeparation: return FSpace.Separation ? FSpace.Separation->GetColor(C[0] / 255.0) : 0;
    case iskDeviceN: {
      if (!FSpace.DeviceN) return 0;
      // Reused across calls, so that a colour needs no new allocation.
      FInputs.resize(static_cast<std::size_t>(FSpace.Components));
      for (std::size_t i = 0; i < FInputs.size(); ++i) FInputs[i] = C[i] / 255.0;
      return FSpace.DeviceN->GetColor(FInputs);
    }
  }
  return 0;
}

TPDFColorValue TImageColorConverter::Convert(const std::uint8_t* C) {
  if (FHasTable) return FTable[C[0]];
  if (FSpace.Kind == iskRGB) return Pack(C[0], C[1], C[2]);
  if (FCache.empty()) return ConvertUncached(C);
  std::uint64_t key = 0;
  // Bytes are packed first-component-highest: CMYK bytes 1, 2, 3, 4 give the key 0x01020304.
  for (int i = 0; i < FSpace.Components; ++i) key = key << 8 | C[i];
  // Fibonacci hashing spreads neighbouring colours over the whole table.
  TEntry& e = FCache[(key * 0x9E3779B97F4A7C15ull) >> 50];
  // Each slot holds one colour, and a different colour landing on the same slot replaces it, so a
  // collision costs a conversion, not a wrong colour.
  if (!e.Used || e.Key != key) {
    e.Key = key;
    e.Color = ConvertUncached(C);
    e.Used = true;
  }
  return e.Color;
}

void TImageColorConverter::ConvertRow(const std::uint8_t* In, std::size_t Count, std::uint8_t* Out) {
  if (FHasTable) {
    for (std::size_t i = 0; i < Count; ++i, Out += 4) StorePixelWord(Out, PixelWordOf(FTable[In[i]]));
    return;
  }
  if (FSpace.Kind == iskRGB) {
    for (std::size_t i = 0; i < Count; ++i, In += 3, Out += 4)
      StorePixelWord(Out, 0xFF000000u | (std::uint32_t{In[0]} << 16) | (std::uint32_t{In[1]} << 8) | In[2]);
    return;
  }
  const auto n = static_cast<std::size_t>(FSpace.Components);
  // In advances by Components bytes per pixel, for example 4 for CMYK.
  for (std::size_t i = 0; i < Count; ++i, In += n, Out += 4) StorePixelWord(Out, PixelWordOf(Convert(In)));
}

std::array<TPDFColorValue, 256> TImageColorConverter::IndexedPalette(const TImageColorSpace& Space,
                                                                      TPDFSimpleColorManager& Manager) {
  std::array<TPDFColorValue, 256> palette{};
  // With no base, or an Indexed base, every entry stays black.
  if (!Space.Base || Space.Base->Kind == iskIndexed) return palette;
  // The base converter gives table entries the same table or cache that image samples get.
  TImageColorConverter base(*Space.Base, Manager);
  const auto n = static_cast<std::size_t>(Space.Base->Components);
  const auto* table = reinterpret_cast<const std::uint8_t*>(Space.Lookup.data());
  for (std::size_t i = 0; i < 256; ++i) {
    // Indexes above Hival repeat the last entry: with Hival 3, bytes 4 to 255 all show entry 3.
    const std::size_t entry = std::min<std::size_t>(i, static_cast<std::size_t>(Space.Hival));
    // With a three-component base and Hival 3 the table needs 12 bytes; a 9-byte table leaves
    // entry 3, and every index mapped to it, black.
    if ((entry + 1) * n > Space.Lookup.size()) continue;  // black
    palette[i] = base.Convert(table + entry * n);
  }
  return palette;
}

}  // namespace rastelle
