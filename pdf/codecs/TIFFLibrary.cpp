/*
 * Loads libtiff at run time with dlopen and fills a table of function pointers with dlsym. Loaded
 * keeps the result in a function-local static, so the load happens once per process and later
 * callers share the table; the language runs that initialisation once even across threads.
 * LoadTIFFLibrary offers the table only when every symbol resolved. TIFFLibrary expects a caller
 * to have succeeded with it first.
 */
#include "pdf/codecs/TIFFLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

namespace rastelle {

namespace {

struct TLoaded {
  TTIFFLibrary Library{};
  bool Ok = false;
  std::string Why;
};

template <typename F>
bool Resolve(void* Handle, const char* Name, F& Slot, std::string& Why) {
  Slot = reinterpret_cast<F>(dlsym(Handle, Name));
  // Only the first missing symbol is recorded, so Why names the first absent function, not the
  // last.
  if (!Slot && Why.empty()) Why = std::string(RASTELLE_LIBTIFF_SONAME " has no ") + Name;
  return Slot != nullptr;
}

TLoaded Load() {
  TLoaded L;
  // RTLD_NOW resolves the library's own dependencies before dlopen returns, so a broken install
  // fails here with dlerror's text rather than at a later call; RTLD_LOCAL keeps its symbols out
  // of the global scope.
  void* h = dlopen(RASTELLE_LIBTIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* error = dlerror();
    L.Why = error ? error : "cannot load " RASTELLE_LIBTIFF_SONAME;
    return L;
  }
  TTIFFLibrary& t = L.Library;
  // Results are combined with &= instead of returning early, so every slot is tried; any single
  // failure still leaves Ok false and the table unused.
  bool ok = true;
  ok &= Resolve(h, "TIFFGetVersion", t.GetVersion, L.Why);
  ok &= Resolve(h, "TIFFOpenOptionsAlloc", t.OpenOptionsAlloc, L.Why);
  ok &= Resolve(h, "TIFFOpenOptionsFree", t.OpenOptionsFree, L.Why);
  ok &= Resolve(h, "TIFFOpenOptionsSetErrorHandlerExtR", t.OpenOptionsSetErrorHandlerExtR, L.Why);
  ok &= Resolve(h, "TIFFOpenOptionsSetWarningHandlerExtR", t.OpenOptionsSetWarningHandlerExtR, L.Why);
  ok &= Resolve(h, "TIFFOpenOptionsSetMaxSingleMemAlloc", t.OpenOptionsSetMaxSingleMemAlloc, L.Why);
  ok &= Resolve(h, "TIFFClientOpenExt", t.ClientOpenExt, L.Why);
  ok &= Resolve(h, "TIFFClose", t.Close, L.Why);
  ok &= Resolve(h, "TIFFSetField", t.SetField, L.Why);
  ok &= Resolve(h, "TIFFGetField", t.GetField, L.Why);
  ok &= Resolve(h, "TIFFGetFieldDefaulted", t.GetFieldDefaulted, L.Why);
  ok &= Resolve(h, "TIFFDefaultStripSize", t.DefaultStripSize, L.Why);
  ok &= Resolve(h, "TIFFScanlineSize", t.ScanlineSize, L.Why);
  ok &= Resolve(h, "TIFFScanlineSize64", t.ScanlineSize64, L.Why);
  ok &= Resolve(h, "TIFFReadScanline", t.ReadScanline, L.Why);
  ok &= Resolve(h, "TIFFWriteScanline", t.WriteScanline, L.Why);
  ok &= Resolve(h, "TIFFWriteDirectory", t.WriteDirectory, L.Why);
  ok &= Resolve(h, "TIFFLastDirectory", t.LastDirectory, L.Why);
  ok &= Resolve(h, "TIFFIsTiled", t.IsTiled, L.Why);
  ok &= Resolve(h, "TIFFRGBAImageOK", t.RGBAImageOK, L.Why);
  ok &= Resolve(h, "TIFFReadRGBAImageOriented", t.ReadRGBAImageOriented, L.Why);
  // The handle stays open for the life of the process: the functions are used until exit.
  L.Ok = ok;
  return L;
}

const TLoaded& Loaded() {
  static const TLoaded L = Load();
  return L;
}

}  // namespace

const TTIFFLibrary* LoadTIFFLibrary(std::string* Why) {
  const TLoaded& L = Loaded();
  // Why is written only on failure; on success the caller's string is left untouched.
  if (!L.Ok && Why) *Why = L.Why;
  return L.Ok ? &L.Library : nullptr;
}

const TTIFFLibrary& TIFFLibrary() {
  const TTIFFLibrary* t = LoadTIFFLibrary();
  if (!t) std::abort();  // only reachable by a caller that skipped OpenMemoryTIFF
  return *t;
}

}  // namespace rastelle
