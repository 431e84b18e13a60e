#include <cstdio>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"

namespace rastelle::cli {

namespace {
constexpr const char* kHelp =
    "usage: rastelle-cli object FILE NUM [--decoded] [--password PW]\n"
    "Prints object NUM as PDF text; with --decoded writes its stream data after the\n"
    "general filters to standard output. Exit 2 when there is no such object.\n";
}

int ObjectCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--password"}, {"--decoded", "--help", "-h"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  const auto num = args.Positional().size() == 2 ? ParseInt(args.Positional()[1]) : std::nullopt;
  if (!args.Ok() || !num || *num <= 0) {
    Complain("object", args.Ok() ? "expects FILE and a positive object NUM" : args.Error());
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string& file = args.Positional()[0];
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("object", pdf, file, args.Value("--password").value_or("")); rc != kExitOk) return rc;
  std::string text;
  const bool decoded = args.Has("--decoded");
  if (!pdf.GetObjectText(static_cast<int>(*num), decoded, text)) {
    Complain("object", (decoded ? "no stream object " : "no object ") + std::to_string(*num) + " in " + file);
    return kExitCannotOpen;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!decoded) std::fputc('\n', stdout);
  return kExitOk;
}

}  // namespace rastelle::cli
