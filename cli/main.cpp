// rastelle-cli: PDF pages to images, images to PDF, and document reports.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"

namespace {

void PrintUsage(std::FILE* To) {
  std::fputs(
      "usage: rastelle-cli COMMAND [ARGS]\n"
      "  info FILE [--password PW]                     page count, version, size, repair, encryption\n"
      "  render FILE -o OUT [--page N] [--dpi D] [--format F] [--password PW]\n"
      "  convert FILE [--pages current|all|A-B] [--format F] [-o DIR] [--password PW]\n"
      "               [--overwrite|--skip-existing] [--jobs N]\n"
      "  object FILE NUM [--decoded] [--password PW]   one object, or its decoded stream\n"
      "  images-to-pdf IMAGE... -o OUT.pdf [--paper P] [--compression C]\n"
      "Run 'rastelle-cli COMMAND --help' for the details of a command.\n"
      "Exit codes: 0 ok, 1 usage, 2 cannot open, 3 password needed or wrong, 4 render or write failure.\n",
      To);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rastelle::cli;
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage(stdout);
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
  std::fprintf(stderr, "rastelle-cli: unknown command '%s'\n", command.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}
