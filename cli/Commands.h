#pragma once
// The subcommands of rastelle-cli. Each takes the arguments after its own name and
// returns the process exit code.
namespace rastelle::cli {

enum ExitCode {
  kExitOk = 0,
  kExitUsage = 1,
  kExitCannotOpen = 2,     // load code 401, or an input that cannot be read
  kExitPassword = 3,       // load code 404
  kExitRenderOrWrite = 4,  // rendering or writing an output failed
};

int InfoCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
int ConvertCommand(int argc, char** argv);
int ObjectCommand(int argc, char** argv);
int ImagesToPdfCommand(int argc, char** argv);

}  // namespace rastelle::cli
