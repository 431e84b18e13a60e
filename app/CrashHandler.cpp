/*
 * Writes a crash report when the process dies from a fatal signal or from std::terminate. The
 * report text and the file path are prepared in globals beforehand, and the handler writes them
 * with plain open, write and close calls. It then restores the default action so the process ends
 * as it otherwise would.
 */
#include "app/CrashHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <string>

namespace rastelle::app {

namespace {
// Built ahead of time: a signal handler may not allocate.
std::string gReportFile;
std::string gReportText = "Rastelle\n";

const char* const kLabels[] = {"Subject",       "Message", "Frozen", "Send",    "Save",
                               "Print",         "Show",    "Continue", "Restart", "Close"};

void WriteAll(int Fd, const char* Data, std::size_t Size) {
  while (Size > 0) {
    // write may store fewer bytes than asked, so the loop advances by what was written and gives
    // up on an error or a zero count.
    const ssize_t n = ::write(Fd, Data, Size);
    if (n <= 0) return;
    Data += n;
    Size -= static_cast<std::size_t>(n);
  }
}

void OnSignal(int Signal) {
  WriteCrashReport(strsignal(Signal));
  std::signal(Signal, SIG_DFL);
  // With the default action restored, raising the signal again ends the process with the original
  // signal.
  std::raise(Signal);
}

void OnTerminate() {
  WriteCrashReport("unhandled exception");
  // Reset first, so that abort's SIGABRT does not run OnSignal and overwrite the report with a
  // different reason.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}
}  // namespace

bool WriteCrashReport(const char* Reason) {
  if (gReportFile.empty()) return false;
  const int fd = ::open(gReportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  WriteAll(fd, gReportText.data(), gReportText.size());
  WriteAll(fd, "Reason: ", 8);
  WriteAll(fd, Reason, std::strlen(Reason));
  WriteAll(fd, "\n", 1);
  ::close(fd);
  return true;
}

void SetCrashReportFile(const QString& ReportFile) { gReportFile = ReportFile.toStdString(); }

void InstallCrashHandler() {
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, OnSignal);
  std::set_terminate(OnTerminate);
}

void SetCrashTexts(const QStringList& Texts) {
  std::string text = "Rastelle crash report\n";
  // Labels pair with texts by position and stop at the shorter list: three texts give only the
  // Subject, Message and Frozen lines.
  for (int i = 0; i < Texts.size() && i < int(std::size(kLabels)); ++i)
    text += std::string(kLabels[i]) + ": " + Texts[i].toStdString() + "\n";
  gReportText = std::move(text);
}

}  // namespace rastelle::app
