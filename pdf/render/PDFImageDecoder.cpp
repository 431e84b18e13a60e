#include "pdf/render/PDFImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "pdf/codecs/BilevelImage.h"
#include "pdf/codecs/CCITTFax.h"
#include "pdf/codecs/DCTDecoder.h"
#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/codecs/JPXDecoder.h"
#include "pdf/core/PDFArray.h"
#include "pdf/core/PDFDictionary.h"
#include "pdf/core/PDFError.h"
#include "pdf/core/PDFObject.h"
#include "pdf/core/PDFStream.h"
#include "pdf/core/StreamFilters.h"
#include "pdf/render/PDFDevice.h"
#include "platform/LargePages.h"
#include "platform/Limits.h"
#include "platform/PageBudget.h"

namespace rastelle {
namespace {

bool KnownSampleDepth(int Bits) { return Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8 || Bits == 16; }

// Bytes of one row of raw samples of a known depth.
std::uint64_t RawRowBytes(int Bits, int Comps, int Width) {
  const auto samples = std::uint64_t(std::max(Comps, 0)) * std::uint64_t(std::max(Width, 0));
  return Bits == 16 ? 2 * samples : (samples * std::uint64_t(std::max(Bits, 0)) + 7) / 8;
}

TPDFObject* Entry(TPDFDictionary& D, std::string_view Full, std::string_view Short) {
  TPDFObject* v = D.FindValueByKeyName(Full, true);
  if (!v && !Short.empty()) v = D.FindValueByKeyName(Short, true);
  return PDFResolve(v);
}

int IntEntry(TPDFDictionary& D, std::string_view Full, std::string_view Short, int Default) {
  auto* n = PDFAs<TPDFNumeric>(Entry(D, Full, Short));
  if (!n || !std::isfinite(n->AsDouble())) return Default;
  return static_cast<int>(std::clamp(n->AsDouble(), -2147483648.0, 2147483647.0));
}

bool BoolEntry(TPDFDictionary* D, std::string_view Full, std::string_view Short) {
  auto* b = D ? PDFAs<TPDFBoolean>(Entry(*D, Full, Short)) : nullptr;
  return b && b->AsBoolean();
}

std::vector<double> Numbers(TPDFObject* O) {
  std::vector<double> out;
  if (auto* a = PDFAs<TPDFArray>(PDFResolve(O)))
    for (TPDFObject* item : a->ItemList())
      if (auto* n = PDFResolveAs<TPDFNumeric>(item)) out.push_back(n->AsDouble());
  return out;
}

std::uint8_t ScaleSample(unsigned V, int Bits) {
  switch (Bits) {
    case 1: return V ? 255 : 0;
    case 2: return static_cast<std::uint8_t>(V * 255 / 3);
    case 4: return static_cast<std::uint8_t>(V * 255 / 15);
    default: return static_cast<std::uint8_t>(V);
  }
}

// Reads packed samples of one row, most significant bits first.
class TSampleReader {
 public:
  TSampleReader(const std::uint8_t* Row, int Bits) : FRow(Row), FBits(Bits) {}
  unsigned Next() {
    if (FBits == 8) return FRow[FPos++];
    if (FBits == 16) { const unsigned v = FRow[FPos]; FPos += 2; return v; }  // the high byte
    const unsigned shift = 8 - static_cast<unsigned>(FBits) - FBit;
    const unsigned v = (FRow[FPos] >> shift) & ((1u << FBits) - 1);
    FBit += static_cast<unsigned>(FBits);
    if (FBit == 8) { FBit = 0; ++FPos; }
    return v;
  }
 private:
  const std::uint8_t* FRow;
  int FBits;
  std::size_t FPos = 0;
  unsigned FBit = 0;
};

std::uint32_t WordOfBGR(const std::uint8_t* P) {
  return 0xFF000000u | (std::uint32_t{P[2]} << 16) | (std::uint32_t{P[1]} << 8) | P[0];
}

std::uint8_t GreenOf(const std::uint8_t* Word) { return static_cast<std::uint8_t>(LoadPixelWord(Word) >> 8); }

bool InKey(std::uint32_t Word, const TPDFColorKeyRange& K) {
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = (Word >> (16 - 8 * c)) & 0xFF;  // red, green, blue
    if (v < ((K.Low >> (8 * c)) & 0xFF) || v > ((K.High >> (8 * c)) & 0xFF)) return false;
  }
  return true;
}

TFilterParams FilterParams(TPDFDictionary* D) {
  TFilterParams p;
  if (!D) return p;
  p.Predictor = IntEntry(*D, "Predictor", "", 1);
  p.Colors = IntEntry(*D, "Colors", "", 1);
  p.BitsPerComponent = IntEntry(*D, "BitsPerComponent", "", 8);
  p.Columns = IntEntry(*D, "Columns", "", 1);
  p.EarlyChange = IntEntry(*D, "EarlyChange", "", 1);
  return p;
}

// Nearest-neighbour stretch of a plane of Channels bytes per pixel.
std::vector<std::uint8_t> Stretch(const std::vector<std::uint8_t>& Src, int W, int H, int Channels, int TW, int TH) {
  std::vector<std::uint8_t> out;
  AssignLarge(out, static_cast<std::size_t>(TW) * TH * Channels, std::uint8_t{0});
  const auto c = static_cast<std::size_t>(Channels);
  for (int y = 0; y < TH; ++y) {
    const std::size_t sy = static_cast<std::size_t>(std::int64_t{y} * H / TH);
    for (int x = 0; x < TW; ++x) {
      const std::size_t sx = static_cast<std::size_t>(std::int64_t{x} * W / TW);
      std::copy_n(&Src[(sy * static_cast<std::size_t>(W) + sx) * c], c, &out[(static_cast<std::size_t>(y) * TW + x) * c]);
    }
  }
  return out;
}

TBilevelColorSpace BilevelSpace(const TImageColorSpace& CS) {
  if (!CS.Named) return bcsNone;
  if (CS.Kind == iskGray && !CS.Calibrated) return bcsDeviceGray;
  if (CS.Kind == iskIndexed && CS.Base && !CS.Base->Calibrated) {
    if (CS.Base->Kind == iskGray) return bcsIndexedGray;
    if (CS.Base->Kind == iskRGB) return bcsIndexedRGB;
    if (CS.Base->Kind == iskCMYK) return bcsIndexedCMYK;
  }
  return bcsOther;
}

}  // namespace

