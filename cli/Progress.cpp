#include "cli/Progress.h"

#include <unistd.h>

#include <cmath>

namespace rastelle::cli {

namespace {
// A long path would wrap and break the rewriting of the line: its end is what tells.
constexpr std::size_t kMaxShownName = 40;
}  // namespace

std::string ProgressLine(const std::string& Name, int Done, int Pages, double Seconds) {
  std::string name = Name.size() > kMaxShownName ? "..." + Name.substr(Name.size() - (kMaxShownName - 3)) : Name;
  std::string line = name + ": page " + std::to_string(Done) + " of " + std::to_string(Pages);
  if (Done > 0 && Seconds > 0) {
    const double rate = Done / Seconds;
    char text[64];
    // The C locale is never changed in rastelle-cli, so the decimal point stays a point.
    std::snprintf(text, sizeof text, ", %.1f pages/s, %.0f s left", rate, std::ceil((Pages - Done) / rate));
    line += text;
  }
  return line;
}

TProgress::TProgress(bool Wanted, std::FILE* Stream) : FStream(Stream), FShown(Wanted && ::isatty(::fileno(Stream))) {}

void TProgress::StartFile(const std::string& Name, int Pages) {
  FName = Name;
  FPages = Pages;
  FDone = 0;
  FStart = std::chrono::steady_clock::now();
  Draw();
}

void TProgress::PageDone() {
  ++FDone;
  Draw();
}

void TProgress::Draw() {
  if (!FShown) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
  std::fprintf(FStream, "\r\x1b[K%s", ProgressLine(FName, FDone, FPages, seconds).c_str());
  std::fflush(FStream);
  FDrawn = true;
}

void TProgress::Clear() {
  if (!FDrawn) return;
  std::fputs("\r\x1b[K", FStream);
  std::fflush(FStream);
  FDrawn = false;
}

}  // namespace rastelle::cli
