#pragma once
// The crash reporter: on a fatal signal or an unhandled exception it writes a report
// file with the current language's texts and lets the process die as it would have.
#include <QString>
#include <QStringList>

namespace rastelle::app {

// The handlers are installed once, by the entry point.
void InstallCrashHandler();
void SetCrashReportFile(const QString& ReportFile);
// Texts of message entries 47 to 56 in order: mail subject, exception message, message
// for a frozen application, captions of the send, save, print, show, continue, restart
// and close buttons.
void SetCrashTexts(const QStringList& Texts);
// Writes the report for Reason now (the signal handler's own path; async-signal-safe).
bool WriteCrashReport(const char* Reason);

}  // namespace rastelle::app
