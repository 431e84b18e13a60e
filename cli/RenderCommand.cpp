/*
 * Implements the render command. Options are checked in a fixed order and the first problem wins.
 * Then the document is opened, the single page is checked against the page count, the dpi for that
 * page is found, and the page is rendered to a file or to stdout. The facade's result codes map to
 * exit codes: 1 means success, 2 means a write failure, and any other value means a render
 * failure.
 */
#include <cstdio>
#include <iostream>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/PageSelection.h"
#include "cli/Resolution.h"
#include "frontend/OutputNames.h"

namespace rastelle::cli {

namespace {
constexpr const char* kHelp =
    "usage: rastelle-cli render FILE -o OUT [--page N] [--dpi D | --scale-to PX] [--format F]\n"
    "                           [--password PW | --password-file FILE] [--quiet | --verbose]\n"
    "Renders one page (default 1) at D dots per inch (default 110), or with its longer side\n"
    "PX pixels long, into OUT. FILE - reads the PDF from standard input, OUT - writes the\n"
    "picture to standard output. The password may also come from RASTELLE_PASSWORD.\n"
    "F is one of: bmp eps gif jpg png tif tif-bw (default png). --verbose prints the\n"
    "document's warnings. A page beyond the last one is a usage error (exit 1).\n";
}

int RenderCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--page", "--dpi", "--scale-to", "--format", "--password", "--password-file", "-o"},
             {"--help", "-h", "--quiet", "-q", "--verbose", "-v"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  std::string problem = args.Error();
  // The format is looked up at once, but an unknown one is reported only after the FILE and -o
  // checks.
  const auto format = frontend::FindOutputFormat(args.Value("--format").value_or("png"));
  if (problem.empty() && args.Positional().size() != 1) problem = "expects one FILE";
  if (problem.empty() && !args.Value("-o")) problem = "needs -o OUT";
  if (problem.empty() && !format) problem = "--format takes one of: " + frontend::OutputFormatNames();
  // Each reader runs only while no problem is known, so later options are not read after an error.
  const auto page = problem.empty() ? ReadSinglePage(args, problem) : std::nullopt;
  const auto resolution = problem.empty() ? ReadResolution(args, problem) : std::nullopt;
  const auto password = problem.empty() ? ReadPassword(args, problem) : std::nullopt;
  if (!problem.empty()) return UsageError("render", problem);
  const TInput input = MakeInput(args.Positional()[0]);
  const std::string out = *args.Value("-o");
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("render", pdf, input, *password); rc != kExitOk) return rc;
  const auto range = ResolvePages(*page, pdf.PageCount(), input.Shown(), problem);
  if (!range) return UsageError("render", problem);
  // The dpi is worked out for the chosen page, because --scale-to depends on that page's size.
  const double dpi = ResolutionFor(pdf, *resolution, range->First);
  int result = 0;
  if (out == "-") {
    result = pdf.RenderPageToStream(dpi, range->First, format->Option, std::cout);
    std::cout.flush();
    // A stream that failed during writing or flushing counts as result 2, the same as a file that
    // could not be created.
    if (!std::cout) result = 2;
  } else {
    result = pdf.RenderPageToFile(dpi, range->First, format->Option, out);
  }
  const std::string error = pdf.LastRenderError();
  // The message prefers the standard-output case, then the facade's LastRenderError, then a
  // generic "cannot create".
  if (result == 2) {
    Complain("render", out == "-"         ? std::string("cannot write to standard output")
                       : error.empty() ? "cannot create " + out
                                       : error);
    return kExitRenderOrWrite;
  }
  if (result != 1) {
    Complain("render", "rendering page " + std::to_string(range->First) + " of " + input.Shown() + " failed" +
                           (error.empty() ? std::string() : ": " + error));
    return kExitRenderOrWrite;
  }
  // --quiet overrides --verbose.
  if ((args.Has("--verbose") || args.Has("-v")) && !(args.Has("--quiet") || args.Has("-q"))) {
    // An error text left after a successful render is shown only as a warning.
    if (!error.empty()) Complain("render", "warning: " + input.Shown() + ": " + error);
    ComplainWarnings("render", input.Shown(), pdf.GetDocumentWarnings());
    ComplainWarnings("render", input.Shown() + " page " + std::to_string(range->First), pdf.LastRenderWarnings());
  }
  return kExitOk;
}

}  // namespace rastelle::cli
