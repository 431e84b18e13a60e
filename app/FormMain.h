#pragma once
// TFormMain: the borderless main window with its start menu, the two workflow panels,
// the language switch and the settings. Everything modal goes through TAppDialogs.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppDialogs.h"
#include "app/RunTally.h"
#include "app/Settings.h"
#include "app/UpdateFile.h"
#include "pdf/facade/FolioPDF.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTranslator;
class QUrl;

namespace rastelle::app {

class TBackground;
class TClickLabel;
class TImagesPage;
class TMetroTile;
class TProgressRing;
class THTTPGet;
class TsmlFormLangRes;
class TsmlMsgLangRes;

// What the window takes from its surroundings; tests give their own.
struct TFormMainEnv {
  QString AppDir;         // language files and help documents
  QString AppDataRoot;    // the user's roaming data folder
  QString SettingsFile;   // INI file of the settings
  bool SystemIsGerman = false;
  std::array<int, 4> FileVersion{};  // major, minor, release, build
  TAppDialogs* Dialogs = nullptr;
  std::function<void()> Terminate;   // ends the process at once
  std::function<void()> Quit;        // ends the application after the installer was opened
  bool CheckUpdates = false;         // ask the web site for a newer version at start-up
  std::function<bool()> InternetConnected;  // none: assume a connection
};

TFormMainEnv DefaultFormMainEnv(TAppDialogs& Dialogs);

// "major.minor" followed by release and build without separators (1.2.0.5 gives 1.205).
QString FormatFileVersion(const std::array<int, 4>& Version);

class TFormMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMain(TFormMainEnv Env);
  ~TFormMain() override;

  // Start-up; false when the process was told to end (no language file).
  bool FormCreate();
  bool SetLanguage(const QString& Code);

  // Handlers of the window (Part of the window's contract: tests call them as clicks do).
  void AdvMetroTileHelpClick();
  void AdvMetroTileMinimizeClick();
  void AdvMetroTilePDFClick();
  void AdvMetroTileImageClick();
  void LabelImageToPDFMainClick();
  void LabelLanguageClick();
  void PopupMenuLanguagesPopup();
  void PopupMenuLanguagesClick(const QString& Caption);

  void LabelConvertSelectClick();
  // Files given on the command line, as "Open with" passes them: a PDF opens on the
  // conversion page, other files join the images-to-PDF list.
  void OpenStartFiles(const QStringList& Files);
  void LabelConvertNextPageClick();
  void LabelConvertPreviousPageClick();
  void FlatButtonConvertFolderClick();
  void RzBmpButtonConvertClick();
  void LabelConvertProgressFolderClick();
  void RzBmpButtonConvertOpenClick();
  void RzBmpButtonConvertClickCancel();

  // Update check.
  void HTTPGetDoneString(const QByteArray& Text);
  void RzLabelUpdateClick();
  void RzBmpButtonUpdateDownloadClick();
  void RzBmpButtonUpdateCancelClick();
  void HTTPGetUpdateDoneFile(const QString& FileName, qint64 Size);
  void HTTPGetUpdateError();

  QMenu* PopupMenuLanguages() const { return FPopupMenuLanguages; }
  TImagesPage* ImagesPage() const { return RzPanelImageToPDF; }
  const QString& LangString(int Index) const { return LangStrings.at(static_cast<std::size_t>(Index)); }

  // Window state that outlives an event.
  QString AppDataDir;
  std::array<QString, 61> LangStrings;
  std::unique_ptr<TLorvanePDFLibrary1112> ViewPrintQP;
  QString MasterPassword;
  QString ConvertSourceFile;
  QString ConvertTargetFile;
  std::int64_t ConvertCurrentPage = 1;
  std::int64_t ConvertPagesCount = 0;
  std::int64_t ConvertPercent = 0;
  bool ErrorMessageShown = false;
  TUpdateInfo UpdInfo;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;

 private:
  void BuildWindow();
  QWidget* BuildMainPanel();
  QWidget* BuildPDFToImagePanel();
  TImagesPage* BuildImageToPDFPanel();
  QWidget* BuildHeaderBar(QWidget* Panel, const char* TitleName, const QString& Title, const char* BackLabelName,
                          const char* BackImageName);
  void BuildLanguageComponents();
  void BuildUpdateControls();
  void StartUpdateCheck();
  QUrl UpdateAddress(const QString& Path) const;
  // A text of one of the window's non-visual components (dialog titles, filters, buttons).
  QVariant ComponentText(const char* Component, const char* Property) const;
  void ShowMessagePanel(QWidget* Panel);
  int ExecuteDialog(TTaskDialogKind Kind, const QString& Headline, const QString& Body, const QString& Footer,
                    QString* Input = nullptr);
  QString AppFile(const QString& Name) const;

