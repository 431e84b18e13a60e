#include <zlib.h>

#include <algorithm>
#include <climits>

#include "pdf/core/StreamFilters.h"

namespace rastelle {

namespace {

// Owns one inflate or deflate state so that every exit path ends it.
class TZStream {
 public:
  explicit TZStream(bool Inflate) : FInflate(Inflate) {}
  TZStream(const TZStream&) = delete;
  TZStream& operator=(const TZStream&) = delete;
  ~TZStream() {
    if (!FStarted) return;
    if (FInflate)
      inflateEnd(&FStream);
    else
      deflateEnd(&FStream);
  }
  bool Start() {
    FStarted = (FInflate ? inflateInit(&FStream) : deflateInit(&FStream, Z_DEFAULT_COMPRESSION)) == Z_OK;
    return FStarted;
  }
  z_stream& operator*() { return FStream; }
  z_stream* operator->() { return &FStream; }

 private:
  z_stream FStream{};
  bool FInflate;
  bool FStarted = false;
};

// zlib counts in uInt; hand it the input in pieces it can count.
void FeedInput(z_stream& Stream, std::string_view Data, std::size_t& Fed) {
  if (Stream.avail_in != 0 || Fed >= Data.size()) return;
  const std::size_t Piece = std::min<std::size_t>(Data.size() - Fed, UINT_MAX);
  Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data() + Fed));
  Stream.avail_in = static_cast<uInt>(Piece);
  Fed += Piece;
}

// First guess at the inflated size: text and images inflate a few times over; the buffer
// doubles from there, so a wrong guess costs a few reallocations, not a per-chunk loop.
// Large streams are mostly image data that compresses less, and their guess is what gets
// allocated up front, so it is kept closer to the input.
std::size_t InitialInflateSize(std::size_t InputSize, std::size_t MaxOutput) {
  constexpr std::size_t kMinimum = 16 * 1024;
  constexpr std::size_t kLarge = 16u << 20;
  const std::size_t Factor = InputSize < kLarge ? 4 : 2;
  if (InputSize > MaxOutput / Factor) return MaxOutput;
  return std::min(std::max(kMinimum, InputSize * Factor), MaxOutput);
}

// The buffer for an expected size: a byte more lets zlib report the stream's end without
// the buffer growing for it. A size the data cannot reach (deflate packs at most 1032 bytes
// into one) or a very large one is not taken on trust: damaged data claiming a huge
// picture would otherwise allocate it before the first byte is inflated.
std::size_t FirstBufferFor(std::size_t ExpectedOutput, std::size_t InputSize, std::size_t MaxOutput) {
  constexpr std::size_t kMostPerInputByte = 1032;
  constexpr std::size_t kMostTrusted = 64u << 20;
  const std::size_t Reachable = InputSize > kMostTrusted / kMostPerInputByte ? kMostTrusted : InputSize * kMostPerInputByte;
  constexpr std::size_t kLeast = 1024;  // the buffer grows by doubling: it must not be empty
  return std::min(std::max(std::min({ExpectedOutput + 1, Reachable, kMostTrusted}), kLeast), MaxOutput);
}

}  // namespace

std::string FlateDecode(std::string_view Data, std::size_t MaxOutput, std::size_t ExpectedOutput) {
  std::string Out;
  TZStream Z(true);
  if (!Z.Start()) return Out;
  std::size_t Fed = 0;
  FeedInput(*Z, Data, Fed);
  std::size_t Produced = 0;
  Out.resize(ExpectedOutput > 0 ? FirstBufferFor(ExpectedOutput, Data.size(), MaxOutput)
                                : InitialInflateSize(Data.size(), MaxOutput));
  for (;;) {
    if (Produced == Out.size()) {
      if (Out.size() >= MaxOutput) break;  // bound reached: keep what was inflated
      Out.resize(Out.size() > MaxOutput / 2 ? MaxOutput : Out.size() * 2);
    }
    const std::size_t Room = std::min<std::size_t>(Out.size() - Produced, UINT_MAX);
    Z->next_out = reinterpret_cast<Bytef*>(Out.data() + Produced);
    Z->avail_out = static_cast<uInt>(Room);
    const int Result = inflate(&*Z, Z_NO_FLUSH);
    Produced += Room - Z->avail_out;
    if (Result == Z_STREAM_END || Result == Z_DATA_ERROR || Result == Z_NEED_DICT) break;
    if (Result != Z_OK && Result != Z_BUF_ERROR) return {};  // zlib itself failed
    if (Z->avail_out == 0) continue;                          // output full: grow and go on
    FeedInput(*Z, Data, Fed);
    if (Z->avail_in == 0) break;  // input used up
  }
  Out.resize(Produced);
  if (Out.capacity() - Produced > Produced / 4 + 4096) Out.shrink_to_fit();
  return Out;
}

std::string FlateEncode(std::string_view Data) {
  TZStream Z(false);
  if (!Z.Start()) return {};
  std::string Out;
  std::size_t Fed = 0;
  std::size_t Produced = 0;
  Out.resize(std::max<std::size_t>(deflateBound(&*Z, static_cast<uLong>(std::min<std::size_t>(Data.size(), ULONG_MAX))), 64));
  for (;;) {
    FeedInput(*Z, Data, Fed);
    if (Produced == Out.size()) Out.resize(Out.size() * 2);
    const std::size_t Room = std::min<std::size_t>(Out.size() - Produced, UINT_MAX);
    Z->next_out = reinterpret_cast<Bytef*>(Out.data() + Produced);
    Z->avail_out = static_cast<uInt>(Room);
    const int Result = deflate(&*Z, Fed == Data.size() ? Z_FINISH : Z_NO_FLUSH);
    Produced += Room - Z->avail_out;
    if (Result == Z_STREAM_END) break;
    if (Result != Z_OK && Result != Z_BUF_ERROR) return {};
  }
  Out.resize(Produced);
  return Out;
}

}  // namespace rastelle
