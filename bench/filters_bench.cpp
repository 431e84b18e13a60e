// Decoding speed of the general stream filters on large generated streams: page content
// through Flate, an RGB image through Flate with the PNG and TIFF predictors, and LZW,
// ASCII85 and RunLength. Prints decoded megabytes per processor second (best of a few
// runs), with zlib's own one-call inflate as the yardstick for Flate.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/core/StreamFilters.h"

using namespace rastelle;

namespace {

// Builds content-stream-like text from a fixed seed. Each step appends an operator fragment and a
// number such as "417.23 " until Size is passed; the overshoot is then cut off, so the result is
// exactly Size bytes.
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
      // Each channel is a slow ramp plus noise of 0 to 3. Values above 255 keep their low eight
      // bits, so the ramps repeat across the image.
      Out[I++] = char((X + Y) / 8 + Rng() % 4);
      Out[I++] = char(Y / 5 + Rng() % 4);
      Out[I++] = char(X / 7 + Rng() % 4);
    }
  return Out;
}

// Picks whichever of left, up and upper-left is closest to left + up − upper-left, preferring left
// and then up on ties. For example, A = 10, B = 20, C = 15 gives P = 15 and distances 5, 5 and 0,
// so C is chosen.
int PaethOf(int A, int B, int C) {
  const int P = A + B - C, PA = std::abs(P - A), PB = std::abs(P - B), PC = std::abs(P - C);
  return PA <= PB && PA <= PC ? A : PB <= PC ? B : C;
}

// Rows tagged Sub, Up, Average and Paeth in turn, as PNG encoders mix them.
std::string PNGRows(const std::string& Raw, std::size_t RowBytes, std::size_t Bpp) {
  std::string Out;
  const auto At = [&](std::size_t R, std::size_t I) { return int(static_cast<unsigned char>(Raw[R * RowBytes + I])); };
  for (std::size_t R = 0; R * RowBytes < Raw.size(); ++R) {
    // Row R gets tag 1 + R mod 4: Sub, Up, Average, Paeth, then Sub again.
    const int Tag = 1 + int(R % 4);
    Out += char(Tag);
    for (std::size_t I = 0; I < RowBytes; ++I) {
      // A, B and C are the left, upper and upper-left bytes, Bpp bytes apart, taken as zero
      // outside the image, as PNG defines them.
      const int A = I >= Bpp ? At(R, I - Bpp) : 0, B = R ? At(R - 1, I) : 0, C = R && I >= Bpp ? At(R - 1, I - Bpp) : 0;
      const int Pred = Tag == 1 ? A : Tag == 2 ? B : Tag == 3 ? (A + B) / 2 : PaethOf(A, B, C);
      // The difference wraps modulo 256 through char, so adding the predictor back restores the
      // byte.
      Out += char(At(R, I) - Pred);
    }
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
  // compressBound is a size compress2 cannot exceed, so the output is allocated up front and
  // trimmed to the written length; level 6.
  uLongf Size = compressBound(uLong(Data.size()));
  std::string Out(Size, '\0');
  compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Data.data()), uLong(Data.size()), 6);
  Out.resize(Size);
  return Out;
}

// LZW with early change, clearing before the table is full.
std::string LZWEncode(const std::string& Data) {
  std::string Out;
  // Acc collects codes, most significant bit first; Bits counts the bits not yet written out.
  std::uint64_t Acc = 0;
  int Bits = 0, Width = 9;
  const auto Put = [&](unsigned Code) {
    Acc = (Acc << Width) | Code;
    Bits += Width;
    while (Bits >= 8) {
      Bits -= 8;
      // char keeps only the low eight bits, so the older bits still held in Acc above them do no
      // harm.
      Out += char(Acc >> Bits);
    }
  };
  std::unordered_map<std::uint32_t, unsigned> Table;
  // Codes 256 and 257 are clear and end-of-data, so new entries start at 258; the stream opens
  // with a clear code.
  unsigned Next = 258;
  Put(256);
  // W is the code of the longest string matched so far, or -1 before the first byte.
  int W = -1;
  for (unsigned char C : Data) {
    if (W < 0) {
      W = C;
      continue;
    }
    // The key is the prefix code in the high bits and the next byte in the low eight.
    const std::uint32_t Key = std::uint32_t(W) << 8 | C;
    if (auto It = Table.find(Key); It != Table.end()) {
      W = int(It->second);
      continue;
    }
    Put(unsigned(W));
    Table.emplace(Key, Next++);
    // Next - 1 + 1 equals Next, so the width goes from 9 to 10 bits as soon as Next reaches 512,
    // and never past 12.
    if (Next - 1 + 1 >= (1u << Width) && Width < 12) ++Width;
    // At 4094 entries the encoder writes a clear code at the current width and starts over with
    // 9-bit codes, before the 12-bit table can fill.
    if (Next >= 4094) {
      Put(256);
      Table.clear();
      Next = 258;
      Width = 9;
    }
    W = C;
  }
  if (W >= 0) Put(unsigned(W));
  // Next is advanced once more, as if for a new entry, and the width check repeated, so the end
  // code goes out at the width that check gives.
  ++Next;
  if (Next - 1 + 1 >= (1u << Width) && Width < 12) ++Width;
  Put(257);
  // Pads the last partial byte with zero bits on the right.
  if (Bits) Out += char(Acc << (8 - Bits));
  return Out;
}

