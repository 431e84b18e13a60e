// Decoding speed of the general stream filters on large generated streams: page content
// through Flate, an RGB image through Flate with the PNG and TIFF predictors, and LZW,
// ASCII85 and RunLength. Prints decoded megabytes per second (best of a few runs), with
// zlib's own one-call inflate as the yardstick for Flate.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>

#include "pdf/core/StreamFilters.h"

using namespace rastelle;

namespace {

std::string ContentText(std::size_t Size) {
  std::mt19937 Rng(1);
  static const char* const kOps[] = {"q ", "Q ", "BT ", "ET ", "/F1 9.5 Tf ", "0 0 0 rg ", "1 0 0 1 ", " Td ",
                                     "(Rastelle) Tj ", "[(W)80(orld)] TJ ", " re f\n", " l S\n", " cm\n"};
  std::string Out;
  Out.reserve(Size + 64);
  while (Out.size() < Size) {
    Out += kOps[Rng() % std::size(kOps)];
    Out += std::to_string(Rng() % 600);
    Out += '.';
    Out += std::to_string(Rng() % 100);
    Out += ' ';
  }
  Out.resize(Size);
  return Out;
}

// A photo-like RGB image: smooth gradients plus a little noise.
std::string ImageRows(int Width, int Height) {
  std::mt19937 Rng(2);
  std::string Out(std::size_t(Width) * Height * 3, '\0');
  std::size_t I = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      Out[I++] = char((X + Y) / 8 + Rng() % 4);
      Out[I++] = char(Y / 5 + Rng() % 4);
      Out[I++] = char(X / 7 + Rng() % 4);
    }
  return Out;
}

std::string PNGUpRows(const std::string& Raw, std::size_t RowBytes) {
  std::string Out;
  for (std::size_t R = 0; R * RowBytes < Raw.size(); ++R) {
    Out += char(2);
    for (std::size_t I = 0; I < RowBytes; ++I)
      Out += char(Raw[R * RowBytes + I] - (R ? Raw[(R - 1) * RowBytes + I] : 0));
  }
  return Out;
}

std::string TIFFRows(const std::string& Raw, std::size_t RowBytes) {
  std::string Out = Raw;
  for (std::size_t R = 0; R * RowBytes < Raw.size(); ++R)
    for (std::size_t I = RowBytes; I-- > 3;) Out[R * RowBytes + I] = char(Raw[R * RowBytes + I] - Raw[R * RowBytes + I - 3]);
  return Out;
}

std::string Deflate(const std::string& Data) {
  uLongf Size = compressBound(uLong(Data.size()));
  std::string Out(Size, '\0');
  compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Data.data()), uLong(Data.size()), 6);
  Out.resize(Size);
  return Out;
}

// LZW with early change, clearing before the table is full.
std::string LZWEncode(const std::string& Data) {
  std::string Out;
  std::uint64_t Acc = 0;
  int Bits = 0, Width = 9;
  const auto Put = [&](unsigned Code) {
    Acc = (Acc << Width) | Code;
    Bits += Width;
    while (Bits >= 8) {
      Bits -= 8;
      Out += char(Acc >> Bits);
    }
  };
  std::unordered_map<std::uint32_t, unsigned> Table;
  unsigned Next = 258;
  Put(256);
  int W = -1;
  for (unsigned char C : Data) {
    if (W < 0) {
      W = C;
      continue;
    }
    const std::uint32_t Key = std::uint32_t(W) << 8 | C;
    if (auto It = Table.find(Key); It != Table.end()) {
      W = int(It->second);
      continue;
    }
    Put(unsigned(W));
    Table.emplace(Key, Next++);
    if (Next - 1 + 1 >= (1u << Width) && Width < 12) ++Width;
    if (Next >= 4094) {
      Put(256);
      Table.clear();
      Next = 258;
      Width = 9;
    }
    W = C;
  }
  if (W >= 0) Put(unsigned(W));
  ++Next;
  if (Next - 1 + 1 >= (1u << Width) && Width < 12) ++Width;
  Put(257);
  if (Bits) Out += char(Acc << (8 - Bits));
  return Out;
}

