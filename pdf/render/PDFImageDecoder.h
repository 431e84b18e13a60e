#pragma once
// One image (XObject or inline) from its dictionary and data to a picture the canvas
// draws: filters, the image decoders, sample conversion through the colour space, masks.
// The drawable form (with its mask merged and stretched) is made once, so a cached
// decoder draws again without converting.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/PDFXForm.h"
#include "pdf/render/ColorManager.h"
#include "pdf/render/PDFCanvasImage.h"
#include "pdf/render/PDFImageColorSpace.h"

namespace rastelle {

class TPDFDictionary;
class TPDFStream;
class TPDFDevice;

enum TPDFMaskType { mtNone, mtStencil, mtExplicit, mtSoft, mtColorKey };

// A converted picture in cairo's RGB24 layout, so that an opaque picture is drawn from
// its own pixels: one native-endian 32-bit word 0x··RRGGBB per pixel (top byte unused),
// rows of Width words, top row first; with an optional alpha plane. A mask keeps its
// coverage in the alpha plane only.
struct TImagePicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // 4 × Width × Height bytes
  std::vector<std::uint8_t> Alpha;   // Width × Height when the picture has alpha
  bool Empty() const noexcept { return Width <= 0 || Height <= 0; }
  // The colour at (X, Y) as 0x00BBGGRR.
  TPDFColorValue ColorAt(int X, int Y) const;
};

class TPDFImageDecoder {
 public:
  explicit TPDFImageDecoder(TPDFSimpleColorManager& ColorManager) : FColorManager(ColorManager) {}

  // Reads and decodes. Throws what the image decoders throw for damaged data (the run
  // that draws the image ends); a picture that cannot be set up (absurd size) sets
  // FLoadException instead.
  void LoadFromPDFStream(TPDFStream& Stream);
  // An inline image: its dictionary (keys full or abbreviated), its undecoded data and
  // the resources its named colour spaces come from.
  void LoadFromInlineImage(TPDFDictionary& Dict, std::string_view Data, TPDFDictionary* Resources);

  // Draws into the parallelogram Mat gives the unit square; stencils in FillColor. The
  // first draw makes the drawable form in the layout the device prefers and keeps it:
  // an opaque picture is drawn as it is, one with a mask or alpha is merged once
  // (premultiplied for cairo), and a stencil is coloured again only when FillColor
  // changes.
  void Draw(TPDFDevice& Device, const TPDFXForm& Mat, TPDFColorValue FillColor);
  // Bytes held, for the cache's limit: the decoded picture and its drawable form.
  std::size_t GetImageDataSize() const noexcept;

  bool FLoadException = false;
  bool FValidImage = false;
  bool FChildMask = false;       // this decoder decodes the mask of another image
  bool FSoftMaskChild = false;   // ... and it is a soft mask
  int FWidth = 0, FHeight = 0, FBitsPerComponent = 0;
  TImageColorSpace FColorSpace;
  TPDFMaskType FMaskType = mtNone;
  bool FInterpolate = false;     // "Interpolate": smooth when drawn larger than its pixels
  bool FDecodeInverted = false;  // the Decode array starts [1 0
  std::vector<double> FDecode;
  std::vector<int> FMaskColor;   // colour-key ranges
  TImagePicture FPicture;        // the converted image
  TImagePicture FMaskBitmap;     // the mask's coverage in Alpha (255 shows the image)
  std::vector<std::string> FWarnings;  // what decoding stepped over, in the decoder's words

 private:
  void Load(TPDFDictionary& Dict, std::string Data, TPDFDictionary* Resources, bool Inline);
  void ReadDictionary(TPDFDictionary& Dict, TPDFDictionary* Resources, bool Inline);
  void ReadMask(TPDFDictionary& Dict);
  void Decode(TPDFDictionary& Dict, std::string Data, bool Inline);
  void DecodeRaw(std::string_view Data);
  // The colour-table index a raw sample of an Indexed image stands for, through Decode.
  std::uint8_t IndexOfSample(unsigned Sample, int Bits) const;
  void DecodeDCTData(std::string_view Data);
  // Turns round the components whose Decode pair is [1 0] (interleaved samples).
  void InvertDecodedComponents(std::vector<std::uint8_t>& Samples, int Components) const;
  void DecodeJPXData(std::string_view Data);
  void DecodeBilevel(std::string_view Data, bool JBIG2, TPDFDictionary* Parms);
  // Sets up the picture (zeroed, or taking BGR's rows when given); false and
  // FLoadException when the size is unusable.
  bool AllocatePicture(int Width, int Height, std::vector<std::uint8_t>* BGR = nullptr);
  void PrepareForDrawing(bool Premultiplied);
  void ColorStencil(TPDFColorValue FillColor);
  // The low and high colours of a colour key on the converted colours, when the image
  // has one that was not applied to its samples.
  std::optional<TPDFColorKeyRange> ColorKeyRange() const;

  TPDFSimpleColorManager& FColorManager;
  bool FPrepared = false;
  bool FPremultiplied = false;          // the drawable's layout with alpha: ipfARGB32, else ipfBGRA32
  std::vector<std::uint8_t> FDrawable;  // the merged picture with alpha, or a coloured stencil
  std::vector<std::uint8_t> FStencil;   // a stencil's plane: 255 paints
  std::optional<TPDFColorValue> FStencilColor;  // the colour FDrawable shows the stencil in
  TPDFCanvasImage FCanvasImage;
};

}  // namespace rastelle
