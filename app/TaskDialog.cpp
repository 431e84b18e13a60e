/*
 * Builds a modal dialog from a set of texts. The layout is headline, body, an optional password
 * field, a rule, footer and a row of buttons. Any text left empty hides its label. Each button
 * closes the dialog with its own result code, so the caller learns which one was pressed from
 * exec.
 */
#include "app/TaskDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rastelle::app {

namespace {
QLabel* TextLabel(const QString& Text, const char* Name, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(Name);
  label->setWordWrap(true);
  // The label still exists when empty, so the layout order stays the same for every kind of
  // dialog.
  label->setVisible(!Text.isEmpty());
  return label;
}
}  // namespace

TTaskDialog::TTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts)
    : QDialog(Parent) {
  setWindowTitle(QStringLiteral("Rastelle"));
  setModal(true);
  // The input kind keeps its natural width; the other kinds get at least 450 pixels.
  if (Kind != TTaskDialogKind::tdInput) setMinimumWidth(450);
  // The object names given to the labels and the input let these selectors style each part on its
  // own.
  setStyleSheet(QStringLiteral(
      "QDialog{background:#2B2B2B;} QLabel{color:white;} QLabel#Headline{color:#FF9915;font-size:13pt;}"
      "QLabel#Footer{color:#BFBFBF;} QLineEdit{background:#3C3C3C;color:white;border:1px solid #6A6A6A;}"
      "QPushButton{background:#3C3C3C;color:white;border:1px solid #6A6A6A;padding:4px 14px;}"
      "QPushButton:hover{border-color:#FF9915;}"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(Texts.Headline, "Headline", this));
  layout->addWidget(TextLabel(Texts.Body, "Body", this));
  if (Kind == TTaskDialogKind::tdInput) {
    FInput = new QLineEdit(this);
    FInput->setObjectName(QStringLiteral("Input"));
    // Typed text is masked. InputText returns it in plain form.
    FInput->setEchoMode(QLineEdit::Password);
    layout->addWidget(FInput);
  }
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  layout->addWidget(rule);
  layout->addWidget(TextLabel(Texts.Footer, "Footer", this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int i = 0; i < Texts.Buttons.size(); ++i) {
    auto* button = new QPushButton(Texts.Buttons[i], this);
    // Only the first button becomes the default that Enter presses.
    button->setAutoDefault(i == 0);
    // The result is kButton1 plus the button's position, so the first button gives kButton1
    // itself.
    connect(button, &QPushButton::clicked, this, [this, i] { done(kButton1 + i); });
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
}

QString TTaskDialog::InputText() const { return FInput ? FInput->text() : QString(); }

void TTaskDialog::SetInputText(const QString& Text) {
  if (FInput) FInput->setText(Text);
}

}  // namespace rastelle::app
