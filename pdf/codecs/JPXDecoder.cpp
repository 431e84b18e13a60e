/*
 * Decodes JPEG 2000 data into 8-bit interleaved pixels with OpenJPEG. DecodeJPX picks the JP2 or
 * bare-codestream decoder from the leading bytes, and for JP2 reads the colour space and channel
 * kinds itself through ReadBoxes and ReadJPXHeader. RunDecoder feeds the in-memory bytes to the
 * library through the TMemoryStream callbacks and checks the pixel limit once the header gives the
 * size. Each component is then scaled and spread into its byte of the output pixel, with sYCC
 * turned into RGB last.
 */
#include "pdf/codecs/JPXDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <openjpeg.h>

#include "pdf/core/PDFError.h"
#include "platform/Limits.h"

namespace rastelle {
namespace {

// Leading bytes of a JP2 file; a match selects the JP2 decoder and the header reading in
// DecodeJPX.
constexpr std::uint8_t kJP2Signature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr std::uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

std::uint32_t Be32(const std::uint8_t* P) {
  return (std::uint32_t{P[0]} << 24) | (std::uint32_t{P[1]} << 16) | (std::uint32_t{P[2]} << 8) | P[3];
}
std::uint16_t Be16(const std::uint8_t* P) { return static_cast<std::uint16_t>((P[0] << 8) | P[1]); }

struct TBox {
  std::uint32_t Type = 0;
  std::span<const std::uint8_t> Body;
};

// Splits Data into boxes; a box whose length runs past the data is cut to it.
std::vector<TBox> ReadBoxes(std::span<const std::uint8_t> Data) {
  std::vector<TBox> boxes;
  std::size_t pos = 0;
  while (Data.size() - pos >= 8) {
    std::uint64_t length = Be32(&Data[pos]);
    const std::uint32_t type = Be32(&Data[pos + 4]);
    std::size_t header = 8;
    // Length 1 means a 64-bit length follows the type; length 0 means the box runs to the end of
    // the data.
    if (length == 1) {
      if (Data.size() - pos < 16) break;
      length = (std::uint64_t{Be32(&Data[pos + 8])} << 32) | Be32(&Data[pos + 12]);
      header = 16;
    } else if (length == 0) {
      length = Data.size() - pos;
    }
    // A length shorter than its own header ends the scan, which also rules out an advance of zero.
    if (length < header) break;
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, Data.size() - pos));
    boxes.push_back({type, Data.subspan(pos + header, size - header)});
    pos += size;
  }
  return boxes;
}

constexpr std::uint32_t BoxType(const char (&S)[5]) {
  return (std::uint32_t(std::uint8_t(S[0])) << 24) | (std::uint32_t(std::uint8_t(S[1])) << 16) |
         (std::uint32_t(std::uint8_t(S[2])) << 8) | std::uint32_t(std::uint8_t(S[3]));
}

// Type 1 with association 0 is whole-image opacity. A type 0 channel maps by its association
// within the colour space: sRGB association 2 gives jkRed + 1, jkGreen, and sYCC association 3
// gives jkCr.
TJPXChannelKind KindOf(TJPXColorSpace Space, std::uint16_t Type, std::uint16_t Assoc) {
  if (Type == 1 && Assoc == 0) return jkOpacity;
  if (Type != 0 || Assoc == 0 || Assoc == 0xFFFF) return jkUnspecified;
  if (Space == jcsSRGB && Assoc <= 3) return static_cast<TJPXChannelKind>(jkRed + Assoc - 1);
  if (Space == jcsGray && Assoc == 1) return jkLuma;
  if (Space == jcsSYCC && Assoc <= 3) return static_cast<TJPXChannelKind>(jkLuma + Assoc - 1);
  return jkUnspecified;
}

