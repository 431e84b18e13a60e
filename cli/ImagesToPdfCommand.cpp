#include <cstdio>

#include "cli/Commands.h"

namespace rastelle::cli {

int ImagesToPdfCommand(int argc, char** argv) {
  std::fprintf(stderr, "rastelle-cli images-to-pdf: not available in this build\n");
  return kExitUsage;
}

}  // namespace rastelle::cli