void TPDFImageDecoder::LoadFromPDFStream(TPDFStream& Stream) {
  if (!Stream.Dictionary()) { FLoadException = true; return; }
  Load(*Stream.Dictionary(), Stream.Stream(), nullptr, false);
}

void TPDFImageDecoder::LoadFromInlineImage(TPDFDictionary& Dict, std::string_view Data, TPDFDictionary* Resources) {
  Load(Dict, std::string(Data), Resources, true);
}

void TPDFImageDecoder::Load(TPDFDictionary& Dict, std::string Data, TPDFDictionary* Resources, bool Inline) {
  ReadDictionary(Dict, Resources, Inline);
  if (FWidth <= 0 || FHeight <= 0 ||
      std::uint64_t(FWidth) * std::uint64_t(FHeight) > limits::kMaxImagePixels) {
    FLoadException = true;
    return;
  }
  if (!FChildMask && FMaskType != mtStencil && !Inline) ReadMask(Dict);
  Decode(Dict, std::move(Data), Inline);
}

void TPDFImageDecoder::ReadDictionary(TPDFDictionary& Dict, TPDFDictionary* Resources, bool Inline) {
  FWidth = IntEntry(Dict, "Width", Inline ? "W" : "", 0);
  FHeight = IntEntry(Dict, "Height", Inline ? "H" : "", 0);
  const bool imageMask = BoolEntry(&Dict, "ImageMask", Inline ? "IM" : "");
  FInterpolate = BoolEntry(&Dict, "Interpolate", Inline ? "I" : "");
  FColorSpace = ResolveImageColorSpace(Entry(Dict, "ColorSpace", Inline ? "CS" : ""), Resources, FColorManager);
  FBitsPerComponent = IntEntry(Dict, "BitsPerComponent", Inline ? "BPC" : "", 0);
  if (imageMask) {
    FColorSpace = TImageColorSpace{};
    if (FBitsPerComponent == 0) FBitsPerComponent = 1;
    if (!FChildMask) FMaskType = mtStencil;
  }
  if (FBitsPerComponent == 0) FBitsPerComponent = FColorSpace.Kind == iskGray ? 1 : 8;
  FDecode = Numbers(Entry(Dict, "Decode", Inline ? "D" : ""));
  FDecodeInverted = FDecode.size() >= 2 && FDecode[0] == 1 && FDecode[1] == 0;
  if (imageMask && FChildMask && !FSoftMaskChild) FDecodeInverted = !FDecodeInverted;
}

