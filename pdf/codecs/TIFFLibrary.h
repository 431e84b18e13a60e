#pragma once
// libtiff, loaded when a TIFF is first read or written. Most runs never touch one, and the
// shared library with the codecs it needs (webp, zstd, lzma, Lerc, jbig, the C++ runtime)
// costs every process several milliseconds in the loader.
#include <tiffio.h>

#include <string>

namespace rastelle {

struct TTIFFLibrary {
  decltype(&::TIFFGetVersion) GetVersion;
  decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc;
  decltype(&::TIFFOpenOptionsFree) OpenOptionsFree;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
  decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
  decltype(&::TIFFClientOpenExt) ClientOpenExt;
  decltype(&::TIFFClose) Close;
  decltype(&::TIFFSetField) SetField;
  decltype(&::TIFFGetField) GetField;
  decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;
  decltype(&::TIFFDefaultStripSize) DefaultStripSize;
  decltype(&::TIFFScanlineSize) ScanlineSize;
  decltype(&::TIFFScanlineSize64) ScanlineSize64;
  decltype(&::TIFFReadScanline) ReadScanline;
  decltype(&::TIFFWriteScanline) WriteScanline;
  decltype(&::TIFFWriteDirectory) WriteDirectory;
  decltype(&::TIFFLastDirectory) LastDirectory;
  decltype(&::TIFFIsTiled) IsTiled;
  decltype(&::TIFFRGBAImageOK) RGBAImageOK;
  decltype(&::TIFFReadRGBAImageOriented) ReadRGBAImageOriented;
};

// The library, loaded once per process; nullptr when it cannot be loaded (Why, if given,
// says why). Thread-safe.
const TTIFFLibrary* LoadTIFFLibrary(std::string* Why = nullptr);

// The library where it is certainly loaded: on a TIFF handle that OpenMemoryTIFF returned.
const TTIFFLibrary& TIFFLibrary();

}  // namespace rastelle
