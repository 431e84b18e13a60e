#include "app/AppDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/TaskDialog.h"

namespace rastelle::app {

int TQtAppDialogs::ExecuteTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts,
                                     QString* Input) {
  TTaskDialog dialog(Parent, Kind, Texts);
  if (Input) dialog.SetInputText(*Input);
  const int result = dialog.exec();
  if (Input) *Input = dialog.InputText();
  return result;
}

QString TQtAppDialogs::OpenFile(QWidget* Parent, const QString& Title, const QString& InitialFolder,
                                const QString& Filter) {
  QFileDialog dialog(Parent, Title, InitialFolder, Filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString TQtAppDialogs::BrowseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder) {
  return QFileDialog::getExistingDirectory(Parent, Title, StartFolder);
}

QStringList TAppDialogs::OpenFiles(QWidget*, const TFileDialogSpec&) { return {}; }
QString TAppDialogs::SaveFile(QWidget*, const TFileDialogSpec&) { return {}; }
void TAppDialogs::Beep() { QApplication::beep(); }

QStringList TQtAppDialogs::OpenFiles(QWidget* Parent, const TFileDialogSpec& Spec) {
  QFileDialog dialog(Parent, Spec.Title, Spec.InitialFolder, Spec.Filter);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(Spec.DefaultSuffix);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString TQtAppDialogs::SaveFile(QWidget* Parent, const TFileDialogSpec& Spec) {
  QFileDialog dialog(Parent, Spec.Title, Spec.InitialFolder, Spec.Filter);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(Spec.DefaultSuffix);
  if (!Spec.FileName.isEmpty()) dialog.selectFile(Spec.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void TQtAppDialogs::OpenWithShell(const QString& Path) { QDesktopServices::openUrl(QUrl::fromLocalFile(Path)); }

void TQtAppDialogs::FatalWarning(const QString& Caption, const QString& Text) {
  QMessageBox::warning(nullptr, Caption, Text);
}

}  // namespace rastelle::app