// Byte of a pixel that a component of this kind fills (-1: none).
int BytePosition(TJPXChannelKind Kind, int Index, int Components, TJPXColorSpace Space) {
  // Unspecified components fill bytes from the end: with 3 components, component 0 goes to byte 2
  // and component 2 to byte 0. sYCC luma, Cb and Cr take bytes 2, 1 and 0, where ConvertSYCC reads
  // them.
  switch (Kind) {
    case jkUnspecified: return Components - 1 - Index;
    case jkRed: return 2;
    case jkGreen: case jkCb: return 1;
    case jkBlue: case jkCr: return 0;
    case jkLuma: return Space == jcsSYCC ? 2 : 0;
    case jkOpacity: return 3;
  }
  return -1;
}

struct TMemoryStream {
  std::span<const std::uint8_t> Data;
  std::size_t Pos = 0;
};

OPJ_SIZE_T StreamRead(void* Buffer, OPJ_SIZE_T Bytes, void* User) {
  auto* s = static_cast<TMemoryStream*>(User);
  const std::size_t n = std::min<std::size_t>(Bytes, s->Data.size() - s->Pos);
  if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(Buffer, s->Data.data() + s->Pos, n);
  s->Pos += n;
  return n;
}
OPJ_OFF_T StreamSkip(OPJ_OFF_T Bytes, void* User) {
  auto* s = static_cast<TMemoryStream*>(User);
  const auto room = static_cast<OPJ_OFF_T>(s->Data.size() - s->Pos);
  // The move is clamped to stay inside the data, and the distance actually moved is returned: at
  // Pos 10 of 100 bytes, a skip of 200 moves 90.
  const OPJ_OFF_T n = std::clamp<OPJ_OFF_T>(Bytes, -static_cast<OPJ_OFF_T>(s->Pos), room);
  s->Pos = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->Pos) + n);
  return n;
}
OPJ_BOOL StreamSeek(OPJ_OFF_T Pos, void* User) {
  auto* s = static_cast<TMemoryStream*>(User);
  if (Pos < 0 || static_cast<std::uint64_t>(Pos) > s->Data.size()) return OPJ_FALSE;
  s->Pos = static_cast<std::size_t>(Pos);
  return OPJ_TRUE;
}
void Quiet(const char*, void*) {}

struct TCodecFree { void operator()(opj_codec_t* C) const { opj_destroy_codec(C); } };
struct TStreamFree { void operator()(opj_stream_t* S) const { opj_stream_destroy(S); } };
struct TImageFree { void operator()(opj_image_t* I) const { opj_image_destroy(I); } };

TJPXImage GrayDot() {
  TJPXImage img;
  img.Width = img.Height = img.BytesPerPixel = 1;
  img.Pixels.assign(1, 0);
  return img;
}

std::unique_ptr<opj_image_t, TImageFree> RunDecoder(std::span<const std::uint8_t> Data, OPJ_CODEC_FORMAT Format) {
  std::unique_ptr<opj_codec_t, TCodecFree> codec(opj_create_decompress(Format));
  if (!codec) return nullptr;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  // The library leaves palette, component mapping and channel definition undone; DecodeJPX places
  // channels from its own header reading.
  params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
  if (!opj_setup_decoder(codec.get(), &params)) return nullptr;
  // Declared before stream, mem is destroyed after it, so the callbacks' state outlives the
  // stream.
  TMemoryStream mem{Data, 0};
  std::unique_ptr<opj_stream_t, TStreamFree> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream.get(), &mem, nullptr);
  opj_stream_set_user_data_length(stream.get(), Data.size());
  opj_stream_set_read_function(stream.get(), StreamRead);
  opj_stream_set_skip_function(stream.get(), StreamSkip);
  opj_stream_set_seek_function(stream.get(), StreamSeek);
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    opj_image_destroy(raw);
    return nullptr;
  }
  std::unique_ptr<opj_image_t, TImageFree> image(raw);
  // Both sides fit in 32 bits, so the product cannot overflow; the limit is checked before
  // decoding.
  const std::uint64_t w = image->x1 > image->x0 ? image->x1 - image->x0 : 0;
  const std::uint64_t h = image->y1 > image->y0 ? image->y1 - image->y0 : 0;
  if (w * h > limits::kMaxImagePixels) throw EPDFError(ekLimit, "JPEG 2000 image too large");
  // A truncated codestream still yields the tiles decoded so far.
  if (!opj_decode(codec.get(), stream.get(), image.get())) {
    if (image->numcomps == 0 || !image->comps[0].data) return nullptr;
  }
  opj_end_decompress(codec.get(), stream.get());
  return image;
}

