#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/OutputNames.h"

namespace rastelle::cli {

namespace {

constexpr const char* kHelp =
    "usage: rastelle-cli convert FILE [--pages current|all|A-B] [--page N] [--format F] [-o DIR]\n"
    "                            [--password PW] [--overwrite|--skip-existing] [--jobs N]\n"
    "Renders pages at 110 dpi into DIR (default: the current folder, created when missing) as\n"
    "BASE_PAGE.EXT, the page number zero-padded to the digits of the page count.\n"
    "--pages current converts page N of --page (default 1); all is the default.\n"
    "An existing output file stops the run unless --overwrite or --skip-existing is given.\n"
    "F is one of: bmp eps gif jpg png tif tif-bw (default png). --jobs renders in parallel.\n";

constexpr double kConvertDPI = 110;

struct TPageRange { int First = 1, Last = 0; };

// "current" (with the --page number), "all", "A-B" or a single page "A".
std::optional<TPageRange> ParsePages(const std::string& Text, int Current, int PageCount) {
  if (Text == "all") return TPageRange{1, PageCount};
  if (Text == "current") return TPageRange{Current, Current};
  const auto dash = Text.find('-');
  const auto first = ParseInt(Text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : ParseInt(Text.substr(dash + 1));
  if (!first || !last || *first < 1 || *last < *first) return std::nullopt;
  return TPageRange{static_cast<int>(*first), static_cast<int>(*last)};
}

// Anything under the name counts, a symbolic link too (even one that leads nowhere): it
// is replaced only with --overwrite, and then the link itself, never what it points to.
bool NameTaken(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(Path), ec));
}

struct TJob {
  int Page;
  std::string Target;
};

}  // namespace

int ConvertCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--pages", "--page", "--format", "--password", "-o", "--jobs"},
             {"--overwrite", "--skip-existing", "--help", "-h"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  const auto format = FindOutputFormat(args.Value("--format").value_or("png"));
  const auto jobs = ParseInt(args.Value("--jobs").value_or("1"));
  const auto current = ParseInt(args.Value("--page").value_or("1"));
  std::string problem = args.Error();
  if (problem.empty() && args.Positional().size() != 1) problem = "expects one FILE";
  if (problem.empty() && !format) problem = "--format takes one of: " + OutputFormatNames();
  if (problem.empty() && (!jobs || *jobs < 1 || *jobs > 64)) problem = "--jobs takes a number from 1 to 64";
  if (problem.empty() && (!current || *current < 1)) problem = "--page takes a positive number";
  if (problem.empty() && args.Has("--overwrite") && args.Has("--skip-existing"))
    problem = "--overwrite and --skip-existing exclude each other";
  if (!problem.empty()) {
    Complain("convert", problem);
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string file = args.Positional()[0];
  const std::string password = args.Value("--password").value_or("");
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("convert", pdf, file, password); rc != kExitOk) return rc;
  const int pageCount = pdf.PageCount();
  const auto range = ParsePages(args.Value("--pages").value_or("all"), static_cast<int>(*current), pageCount);
  if (!range || range->Last > pageCount || range->First > pageCount) {
    Complain("convert", "--pages must be current, all or A-B within 1-" + std::to_string(pageCount));
    return kExitUsage;
  }

  const std::string folder = args.Value("-o").value_or(".");
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(folder), ec);
  if (!std::filesystem::is_directory(std::filesystem::u8path(folder))) {
    Complain("convert", "cannot create the output folder " + folder);
    return kExitRenderOrWrite;
  }

  // Decide every target before rendering anything, so a refusal writes nothing.
  std::vector<TJob> work;
  for (int page = range->First; page <= range->Last; ++page) {
    TJob job{page, OutputFileName(folder, file, page, pageCount, format->Extension)};
    if (NameTaken(job.Target)) {
      if (args.Has("--skip-existing")) continue;
      if (!args.Has("--overwrite")) {
        Complain("convert", job.Target + " exists; use --overwrite or --skip-existing");
        return kExitRenderOrWrite;
      }
    }
    work.push_back(std::move(job));
  }

  const bool progress = isatty(STDERR_FILENO);
  std::mutex report;
  std::atomic<std::size_t> next{0};
  std::atomic<int> done{0}, failed{0};
  auto worker = [&](TLorvanePDFLibrary1112& mine) {
    for (std::size_t i; (i = next++) < work.size();) {
      const TJob& job = work[i];
      const int result = mine.RenderPageToFile(kConvertDPI, job.Page, format->Option, job.Target);
      const std::string error = mine.LastRenderError();
      std::lock_guard lock(report);
      if (result == 2) {
        Complain("convert", error.empty() ? "cannot create " + job.Target : error);
        ++failed;
      } else if (result != 1) {
        Complain("convert", "page " + std::to_string(job.Page) + " of " + file + " failed" +
                                (error.empty() ? std::string() : ": " + error));
        ++failed;
      } else if (!error.empty()) {
        Complain("convert", "warning: page " + std::to_string(job.Page) + ": " + error);
      }
      ++done;
      if (progress) std::fprintf(stderr, "\rpage %d/%zu", done.load(), work.size());
    }
  };

  const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(*jobs), work.size()));
  if (threads <= 1) {
    worker(pdf);
  } else {
    // One facade per worker: a facade and its documents belong to one thread.
    std::vector<std::unique_ptr<TLorvanePDFLibrary1112>> facades;
    for (int t = 0; t < threads; ++t) {
      facades.push_back(std::make_unique<TLorvanePDFLibrary1112>());
      if (int rc = OpenDocument("convert", *facades.back(), file, password); rc != kExitOk) return rc;
    }
    std::vector<std::thread> pool;
    for (auto& f : facades) pool.emplace_back(worker, std::ref(*f));
    for (auto& t : pool) t.join();
  }
  if (progress && !work.empty()) std::fputc('\n', stderr);
  std::printf("%d of %zu pages written to %s\n", done.load() - failed.load(), work.size(), folder.c_str());
  return failed ? kExitRenderOrWrite : kExitOk;
}

}  // namespace rastelle::cli
