/*
 * Starts the program. A version flag prints the version and the Qt version, then exits. Otherwise
 * it builds the Qt application, installs the crash handler, and fills the form's environment with
 * dialogs and the build's version numbers before the form is constructed from it. It then shows
 * the form and opens any files given on the command line.
 */
#include <QApplication>
#include <QtGlobal>

#include <cstdio>
#include <string_view>

#include "app/AppDialogs.h"
#include "app/CrashHandler.h"
#include "app/FormMain.h"
#include "frontend/Version.h"

int main(int argc, char** argv) {
  // Answered before Qt starts, so that it works without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version" || arg == "-V") {
      std::fputs(rastelle::frontend::VersionText("rastelle").c_str(), stdout);
      std::printf("  Qt %s\n", qVersion());
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rastelle"));
  QApplication::setOrganizationName(QStringLiteral("Norvek"));
  rastelle::app::InstallCrashHandler();
  rastelle::app::TQtAppDialogs dialogs;
  rastelle::app::TFormMainEnv env = rastelle::app::DefaultFormMainEnv(dialogs);
  env.FileVersion = {RASTELLE_VERSION_MAJOR, RASTELLE_VERSION_MINOR, RASTELLE_VERSION_RELEASE, RASTELLE_VERSION_BUILD};
  rastelle::app::TFormMain form(env);
  // A failed FormCreate ends the process with exit code 1 before any window is shown.
  if (!form.FormCreate()) return 1;
  form.show();
  // mid(1) drops the program path, leaving only the files to open.
  form.OpenStartFiles(QApplication::arguments().mid(1));
  return app.exec();
}
