#pragma once
// Where the window writes: paths as the user typed them, checked and prepared before a
// run, and the system's reasons for a failure in the words of the language file.
#include <QString>
#include <array>

namespace rastelle::app {

// "~" and "~/…" stand for the home folder; everything else stays as typed.
QString ExpandHome(const QString& Path);

// Only a full path says where a file lands; a relative one (or a drive letter of another
// system) would be taken from the process's working folder, where nobody looks.
bool IsAbsoluteTarget(const QString& Path);

// A target PDF typed without its extension gets ".pdf".
QString WithPdfExtension(const QString& FileName);

// Creates Folder with its missing parents and tries a file in it. 0 when files can be
// written there, else the system's error number.
int PrepareOutputFolder(const QString& Folder);

// The language file's text for a system error number ([39] + number when it has none).
QString SystemReason(int Errno, const std::array<QString, 61>& LangStrings);

}  // namespace rastelle::app