std::uint8_t ScaleSample(std::int32_t Sample, const opj_image_comp_t& C) {
  // Precision is clamped to 1..31 so the shifts stay defined. Signed samples are raised by half
  // the range, and 8-bit samples are kept as they are. Others are scaled, so a 12-bit 2048 gives
  // 2048 × 255 / 4095 = 127.
  const int prec = std::clamp<int>(static_cast<int>(C.prec), 1, 31);
  const std::int64_t offset = C.sgnd ? (std::int64_t{1} << (prec - 1)) : 0;
  const std::int64_t v = std::int64_t{Sample} + offset;
  if (prec == 8) return static_cast<std::uint8_t>(v & 0xFF);
  const std::int64_t max = (std::int64_t{1} << prec) - 1;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v * 255 / max, 0, 255));
}

void PlaceComponent(const opj_image_comp_t& C, int Byte, TJPXImage& Out) {
  if (!C.data || C.dx == 0 || C.dy == 0) return;
  const std::size_t bpp = static_cast<std::size_t>(Out.BytesPerPixel);
  // Each sample fills a dx × dy block, clipped to the image: with dx 2, sample 3 of a row covers x
  // 6 and 7.
  for (std::uint32_t cy = 0; cy < C.h; ++cy) {
    const std::uint64_t y0 = std::uint64_t{cy} * C.dy;
    if (y0 >= static_cast<std::uint64_t>(Out.Height)) break;
    const std::uint64_t y1 = std::min<std::uint64_t>(y0 + C.dy, static_cast<std::uint64_t>(Out.Height));
    for (std::uint32_t cx = 0; cx < C.w; ++cx) {
      const std::uint64_t x0 = std::uint64_t{cx} * C.dx;
      if (x0 >= static_cast<std::uint64_t>(Out.Width)) break;
      const std::uint64_t x1 = std::min<std::uint64_t>(x0 + C.dx, static_cast<std::uint64_t>(Out.Width));
      const std::uint8_t v = ScaleSample(C.data[std::size_t{cy} * C.w + cx], C);
      for (std::uint64_t y = y0; y < y1; ++y) {
        std::uint8_t* row = Out.Pixels.data() + y * static_cast<std::size_t>(Out.Width) * bpp;
        for (std::uint64_t x = x0; x < x1; ++x) row[x * bpp + static_cast<std::size_t>(Byte)] = v;
      }
    }
  }
}

std::uint8_t Clamp255(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }

void ConvertSYCC(TJPXImage& Img) {
  const std::size_t bpp = static_cast<std::size_t>(Img.BytesPerPixel);
  for (std::size_t i = 0; i + bpp <= Img.Pixels.size(); i += bpp) {
    // All three bytes are read before any is written, as the results replace them: byte 2 becomes
    // red, 1 green, 0 blue. Y 128 with Cr 228 gives red 268, clamped to 255.
    const double y = Img.Pixels[i + 2], cb = Img.Pixels[i + 1] - 128.0, cr = Img.Pixels[i] - 128.0;
    Img.Pixels[i + 2] = Clamp255(y + 1.402 * cr);
    Img.Pixels[i + 1] = Clamp255(y - 0.34414 * cb - 0.71414 * cr);
    Img.Pixels[i] = Clamp255(y + 1.772 * cb);
  }
}

}  // namespace

