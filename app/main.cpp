#include <QApplication>

#include "app/AppDialogs.h"
#include "app/CrashHandler.h"
#include "app/FormMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rastelle"));
  QApplication::setOrganizationName(QStringLiteral("Norvek"));
  rastelle::app::InstallCrashHandler();
  rastelle::app::TQtAppDialogs dialogs;
  rastelle::app::TFormMainEnv env = rastelle::app::DefaultFormMainEnv(dialogs);
  env.FileVersion = {RASTELLE_VERSION_MAJOR, RASTELLE_VERSION_MINOR, RASTELLE_VERSION_RELEASE, RASTELLE_VERSION_BUILD};
  rastelle::app::TFormMain form(env);
  if (!form.FormCreate()) return 1;
  form.show();
  return app.exec();
}