void TPDFImageDecoder::ReadMask(TPDFDictionary& Dict) {
  auto decodeChild = [&](TPDFStream& S, bool Soft) {
    TPDFImageDecoder child(FColorManager);
    child.FChildMask = true;
    child.FSoftMaskChild = Soft;
    child.LoadFromPDFStream(S);
    if (child.FLoadException || child.FPicture.Empty()) return;
    // The child's grey (or its stencil's painted plane) is the coverage.
    TImagePicture& p = child.FPicture;
    FMaskBitmap.Width = p.Width;
    FMaskBitmap.Height = p.Height;
    FMaskBitmap.Alpha.resize(static_cast<std::size_t>(p.Width) * p.Height);
    for (std::size_t i = 0; i < FMaskBitmap.Alpha.size(); ++i) FMaskBitmap.Alpha[i] = GreenOf(&p.Pixels[i * 4]);
    FMaskType = Soft ? mtSoft : mtExplicit;
  };
  if (auto* smask = PDFResolveAs<TPDFStream>(Dict.FindValueByKeyName("SMask", true))) {
    decodeChild(*smask, true);
    return;
  }
  TPDFObject* mask = PDFResolve(Dict.FindValueByKeyName("Mask", true));
  if (auto* s = PDFAs<TPDFStream>(mask)) {
    decodeChild(*s, false);
  } else if (PDFAs<TPDFArray>(mask)) {
    for (double v : Numbers(mask)) FMaskColor.push_back(static_cast<int>(v));
    if (!FMaskColor.empty()) FMaskType = mtColorKey;
  }
}

void TPDFImageDecoder::Decode(TPDFDictionary& Dict, std::string Data, bool Inline) {
  TPDFObject* filter = Entry(Dict, "Filter", Inline ? "F" : "");
  TPDFObject* parms = Entry(Dict, "DecodeParms", Inline ? "DP" : "");
  std::vector<TPDFObject*> filters, parmList;
  if (auto* a = PDFAs<TPDFArray>(filter)) filters = a->ItemList();
  else if (filter) filters.push_back(filter);
  if (filters.size() > limits::kMaxFilterChain) filters.resize(limits::kMaxFilterChain);
  if (auto* a = PDFAs<TPDFArray>(parms)) parmList = a->ItemList();
  else if (parms) parmList.push_back(parms);
  // No general filter needs to produce much more than the next stage can use: the filters
  // after it shrink their input by at most about half each (whitespace in hex or ASCII85
  // data aside), and coded image data (JPEG, JPEG 2000, fax, JBIG2) is rarely larger than
  // its samples. So a small run-length or LZW stream cannot expand towards the stream limit
  // for a small image.
  std::vector<TFilterKind> kinds;
  for (TPDFObject* f : filters) {
    auto* name = PDFResolveAs<TPDFName>(f);
    kinds.push_back(name ? FilterKindFromName(name->Value()) : fkUnknown);
  }
  const int comps = FMaskType == mtStencil ? 1 : FColorSpace.Components;
  // Samples of a depth the rules do not know are never read, so their filters need no room.
  const std::uint64_t rawNeed = KnownSampleDepth(FBitsPerComponent)
                                    ? RawRowBytes(FBitsPerComponent, comps, FWidth) * std::uint64_t(std::max(FHeight, 0))
                                    : 0;
  // Eight bytes a pixel covers four 16-bit components; the floor keeps a dictionary that
  // understates a JPEG's size readable.
  const std::uint64_t pixels = std::uint64_t(std::max(FWidth, 0)) * std::uint64_t(std::max(FHeight, 0));
  const std::uint64_t codedNeed = std::clamp<std::uint64_t>(pixels, 512 << 10, limits::kMaxDecodedStreamBytes) * 8;
  auto outputLimit = [&](std::size_t Index) {
    std::uint64_t limit = rawNeed;
    int doublings = 0;  // real chains are short; a long one gains no more room
    for (std::size_t j = Index + 1; j < kinds.size(); ++j) {
      if (IsImageFilter(kinds[j])) {
        limit = codedNeed;
        break;
      }
      if (kinds[j] != fkCrypt && kinds[j] != fkUnknown && doublings < 4) ++doublings;
    }
    limit = (limit << doublings) + 65536;
    return static_cast<std::size_t>(std::min<std::uint64_t>(limit, limits::kMaxDecodedStreamBytes));
  };
  // The last filter that decodes gives the samples, whose size is known (with a tag byte
  // a row for the PNG predictors); the sizes of earlier stages are not.
  auto expectedOutput = [&](std::size_t Index, const TFilterParams& Params) -> std::size_t {
    for (std::size_t j = Index + 1; j < kinds.size(); ++j)
      if (kinds[j] != fkCrypt && kinds[j] != fkUnknown) return 0;
    const std::uint64_t tags = Params.Predictor >= 10 ? std::uint64_t(std::max(FHeight, 0)) : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(rawNeed + tags, limits::kMaxDecodedStreamBytes));
  };
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if (!PDFResolveAs<TPDFName>(filters[i])) continue;
    const TFilterKind kind = kinds[i];
    auto* p = i < parmList.size() ? PDFResolveAs<TPDFDictionary>(parmList[i]) : nullptr;
    if (kind == fkDCT) return DecodeDCTData(Data);
    if (kind == fkJPX) return DecodeJPXData(Data);
    if (kind == fkCCITTFax || kind == fkJBIG2) return DecodeBilevel(Data, kind == fkJBIG2, p);
    if (kind == fkCrypt || kind == fkUnknown) continue;
    const TFilterParams params = FilterParams(p);
    Data = DecodeFilter(kind, Data, params, outputLimit(i), expectedOutput(i, params));
  }
  DecodeRaw(Data);
}