std::string ASCII85Encode(const std::string& Data) {
  std::string Out;
  // Each four-byte group becomes five base-85 digits starting at '!'. A short final group of N
  // bytes is padded with zeros and written as N + 1 digits.
  for (std::size_t I = 0; I < Data.size(); I += 4) {
    std::uint32_t V = 0;
    const std::size_t N = std::min<std::size_t>(4, Data.size() - I);
    for (std::size_t K = 0; K < 4; ++K) V = V << 8 | (K < N ? static_cast<unsigned char>(Data[I + K]) : 0);
    // A full group of four zero bytes is written as the single letter z.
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
    // A newline after every sixteenth group keeps the lines short.
    if ((I / 4) % 16 == 15) Out += '\n';
  }
  // ~> marks the end of the data.
  return Out + "~>";
}

std::string RunLengthEncode(const std::string& Data) {
  std::string Out;
  for (std::size_t I = 0; I < Data.size();) {
    std::size_t Run = 1;
    while (I + Run < Data.size() && Run < 128 && Data[I + Run] == Data[I]) ++Run;
    // A run of 2 to 128 equal bytes becomes the length byte 257 − Run followed by the byte, so 5
    // equal bytes give 252.
    if (Run > 1) {
      Out += char(257 - Run);
      Out += Data[I];
    } else {
      // Otherwise up to 128 bytes are copied literally after the length byte N − 1; they may
      // include repeats that could have formed a run.
      const std::size_t N = std::min<std::size_t>(128, Data.size() - I);
      Out += char(N - 1);
      Out.append(Data, I, N);
      Run = N;
    }
    I += Run;
  }
  // Byte 128 marks the end of the data.
  return Out + char(128);
}

// Processor time of this process, so that figures stay comparable on a busy machine.
double CPUSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

// Keeps the best CPU time of five runs and checks every output against Expected. A mismatch prints
// WRONG OUTPUT and returns without a timing line.
void Report(const char* Name, std::size_t InBytes, const std::string& Expected, const std::function<std::string()>& Decode) {
  double Best = 1e30;
  for (int Run = 0; Run < 5; ++Run) {
    const double T0 = CPUSeconds();
    const std::string Out = Decode();
    Best = std::min(Best, CPUSeconds() - T0);
    if (Out != Expected) {
      std::printf("%-34s WRONG OUTPUT (%zu bytes, expected %zu)\n", Name, Out.size(), Expected.size());
      return;
    }
  }
  // Throughput counts decoded bytes: 64 MiB in 0.1 s prints about 671 MB/s.
  std::printf("%-30s %6.1f MB in %6.1f MB out %8.1f MB/s out (%.1f ms CPU)\n", Name, InBytes / 1e6, Expected.size() / 1e6,
              Expected.size() / 1e6 / Best, Best * 1e3);
}

}  // namespace