  // PDF-to-image helpers.
  void OpenConvertSource(const QString& File);
  void SetArrow(TClickLabel* Arrow, bool Enabled);
  bool ArrowEnabled(const TClickLabel* Arrow) const;
  void ClearPreview();
  void ShowPreviewPage(int Page);
  double PreviewScale(TFolioPDF& Doc) const;
  bool PDFWorkflowBusy() const;
  void UpdatePageLabel();
  void TurnPage(int Step);
  QString OutputFolder() const;
  int AskOverwrite(const QString& FileName, bool WithAll);

  // Why a page was not written, in the language file's words.
  struct TPageFailure {
    QString Reason;
    bool FolderAtFault = false;  // the target folder took no file (as opposed to the page)
  };
  TPageFailure FolderFailure(int Errno) const;
  std::optional<TPageFailure> RenderToFile(TLorvanePDFLibrary1112& Pdf, int Page, TRenderOption Option,
                                           const QString& FileName);
  int ShowSaveFailure(const TPageFailure& Failure, bool InRun);
  QString TargetName(const QString& Folder, int Page, int Count, int FormatIndex) const;
  void ConvertAllPages(TLorvanePDFLibrary1112& Pdf, const QString& Folder, int FormatIndex);
  void ConvertCurrentPageOnly(TLorvanePDFLibrary1112& Pdf, const QString& Folder, int FormatIndex);
  void ShowConvertRing();
  void OpenResult(const QString& Path);
  void InstallQtTranslations(const QString& Code);

  TFormMainEnv FEnv;
  TAppSettings FSettings;
  QString FLanguage;
  QString FOpenDialogFileName;  // what the open dialog holds, also after a cancel
  bool FSnapping = false;
  bool FPreviewBusy = false;                                    // a preview is being drawn
  std::shared_ptr<TRunState> FRun = std::make_shared<TRunState>();  // shared with the images page
  TRunTally FConvertTally;
  std::unique_ptr<QTranslator> FQtTranslator;

  TBackground* ImageMain = nullptr;
  TClickLabel* LabelLanguage = nullptr;
  TMetroTile* AdvMetroTileHelp = nullptr;
  TMetroTile* AdvMetroTileMinimize = nullptr;
  QLabel* LabelVersion = nullptr;
  QWidget* RzPanelMain = nullptr;
  QWidget* RzPanelPDFToImage = nullptr;
  TImagesPage* RzPanelImageToPDF = nullptr;
  QWidget* RzPanelImageToPDFProgress = nullptr;
  QMenu* FPopupMenuLanguages = nullptr;
  TsmlFormLangRes* smlFormLangResMain = nullptr;
  TsmlMsgLangRes* smlMsgLangResMain = nullptr;

  QLabel* RzLabelUpdate = nullptr;
  QLabel* ImageUpdate = nullptr;
  QWidget* AdvSmoothPopupUpdate = nullptr;
  QLabel* RzLabelUpdateInfo = nullptr;
  QWidget* AdvSmoothWin8MarqueeUpdate = nullptr;
  THTTPGet* HTTPGet = nullptr;
  THTTPGet* HTTPGetUpdate = nullptr;

  QLabel* LabelConvertPagesCurrent = nullptr;
  QScrollArea* ScrollBoxConvert = nullptr;
  TClickLabel* ImageConvertPreview = nullptr;
  TClickLabel* LabelConvertPreviousPage = nullptr;
  TClickLabel* LabelConvertNextPage = nullptr;
  QComboBox* FlatComboBoxConvertPages = nullptr;
  QComboBox* FlatComboBoxConvertFormat = nullptr;
  QComboBox* FlatComboBoxImageToPDFPaperFormat = nullptr;
  QComboBox* FlatComboBoxImageToPDFCompression = nullptr;
  QLineEdit* FlatEditConvertFolder = nullptr;
  QPushButton* RzBmpButtonConvert = nullptr;
  QWidget* RzPanelConvertProgress = nullptr;
  TProgressRing* AdvGaugeCircleConvertProgress = nullptr;
  TClickLabel* LabelConvertProgressFolder = nullptr;
  QPushButton* RzBmpButtonConvertOpen = nullptr;
  QPushButton* RzBmpButtonConvertCancel = nullptr;
};

}  // namespace rastelle::app