bool TPDFImageDecoder::AllocatePicture(int Width, int Height, std::vector<std::uint8_t>* Pixels) {
  if (Width <= 0 || Height <= 0 || std::uint64_t(Width) * std::uint64_t(Height) > limits::kMaxImagePixels) {
    FLoadException = true;
    return false;
  }
  ChargePageBytes(std::uint64_t(Width) * std::uint64_t(Height) * 4, "a decoded picture");
  FPicture.Width = Width;
  FPicture.Height = Height;
  if (Pixels) FPicture.Pixels = std::move(*Pixels);
  else AssignLarge(FPicture.Pixels, static_cast<std::size_t>(Width) * Height * 4, std::uint8_t{0});
  FPicture.Alpha.clear();
  FValidImage = true;
  return true;
}

std::uint8_t TPDFImageDecoder::IndexOfSample(unsigned Sample, int Bits) const {
  const double top = static_cast<double>((1u << std::min(Bits, 8)) - 1);
  if (FDecode.size() < 2 || !std::isfinite(FDecode[0]) || !std::isfinite(FDecode[1]) || Sample > top)
    return static_cast<std::uint8_t>(Sample);
  const double index = FDecode[0] + Sample * (FDecode[1] - FDecode[0]) / top;
  return static_cast<std::uint8_t>(std::clamp(std::lround(index), 0L, 255L));
}

void TPDFImageDecoder::DecodeRaw(std::string_view Data) {
  const int bits = FBitsPerComponent;
  const bool stencil = FMaskType == mtStencil;
  const int comps = stencil ? 1 : FColorSpace.Components;
  const std::uint64_t rowBytes = RawRowBytes(bits, comps, FWidth);
  if (!AllocatePicture(FWidth, FHeight)) return;
  if (!KnownSampleDepth(bits)) return;  // samples of other depths stay unset (black)

  const TImageColorSpace gray;
  const TImageColorSpace& space = stencil ? gray : FColorSpace;
  const bool indexed = space.Kind == iskIndexed;
  const bool grayLike = stencil || space.Kind == iskGray || space.Kind == iskSeparation;
  const bool invert = stencil ? !FDecodeInverted : (grayLike && FDecodeInverted);
  // Sample value to byte: scaled to 0..255 (Indexed samples become indices through the
  // Decode range), then inverted.
  std::array<std::uint8_t, 256> scale{};
  for (unsigned v = 0; v < 256; ++v) {
    const std::uint8_t b = indexed ? IndexOfSample(v, bits) : ScaleSample(v & ((1u << std::min(bits, 8)) - 1), bits);
    scale[v] = invert ? static_cast<std::uint8_t>(255 - b) : b;
  }
  TImageColorConverter converter(space, FColorManager);
  // A colour key is matched against the samples themselves (for Indexed images: the
  // indices); the image then counts as carrying an explicit mask, so the drawing step does
  // not key its converted colours a second time.
  const bool keyed = FMaskType == mtColorKey && FMaskColor.size() >= 2 * static_cast<std::size_t>(comps);
  if (keyed) {
    FPicture.Alpha.assign(static_cast<std::size_t>(FWidth) * FHeight, 255);
    FMaskType = mtExplicit;
  }

  const std::size_t samples = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(comps);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes) + 2, 0);
  std::vector<std::uint8_t> raw(samples), bytes(samples);
  const std::size_t pixelRow = static_cast<std::size_t>(FWidth) * 4;
  int emptyRow = -1;  // the first row past the data; every later one is the same
  for (int y = 0; y < FHeight; ++y) {
    const std::uint64_t start = std::uint64_t(y) * rowBytes;
    if (start >= Data.size() && emptyRow >= 0) {
      // A short stream may declare millions of rows: copy, do not convert, the rest.
      std::copy_n(FPicture.Pixels.data() + emptyRow * pixelRow, pixelRow, FPicture.Pixels.data() + y * pixelRow);
      if (keyed)
        std::copy_n(FPicture.Alpha.data() + emptyRow * std::size_t(FWidth), FWidth,
                    FPicture.Alpha.data() + y * std::size_t(FWidth));
      continue;
    }
    if (start >= Data.size()) emptyRow = y;
    std::fill(row.begin(), row.end(), 0);  // data short of the last rows: zeros
    if (start < Data.size())
      std::copy_n(Data.data() + start, std::min<std::uint64_t>(rowBytes, Data.size() - start), row.begin());
    TSampleReader reader(row.data(), bits);
    for (std::size_t i = 0; i < samples; ++i) {
      raw[i] = static_cast<std::uint8_t>(reader.Next());
      bytes[i] = scale[raw[i]];
    }
    converter.ConvertRow(bytes.data(), static_cast<std::size_t>(FWidth),
                         FPicture.Pixels.data() + static_cast<std::size_t>(y) * FWidth * 4);
    if (!keyed) continue;
    std::uint8_t* alpha = FPicture.Alpha.data() + static_cast<std::size_t>(y) * FWidth;
    for (int x = 0; x < FWidth; ++x) {
      const std::uint8_t* r = &raw[static_cast<std::size_t>(x) * comps];
      bool inside = true;
      for (int i = 0; i < comps && inside; ++i) inside = r[i] >= FMaskColor[2 * i] && r[i] <= FMaskColor[2 * i + 1];
      if (inside) alpha[x] = 0;
    }
  }
}

