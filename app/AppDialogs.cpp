/*
 * Implements the dialog interface with Qt widgets. Each file and folder dialog is built as a local
 * QFileDialog, themed through ApplyFileDialogTheme, and run modally with exec(). Its selection is
 * read back only when the dialog is accepted, so a cancel or close yields an empty string or list.
 * Task dialogs go to TTaskDialog and opening files to QDesktopServices, while the base class gives
 * cancel-like defaults for hosts without file dialogs.
 */
#include "app/AppDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/TaskDialog.h"

namespace rastelle::app {

void ApplyFileDialogTheme(QFileDialog& Dialog) {
  // The style sheet reaches only Qt's own widget dialog, not a native desktop dialog, so this
  // option must be set before the dialog is shown.
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setStyleSheet(QStringLiteral(
      "QFileDialog{background:#2B2B2B;} QFileDialog QLabel{color:white;}"
      "QFileDialog QLineEdit,QFileDialog QComboBox{background:#3C3C3C;color:white;border:1px solid #6A6A6A;"
      "padding:1px 4px;}"
      "QFileDialog QComboBox QAbstractItemView{background:#3C3C3C;color:white;selection-background-color:#FF9915;}"
      "QFileDialog QListView,QFileDialog QTreeView{background:#3C3C3C;color:white;"
      "selection-background-color:#FF9915;selection-color:black;}"
      "QFileDialog QHeaderView::section{background:#2B2B2B;color:white;border:1px solid #6A6A6A;padding:2px;}"
      "QFileDialog QPushButton{background:#3C3C3C;color:white;border:1px solid #6A6A6A;padding:4px 14px;}"
      "QFileDialog QPushButton:hover{border-color:#FF9915;}"
      "QFileDialog QPushButton:disabled{color:#9A9A9A;}"
      "QFileDialog QToolButton{background:#3C3C3C;color:white;border:1px solid #6A6A6A;}"));
}

int TQtAppDialogs::ExecuteTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts,
                                     QString* Input) {
  TTaskDialog dialog(Parent, Kind, Texts);
  // The input text round-trips: the caller's string is shown as the preset and overwritten with
  // the line's content after exec(), whichever button closed the dialog.
  if (Input) dialog.SetInputText(*Input);
  const int result = dialog.exec();
  if (Input) *Input = dialog.InputText();
  return result;
}

QString TQtAppDialogs::OpenFile(QWidget* Parent, const QString& Title, const QString& InitialFolder,
                                const QString& Filter) {
  QFileDialog dialog(Parent, Title, InitialFolder, Filter);
  ApplyFileDialogTheme(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Qt appends this suffix only when the chosen name has none.
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  // An accepted dialog with an empty selection is treated like a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString TQtAppDialogs::BrowseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder) {
  QFileDialog dialog(Parent, Title, StartFolder);
  ApplyFileDialogTheme(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// Base defaults for hosts without file dialogs: they answer as if the user had cancelled.
QStringList TAppDialogs::OpenFiles(QWidget*, const TFileDialogSpec&) { return {}; }
QString TAppDialogs::SaveFile(QWidget*, const TFileDialogSpec&) { return {}; }
void TAppDialogs::Beep() { QApplication::beep(); }

QStringList TQtAppDialogs::OpenFiles(QWidget* Parent, const TFileDialogSpec& Spec) {
  QFileDialog dialog(Parent, Spec.Title, Spec.InitialFolder, Spec.Filter);
  ApplyFileDialogTheme(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(Spec.DefaultSuffix);
  dialog.setSizeGripEnabled(true);
  // Unlike the single-file dialogs, an accepted result is returned as it is, with every selected
  // file in the dialog's order.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString TQtAppDialogs::SaveFile(QWidget* Parent, const TFileDialogSpec& Spec) {
  QFileDialog dialog(Parent, Spec.Title, Spec.InitialFolder, Spec.Filter);
  ApplyFileDialogTheme(dialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // No overwrite prompt: an existing file is returned without a question, leaving that decision to
  // the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(Spec.DefaultSuffix);
  // With an empty preset, the name field is left as the dialog sets it up.
  if (!Spec.FileName.isEmpty()) dialog.selectFile(Spec.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

bool TQtAppDialogs::OpenWithShell(const QString& Path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
}

void TQtAppDialogs::FatalWarning(const QString& Caption, const QString& Text) {
  // There is no parent, so the warning shows even when no window exists yet.
  QMessageBox::warning(nullptr, Caption, Text);
}

}  // namespace rastelle::app
