#include <cmath>
#include <cstdio>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/OutputNames.h"

namespace rastelle::cli {

namespace {
constexpr const char* kHelp =
    "usage: rastelle-cli render FILE -o OUT [--page N] [--dpi D] [--format F] [--password PW]\n"
    "Renders one page (default 1) at D dots per inch (default 110) into OUT.\n"
    "F is one of: bmp eps gif jpg png tif tif-bw (default png).\n";
}

int RenderCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--page", "--dpi", "--format", "--password", "-o"}, {"--help", "-h"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  const auto page = ParseInt(args.Value("--page").value_or("1"));
  const auto dpi = ParseDouble(args.Value("--dpi").value_or("110"));
  const auto format = FindOutputFormat(args.Value("--format").value_or("png"));
  std::string problem = args.Error();
  if (problem.empty() && args.Positional().size() != 1) problem = "expects one FILE";
  if (problem.empty() && !args.Value("-o")) problem = "needs -o OUT";
  if (problem.empty() && !page) problem = "--page takes a whole number";
  if (problem.empty() && (!dpi || !std::isfinite(*dpi) || *dpi <= 0)) problem = "--dpi takes a positive number";
  if (problem.empty() && !format) problem = "--format takes one of: " + OutputFormatNames();
  if (!problem.empty()) {
    Complain("render", problem);
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string& file = args.Positional()[0];
  const std::string out = *args.Value("-o");
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("render", pdf, file, args.Value("--password").value_or("")); rc != kExitOk) return rc;
  const int result = pdf.RenderPageToFile(*dpi, static_cast<int>(*page), format->Option, out);
  const std::string error = pdf.LastRenderError();
  if (result == 2) {
    Complain("render", error.empty() ? "cannot create " + out : error);
    return kExitRenderOrWrite;
  }
  if (result != 1) {
    Complain("render", "rendering page " + std::to_string(*page) + " of " + file + " failed" +
                           (error.empty() ? std::string() : ": " + error));
    return kExitRenderOrWrite;
  }
  if (!error.empty()) Complain("render", "warning: " + file + ": " + error);
  return kExitOk;
}

}  // namespace rastelle::cli