void TPDFImageDecoder::DecodeDCTData(std::string_view Data) {
  TDCTImage jpeg;
  try {
    jpeg = DecodeDCT(std::span(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), clXRGB32);
  } catch (const EPDFError& E) {
    if (E.Kind() != ekLimit) throw;  // damaged data ends the run; a picture too large is skipped
    FLoadException = true;
    return;
  }
  if (jpeg.Samples.empty()) { FValidImage = false; return; }
  const bool rgbSpace = FColorSpace.Kind == iskRGB || jpeg.Components != FColorSpace.Components;
  if (jpeg.Layout == clXRGB32 && rgbSpace) {
    AllocatePicture(jpeg.Width, jpeg.Height, &jpeg.Samples);  // the samples are the picture
    return;
  }
  if (jpeg.Layout == clXRGB32) {  // three components of another space (Lab, DeviceN) convert as stored
    for (std::size_t i = 0, o = 0; i + 3 < jpeg.Samples.size(); i += 4, o += 3) {
      const std::uint32_t w = LoadPixelWord(&jpeg.Samples[i]);
      jpeg.Samples[o] = static_cast<std::uint8_t>(w >> 16);
      jpeg.Samples[o + 1] = static_cast<std::uint8_t>(w >> 8);
      jpeg.Samples[o + 2] = static_cast<std::uint8_t>(w);
    }
    jpeg.Samples.resize(jpeg.Samples.size() / 4 * 3);
  }
  if (!AllocatePicture(jpeg.Width, jpeg.Height)) return;
  // A four-component JPEG drawn in a Separation whose Decode is [1 0] is taken as inverted
  // CMYK, as the mature renderers draw it.
  const bool invertCMYK = FColorSpace.IsSeparationOverCMYK() && FDecode == std::vector<double>{1, 0};
  // The samples go through the image's space when they fit it; otherwise the JPEG's own
  // component count decides (grey, RGB, or CMYK).
  TImageColorSpace device;
  const TImageColorSpace* space = &FColorSpace;
  if (jpeg.Components != FColorSpace.Components) {
    device.Kind = jpeg.Components == 4 ? iskCMYK : jpeg.Components == 3 ? iskRGB : iskGray;
    device.Components = jpeg.Components;
    space = &device;
  }
  if (space->Kind == iskCMYK && invertCMYK)
    for (auto& v : jpeg.Samples) v = static_cast<std::uint8_t>(255 - v);
  // Samples stored in a JPEG follow the Decode array as raw samples do: a [1 0] pair turns
  // its component round. CMYK is no exception: Adobe's inverted samples come with a Decode
  // of [1 0 1 0 1 0 1 0] from the writers that make them, and samples without one are ink.
  const bool decoded = space->Kind == iskGray || space->Kind == iskSeparation || space->Kind == iskDeviceN ||
                       space->Kind == iskCMYK;
  if (space == &FColorSpace && decoded) InvertDecodedComponents(jpeg.Samples, space->Components);
  TImageColorConverter converter(*space, FColorManager);
  converter.ConvertRow(jpeg.Samples.data(), static_cast<std::size_t>(jpeg.Width) * jpeg.Height, FPicture.Pixels.data());
}

void TPDFImageDecoder::InvertDecodedComponents(std::vector<std::uint8_t>& Samples, int Components) const {
  const auto n = static_cast<std::size_t>(std::max(Components, 1));
  std::vector<bool> inverted(n);
  for (std::size_t i = 0; i < n; ++i) inverted[i] = FDecode.size() >= 2 * i + 2 && FDecode[2 * i] == 1 && FDecode[2 * i + 1] == 0;
  if (std::none_of(inverted.begin(), inverted.end(), [](bool B) { return B; })) return;
  for (std::size_t i = 0; i < Samples.size(); ++i)
    if (inverted[i % n]) Samples[i] = static_cast<std::uint8_t>(255 - Samples[i]);
}

