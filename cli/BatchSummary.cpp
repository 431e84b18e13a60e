/*
 * Collects one TFileReport per input and turns the list into a text summary, a JSON summary and
 * the exit code of the whole run. Callers fill each report through the reference that Add returns,
 * which stays valid only until the next Add, since the vector may reallocate. Text and Json both
 * total the reports through Count, so the two always show the same figures.
 */
#include "cli/BatchSummary.h"

#include <algorithm>

#include "cli/Json.h"

namespace rastelle::cli {

namespace {

struct TTotals {
  int FilesDone = 0, FilesFailed = 0, Written = 0, Skipped = 0, PagesFailed = 0;
};

TTotals Count(const std::vector<TFileReport>& Files) {
  TTotals t;
  // A file counts as failed when its own exit code is non-zero, even when some of its pages were
  // written.
  for (const TFileReport& f : Files) {
    (f.Exit == 0 ? t.FilesDone : t.FilesFailed)++;
    t.Written += f.Written;
    t.Skipped += f.Skipped;
    // Only page failures count as failed pages; a whole-file failure (Page 0) shows only in
    // FilesFailed.
    t.PagesFailed += static_cast<int>(std::count_if(f.Failures.begin(), f.Failures.end(),
                                                    [](const TFileFailure& x) { return x.Page > 0; }));
  }
  return t;
}

}  // namespace

TFileReport& TBatchSummary::Add(std::string File) {
  FFiles.emplace_back();
  FFiles.back().File = std::move(File);
  return FFiles.back();
}

int TBatchSummary::ExitCode() const {
  int code = 0;
  // The highest code wins: files with codes 0, 3 and 4 make the run exit with 4.
  for (const TFileReport& f : FFiles) code = std::max(code, f.Exit);
  return code;
}

std::string TBatchSummary::Text() const {
  const TTotals t = Count(FFiles);
  std::string text = "files: " + std::to_string(t.FilesDone) + " done, " + std::to_string(t.FilesFailed) +
                     " failed\npages: " + std::to_string(t.Written) + " written, " + std::to_string(t.Skipped) +
                     " skipped, " + std::to_string(t.PagesFailed) + " failed\n";
  // A whole-file failure has Page 0, so its line carries no " page N" part.
  for (const TFileReport& f : FFiles)
    for (const TFileFailure& x : f.Failures)
      text += "failed: " + f.File + (x.Page ? " page " + std::to_string(x.Page) : std::string()) + ": " + x.Reason + "\n";
  return text;
}

std::string TBatchSummary::Json(const std::string& OutputFolder) const {
  const TTotals t = Count(FFiles);
  std::string json = "{\"output\":" + JsonString(OutputFolder) + ",\"exit\":" + std::to_string(ExitCode()) +
                     ",\"files_done\":" + std::to_string(t.FilesDone) + ",\"files_failed\":" + std::to_string(t.FilesFailed) +
                     ",\"pages_written\":" + std::to_string(t.Written) + ",\"pages_skipped\":" + std::to_string(t.Skipped) +
                     ",\"pages_failed\":" + std::to_string(t.PagesFailed) + ",\"files\":[";
  for (std::size_t i = 0; i < FFiles.size(); ++i) {
    const TFileReport& f = FFiles[i];
    // A comma goes before every element except the first, so the arrays never end in a trailing
    // comma.
    json += (i ? ",{" : "{") + std::string("\"file\":") + JsonString(f.File) + ",\"exit\":" + std::to_string(f.Exit) +
            ",\"pages\":" + std::to_string(f.PageCount) + ",\"written\":" + std::to_string(f.Written) +
            ",\"skipped\":" + std::to_string(f.Skipped) + ",\"failures\":[";
    for (std::size_t k = 0; k < f.Failures.size(); ++k) {
      const TFileFailure& x = f.Failures[k];
      // Page 0 becomes JSON null, marking a failure of the file as a whole rather than of one
      // page.
      json += (k ? ",{" : "{") + std::string("\"page\":") + (x.Page ? std::to_string(x.Page) : "null") +
              ",\"reason\":" + JsonString(x.Reason) + "}";
    }
    json += "]}";
  }
  return json + "]}\n";
}

}  // namespace rastelle::cli
