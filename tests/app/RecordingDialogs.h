#pragma once
// Dialogs for window tests: every task dialog and every opened file is recorded, and the
// task dialogs answer with their second button.
#include <QStringList>
#include <vector>

#include "app/AppDialogs.h"

namespace rastelle::testing {

class TRecordingDialogs : public app::TAppDialogs {
 public:
  std::vector<app::TTaskDialogTexts> Shown;
  QStringList Opened;

  int ExecuteTaskDialog(QWidget*, app::TTaskDialogKind, const app::TTaskDialogTexts& Texts, QString*) override {
    Shown.push_back(Texts);
    return app::kButton2;
  }
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString BrowseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  bool CanOpen = true;  // false: the desktop has no application for anything
  bool OpenWithShell(const QString& Path) override {
    Opened << Path;
    return CanOpen;
  }
  void FatalWarning(const QString&, const QString&) override {}
};

}  // namespace rastelle::testing
