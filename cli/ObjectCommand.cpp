/*
 * Implements the object command. It needs FILE and a positive object NUM, opens the document, and
 * asks GetObjectText for either the object as PDF text or, with --decoded, its decoded stream
 * data. The result is written unchanged to stdout. A missing object exits with kExitCannotOpen,
 * and decoded data reaching the size limit exits with kExitRenderOrWrite.
 */
#include <cstdio>
#include <limits>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "platform/Limits.h"

namespace rastelle::cli {

namespace {
constexpr const char* kHelp =
    "usage: rastelle-cli object FILE NUM [--decoded] [--password PW | --password-file FILE]\n"
    "Prints object NUM as PDF text; with --decoded writes its stream data after the\n"
    "general filters to standard output. Exit 2 when there is no such object, 4 when the\n"
    "decoded data reaches the 1 GiB limit (what was decoded up to it is written).\n";
}

int ObjectCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--password", "--password-file"}, {"--decoded", "--help", "-h"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  std::string problem = args.Error();
  // NUM is parsed only when there are exactly two positionals. Any other count leaves num empty,
  // which reports the usage problem, and NUM is limited to 1..INT_MAX.
  const auto num = args.Positional().size() == 2 ? ParseInt(args.Positional()[1], 1, std::numeric_limits<int>::max())
                                                 : std::nullopt;
  if (problem.empty() && !num) problem = "expects FILE and a positive object NUM";
  const auto password = problem.empty() ? ReadPassword(args, problem) : std::nullopt;
  if (!problem.empty()) return UsageError("object", problem);
  const TInput input = MakeInput(args.Positional()[0]);
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("object", pdf, input, *password); rc != kExitOk) return rc;
  std::string text;
  const bool decoded = args.Has("--decoded");
  if (!pdf.GetObjectText(*num, decoded, text)) {
    Complain("object", (decoded ? "no stream object " : "no object ") + std::to_string(*num) + " in " + input.Shown());
    return kExitCannotOpen;
  }
  // fwrite with an explicit size carries decoded data that may hold NUL bytes.
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The newline follows only the text form, so decoded bytes reach stdout exactly as decoded.
  if (!decoded) std::fputc('\n', stdout);
  // The filters stop at the limit rather than fail, so reaching it is the only sign.
  if (decoded && text.size() >= limits::kMaxDecodedStreamBytes) {
    Complain("object", "the decoded data of object " + std::to_string(*num) + " reaches the limit of " +
                           std::to_string(limits::kMaxDecodedStreamBytes >> 30) + " GiB; the output stops there");
    // Hitting the limit still leaves the truncated data already written on stdout.
    return kExitRenderOrWrite;
  }
  return kExitOk;
}

}  // namespace rastelle::cli
