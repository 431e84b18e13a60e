/*
 * Implements the info command: it reads the options, opens FILE (or standard input) with an
 * optional password, and prints one report on stdout. Text gives the first page's size and the
 * document flags. Json gives the size of every page, asked for by page number, and always includes
 * the warnings. Outside JSON mode, the warnings reach stderr only with --verbose, after the
 * report.
 */
#include <cstdio>

#include "cli/Args.h"
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Json.h"

namespace rastelle::cli {

namespace {

constexpr const char* kHelp =
    "usage: rastelle-cli info FILE [--password PW | --password-file FILE] [--json] [--verbose]\n"
    "Prints: pages, version, page-size (points, first page), repaired, encrypted.\n"
    "--json prints one object with the size of every page as it renders (points, crop box,\n"
    "rotation applied) and the warnings; --verbose prints the warnings on stderr.\n"
    "FILE - reads standard input.\n";

// PageWidth and PageHeight read the selected page, so page 1 is selected first and the text size
// describes the first page only.
std::string Text(TLorvanePDFLibrary1112& Pdf) {
  Pdf.SelectPage(1);
  char size[64];
  // Sizes are printed without locale: %g with the C locale the CLI never changes.
  std::snprintf(size, sizeof size, "%g x %g", Pdf.PageWidth(), Pdf.PageHeight());
  return "pages: " + std::to_string(Pdf.PageCount()) + "\nversion: " + Pdf.GetDocumentVersion() +
         "\npage-size: " + size + "\nrepaired: " + (Pdf.GetDocumentRepaired() ? "yes" : "no") +
         "\nencrypted: " + (Pdf.GetDocumentEncrypted() ? "yes" : "no") + "\n";
}

std::string Json(TLorvanePDFLibrary1112& Pdf, const std::string& File) {
  const int count = Pdf.PageCount();
  std::string sizes;
  for (int page = 1; page <= count; ++page) {
    double width = 0, height = 0;
    Pdf.PageRenderSize(page, width, height);
    // The first entry opens with "{" and later ones with ",{". Two pages give
    // {"width":612,"height":792},{"width":612,"height":792}.
    sizes += (page > 1 ? ",{" : "{") + std::string("\"width\":") + JsonNumber(width) + ",\"height\":" + JsonNumber(height) + "}";
  }
  std::string warnings;
  std::vector<std::string> lines = WarningLines(Pdf.GetDocumentWarnings());
  // A document with no pages gets its own warning, so a script sees why page_sizes is empty.
  if (count == 0) lines.push_back("the document has no pages");
  // A comma goes only between entries, so no warnings yields an empty array [].
  for (const std::string& line : lines) warnings += (warnings.empty() ? "" : ",") + JsonString(line);
  return "{\"file\":" + JsonString(File) + ",\"pages\":" + std::to_string(count) + ",\"version\":" +
         JsonString(Pdf.GetDocumentVersion()) + ",\"encrypted\":" + (Pdf.GetDocumentEncrypted() ? "true" : "false") +
         ",\"repaired\":" + (Pdf.GetDocumentRepaired() ? "true" : "false") + ",\"page_sizes\":[" + sizes +
         "],\"warnings\":[" + warnings + "]}\n";
}

}  // namespace

int InfoCommand(int argc, char** argv) {
  TArgs args(argc, argv, {"--password", "--password-file"}, {"--help", "-h", "--json", "--verbose", "-v"});
  if (args.Has("--help") || args.Has("-h")) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  std::string problem = args.Error();
  if (problem.empty() && args.Positional().size() != 1) problem = "expects one FILE";
  // ReadPassword is skipped once a problem is known, so only the first problem is reported.
  const auto password = problem.empty() ? ReadPassword(args, problem) : std::nullopt;
  if (!problem.empty()) return UsageError("info", problem);
  const TInput input = MakeInput(args.Positional()[0]);
  TLorvanePDFLibrary1112 pdf;
  if (int rc = OpenDocument("info", pdf, input, *password); rc != kExitOk) return rc;
  // The "file" field carries the name as Shown() gives it, which is also the name used in the
  // verbose warnings.
  const std::string report = args.Has("--json") ? Json(pdf, input.Shown()) : Text(pdf);
  std::fputs(report.c_str(), stdout);
  if (args.Has("--verbose") || args.Has("-v")) ComplainWarnings("info", input.Shown(), pdf.GetDocumentWarnings());
  return kExitOk;
}

}  // namespace rastelle::cli
