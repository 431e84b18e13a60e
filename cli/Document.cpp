#include "cli/Document.h"

#include <cstdio>

#include "cli/Commands.h"
#include "platform/Files.h"

namespace rastelle::cli {

void Complain(const char* Command, const std::string& Message) {
  std::fprintf(stderr, "rastelle-cli %s: %s\n", Command, Message.c_str());
}

int OpenDocument(const char* Command, TLorvanePDFLibrary1112& Pdf, const std::string& File,
                 const std::string& Password) {
  if (Pdf.LoadFromFile(File, Password) == 1) return kExitOk;
  const int code = Pdf.LastErrorCode();
  if (code == kErrPassword) {
    Complain(Command, Password.empty() ? File + " is encrypted: give its password with --password"
                                  : "the password does not open " + File);
    return kExitPassword;
  }
  if (!FileExists(File))
    Complain(Command, "cannot open " + File + ": no such file");
  else if (code == kErrFileNotLoadable)
    Complain(Command, "cannot open " + File + ": not a PDF file, or damaged beyond repair");
  else
    Complain(Command, "cannot read " + File);
  return kExitCannotOpen;
}

}  // namespace rastelle::cli