void TPDFImageDecoder::DecodeJPXData(std::string_view Data) {
  const TImageColorSpace& cs = FColorSpace;
  const std::string alternate = cs.AlternateName();
  const bool cmyk = cs.Kind == iskCMYK || (cs.Kind == iskIndexed && cs.Base && cs.Base->Kind == iskCMYK) ||
                    ((cs.Kind == iskSeparation || cs.Kind == iskDeviceN) && alternate == "DeviceCMYK");
  TJPXImage jpx;
  try {
    jpx = DecodeJPX(std::span(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), cmyk);
  } catch (const std::bad_alloc&) {
    throw;  // the page cannot be drawn: it fails
  } catch (const EPageTooLarge&) {
    throw;
  } catch (const std::exception&) {
    FValidImage = false;  // the JPX step keeps its errors to itself: no image
    return;
  }
  if (!AllocatePicture(jpx.Width, jpx.Height)) return;
  const std::size_t pixels = static_cast<std::size_t>(jpx.Width) * jpx.Height;
  const auto bpp = static_cast<std::size_t>(jpx.BytesPerPixel);
  if (bpp == 1) {
    // One channel: the index or tint of the image's space when it has one component.
    const TImageColorSpace gray;
    TImageColorConverter converter(cs.Components == 1 ? cs : gray, FColorManager);
    converter.ConvertRow(jpx.Pixels.data(), pixels, FPicture.Pixels.data());
    return;
  }
  TImageColorSpace device;
  device.Kind = iskCMYK;
  device.Components = 4;
  TImageColorConverter toRGB(device, FColorManager);
  if (jpx.HasAlpha) FPicture.Alpha.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* s = &jpx.Pixels[i * bpp];
    std::uint8_t* out = &FPicture.Pixels[i * 4];
    if (bpp == 4 && cmyk) {
      const std::uint8_t c[4] = {s[3], s[2], s[1], s[0]};
      StorePixelWord(out, PixelWordOf(toRGB.Convert(c)));
      continue;
    }
    StorePixelWord(out, WordOfBGR(s));
    if (jpx.HasAlpha) FPicture.Alpha[i] = s[3];
  }
}

void TPDFImageDecoder::DecodeBilevel(std::string_view Data, bool JBIG2, TPDFDictionary* Parms) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size());
  TBilevelPaletteParams pp;
  pp.Space = BilevelSpace(FColorSpace);
  pp.ImageMask = FMaskType == mtStencil || (FChildMask && !FSoftMaskChild);
  // A mask child's Decode was turned round for the raw samples; the palette wants it as written.
  pp.DecodeInverted = FChildMask && !FSoftMaskChild ? !FDecodeInverted : FDecodeInverted;
  pp.SoftMaskChild = FSoftMaskChild;
  pp.IndexedHival = FColorSpace.Hival;
  // The colours of sample values 0 and 1 (Indexed: of indices 0 and 1).
  TImageColorConverter converter(FColorSpace, FColorManager);
  std::uint8_t zero[32] = {0}, one[32];
  std::fill(std::begin(one), std::end(one), FColorSpace.Kind == iskIndexed ? 1 : 255);
  const TPDFColorValue colors[2] = {converter.Convert(zero), converter.Convert(one)};
  for (int i = 0; i < 2; ++i)
    pp.Colors[i] = {static_cast<std::uint8_t>(colors[i]), static_cast<std::uint8_t>(colors[i] >> 8),
                    static_cast<std::uint8_t>(colors[i] >> 16)};
  TBilevelImage image;
  TBilevelPalette palette;
  if (JBIG2) {
    std::string globals;
    if (Parms)
      if (auto* g = PDFResolveAs<TPDFStream>(Parms->FindValueByKeyName("JBIG2Globals", true))) globals = g->GetDecodedStream();
    TJBIG2Params jp;
    jp.Globals = std::span(reinterpret_cast<const std::uint8_t*>(globals.data()), globals.size());
    jp.Width = FWidth;
    jp.Height = FHeight;
    jp.Warnings = &FWarnings;
    image = DecodeJBIG2(bytes, jp);
    palette = JBIG2Palette(pp);
  } else {
    TCCITTParams cp;
    if (Parms) {
      cp.K = IntEntry(*Parms, "K", "", 0);
      cp.Columns = IntEntry(*Parms, "Columns", "", 1728);
      cp.EncodedByteAlign = BoolEntry(Parms, "EncodedByteAlign", "");
      cp.BlackIs1 = BoolEntry(Parms, "BlackIs1", "");
    }
    cp.Rows = FHeight;
    cp.Width = FWidth;
    pp.BlackIs1 = cp.BlackIs1;
    image = DecodeCCITTFax(bytes, cp);
    palette = CCITTPalette(pp);
  }
  if (image.Empty() || !AllocatePicture(image.Width(), image.Height())) return;
  const std::size_t pixels = static_cast<std::size_t>(image.Width()) * image.Height();
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t v = image.Pixels()[i] ? 1 : 0;
    if (palette.InvertPixels) v ^= 1;
    const TBilevelRGB& e = palette.Entry[v];
    const std::uint8_t bgr[3] = {e.B, e.G, e.R};
    // A stencil paints where its palette shows black; the raw path's convention is the
    // reverse (white paints), so the colour is flipped here.
    StorePixelWord(&FPicture.Pixels[i * 4], WordOfBGR(bgr) ^ (pp.ImageMask ? 0xFFFFFFu : 0u));
  }
}