std::string ASCII85Encode(const std::string& Data) {
  std::string Out;
  for (std::size_t I = 0; I < Data.size(); I += 4) {
    std::uint32_t V = 0;
    const std::size_t N = std::min<std::size_t>(4, Data.size() - I);
    for (std::size_t K = 0; K < 4; ++K) V = V << 8 | (K < N ? static_cast<unsigned char>(Data[I + K]) : 0);
    if (V == 0 && N == 4) {
      Out += 'z';
      continue;
    }
    char G[5];
    for (int K = 4; K >= 0; --K) {
      G[K] = char('!' + V % 85);
      V /= 85;
    }
    Out.append(G, N + 1);
    if ((I / 4) % 16 == 15) Out += '\n';
  }
  return Out + "~>";
}

std::string RunLengthEncode(const std::string& Data) {
  std::string Out;
  for (std::size_t I = 0; I < Data.size();) {
    std::size_t Run = 1;
    while (I + Run < Data.size() && Run < 128 && Data[I + Run] == Data[I]) ++Run;
    if (Run > 1) {
      Out += char(257 - Run);
      Out += Data[I];
    } else {
      const std::size_t N = std::min<std::size_t>(128, Data.size() - I);
      Out += char(N - 1);
      Out.append(Data, I, N);
      Run = N;
    }
    I += Run;
  }
  return Out + char(128);
}

void Report(const char* Name, std::size_t InBytes, const std::string& Expected, const std::function<std::string()>& Decode) {
  double Best = 1e30;
  for (int Run = 0; Run < 5; ++Run) {
    const auto T0 = std::chrono::steady_clock::now();
    const std::string Out = Decode();
    const double S = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    Best = std::min(Best, S);
    if (Out != Expected) {
      std::printf("%-34s WRONG OUTPUT (%zu bytes, expected %zu)\n", Name, Out.size(), Expected.size());
      return;
    }
  }
  std::printf("%-34s %8.1f MB in %7.1f MB out %8.1f MB/s out  (%.1f ms)\n", Name, InBytes / 1e6, Expected.size() / 1e6,
              Expected.size() / 1e6 / Best, Best * 1e3);
}

}  // namespace

int main() {
  const std::string Text = ContentText(64u << 20);
  const std::string TextZ = Deflate(Text);
  Report("zlib uncompress (yardstick)", TextZ.size(), Text, [&] {
    std::string Out(Text.size(), '\0');
    uLongf Size = uLongf(Out.size());
    uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(TextZ.data()), uLong(TextZ.size()));
    return Out;
  });
  Report("Flate content", TextZ.size(), Text, [&] { return DecodeFilter(fkFlate, TextZ, {}); });

  const int Width = 4000, Height = 3000;
  const std::string Image = ImageRows(Width, Height);
  TFilterParams Rgb;
  Rgb.Colors = 3;
  Rgb.Columns = Width;
  Rgb.Predictor = 12;
  const std::string PngRows = PNGUpRows(Image, std::size_t(Width) * 3);
  const std::string PngZ = Deflate(PngRows);
  Report("Flate RGB image, PNG Up", PngZ.size(), Image, [&] { return DecodeFilter(fkFlate, PngZ, Rgb); });
  Report("PNG Up predictor alone", PngRows.size(), Image, [&] { return UndoPredictor(PngRows, Rgb); });
  Rgb.Predictor = 2;
  const std::string TiffRows = TIFFRows(Image, std::size_t(Width) * 3);
  Report("TIFF predictor alone", TiffRows.size(), Image, [&] { return UndoPredictor(TiffRows, Rgb); });
  const std::string TiffZ = Deflate(TiffRows);
  Report("Flate RGB image, TIFF", TiffZ.size(), Image, [&] { return DecodeFilter(fkFlate, TiffZ, Rgb); });

  const std::string Text16 = Text.substr(0, 16u << 20);
  const std::string Lzw = LZWEncode(Text16);
  Report("LZW content", Lzw.size(), Text16, [&] { return DecodeFilter(fkLZW, Lzw, {}); });
  const std::string A85 = ASCII85Encode(Image.substr(0, 16u << 20));
  Report("ASCII85 image bytes", A85.size(), Image.substr(0, 16u << 20), [&] { return DecodeFilter(fkASCII85, A85, {}); });
  const std::string Rle = RunLengthEncode(Image.substr(0, 16u << 20));
  Report("RunLength image bytes", Rle.size(), Image.substr(0, 16u << 20), [&] { return DecodeFilter(fkRunLength, Rle, {}); });
  return 0;
}
