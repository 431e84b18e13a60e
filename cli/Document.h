#pragma once
#include <string>

#include "pdf/facade/FolioPDF.h"

namespace rastelle::cli {

// Loads File into the facade. On failure prints one sentence naming the file to stderr
// and returns the exit code; returns kExitOk when the document is loaded and selected.
int OpenDocument(const char* Command, TLorvanePDFLibrary1112& Pdf, const std::string& File,
                 const std::string& Password);

// "rastelle-cli NAME: message" on stderr.
void Complain(const char* Command, const std::string& Message);

}  // namespace rastelle::cli