std::size_t TPDFImageDecoder::GetImageDataSize() const noexcept {
  return FPicture.Pixels.size() + FPicture.Alpha.size() + FMaskBitmap.Alpha.size() + FDrawable.size() +
         FStencil.size();
}

TPDFColorValue TImagePicture::ColorAt(int X, int Y) const {
  const std::uint32_t w = LoadPixelWord(&Pixels[(static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                                                 static_cast<std::size_t>(X)) * 4]);
  return ((w >> 16) & 0xFF) | (w & 0xFF00) | ((w & 0xFF) << 16);
}

std::optional<TPDFColorKeyRange> TPDFImageDecoder::ColorKeyRange() const {
  if (FMaskType != mtColorKey || !FPicture.Alpha.empty() || FMaskColor.size() < 2) return std::nullopt;
  const std::size_t n = FMaskColor.size();
  auto value = [&](std::size_t i) { return std::clamp(FMaskColor[std::min(i, n - 1)], 0, 255) / 255.0; };
  if (n >= 8 && FColorSpace.Kind == iskCMYK) {
    auto conv = [&](int o) {
      double c[4];
      for (int k = 0; k < 4; ++k) c[k] = FDecodeInverted ? 1 - value(2 * k + o) : value(2 * k + o);
      return FColorManager.RGB2Color(FColorManager.CMYK2RGB({c[0], c[1], c[2], c[3]}));
    };
    return TPDFColorKeyRange{conv(0), conv(1)};
  }
  if (n >= 6) return TPDFColorKeyRange{PackRGB(value(0), value(2), value(4)), PackRGB(value(1), value(3), value(5))};
  return TPDFColorKeyRange{PackRGB(value(0), value(0), value(0)), PackRGB(value(1), value(1), value(1))};
}

