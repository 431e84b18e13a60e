/*
 * Stdout is read from a popen pipe while stderr is redirected to a scratch file, named by process
 * id and a per-process counter so successive calls differ, then read back and deleted.
 */
#pragma once
// Runs a command line through the shell and captures its exit code, stdout and stderr.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Files.h"

namespace rastelle::testing {

struct TCommandResult {
  int Exit = -1;
  std::string Out, Err;
};

inline std::string ShellQuote(const std::string& S) {
  std::string q = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline TCommandResult RunCommand(const std::string& CommandLine) {
  static int counter = 0;
  const std::string errFile = TempPath() + "rastelle_test_stderr_" + std::to_string(::getpid()) + "_" +
                              std::to_string(counter++);
  TCommandResult r;
  FILE* pipe = ::popen((CommandLine + " 2>" + ShellQuote(errFile)).c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.Out.append(buf, n);
  const int status = ::pclose(pipe);
  // Exit stays -1 when the child ends by a signal, just as it does when popen fails.
  r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = ReadWholeFile(errFile).value_or("");
  std::remove(errFile.c_str());
  return r;
}

}  // namespace rastelle::testing
