#pragma once
// The panel "Bilder als PDF speichern": image files collected in a thumbnail list, a page
// format, a compression and a target file; the create button writes one page per image
// through the image-page PDF writer.
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "app/AppDialogs.h"
#include "app/RunTally.h"
#include "app/Settings.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rastelle::app {

class TClickLabel;
class TProgressRing;
class TThumbnailList;

// What the page takes from the window.
struct TImagesPageEnv {
  const std::array<QString, 61>* LangStrings = nullptr;  // the window's message texts, live
  std::shared_ptr<TRunState> Run = std::make_shared<TRunState>();  // one run at a time in the window
  TAppDialogs* Dialogs = nullptr;
  QString SettingsFile;
  // The window's task dialogs with their translated buttons.
  std::function<int(TTaskDialogKind, const QString& Headline, const QString& Body, const QString& Footer)>
      ExecuteDialog;
  // Translated texts of the file dialogs by key ("OpenDialogImageToPDF_Title", …).
  std::function<QString(const QString& Key)> DialogText;
};

class TImagesPage : public QWidget {
  Q_OBJECT
 public:
  TImagesPage(TImagesPageEnv Env, QWidget* Parent);

  // Handlers (tests call them as the clicks do).
  void LabelImageToPDFAddClick();
  void ImageImageToPDFEmptyClick();
  void ImageKitMViewImageToPDFKeyUp(int Key);
  void FlatButtonImageToPDFTargetSelectClick();
  void RzBmpButtonImageToPDFCreateClick();
  void RzBmpButtonImageToPDFOpenClick();
  void LabelImagetoPDFProgressFolderClick();
  // Appends images to the list, as the add dialog does.
  void AddImages(const QStringList& Files);
  void RzBmpButtonImageToPDFCancelClick();
  // Writes the progress ring again from the run's numbers (after a language switch).
  void ShowRing();

  // Target of the last run.
  QString PDFTargetFile;

  TThumbnailList* ImageKitMViewImageToPDF = nullptr;
  QComboBox* FlatComboBoxImageToPDFPaperFormat = nullptr;
  QComboBox* FlatComboBoxImageToPDFCompression = nullptr;
  QLineEdit* FlatEditImageToPDFTarget = nullptr;
  QPushButton* RzBmpButtonImageToPDFCreate = nullptr;
  QWidget* RzPanelImageToPDFProgress = nullptr;
  TProgressRing* AdvGaugeCircleImageToPDFProgress = nullptr;
  TClickLabel* LabelImagetoPDFProgressFolder = nullptr;
  QPushButton* RzBmpButtonImageToPDFOpen = nullptr;
  QPushButton* RzBmpButtonImageToPDFCancel = nullptr;

 private:
  void BuildControls();
  const QString& Lang(int Index) const { return (*FEnv.LangStrings)[static_cast<std::size_t>(Index)]; }
  TFileDialogSpec DialogSpec(const char* Name, const char* DefaultSuffix) const;
  bool TargetAccepted();
  bool WritePdf();
  void ShowError(int Headline, const QString& Body, int Footer);
  void OpenResult(const QString& Path);
  void UpdateCreateButton();

  TImagesPageEnv FEnv;
  TAppSettings FSettings;
  QString FOpenDialogFileName;  // what each file dialog holds, also after a cancel
  QString FSaveDialogFileName;
  TRunTally FTally{TRunTally::rpRunning, 0, 0, 0};
};

}  // namespace rastelle::app
