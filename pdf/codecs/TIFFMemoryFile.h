#pragma once
// libtiff over bytes in memory: the one set of client procedures of the engine, for
// reading a buffer and for writing into a growing string.
#include "pdf/codecs/TIFFLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rastelle {

struct TTIFFMemoryFile {
  // Reading: the bytes. Writing: Output, which grows as libtiff writes (and is read back).
  std::string_view Input;
  std::string* Output = nullptr;
  std::uint64_t Pos = 0;
  // The first error libtiff reported; warnings are dropped.
  std::string Message;
};

struct TTIFFCloser {
  void operator()(TIFF* T) const { TIFFLibrary().Close(T); }
};
using TTIFFHandle = std::unique_ptr<TIFF, TTIFFCloser>;

// Opens File under Name (libtiff's messages may name it) with Mode ("rm" to read, "wm"
// to write; "m": never map the buffer). When
// MaxSingleAlloc is not 0 no single buffer of libtiff's may be larger. nullptr when
// libtiff cannot be loaded or refuses (the reason in File.Message).
TTIFFHandle OpenMemoryTIFF(TTIFFMemoryFile& File, const char* Name, const char* Mode, std::int64_t MaxSingleAlloc = 0);

}  // namespace rastelle
