/*
 * Builds the --version text from the program's build-time version and one line per library, in a
 * fixed order. Most versions come from run-time calls into each library. The libjpeg-turbo and
 * giflib lines come from compile-time macros instead. libtiff is asked through a loader, and if no
 * library is found its line says "not available".
 */
#include "frontend/Version.h"

#include "pdf/codecs/TIFFLibrary.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <nettle/version.h>
#include <openjpeg.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <utility>
#include <vector>

namespace rastelle::frontend {

namespace {

std::string Dotted(int Major, int Minor, int Patch) {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
}

// "LIBTIFF, Version 4.5.0\nCopyright ..." → "4.5.0".
std::string TiffVersion() {
  const TTIFFLibrary* tiff = LoadTIFFLibrary();
  if (!tiff) return "not available";
  const std::string text = tiff->GetVersion();
  const auto at = text.find("Version ");
  if (at == std::string::npos) return "unknown";
  // 8 is the length of "Version ". The result runs to the next newline or space, or to the end of
  // the text when neither follows, because npos minus from still covers the rest.
  const auto from = at + 8;
  return text.substr(from, text.find_first_of("\n ", from) - from);
}

std::string FreeTypeVersion() {
  FT_Library library = nullptr;
  // A FreeType instance is made only to ask for its version and is released before returning.
  if (FT_Init_FreeType(&library) != 0) return "unknown";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return Dotted(major, minor, patch);
}

std::string FontconfigVersion() {
  const int v = FcGetVersion();  // major * 10000 + minor * 100 + revision
  // For example, 21401 splits into 2, 14 and 1, giving "2.14.1".
  return Dotted(v / 10000, v / 100 % 100, v % 100);
}

// Two levels are needed so the argument is macro-expanded before it is turned into a string; with
// one level the macro's own name would be printed.
#define RASTELLE_TEXT_OF(x) #x
#define RASTELLE_TEXT(x) RASTELLE_TEXT_OF(x)

std::vector<std::pair<std::string, std::string>> Libraries() {
  return {
      {"cairo", cairo_version_string()},
      {"zlib", zlibVersion()},
      {"libjpeg-turbo", RASTELLE_TEXT(LIBJPEG_TURBO_VERSION) " (JPEG API " RASTELLE_TEXT(JPEG_LIB_VERSION) ")"},
      {"OpenJPEG", opj_version()},
      {"libtiff", TiffVersion()},
      {"libpng", png_get_libpng_ver(nullptr)},
      {"giflib", Dotted(GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE)},
      {"Nettle", std::to_string(nettle_version_major()) + "." + std::to_string(nettle_version_minor())},
      {"FreeType", FreeTypeVersion()},
      {"fontconfig", FontconfigVersion()},
  };
}

}  // namespace

std::string_view ProgramVersion() { return RASTELLE_VERSION; }

std::string VersionText(std::string_view Program) {
  std::string text = std::string(Program) + " " + std::string(ProgramVersion()) + "\nlibraries:\n";
  for (const auto& [name, version] : Libraries()) text += "  " + name + " " + version + "\n";
  return text;
}

}  // namespace rastelle::frontend