void TPDFImageDecoder::PrepareForDrawing(bool Premultiplied) {
  FPrepared = true;
  FPremultiplied = Premultiplied;
  if (FPicture.Empty()) return;
  const auto w = static_cast<std::size_t>(FPicture.Width), h = static_cast<std::size_t>(FPicture.Height);
  if (FMaskType == mtStencil) {
    // Only the plane is kept; the colour comes at each draw.
    FStencil.resize(w * h);
    for (std::size_t i = 0; i < FStencil.size(); ++i) FStencil[i] = GreenOf(&FPicture.Pixels[i * 4]) >= 128 ? 255 : 0;
    FPicture.Pixels = {};
    return;
  }
  const bool ownAlpha = !FPicture.Alpha.empty();
  const bool mask = !FMaskBitmap.Alpha.empty() && (FMaskType == mtSoft || FMaskType == mtExplicit);
  const std::optional<TPDFColorKeyRange> key = ColorKeyRange();
  if (!ownAlpha && !mask && !key) {
    // Opaque: the picture is already in cairo's layout and is drawn as it is.
    FCanvasImage = {FPicture.Width, FPicture.Height, w * 4, ipfRGB24, FPicture.Pixels, std::nullopt};
    return;
  }
  int tw = FPicture.Width, th = FPicture.Height;
  if (mask) {
    tw = std::max(tw, FMaskBitmap.Width);
    th = std::max(th, FMaskBitmap.Height);
    if (std::uint64_t(tw) * std::uint64_t(th) > limits::kMaxImagePixels) { FLoadException = true; return; }
  }
  // Each plane stretched to the target size, or taken as it is when it has that size.
  auto toTarget = [&](std::vector<std::uint8_t>& Plane, int W, int H, int Channels) {
    if (W == tw && H == th) return std::move(Plane);
    return Stretch(Plane, W, H, Channels, tw, th);
  };
  FDrawable = toTarget(FPicture.Pixels, FPicture.Width, FPicture.Height, 4);
  const std::vector<std::uint8_t> alpha = ownAlpha ? toTarget(FPicture.Alpha, FPicture.Width, FPicture.Height, 1)
                                                   : std::vector<std::uint8_t>{};
  const std::vector<std::uint8_t> coverage = mask ? toTarget(FMaskBitmap.Alpha, FMaskBitmap.Width, FMaskBitmap.Height, 1)
                                                  : std::vector<std::uint8_t>{};
  const std::size_t pixels = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = &FDrawable[i * 4];
    const std::uint32_t word = LoadPixelWord(p);
    std::uint32_t a = ownAlpha ? alpha[i] : 255;
    if (mask) a = a * coverage[i] / 255;
    if (key && InKey(word, *key)) a = 0;
    const std::uint32_t b = word & 0xFF, g = (word >> 8) & 0xFF, r = (word >> 16) & 0xFF;
    if (Premultiplied) {
      StorePixelWord(p, PremultipliedWord(b, g, r, a));
    } else {
      p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(r);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  // The drawable replaces the converted picture.
  FPicture.Pixels = {};
  FPicture.Alpha = {};
  FMaskBitmap.Alpha = {};
  FCanvasImage = {tw, th, static_cast<std::size_t>(tw) * 4, Premultiplied ? ipfARGB32 : ipfBGRA32, FDrawable, std::nullopt};
}

void TPDFImageDecoder::ColorStencil(TPDFColorValue FillColor) {
  if (FStencilColor == FillColor) return;
  FStencilColor = FillColor;
  FDrawable.resize(FStencil.size() * 4);
  const std::uint32_t b = (FillColor >> 16) & 0xFF, g = (FillColor >> 8) & 0xFF, r = FillColor & 0xFF;
  const std::uint32_t painted = PremultipliedWord(b, g, r, 255);
  for (std::size_t i = 0; i < FStencil.size(); ++i) {
    std::uint8_t* p = &FDrawable[i * 4];
    if (FPremultiplied) {
      StorePixelWord(p, FStencil[i] ? painted : 0);
    } else {
      p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(r);
      p[3] = FStencil[i];
    }
  }
  FCanvasImage = {FPicture.Width, FPicture.Height, static_cast<std::size_t>(FPicture.Width) * 4,
                  FPremultiplied ? ipfARGB32 : ipfBGRA32, FDrawable, std::nullopt};
}

void TPDFImageDecoder::Draw(TPDFDevice& Device, const TPDFXForm& Mat, TPDFColorValue FillColor) {
  if (!FValidImage || FLoadException) return;
  if (!FPrepared) PrepareForDrawing(Device.PrefersPremultipliedImages());
  if (FLoadException) return;
  // Coloured when the fill colour differs from the last draw's: a cached stencil may be
  // used with several colours.
  if (FMaskType == mtStencil && !FPicture.Empty()) ColorStencil(FillColor);
  if (!FCanvasImage.Valid()) return;
  // The drawing surface takes pictures of at most kMaxBitmapSide pixels a side; a longer
  // one is drawn as strips of that size, each onto its share of the image's unit square.
  const TPDFCanvasImage& image = FCanvasImage;
  const int side = static_cast<int>(limits::kMaxBitmapSide);
  const std::size_t bpp = static_cast<std::size_t>(image.BytesPerPixel());
  for (int y0 = 0; y0 < image.Height; y0 += side) {
    const int rows = std::min(side, image.Height - y0);
    const double top = 1 - static_cast<double>(y0) / image.Height, bottom = 1 - static_cast<double>(y0 + rows) / image.Height;
    for (int x0 = 0; x0 < image.Width; x0 += side) {
      const int columns = std::min(side, image.Width - x0);
      const double left = static_cast<double>(x0) / image.Width, right = static_cast<double>(x0 + columns) / image.Width;
      TPDFCanvasImage strip = image;
      strip.Width = columns;
      strip.Height = rows;
      strip.Interpolate = FInterpolate;
      const std::size_t first = static_cast<std::size_t>(y0) * image.Stride + static_cast<std::size_t>(x0) * bpp;
      strip.Pixels = image.Pixels.subspan(first, static_cast<std::size_t>(rows - 1) * image.Stride + columns * bpp);
      const TPDFPoint topLeft = Transform(Mat, {left, top}), topRight = Transform(Mat, {right, top}),
                      bottomLeft = Transform(Mat, {left, bottom});
      if (FMaskType == mtStencil) Device.FillImageMask(strip, FillColor, topLeft, topRight, bottomLeft);
      else Device.FillImage(strip, topLeft, topRight, bottomLeft);
    }
  }
}

}  // namespace rastelle
