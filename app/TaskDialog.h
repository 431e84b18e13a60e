#pragma once
// A modal task dialog: headline, body, footer and custom buttons that end it with
// 100, 101, 102 in button order.
#include <QDialog>

#include "app/AppDialogs.h"

class QLineEdit;

namespace rastelle::app {

class TTaskDialog : public QDialog {
  Q_OBJECT
 public:
  TTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts);
  QString InputText() const;
  void SetInputText(const QString& Text);

 private:
  QLineEdit* FInput = nullptr;
};

}  // namespace rastelle::app
