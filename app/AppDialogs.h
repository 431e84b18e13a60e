#pragma once
// Everything modal the window asks the user goes through this interface, so the
// workflows can be driven by a script in tests.
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace rastelle::app {

// Results of the task dialogs' custom buttons, in button order.
inline constexpr int kButton1 = 100;
inline constexpr int kButton2 = 101;
inline constexpr int kButton3 = 102;
inline constexpr int kButton4 = 103;
inline constexpr int kButton5 = 104;

enum class TTaskDialogKind {
  tdError,  // "OK", "Abbrechen"
  tdYesNo,  // "Ja", "Nein", "Abbrechen"
  tdYesNoAll,  // "Ja", "Nein", "Abbrechen", "Ja, alle", "Nein, alle"
  tdInput,  // "OK", "Abbrechen" with a one-line input
};

struct TTaskDialogTexts {
  QString Headline;
  QString Body;
  QString Footer;
  QStringList Buttons;  // captions of the custom buttons, translated with the window
};

// What a file dialog starts with.
struct TFileDialogSpec {
  QString Title;
  QString Filter;         // Qt form: "Name (*.a *.b)"
  QString DefaultSuffix;  // without the dot
  QString InitialFolder;  // empty: the dialog's own choice
  QString FileName;       // preset file name (save dialogs)
};

class TAppDialogs {
 public:
  virtual ~TAppDialogs() = default;
  // Returns 100/101/102 for the custom buttons, anything else when closed otherwise.
  // Input is the text of the input line (tdInput only): shown, then read back.
  virtual int ExecuteTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts,
                                QString* Input) = 0;
  // Empty when cancelled.
  virtual QString OpenFile(QWidget* Parent, const QString& Title, const QString& InitialFolder,
                           const QString& Filter) = 0;
  virtual QString BrowseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder) = 0;
  // Several existing files at once, in the order the dialog lists them; empty when cancelled.
  // A host without file dialogs answers as if cancelled.
  virtual QStringList OpenFiles(QWidget* Parent, const TFileDialogSpec& Spec);
  // The chosen file (no question when it exists); empty when cancelled.
  virtual QString SaveFile(QWidget* Parent, const TFileDialogSpec& Spec);
  // The default system sound.
  virtual void Beep();
  // Opens a file or folder with its default application; false when the desktop has
  // no application for it.
  virtual bool OpenWithShell(const QString& Path) = 0;
  // A warning that must be seen before the process ends.
  virtual void FatalWarning(const QString& Caption, const QString& Text) = 0;
};

// Qt's own file dialog (not the desktop's, whose texts and colours the window cannot
// set) in the window's dark theme, with every text readable.
void ApplyFileDialogTheme(QFileDialog& Dialog);

// The real dialogs: our own task dialog widget, Qt's file and folder dialogs,
// QDesktopServices for opening.
class TQtAppDialogs : public TAppDialogs {
 public:
  int ExecuteTaskDialog(QWidget* Parent, TTaskDialogKind Kind, const TTaskDialogTexts& Texts,
                        QString* Input) override;
  QString OpenFile(QWidget* Parent, const QString& Title, const QString& InitialFolder,
                   const QString& Filter) override;
  QString BrowseFolder(QWidget* Parent, const QString& Title, const QString& StartFolder) override;
  QStringList OpenFiles(QWidget* Parent, const TFileDialogSpec& Spec) override;
  QString SaveFile(QWidget* Parent, const TFileDialogSpec& Spec) override;
  bool OpenWithShell(const QString& Path) override;
  void FatalWarning(const QString& Caption, const QString& Text) override;
};

}  // namespace rastelle::app