int main() {
  // 64 MiB of content text, compressed once, outside all timings.
  const std::string Text = ContentText(64u << 20);
  const std::string TextZ = Deflate(Text);
  // zlib's one-call uncompress into a buffer of the known decoded size, as the baseline for the
  // Flate lines.
  Report("zlib uncompress (yardstick)", TextZ.size(), Text, [&] {
    std::string Out(Text.size(), '\0');
    uLongf Size = uLongf(Out.size());
    uncompress(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(TextZ.data()), uLong(TextZ.size()));
    return Out;
  });
  Report("Flate content", TextZ.size(), Text, [&] { return DecodeFilter(fkFlate, TextZ, {}); });
  // Page-sized content streams: 1 MiB each, the size where every page pays for Flate.
  std::vector<std::string> Pages;
  std::size_t PagesZ = 0;
  // Cuts Text into 64 slices of 1 MiB, each compressed as its own stream.
  for (std::size_t At = 0; At < Text.size(); At += 1u << 20) {
    Pages.push_back(Deflate(Text.substr(At, 1u << 20)));
    PagesZ += Pages.back().size();
  }
  {
    double Best = 1e30;
    bool Same = true;
    for (int Run = 0; Run < 5; ++Run) {
      const double T0 = CPUSeconds();
      std::size_t At = 0;
      for (const std::string& P : Pages) {
        const std::string Out = DecodeFilter(fkFlate, P, {});
        // Each stream's output must match its own slice of Text, and the lengths must add up to
        // Text's, for the line to print without WRONG OUTPUT.
        Same = Same && Text.compare(At, Out.size(), Out) == 0;
        At += Out.size();
      }
      Best = std::min(Best, CPUSeconds() - T0);
      Same = Same && At == Text.size();
    }
    std::printf("%-30s %6.1f MB in %6.1f MB out %8.1f MB/s out (%.1f ms CPU)%s\n", "Flate content, 1 MiB streams",
                PagesZ / 1e6, Text.size() / 1e6, Text.size() / 1e6 / Best, Best * 1e3, Same ? "" : " WRONG OUTPUT");
  }

  const int Width = 4000, Height = 3000;
  const std::string Image = ImageRows(Width, Height);
  TFilterParams Rgb;
  Rgb.Colors = 3;
  Rgb.Columns = Width;
  // PNG-predicted rows carry their own tag bytes, and PDF treats any predictor of 10 or more as
  // PNG, so the mixed tags from PNGRows fit this value.
  Rgb.Predictor = 12;
  // Rows are 4000 × 3 = 12000 bytes at 3 bytes per pixel, and the image is 36 MB.
  const std::string PngRows = PNGRows(Image, std::size_t(Width) * 3, 3);
  const std::string PngZ = Deflate(PngRows);
  Report("Flate RGB image, PNG rows", PngZ.size(), Image, [&] { return DecodeFilter(fkFlate, PngZ, Rgb); });
  // The predictor alone, timed with the copy of its input that it takes over.
  Report("PNG predictor alone (+copy)", PngRows.size(), Image, [&] { return UndoPredictor(PngRows, Rgb); });
  // Predictor 2 is TIFF horizontal differencing; with Colors = 3 it steps three bytes back, as
  // TIFFRows does.
  Rgb.Predictor = 2;
  const std::string TiffRows = TIFFRows(Image, std::size_t(Width) * 3);
  Report("TIFF predictor alone (+copy)", TiffRows.size(), Image, [&] { return UndoPredictor(TiffRows, Rgb); });
  const std::string TiffZ = Deflate(TiffRows);
  Report("Flate RGB image, TIFF", TiffZ.size(), Image, [&] { return DecodeFilter(fkFlate, TiffZ, Rgb); });

  // The slower filters run on the first 16 MiB only.
  const std::string Text16 = Text.substr(0, 16u << 20);
  const std::string Lzw = LZWEncode(Text16);
  Report("LZW content", Lzw.size(), Text16, [&] { return DecodeFilter(fkLZW, Lzw, {}); });
  // ASCII85 turns every four bytes into five characters, plus line breaks, so the input grows by
  // about a quarter.
  const std::string A85 = ASCII85Encode(Image.substr(0, 16u << 20));
  Report("ASCII85 image bytes", A85.size(), Image.substr(0, 16u << 20), [&] { return DecodeFilter(fkASCII85, A85, {}); });
  const std::string Rle = RunLengthEncode(Image.substr(0, 16u << 20));
  Report("RunLength image bytes", Rle.size(), Image.substr(0, 16u << 20), [&] { return DecodeFilter(fkRunLength, Rle, {}); });
  return 0;
}
