/*
 * Runs the convert subcommand, in which ConvertCommand checks every option before touching any
 * file, sets the process-wide render memory limit and creates the output folder. It then runs one
 * TFileConversion per input in turn, each filling its own report in a shared TBatchSummary. A
 * conversion opens the document, resolves the page range and names every output file before it
 * renders anything. The pages are then rendered on the calling thread, or on one worker thread per
 * opened facade. The workers share a job counter, a report mutex and a list of pages to retry
 * alone. The summary's highest file code becomes the exit code.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cli/Args.h"
#include "cli/BatchSummary.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/PageSelection.h"
#include "cli/Progress.h"
#include "cli/Resolution.h"
#include "frontend/OutputNames.h"
#include "platform/Files.h"
#include "platform/PageBudget.h"

namespace rastelle::cli {

namespace {

constexpr const char* kHelp =
    "usage: rastelle-cli convert FILE|FOLDER... [-o DIR] [--format F] [--dpi D | --scale-to PX]\n"
    "           [--pages current|all|A-B | --first N --last N] [--page N]\n"
    "           [--password PW | --password-file FILE] [--overwrite | --skip-existing]\n"
    "           [--jobs N] [--quiet | --verbose] [--json]\n"
    "Renders the pages of each PDF into DIR (default: the current folder, created when\n"
    "missing) as BASE_PAGE.EXT, the page number zero-padded to the digits of the page count.\n"
    "A FOLDER stands for the PDFs directly inside it; - reads one PDF from standard input\n"
    "(named stdin_PAGE.EXT). Pictures are 110 dots per inch unless --dpi or --scale-to (the\n"
    "longer side in pixels) says otherwise. --pages current converts page --page (default 1);\n"
    "all is the default; -f/--first and -l/--last work as in pdftoppm (a last page beyond the\n"
    "end stops at the end). An existing output file stops that file unless --overwrite or\n"
    "--skip-existing is given. F is one of: bmp eps gif jpg png tif tif-bw (default png).\n"
    "--jobs renders the pages of a file in parallel. On a terminal a progress line shows on\n"
    "stderr; --quiet leaves it and the summary out, --verbose adds the documents' warnings,\n"
    "--json prints the summary as JSON on stdout. The password may also come from\n"
    "RASTELLE_PASSWORD. Pages rendered at once share 1024 MB of memory (the environment\n"
    "variable RASTELLE_RENDER_MEMORY_MB sets another amount); a page that found it taken by\n"
    "the others is rendered again alone. Exit code: 0 when all went well, else the highest of\n"
    "the files' codes (1 usage, 2 cannot open, 3 password, 4 render or write failure).\n";

// The validated options, read but never changed by every file's conversion and its worker threads.
struct TSettings {
  TPageRequest Pages;
  TResolution Resolution;
  frontend::TOutputFormat Format;
  std::string Password, Folder;
  int Jobs = 1;
  bool Overwrite = false, SkipExisting = false, Verbose = false;
};

// Anything under the name counts, a symbolic link too (even one that leads nowhere): it
// is replaced only with --overwrite, and then the link itself, never what it points to.
bool NameTaken(const std::string& Path) {
  // symlink_status looks at the link rather than its target, so a dangling link counts as taken; a
  // status that cannot be read leaves the name counted as free.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(Path), ec));
}

// One page to render and the output path it goes to, both fixed before any rendering starts.
struct TJob {
  int Page;
  std::string Target;
};

// The files named on the command line, a folder standing for the PDFs directly inside it
// in name order. Nothing, with Problem set, when a name is neither.
std::optional<std::vector<std::string>> ExpandInputs(const std::vector<std::string>& Names, std::string& Problem) {
  std::vector<std::string> files;
  for (const std::string& name : Names) {
    std::error_code ec;
    // A name that is not a folder, or that cannot be checked, is kept as a file; OpenDocument
    // reports it later when it cannot be opened.
    if (name == "-" || !std::filesystem::is_directory(std::filesystem::u8path(name), ec)) {
      files.push_back(name);
      continue;
    }
    std::vector<std::string> inside;
    // Only the entries directly in the folder are listed; subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(name), ec)) {
      std::string ext = entry.path().extension().string();
      // Setting bit 0x20 folds ASCII capitals to lower case, so ".PDF" and ".Pdf" match ".pdf".
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return c | 0x20; });
      if (ext == ".pdf" && entry.is_regular_file(ec)) inside.push_back(entry.path().string());
    }
    // An error left in ec while listing refuses the whole run as a usage problem instead of
    // skipping the folder.
    if (ec) {
      Problem = "cannot read the folder " + name;
      return std::nullopt;
    }
    // Sorting compares the path strings byte by byte, not by any locale.
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  // MakeInput reads standard input to its end, so a second "-" would get nothing.
  if (std::count(files.begin(), files.end(), "-") > 1) {
    Problem = "standard input (-) can be read only once";
    return std::nullopt;
  }
  // Two inputs of one base name would write the same output files.
  std::set<std::string> bases;
  for (const std::string& file : files) {
    // Page 1 of 1 with no folder or extension stands for an input's base name, so two equal
    // samples mean two inputs would write the same output files.
    const std::string sample = frontend::OutputFileName("", file == "-" ? "stdin" : file, 1, 1, "");
    if (!bases.insert(sample).second) {
      Problem = "two inputs named like " + file + " would write the same output files";
      return std::nullopt;
    }
  }
  // The empty list is still returned; the caller sees Problem set and stops before converting
  // anything.
  if (files.empty()) Problem = "no PDF files to convert";
  return files;
}

// Converts one input and writes its outcome into the report it was given. It is used once per
// file, since FWork, FNext and FWaiting start empty and are never reset.
class TFileConversion {
 public:
  TFileConversion(const TSettings& Settings, TProgress& Progress, TFileReport& Report)
      : FSettings(Settings), FProgress(Progress), FReport(Report) {}

  void Run(const TInput& Input) {
    FProgress.Clear();
    // This facade renders on the single-thread path; with several jobs it only supplies the page
    // count, and each worker opens a facade of its own.
    TLorvanePDFLibrary1112 pdf;
    std::string reason;
    // OpenDocument has already printed the reason, so FailFile is told not to print it again.
    if (int rc = OpenDocument("convert", pdf, Input, FSettings.Password, &reason); rc != kExitOk)
      return FailFile(rc, reason, false);
    FReport.PageCount = pdf.PageCount();
    const auto range = ResolvePages(FSettings.Pages, FReport.PageCount, Input.Shown(), reason);
    // A page range outside the document fails this file only, with the usage code; the other files
    // still run.
    if (!range) return FailFile(kExitUsage, reason, true);
    // Nothing renders when a target exists without --overwrite, or when --skip-existing skipped
    // every page.
    if (!PlanJobs(Input, *range) || FWork.empty()) return;
    FProgress.StartFile(Input.Shown(), static_cast<int>(FWork.size()));
    RenderAll(pdf, Input);
    if (FSettings.Verbose && !FDocumentWarnings.Empty()) {
      FProgress.Clear();
      ComplainWarnings("convert", Input.Shown(), FDocumentWarnings);
    }
  }

 private:
  // Records a failure of the whole file as Page 0 and sets the file's exit code; Tell prints the
  // reason when nothing printed it yet.
  void FailFile(int Exit, const std::string& Reason, bool Tell) {
    if (Tell) Complain("convert", Reason);
    FReport.Failures.push_back({0, Reason});
    FReport.Exit = Exit;
  }

  // Decides every target before rendering anything, so that a refusal writes nothing.
  bool PlanJobs(const TInput& Input, const TPageRange& Range) {
    const std::string source = Input.IsStandardInput() ? "stdin" : Input.Name;
    // Example: --first 2 --last 4 on a 10-page document plans pages 2, 3 and 4, each name padded
    // to the two digits that the count 10 has.
    for (int page = Range.First; page <= Range.Last; ++page) {
      TJob job{page, frontend::OutputFileName(FSettings.Folder, source, page, FReport.PageCount, FSettings.Format.Extension)};
      if (NameTaken(job.Target)) {
        if (FSettings.SkipExisting) {
          ++FReport.Skipped;
          continue;
        }
        if (!FSettings.Overwrite) {
          // One existing target refuses the whole file, including pages whose names are free, and
          // since nothing has been rendered yet no file is left half done.
          FailFile(kExitRenderOrWrite, job.Target + " exists; use --overwrite or --skip-existing", true);
          return false;
        }
      }
      FWork.push_back(std::move(job));
    }
    return true;
  }

  void RenderAll(TLorvanePDFLibrary1112& First, const TInput& Input) {
    // There are never more threads than jobs: --jobs 8 with 3 pages starts 3 workers, and a single
    // job or --jobs 1 renders on this thread with the facade already opened.
    const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(FSettings.Jobs), FWork.size()));
    if (threads <= 1) {
      Worker(First, Input);
      FDocumentWarnings = First.GetDocumentWarnings();
      return;
    }
    // One facade per worker: a facade and its documents belong to one thread.
    std::vector<std::unique_ptr<TLorvanePDFLibrary1112>> facades;
    // Each worker facade loads the document itself, from the path or from the shared
    // standard-input bytes; one failure to open stops the file before any thread starts.
    for (int t = 0; t < threads; ++t) {
      facades.push_back(std::make_unique<TLorvanePDFLibrary1112>());
      std::string reason;
      if (int rc = OpenDocument("convert", *facades.back(), Input, FSettings.Password, &reason); rc != kExitOk)
        return FailFile(rc, reason, false);
    }
    std::vector<std::thread> pool;
    // The lambda captures f by reference into facades, which is not changed while the threads run,
    // so the reference stays valid until the joins.
    for (auto& f : facades) pool.emplace_back([this, &f, &Input] { Worker(*f, Input, true); });
    for (auto& t : pool) t.join();
    // Workers add to FWaiting in the order they finish; after sorting, the retries run in page
    // order on the first facade, with Parallel false, so each retry reports its result and is
    // never held back again.
    std::sort(FWaiting.begin(), FWaiting.end());
    // Pages that found the memory taken by the others get it all to themselves now.
    for (const std::size_t i : FWaiting) RenderJob(*facades.front(), FWork[i], Input, false);
    // The warnings of every facade are merged, so --verbose shows them once for the file.
    for (auto& f : facades) FDocumentWarnings.Merge(f->GetDocumentWarnings());
  }

  // Renders the jobs not taken yet; Parallel: others render beside this one.
  void Worker(TLorvanePDFLibrary1112& Pdf, const TInput& Input, bool Parallel = false) {
    // FNext++ is atomic, so each index goes to exactly one worker; a worker stops once the counter
    // has passed the end of FWork.
    for (std::size_t i; (i = FNext++) < FWork.size();) {
      if (!RenderJob(Pdf, FWork[i], Input, Parallel)) {
        // FWaiting is shared by the workers and is guarded by the same mutex as the report.
        std::lock_guard lock(FReportMutex);
        FWaiting.push_back(i);
      }
    }
  }

  // Renders and reports the job; false, reporting nothing, when it is to be rendered
  // again alone: it ran beside others (Parallel) and they had taken the memory it needed.
  bool RenderJob(TLorvanePDFLibrary1112& Pdf, const TJob& Job, const TInput& Input, bool Parallel) {
    // The resolution is worked out per page, so --scale-to can give each page its own dpi.
    const double dpi = ResolutionFor(Pdf, FSettings.Resolution, Job.Page);
    const int result = Pdf.RenderPageToFile(dpi, Job.Page, FSettings.Format.Option, Job.Target);
    // Only a parallel render that failed because others held the shared memory is held back; every
    // other result, success or failure, is reported at once.
    if (result != 1 && Parallel && Pdf.LastRenderLackedSharedMemory()) return false;
    Report(Job, result, Pdf.LastRenderError(), Pdf.LastRenderWarnings(), Input);
    return true;
  }

  void Report(const TJob& Job, int Result, const std::string& Error, const TPDFWarnings& Warnings, const TInput& Input) {
    // One lock keeps the report, the progress line and the stderr messages of all workers from
    // interleaving.
    std::lock_guard lock(FReportMutex);
    std::string failure;
    // A result of 1 is success and 2 is a target that cannot be created; any other value is a
    // render failure, and each gets a fallback text when the facade gives no error.
    if (Result == 2) failure = Error.empty() ? "cannot create " + Job.Target : Error;
    else if (Result != 1) failure = Error.empty() ? std::string("rendering failed") : Error;
    if (!failure.empty()) {
      FProgress.Clear();
      Complain("convert", Input.Shown() + " page " + std::to_string(Job.Page) + ": " + failure);
      FReport.Failures.push_back({Job.Page, failure});
      FReport.Exit = kExitRenderOrWrite;
    } else {
      // A written page may still carry an error text, which --verbose shows as a warning.
      ++FReport.Written;
      if (FSettings.Verbose && (!Error.empty() || !Warnings.Empty())) {
        const std::string where = Input.Shown() + " page " + std::to_string(Job.Page);
        FProgress.Clear();
        if (!Error.empty()) Complain("convert", "warning: " + where + ": " + Error);
        ComplainWarnings("convert", where, Warnings);
      }
    }
    // Failed pages advance the progress too, so the line reaches the planned total.
    FProgress.PageDone();
  }

  const TSettings& FSettings;
  TProgress& FProgress;
  TFileReport& FReport;
  std::vector<TJob> FWork;
  TPDFWarnings FDocumentWarnings;  // of every facade that rendered, merged
  // The next index into FWork to hand out, shared by all workers.
  std::atomic<std::size_t> FNext{0};
  // Guards FReport, FWaiting, FProgress and the stderr messages written from worker threads.
  std::mutex FReportMutex;
  std::vector<std::size_t> FWaiting;  // jobs to render again alone, by index into FWork
};

}  // namespace

int ConvertCommand(int argc, char** argv) {
  TArgs args(argc, argv,
             {"--pages", "--page", "--first", "-f", "--last", "-l", "--format", "--password", "--password-file", "-o",
              "--jobs", "--dpi", "--scale-to"},
             {"--overwrite", "--skip-existing", "--help", "-h", "--quiet", "-q", "--verbose", "-v", "--json"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  TSettings settings;
  // Each check below runs only while problem is empty, so only the first problem found is
  // reported.
  std::string problem = args.Error();
  const auto format = frontend::FindOutputFormat(args.Value("--format").value_or("png"));
  const auto jobs = ParseInt(args.Value("--jobs").value_or("1"), 1, 64);
  const bool quiet = args.Has("--quiet") || args.Has("-q");
  // --quiet wins over --verbose.
  settings.Verbose = (args.Has("--verbose") || args.Has("-v")) && !quiet;
  settings.Overwrite = args.Has("--overwrite");
  settings.SkipExisting = args.Has("--skip-existing");
  if (problem.empty() && args.Positional().empty()) problem = "expects at least one FILE or FOLDER";
  if (problem.empty() && !format) problem = "--format takes one of: " + frontend::OutputFormatNames();
  if (problem.empty() && !jobs) problem = "--jobs takes a number from 1 to 64";
  if (problem.empty() && settings.Overwrite && settings.SkipExisting)
    problem = "--overwrite and --skip-existing exclude each other";
  if (problem.empty() && args.Value("--page") && !ParseInt(*args.Value("--page"), 1, std::numeric_limits<int>::max()))
    problem = "--page takes a page number from 1";
  // Each reader sets problem itself and returns nothing when it fails.
  const auto pages = problem.empty() ? ReadPageRequest(args, problem) : std::nullopt;
  const auto resolution = problem.empty() ? ReadResolution(args, problem) : std::nullopt;
  const auto password = problem.empty() ? ReadPassword(args, problem) : std::nullopt;
  const auto files = problem.empty() ? ExpandInputs(args.Positional(), problem) : std::nullopt;
  const char* memory = std::getenv("RASTELLE_RENDER_MEMORY_MB");
  // Without the variable, the default limit in bytes is shifted right by 20 to give megabytes; a
  // given value must lie between 1 and 2^24.
  const auto megabytes = memory ? ParseInt(memory, 1, 1 << 24) : std::optional<int>(limits::kMaxRenderBytes >> 20);
  if (problem.empty() && !megabytes) problem = "RASTELLE_RENDER_MEMORY_MB takes a number of megabytes from 1";
  // Every problem so far is a usage error with exit 1, reported before any file or standard input
  // is read.
  if (!problem.empty()) return UsageError("convert", problem);
  settings.Pages = *pages;
  settings.Resolution = *resolution;
  settings.Format = *format;
  settings.Password = *password;
  settings.Jobs = *jobs;
  settings.Folder = args.Value("-o").value_or(".");
  // Megabytes are shifted back to bytes in 64 bits, so the largest value, 2^24 MB, cannot
  // overflow.
  ProcessBudget().SetLimit(static_cast<std::uint64_t>(*megabytes) << 20);

  std::error_code ec;
  // create_directories also makes missing parent folders; its result is ignored and is_directory
  // decides, so an existing folder passes.
  std::filesystem::create_directories(std::filesystem::u8path(settings.Folder), ec);
  if (!std::filesystem::is_directory(std::filesystem::u8path(settings.Folder), ec)) {
    Complain("convert", "cannot create the output folder " + settings.Folder);
    return kExitRenderOrWrite;
  }

  TProgress progress(!quiet);
  TBatchSummary summary;
  // Files are converted one after another, and a failed file does not stop the next.
  for (const std::string& file : *files) {
    // For "-" this reads all of standard input before the conversion starts.
    const TInput input = MakeInput(file);
    TFileConversion(settings, progress, summary.Add(input.Shown())).Run(input);
  }
  progress.Clear();
  // --json prints the summary even with --quiet; otherwise --quiet leaves the text summary out.
  if (args.Has("--json")) std::fputs(summary.Json(settings.Folder).c_str(), stdout);
  else if (!quiet) std::fputs(summary.Text().c_str(), stdout);
  return summary.ExitCode();
}

}  // namespace rastelle::cli
