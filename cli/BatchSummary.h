#pragma once
// What a convert run did, file by file: the closing summary for people (text) and for
// scripts (JSON), and the exit code of the whole run.
#include <string>
#include <vector>

namespace rastelle::cli {

struct TFileFailure {
  int Page = 0;  // 0: the file as a whole (cannot open, wrong password, refused)
  std::string Reason;
};

struct TFileReport {
  std::string File;
  int PageCount = 0;  // of the document; 0 when it could not be opened
  int Written = 0, Skipped = 0;
  std::vector<TFileFailure> Failures;
  int Exit = 0;  // the exit code this file alone would give
};

class TBatchSummary {
 public:
  TFileReport& Add(std::string File);
  const std::vector<TFileReport>& Files() const { return FFiles; }

  // 0 when every file succeeded, else the highest code of a file: 2 cannot open,
  // 3 password, 4 render or write failure.
  int ExitCode() const;
  // "files: 2 done, 1 failed" / "pages: 47 written, 3 skipped, 1 failed" and a line per failure.
  std::string Text() const;
  std::string Json(const std::string& OutputFolder) const;

 private:
  std::vector<TFileReport> FFiles;
};

}  // namespace rastelle::cli
