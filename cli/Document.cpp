/*
 * Holds the helpers the subcommands share: messages and warnings on stderr, the usage-error exit,
 * reading standard input into an input, choosing the password, and loading a document with an exit
 * code and message that fit the failure. OpenDocument relies on MakeInput having filled Bytes for
 * "-", because it then loads from those bytes instead of a path.
 */
#include "cli/Document.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "cli/Commands.h"
#include "platform/Files.h"

namespace rastelle::cli {

void Complain(const char* Command, const std::string& Message) {
  std::fprintf(stderr, "rastelle-cli %s: %s\n", Command, Message.c_str());
}

std::vector<std::string> WarningLines(const TPDFWarnings& Warnings) {
  std::vector<std::string> lines = Warnings.Messages();
  // When some warnings were dropped, one closing line gives their number.
  if (Warnings.Dropped() > 0) lines.push_back(std::to_string(Warnings.Dropped()) + " more warnings left out");
  return lines;
}

void ComplainWarnings(const char* Command, const std::string& Where, const TPDFWarnings& Warnings) {
  for (const std::string& line : WarningLines(Warnings)) Complain(Command, "warning: " + Where + ": " + line);
}

int UsageError(const char* Command, const std::string& Problem) {
  Complain(Command, Problem);
  std::fprintf(stderr, "Try 'rastelle-cli %s --help'.\n", Command);
  return kExitUsage;
}

TInput MakeInput(const std::string& Name) {
  TInput input{Name, nullptr};
  // Standard input is read to its end once here; every facade later loads from the same shared
  // bytes.
  if (input.IsStandardInput())
    input.Bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return input;
}

std::optional<std::string> ReadPassword(const TArgs& Args, std::string& Problem) {
  const auto given = Args.Value("--password");
  const auto file = Args.Value("--password-file");
  // Giving both options is refused rather than letting one win silently.
  if (given && file) {
    Problem = "--password and --password-file exclude each other";
    return std::nullopt;
  }
  if (given) return *given;
  if (file) {
    const auto text = ReadWholeFile(*file);
    if (!text) {
      Problem = "cannot read the password file " + *file;
      return std::nullopt;
    }
    // Only the first line counts: "secret\r\nmore" gives "secret", because the carriage return of
    // a CRLF line ending is removed.
    std::string line = text->substr(0, text->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  if (const char* env = std::getenv("RASTELLE_PASSWORD")) return std::string(env);
  // With no source at all the password is empty, which OpenDocument treats as none given when the
  // document turns out to be encrypted.
  return std::string();
}

int OpenDocument(const char* Command, TLorvanePDFLibrary1112& Pdf, const TInput& Input, const std::string& Password,
                 std::string* Reason) {
  // Standard input loads from the bytes read earlier, and any other input loads from its path.
  const int loaded = Input.Bytes ? Pdf.LoadFromString(*Input.Bytes, Password) : Pdf.LoadFromFile(Input.Name, Password);
  if (loaded == 1) return kExitOk;
  const int code = Pdf.LastErrorCode();
  const std::string shown = Input.Shown();
  std::string message;
  int exit = kExitCannotOpen;
  if (code == kErrPassword) {
    message = Password.empty() ? shown + " is encrypted: give its password with --password, --password-file or RASTELLE_PASSWORD"
                               : "the password does not open " + shown;
    exit = kExitPassword;
  } else if (!Input.Bytes && !FileExists(Input.Name)) {
    message = "cannot open " + shown + ": no such file";
  } else if (code == kErrFileNotLoadable) {
    message = "cannot open " + shown + ": not a PDF file, or damaged beyond repair";
  } else {
    message = "cannot read " + shown;
  }
  Complain(Command, message);
  // The same sentence goes to stderr and to Reason, so a batch summary repeats exactly what was
  // printed.
  if (Reason) *Reason = message;
  return exit;
}

}  // namespace rastelle::cli
