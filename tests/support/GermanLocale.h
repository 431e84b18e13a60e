#pragma once
// Makes a German locale (decimal comma) current for tests that prove output ignores the
// locale, compiling one into a scratch folder (once) when the system has none installed.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define RASTELLE_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASTELLE_LEAK_CHECKS 1
#endif
#endif
#ifdef RASTELLE_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace rastelle::test {

// glibc keeps allocations of its own when a locale comes from LOCPATH; they are not ours.
class TLeakCheckPause {
 public:
#ifdef RASTELLE_LEAK_CHECKS
  TLeakCheckPause() { __lsan_disable(); }
  ~TLeakCheckPause() { __lsan_enable(); }
#else
  ~TLeakCheckPause() {}
#endif
};

// False when no German locale is installed and none can be made.
inline bool UseGermanLocale() {
  TLeakCheckPause Pause;
  for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    if (std::setlocale(LC_ALL, Name)) return true;
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "rastelle-de-locale";
  if (!std::filesystem::exists(Dir / "de_DE.UTF-8" / "LC_NUMERIC")) {
    std::filesystem::create_directories(Dir);
    const std::string Command =
        "localedef -i de_DE -f UTF-8 '" + (Dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(Command.c_str()) != 0 && !std::filesystem::exists(Dir / "de_DE.UTF-8" / "LC_NUMERIC"))
      return false;
  }
  setenv("LOCPATH", Dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

inline void UseClassicLocale() {
  TLeakCheckPause Pause;
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace rastelle::test