TJPXHeaderInfo ReadJPXHeader(std::span<const std::uint8_t> Data) {
  TJPXHeaderInfo info;
  for (const TBox& top : ReadBoxes(Data)) {
    // Only the first jp2h box and its first colr box are read; otherwise info keeps its defaults.
    if (top.Type != BoxType("jp2h")) continue;
    const std::vector<TBox> inner = ReadBoxes(top.Body);
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i].Type != BoxType("colr")) continue;
      const auto colr = inner[i].Body;
      // Method 1 carries an enumerated colour space in bytes 3 to 6; other methods leave
      // jcsUnknown.
      if (colr.size() >= 7 && colr[0] == 1) {
        switch (Be32(&colr[3])) {
          case 16: info.ColorSpace = jcsSRGB; break;
          case 17: info.ColorSpace = jcsGray; break;
          case 18: info.ColorSpace = jcsSYCC; break;
          default: break;
        }
      }
      // A cdef is used only when it directly follows the colr, after the colour space is set, so
      // KindOf sees it.
      if (i + 1 < inner.size() && inner[i + 1].Type == BoxType("cdef")) {
        const auto cdef = inner[i + 1].Body;
        // Entries are 6 bytes after a 2-byte count, capped by the bytes present: a count of 5 in a
        // 20-byte body reads 3.
        const std::size_t n = cdef.size() >= 2 ? std::min<std::size_t>(Be16(&cdef[0]), (cdef.size() - 2) / 6) : 0;
        for (std::size_t e = 0; e < n; ++e) {
          const std::uint8_t* p = &cdef[2 + 6 * e];
          const std::uint16_t channel = Be16(p);
          // The vector grows to the highest channel named; channels no entry mentions stay
          // unspecified.
          if (channel >= info.Kinds.size()) info.Kinds.resize(std::size_t{channel} + 1, jkUnspecified);
          info.Kinds[channel] = KindOf(info.ColorSpace, Be16(p + 2), Be16(p + 4));
        }
      }
      return info;
    }
    return info;
  }
  return info;
}

TJPXImage DecodeJPX(std::span<const std::uint8_t> Data, bool CMYK) {
  OPJ_CODEC_FORMAT format;
  TJPXHeaderInfo header;
  // A bare codestream has no header boxes, so header stays at jcsUnknown with no kinds.
  if (Data.size() >= 8 && std::memcmp(Data.data(), kJP2Signature, 8) == 0) {
    format = OPJ_CODEC_JP2;
    header = ReadJPXHeader(Data);
  } else if (Data.size() >= 4 && std::memcmp(Data.data(), kCodestreamStart, 4) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    throw EPDFError(ekFormat, "Unknown JPEG 2000 file type");
  }
  const auto image = RunDecoder(Data, format);
  if (!image || image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0) return GrayDot();
  const int comps = static_cast<int>(image->numcomps);
  TJPXImage out;
  out.Width = static_cast<int>(image->x1 - image->x0);
  out.Height = static_cast<int>(image->y1 - image->y0);
  // Three or four components give interleaved pixels; any other count keeps only component 0 as
  // grey.
  out.BytesPerPixel = comps == 3 ? 3 : comps == 4 ? 4 : 1;
  out.Pixels.assign(static_cast<std::size_t>(out.Width) * out.Height * out.BytesPerPixel, 0);
  if (out.BytesPerPixel == 1) {
    PlaceComponent(image->comps[0], 0, out);
  } else {
    for (int i = 0; i < comps; ++i) {
      const TJPXChannelKind kind = static_cast<std::size_t>(i) < header.Kinds.size() ? header.Kinds[i] : jkUnspecified;
      const int byte = BytePosition(kind, i, comps, header.ColorSpace);
      // Bytes beyond the pixel are dropped, e.g. an opacity channel in a 3-byte picture.
      if (byte >= 0 && byte < out.BytesPerPixel) PlaceComponent(image->comps[i], byte, out);
    }
    // The conversion waits until every component is placed, since it needs all three bytes of each
    // pixel.
    if (header.ColorSpace == jcsSYCC) ConvertSYCC(out);
  }
  out.HasAlpha = out.BytesPerPixel == 4 && !CMYK;
  return out;
}

}  // namespace rastelle
