#pragma once
// Opening the documents a command works on: a file, or "-" for standard input, with the
// password from wherever the user gave it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Args.h"
#include "pdf/facade/FolioPDF.h"

namespace rastelle::cli {

// One input as named on the command line. Standard input is read once, so that every
// worker of a parallel run can load the same bytes.
struct TInput {
  std::string Name;                          // as given; "-" for standard input
  std::shared_ptr<const std::string> Bytes;  // standard input's contents, else nothing
  bool IsStandardInput() const { return Name == "-"; }
  // How messages name it.
  std::string Shown() const { return IsStandardInput() ? "standard input" : Name; }
};

// Reads standard input when Name is "-".
TInput MakeInput(const std::string& Name);

// --password, else the first line of --password-file, else the environment variable
// RASTELLE_PASSWORD, else empty: the latter two keep it out of the process list. Nothing,
// with Problem set, when the options contradict each other or the file cannot be read.
std::optional<std::string> ReadPassword(const TArgs& Args, std::string& Problem);

// Loads Input into the facade. On failure prints one sentence naming the input to stderr
// (and puts it in Reason when given) and returns the exit code; returns kExitOk when the
// document is loaded and selected.
int OpenDocument(const char* Command, TLorvanePDFLibrary1112& Pdf, const TInput& Input, const std::string& Password,
                 std::string* Reason = nullptr);

// "rastelle-cli NAME: message" on stderr.
void Complain(const char* Command, const std::string& Message);
// One "warning: WHERE: text" line per warning on stderr, and how many were left out.
void ComplainWarnings(const char* Command, const std::string& Where, const TPDFWarnings& Warnings);
// The warnings' texts, ending with a count of those left out when there are any.
std::vector<std::string> WarningLines(const TPDFWarnings& Warnings);
// The problem and where to find the command's help, on stderr; returns the usage exit code.
int UsageError(const char* Command, const std::string& Problem);

}  // namespace rastelle::cli
