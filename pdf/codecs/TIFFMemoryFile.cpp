/*
 * Implements libtiff's client procedures over a TTIFFMemoryFile. Reads come from Input, or from
 * Output while writing, and writes grow Output at Pos, so libtiff can seek anywhere and overwrite
 * earlier bytes. OpenMemoryTIFF loads the library, routes errors into File.Message and passes File
 * itself as the client handle. File must therefore outlive the returned handle.
 */
#include "pdf/codecs/TIFFMemoryFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace rastelle {

namespace {

// With Output set, reads and the size see the bytes written so far, so a file being written can
// also be read back at any position.
std::string_view Bytes(const TTIFFMemoryFile& F) { return F.Output ? std::string_view(*F.Output) : F.Input; }

tmsize_t MemRead(thandle_t H, void* Buf, tmsize_t Size) {
  auto* f = static_cast<TTIFFMemoryFile*>(H);
  const std::string_view bytes = Bytes(*f);
  // A position at or past the end, possible after a seek, reads as end of file (0 bytes) rather
  // than an error.
  if (Size <= 0 || f->Pos >= bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(Size), bytes.size() - f->Pos);
  std::memcpy(Buf, bytes.data() + f->Pos, n);
  f->Pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t H, void* Buf, tmsize_t Size) {
  auto* f = static_cast<TTIFFMemoryFile*>(H);
  // A file opened for reading has no Output, so any write is refused with -1.
  if (!f->Output) return -1;
  if (Size <= 0) return 0;
  // A write beyond the current size grows Output; any gap left by an earlier seek is zero-filled
  // by resize. Example: Pos 10 on a 4-byte string with 2 bytes written gives size 12, with bytes 4
  // to 9 zero.
  const std::uint64_t end = f->Pos + static_cast<std::uint64_t>(Size);
  if (end > f->Output->size()) f->Output->resize(end);
  std::memcpy(f->Output->data() + f->Pos, Buf, static_cast<std::size_t>(Size));
  f->Pos = end;
  return Size;
}

toff_t MemSeek(thandle_t H, toff_t Offset, int Whence) {
  auto* f = static_cast<TTIFFMemoryFile*>(H);
  // SEEK_SET and any other Whence count from 0; the new position is not checked against the size.
  const std::uint64_t base = Whence == SEEK_CUR ? f->Pos : Whence == SEEK_END ? Bytes(*f).size() : 0;
  f->Pos = base + Offset;
  return f->Pos;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t H) { return Bytes(*static_cast<TTIFFMemoryFile*>(H)).size(); }
// Returning 0 reports that no mapping exists, so libtiff falls back to the read procedure.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Library messages are not ours to print: the first error is kept for the caller.
int OnError(TIFF*, void* User, const char*, const char* Format, va_list Args) {
  auto* f = static_cast<TTIFFMemoryFile*>(User);
  // Later errors are dropped; the text is cut to 255 characters by vsnprintf.
  if (f->Message.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, Format, Args);
    f->Message = text;
  }
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TTIFFHandle OpenMemoryTIFF(TTIFFMemoryFile& File, const char* Name, const char* Mode, std::int64_t MaxSingleAlloc) {
  std::string why;
  const TTIFFLibrary* tiff = LoadTIFFLibrary(&why);
  // The loader's reason goes into Message so the caller can report why nothing opened.
  if (!tiff) {
    File.Message = "TIFF support is not available: " + why;
    return nullptr;
  }
  std::unique_ptr<TIFFOpenOptions, decltype(tiff->OpenOptionsFree)> options(tiff->OpenOptionsAlloc(),
                                                                            tiff->OpenOptionsFree);
  if (!options) return nullptr;
  tiff->OpenOptionsSetErrorHandlerExtR(options.get(), OnError, &File);
  tiff->OpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &File);
  // A zero or negative limit leaves libtiff's own allocation limit in place.
  if (MaxSingleAlloc > 0) tiff->OpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(MaxSingleAlloc));
  return TTIFFHandle(tiff->ClientOpenExt(Name, Mode, &File, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                         MemMap, MemUnmap, options.get()));
}

}  // namespace rastelle
