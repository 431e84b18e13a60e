#include <cstdio>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"

namespace rastelle::cli {

namespace {
constexpr const char* kHelp =
    "usage: rastelle-cli info FILE [--password PW]\n"
    "Prints: pages, version, page-size (points, first page), repaired, encrypted.\n";
}

int InfoCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--password"}, {"--help", "-h"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (!args.Ok() || args.Positional().size() != 1) {
    Complain("info", args.Ok() ? "expects one FILE" : args.Error());
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string& file = args.Positional()[0];
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("info", pdf, file, args.Value("--password").value_or("")); rc != kExitOk) return rc;
  pdf.SelectPage(1);
  std::printf("pages: %d\n", pdf.PageCount());
  std::printf("version: %s\n", pdf.GetDocumentVersion().c_str());
  char size[64];
  // Sizes are printed without locale: %g with the C locale the CLI never changes.
  std::snprintf(size, sizeof size, "%g x %g", pdf.PageWidth(), pdf.PageHeight());
  std::printf("page-size: %s\n", size);
  std::printf("repaired: %s\n", pdf.GetDocumentRepaired() ? "yes" : "no");
  std::printf("encrypted: %s\n", pdf.GetDocumentEncrypted() ? "yes" : "no");
  return kExitOk;
}

}  // namespace rastelle::cli
