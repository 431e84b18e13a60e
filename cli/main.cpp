// rastelle-cli: PDF pages to images, images to PDF, and document reports.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"
#include "frontend/Version.h"

namespace {

void PrintUsage(std::FILE* To) {
  std::fputs(
      "usage: rastelle-cli COMMAND [ARGS]\n"
      "  info FILE [--json]                            page count, version, sizes, repair, encryption\n"
      "  render FILE -o OUT [--page N] [--dpi D | --scale-to PX] [--format F]\n"
      "  convert FILE|FOLDER... [-o DIR] [--pages current|all|A-B | --first N --last N]\n"
      "               [--dpi D | --scale-to PX] [--format F] [--overwrite | --skip-existing]\n"
      "               [--jobs N] [--quiet | --verbose] [--json]\n"
      "  object FILE NUM [--decoded]                   one object, or its decoded stream\n"
      "  images-to-pdf IMAGE... -o OUT.pdf [--paper P] [--compression C] [--json]\n"
      "  --version, -V                                 version and libraries\n"
      "FILE - reads standard input. Passwords: --password PW, --password-file FILE or the\n"
      "environment variable RASTELLE_PASSWORD.\n"
      "Run 'rastelle-cli COMMAND --help' for the details of a command.\n"
      "Exit codes: 0 ok, 1 usage, 2 cannot open, 3 password needed or wrong, 4 render or write failure.\n",
      To);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rastelle::cli;
  // Without a command, the usage goes to stderr with the usage exit code.
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  // Help and version are checked before the command table, so "help" needs no entry there.
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (command == "--version" || command == "-V") {
    std::fputs(rastelle::frontend::VersionText("rastelle-cli").c_str(), stdout);
    return kExitOk;
  }
  struct Entry { const char* Name; int (*Run)(int, char**); };
  static const Entry kCommands[] = {
      {"info", InfoCommand},         {"render", RenderCommand},
      {"convert", ConvertCommand},   {"object", ObjectCommand},
      {"images-to-pdf", ImagesToPdfCommand},
  };
  for (const auto& e : kCommands)
    if (command == e.Name) return e.Run(argc - 2, argv + 2);
  // An unknown command prints the usage and exits with kExitUsage.
  std::fprintf(stderr, "rastelle-cli: unknown command '%s'\n", command.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}
