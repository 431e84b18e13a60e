// rastelle-cli images-to-pdf: one page per image, in the order given.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/Progress.h"
#include "imagepdf/ImagesToPdf.h"
#include "pdf/core/PDFError.h"

namespace rastelle::cli {

namespace {

// The prefix of every message this command prints and of its usage line.
constexpr const char* kName = "rastelle-cli images-to-pdf";

void PrintHelp(std::FILE* Out) {
  std::fprintf(Out,
               "usage: %s IMAGE... -o OUT.pdf [--paper FORMAT] [--compression METHOD]\n"
               "\n"
               "Writes one PDF with one page per image (BMP, GIF, JPEG, PNG, TIFF), in the order given.\n"
               "Each image fills its page from the top-left corner, scaled to fit.\n"
               "\n"
               "  -o, --output OUT.pdf    the PDF to write (replaced only when complete)\n"
               "  --paper FORMAT          auto (default: the image at 110 pixels per inch),\n"
               "                          a0 a1 a2 a3 a4 a5 a6 b5 letter legal ledger tabloid\n"
               "  --compression METHOD    lzw (default), jpeg, rle, g4 or none;\n"
               "                          rle and g4 apply to black-and-white images, colour\n"
               "                          images are then stored uncompressed\n"
               "  -q, --quiet             no progress line on a terminal\n"
               "  --json                  print {\"output\", \"exit\", \"pages\", \"error\"} on stdout\n"
               "  -h, --help              show this help\n",
               kName);
}

// An empty error becomes JSON null; the caller passes the page count only on success and 0
// otherwise.
std::string JsonSummary(const TImagesToPdfJob& Job, int Exit, int Pages, const std::string& Error) {
  return "{\"output\":" + JsonString(Job.Target) + ",\"exit\":" + std::to_string(Exit) +
         ",\"pages\":" + std::to_string(Pages) + ",\"error\":" + (Error.empty() ? "null" : JsonString(Error)) + "}\n";
}

// Prints the message and the help hint on stderr and returns the usage exit code.
int Usage(const std::string& Message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, Message.c_str(), kName);
  return kExitUsage;
}

// Accepts "--opt VALUE" and "--opt=VALUE".
bool TakeValue(int argc, char** argv, int& I, std::string_view Long, std::string_view Short, std::string& Value,
               bool& Missing) {
  const std::string_view arg = argv[I];
  if (arg == Long || (!Short.empty() && arg == Short)) {
    if (I + 1 >= argc) {
      Missing = true;
      return true;
    }
    Value = argv[++I];
    return true;
  }
  // Only the long form takes "=": "--paper=a4" gives "a4", while "-o=x" is not matched here and
  // ends as an unknown option; the size check keeps arg[Long.size()] in range.
  if (arg.size() > Long.size() && arg.substr(0, Long.size()) == Long && arg[Long.size()] == '=') {
    Value = std::string(arg.substr(Long.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

int ImagesToPdfCommand(int argc, char** argv) {
  TImagesToPdfJob job;
  std::string paper = "auto", compression = "lzw";
  bool endOfOptions = false, quiet = false, json = false;
  // Options and image names may come in any order; each word is judged here instead of through
  // TArgs.
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-", an empty word and any word not starting with '-' are taken as image names.
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      job.Files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      PrintHelp(stdout);
      return kExitOk;
    }
    // The ternary picks the flag to set: --json sets json, while -q and --quiet set quiet.
    if (arg == "-q" || arg == "--quiet" || arg == "--json") {
      (arg == "--json" ? json : quiet) = true;
      continue;
    }
    bool missing = false;
    // The first TakeValue that recognises the word takes it, and its value when separate; || keeps
    // the other calls from looking at it.
    if (TakeValue(argc, argv, i, "--output", "-o", job.Target, missing) ||
        TakeValue(argc, argv, i, "--paper", "", paper, missing) ||
        TakeValue(argc, argv, i, "--compression", "", compression, missing)) {
      // Missing is true only when the option was the last word, so no value could follow it.
      if (missing) return Usage("the option " + std::string(arg) + " needs a value.");
      continue;
    }
    return Usage("unknown option " + std::string(arg) + ".");
  }

  if (job.Files.empty()) return Usage("no image files given.");
  if (job.Target.empty()) return Usage("no output file given (use -o OUT.pdf).");
  // -1 marks no match, so a paper name that equals no key is refused just below.
  job.PaperIndex = -1;
  const auto papers = IKPaperFormats();
  for (std::size_t k = 0; k < papers.size(); ++k)
    if (paper == papers[k].Key) job.PaperIndex = static_cast<int>(k);
  if (job.PaperIndex < 0) return Usage("unknown paper format '" + paper + "'.");
  bool knownCompression = false;
  // The matching key's Code becomes the job's compression, and knownCompression tells a miss apart
  // from a match.
  for (const TIKCompressionChoice& c : IKCompressionChoices()) {
    if (compression == c.Key) {
      job.Compression = c.Code;
      knownCompression = true;
    }
  }
  if (!knownCompression) return Usage("unknown compression '" + compression + "'.");
  // Refused before anything is written, so the output can never replace one of its own images.
  if (IKTargetIsAnInput(job)) return Usage("the output file " + job.Target + " is one of the images.");
  // Notices from the writer go to stderr with the command name, even with --quiet.
  job.OnNotice = [](const std::string& Notice) { std::fprintf(stderr, "%s: %s\n", kName, Notice.c_str()); };

  TProgress progress(!quiet);
  // The progress total is the number of images; the callback ignores its two numbers and advances
  // by one page per call.
  progress.StartFile(job.Target, static_cast<int>(job.Files.size()));
  std::string error;
  // Only EPDFError and bad_alloc become an error message; any other exception leaves the function.
  try {
    WriteImagesToPdf(job, [&](int, int) { progress.PageDone(); });
  } catch (const EPDFError& E) {
    error = E.what();
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to write \"" + job.Target + "\".";
  }
  progress.Clear();
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
  // Any writing failure gives exit code 4, whatever caused it.
  const int exit = error.empty() ? kExitOk : kExitRenderOrWrite;
  // On success the JSON reports one page per image; on failure it reports 0 pages with the error
  // text.
  if (json)
    std::fputs(JsonSummary(job, exit, error.empty() ? static_cast<int>(job.Files.size()) : 0, error).c_str(), stdout);
  return exit;
}

}  // namespace rastelle::cli
