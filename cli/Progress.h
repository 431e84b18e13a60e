#pragma once
// The progress line of a batch: one line on stderr, rewritten in place, and only when
// stderr is a terminal, so that logs and pipes never collect carriage returns.
#include <chrono>
#include <cstdio>
#include <string>

namespace rastelle::cli {

class TProgress {
 public:
  // Shown only when Wanted and Stream is a terminal.
  TProgress(bool Wanted, std::FILE* Stream = stderr);
  bool Shown() const { return FShown; }

  void StartFile(const std::string& Name, int Pages);
  void PageDone();
  // Removes the line, so that a message can be printed in its place; the next
  // PageDone draws it again.
  void Clear();

 private:
  void Draw();

  std::FILE* FStream;
  bool FShown;
  bool FDrawn = false;
  std::string FName;
  int FPages = 0, FDone = 0;
  std::chrono::steady_clock::time_point FStart;
};

// "report.pdf: page 12 of 120, 8.3 pages/s, 13 s left" (the rate and time once known).
std::string ProgressLine(const std::string& Name, int Done, int Pages, double Seconds);

}  // namespace rastelle::cli
