/*
 * Builds and runs the fixed-size borderless main window. BuildWindow places the start panel and
 * the two workflow panels at fixed coordinates and adds hidden text-only child objects holding
 * dialog titles, filters and button captions. BuildLanguageComponents then attaches the form and
 * message translators. FormCreate must run after construction to pick the language, load the
 * settings into the controls and start the update check. SetLanguage switches both translators to
 * one INI file, copies message strings 1 to 60 into LangStrings, and refreshes every text derived
 * from them.
 */
#include "app/FormMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "app/CrashHandler.h"
#include "app/HTTPGet.h"
#include "app/ImagesPage.h"
#include "app/LangRes.h"
#include "app/Theme.h"
#include "app/Widgets.h"
#include "frontend/DataFolder.h"

namespace rastelle::app {

namespace {
// Distance in pixels from a screen edge within which a moved window is pulled flush against it.
constexpr int kSnapDistance = 5;

// Controls whose texts belong to the program, not to the language file.
const QStringList kIgnoreControls{
    QStringLiteral("RzLabelUpdateInfo"), QStringLiteral("FlatEditConvertFolder"),
    QStringLiteral("FlatButtonConvertFolder"), QStringLiteral("AdvGaugeCircleConvertProgress"),
    QStringLiteral("LabelConvertPagesCurrent"), QStringLiteral("LabelConvertNextPage"),
    QStringLiteral("LabelConvertPreviousPage"), QStringLiteral("LabelVersion")};

// A non-visual component of the window: its texts are dynamic properties named as the
// language files name them ("Title", "Filter", "CustomButtons").
void AddTextComponent(QObject* Owner, const char* Name, std::initializer_list<std::pair<const char*, QVariant>> Texts) {
  // Parented to the window, so it is deleted with it, and ComponentText finds it as a direct child
  // under this object name.
  auto* component = new QObject(Owner);
  component->setObjectName(QLatin1String(Name));
  for (const auto& [property, value] : Texts) component->setProperty(property, value);
}

}  // namespace

// Only major and minor are separated by a dot: {3, 1, 12, 7} gives "3." + "1" + "12" + "7" =
// "3.1127".
QString FormatFileVersion(const std::array<int, 4>& Version) {
  return QString::number(Version[0]) + u'.' + QString::number(Version[1]) + QString::number(Version[2]) +
         QString::number(Version[3]);
}

TFormMainEnv DefaultFormMainEnv(TAppDialogs& Dialogs) {
  TFormMainEnv env;
  // Language files and help documents are looked up in the folder that DataFolder returns for the
  // executable's directory.
  env.AppDir = QString::fromStdString(
      frontend::DataFolder(QCoreApplication::applicationDirPath().toStdString()).string());
  env.AppDataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  env.SettingsFile = DefaultSettingsFile();
  env.SystemIsGerman = QLocale::system().language() == QLocale::German;
  env.Dialogs = &Dialogs;
  // Terminate ends the process with status 1 at once, without returning to the event loop, whereas
  // Quit lets the loop finish.
  env.Terminate = [] { std::exit(1); };
  env.Quit = [] { QCoreApplication::quit(); };
  env.CheckUpdates = true;
  env.InternetConnected = InternetConnected;
  return env;
}

TFormMain::TFormMain(TFormMainEnv Env) : FEnv(std::move(Env)), FSettings(FEnv.SettingsFile) {
  LangStrings.fill(QString());
  BuildWindow();
  // Installed on the whole application, so the filter sees key presses aimed at any widget before
  // that widget gets them.
  qApp->installEventFilter(this);
  // The window is first translated from the German file while it is being set up.
  BuildLanguageComponents();
}

TFormMain::~TFormMain() = default;

QString TFormMain::AppFile(const QString& Name) const { return QDir(FEnv.AppDir).filePath(Name); }

void TFormMain::BuildWindow() {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Rastelle"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Every child is placed at absolute coordinates inside this 800 by 600 area, so the size must
  // stay fixed.
  setFixedSize(800, 600);
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(13);
  setFont(font);
  setStyleSheet(QStringLiteral(
      "QLabel{color:white;} QToolTip{color:white;background:#2B2B2B;border:1px solid #FF9915;}"
      "QComboBox,QLineEdit{background:#3C3C3C;color:white;border:1px solid #6A6A6A;padding:1px 4px;}"
      "QComboBox:focus,QLineEdit:focus{border-color:#FF9915;}"
      "QComboBox QAbstractItemView{background:#3C3C3C;color:white;selection-background-color:#FF9915;}"
      "QPushButton{background:#3C3C3C;color:white;border:1px solid #6A6A6A;}"
      "QPushButton:hover{border-color:#FF9915;}"
      "QPushButton#RzBmpButtonConvert,QPushButton#RzBmpButtonConvertOpen{background:#FF9915;border:none;"
      "font-size:15px;font-weight:bold;}"
      "QPushButton#RzBmpButtonConvert:disabled{background:#5A5A5A;color:#8A8A8A;}"
      "QMenu{background:#2B2B2B;color:white;} QMenu::item:selected{background:#FF9915;}"
      "QWidget#RzPanelMain,QWidget#RzPanelPDFToImage,QWidget#RzPanelImageToPDF,"
      "QWidget#RzPanelConvertProgress,QWidget#RzPanelImageToPDFProgress{background:#2B2B2B;}"
      "QWidget[headerBar=\"true\"]{background:#1E1E1E;}"));

  // Created first, so the siblings created later are stacked above this full-window background.
  ImageMain = Place(new TBackground(this), "ImageMain", 0, 0, 800, 600);
  LabelLanguage = Place(new TClickLabel(QStringLiteral("DE"), this), "LabelLanguage", 694, 4, 22, 19);
  LabelLanguage->setToolTip(QStringLiteral("Sprache wechseln"));
  LabelLanguage->setCursor(Qt::PointingHandCursor);
  LabelLanguage->setAlignment(Qt::AlignCenter);
  connect(LabelLanguage, &TClickLabel::clicked, this, &TFormMain::LabelLanguageClick);
  AdvMetroTileHelp = Place(new TMetroTile(QString(), QStringLiteral("?"), this), "AdvMetroTileHelp", 718, 4, 38, 19);
  AdvMetroTileHelp->setToolTip(QStringLiteral("Hilfe (F1)"));
  connect(AdvMetroTileHelp, &TMetroTile::clicked, this, &TFormMain::AdvMetroTileHelpClick);
  AdvMetroTileMinimize =
      Place(new TMetroTile(QString(), QStringLiteral("×"), this), "AdvMetroTileMinimize", 758, 4, 38, 19);
  AdvMetroTileMinimize->setToolTip(QStringLiteral("Rastelle beenden"));
  connect(AdvMetroTileMinimize, &TMetroTile::clicked, this, &TFormMain::AdvMetroTileMinimizeClick);
  LabelVersion = Place(new QLabel(this), "LabelVersion", 7, 576, 300, 18);

  RzPanelMain = BuildMainPanel();
  RzPanelPDFToImage = BuildPDFToImagePanel();
  RzPanelImageToPDF = BuildImageToPDFPanel();
  // Only the start panel is visible at first; the click handlers switch between panels by showing
  // and hiding them.
  RzPanelPDFToImage->hide();
  RzPanelImageToPDF->hide();

  FPopupMenuLanguages = new QMenu(this);
  FPopupMenuLanguages->setObjectName(QStringLiteral("PopupMenuLanguages"));
  // The menu is refilled every time it opens, so language files added while the program runs
  // appear in it.
  connect(FPopupMenuLanguages, &QMenu::aboutToShow, this, &TFormMain::PopupMenuLanguagesPopup);

  // These property values are the German defaults. The form translator can replace them by object
  // name and property name, which is why these names follow the language file's.
  const QString cancel = QStringLiteral("Abbrechen");
  AddTextComponent(this, "AdvMetroTaskDialogError", {{"CustomButtons", QStringList{QStringLiteral("OK"), cancel}}});
  AddTextComponent(this, "AdvMetroTaskDialogYesNo",
                   {{"CustomButtons", QStringList{QStringLiteral("Ja"), QStringLiteral("Nein"), cancel,
                                                  QStringLiteral("Ja, alle"), QStringLiteral("Nein, alle")}}});
  AddTextComponent(this, "AdvInputMetroTaskDialogInput",
                   {{"CustomButtons", QStringList{QStringLiteral("OK"), cancel}}});
  AddTextComponent(this, "OpenDialogPDF",
                   {{"Title", QStringLiteral("PDF-Dokument auswählen")},
                    {"Filter", QStringLiteral("PDF-Dokumente (*.pdf)")}});
  AddTextComponent(this, "BrowseForFolderOutput",
                   {{"Title", QStringLiteral("Wählen Sie hier den Ordner aus, in den gespeichert werden soll.")}});
  AddTextComponent(this, "OpenDialogImageToPDF",
                   {{"Title", QStringLiteral("Bilddateien auswählen")},
                    {"Filter", QStringLiteral("Alle unterstützten Formate (*.bmp *.gif *.jpg *.jpeg *.png *.tif)")}});
  AddTextComponent(this, "SaveDialogImageToPDF",
                   {{"Title", QStringLiteral("Speichern unter")}, {"Filter", QStringLiteral("PDF-Dokumente (*.pdf)")}});
  BuildUpdateControls();
}

void TFormMain::BuildLanguageComponents() {
  smlFormLangResMain = new TsmlFormLangRes(this);
  smlFormLangResMain->setObjectName(QStringLiteral("smlFormLangResMain"));
  smlFormLangResMain->SetApplicationDir(FEnv.AppDir);
  smlFormLangResMain->SetLangFileName(QStringLiteral("de.ini"));
  smlFormLangResMain->SetIgnoreEmptyString(true);
  smlFormLangResMain->SetAutoCreateMode(false);
  smlFormLangResMain->SetStringProperties({QStringLiteral("Caption"), QStringLiteral("Text"), QStringLiteral("Hint"),
                                           QStringLiteral("HeaderCaption"), QStringLiteral("Filter"),
                                           QStringLiteral("Title"), QStringLiteral("TextHint")});
  smlFormLangResMain->SetStringsProperties(
      {QStringLiteral("Tabs"), QStringLiteral("Items"), QStringLiteral("CustomButtons")});
  smlFormLangResMain->SetIgnoreFormCaption(true);
  smlFormLangResMain->SetIgnoreControls(kIgnoreControls);
  smlFormLangResMain->SetActive(true);

  smlMsgLangResMain = new TsmlMsgLangRes(this);
  smlMsgLangResMain->setObjectName(QStringLiteral("smlMsgLangResMain"));
  smlMsgLangResMain->SetApplicationDir(FEnv.AppDir);
  smlMsgLangResMain->SetLangFileName(QStringLiteral("de.ini"));
  smlMsgLangResMain->SetIgnoreEmptyString(false);
  smlMsgLangResMain->SetAutoCreateMode(false);
  TsmlMsgList lines;
  // Declares the keys Str0 to Str90 with empty defaults; SetLanguage reads only keys 1 to 60.
  for (int i = 0; i <= 90; ++i) lines << QStringLiteral("Str") + QString::number(i) + u'=';
  smlMsgLangResMain->SetMsgList(lines);
  smlMsgLangResMain->SetActive(true);
}

QVariant TFormMain::ComponentText(const char* Component, const char* Property) const {
  // Only direct children are searched, as the text components are. An unknown name gives an
  // invalid QVariant, which the callers turn into an empty string or list.
  const QObject* component = findChild<QObject*>(QLatin1String(Component), Qt::FindDirectChildrenOnly);
  return component ? component->property(Property) : QVariant();
}

QWidget* TFormMain::BuildHeaderBar(QWidget* Panel, const char* TitleName, const QString& Title,
                                   const char* BackLabelName, const char* BackImageName) {
  auto* bar = new QWidget(Panel);
  // The width 794 matches the panels' width, so the bar spans the whole panel.
  bar->setGeometry(0, 0, 794, 45);
  bar->setProperty("headerBar", true);
  bar->setAttribute(Qt::WA_StyledBackground);
  auto* title = Place(new QLabel(Title, bar), TitleName, 14, 0, 500, 45);
  title->setStyleSheet(QStringLiteral("font-size:19px;"));
  // Null names build a bar with only a title, as the start panel uses.
  if (BackLabelName) {
    auto* back = Place(new TClickLabel(QStringLiteral("Zurück ins Hauptmenü"), bar), BackLabelName, 560, 0, 190, 45);
    back->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("color:#FF9915;"));
    auto* image = Place(new TClickLabel(QStringLiteral("↩"), bar), BackImageName, 756, 7, 30, 30);
    image->setAlignment(Qt::AlignCenter);
    image->setCursor(Qt::PointingHandCursor);
    image->setStyleSheet(QStringLiteral("color:#FF9915;font-size:22px;"));
    // Both the text and the arrow go back to the start menu from either panel, because this
    // handler hides both workflow panels.
    connect(back, &TClickLabel::clicked, this, &TFormMain::LabelImageToPDFMainClick);
    connect(image, &TClickLabel::clicked, this, &TFormMain::LabelImageToPDFMainClick);
  }
  return bar;
}

QWidget* TFormMain::BuildMainPanel() {
  auto* panel = Place(new QWidget(this), "RzPanelMain", 3, 68, 794, 498);
  panel->setAttribute(Qt::WA_StyledBackground);
  BuildHeaderBar(panel, "LabelMainTop", QStringLiteral("Willkommen in Rastelle"), nullptr, nullptr);
  auto* pdf = Place(new TMetroTile(QStringLiteral("PDF-Seiten als Bild speichern"), QStringLiteral("PDF ➜ ▣"), panel),
                    "AdvMetroTilePDF", 60, 130, 300, 300);
  auto* image = Place(new TMetroTile(QStringLiteral("Bilder als PDF speichern"), QStringLiteral("▣ ➜ PDF"), panel),
                      "AdvMetroTileImage", 434, 130, 300, 300);
  connect(pdf, &TMetroTile::clicked, this, &TFormMain::AdvMetroTilePDFClick);
  connect(image, &TMetroTile::clicked, this, &TFormMain::AdvMetroTileImageClick);
  return panel;
}

TImagesPage* TFormMain::BuildImageToPDFPanel() {
  TImagesPageEnv env;
  env.LangStrings = &LangStrings;
  // The page gets the same run state object, so either page can tell whether a run is active.
  env.Run = FRun;
  env.Dialogs = FEnv.Dialogs;
  env.SettingsFile = FEnv.SettingsFile;
  env.ExecuteDialog = [this](TTaskDialogKind Kind, const QString& Headline, const QString& Body,
                             const QString& Footer) { return ExecuteDialog(Kind, Headline, Body, Footer); };
  // Keys name a text component and its property, as the language file does.
  env.DialogText = [this](const QString& Key) {
    const qsizetype cut = Key.lastIndexOf(u'_');
    // "OpenDialogPDF_Title" splits at its last underscore into component "OpenDialogPDF" and
    // property "Title". Component names may therefore contain underscores, but property names may
    // not.
    return ComponentText(Key.left(cut).toLatin1().constData(), Key.mid(cut + 1).toLatin1().constData()).toString();
  };
  auto* page = Place(new TImagesPage(std::move(env), this), "RzPanelImageToPDF", 3, 68, 794, 498);
  BuildHeaderBar(page, "LabelImageToPDFTop", QStringLiteral("Bilder als PDF speichern"), "LabelImageToPDFMain",
                 "ImageImageToPDFMain");
  // The window keeps its own pointers to these page controls, so FormCreate and SetLanguage can
  // handle them like the window's own.
  FlatComboBoxImageToPDFPaperFormat = page->FlatComboBoxImageToPDFPaperFormat;
  FlatComboBoxImageToPDFCompression = page->FlatComboBoxImageToPDFCompression;
  RzPanelImageToPDFProgress = page->RzPanelImageToPDFProgress;
  return page;
}

// ---- start-up, language, settings ----

bool TFormMain::FormCreate() {
  ConvertPagesCount = 0;
  // The trailing delimiter lets file names be appended directly, as the crash report path below
  // is.
  AppDataDir = WithDelimiter(QDir(FEnv.AppDataRoot).filePath(QStringLiteral("Norvek Software/Rastelle")));
  QDir().mkpath(AppDataDir);
  // Set before the language is loaded, so a crash from here on leaves a report, even before
  // SetCrashTexts has run.
  SetCrashReportFile(AppDataDir + QStringLiteral("crash-report.txt"));
  const auto language = FSettings.ReadString(QStringLiteral("Language"));
  // A stored choice wins; without one, the system language picks German or English. A false result
  // means SetLanguage has already asked the environment to terminate.
  if (!SetLanguage(language ? *language : (FEnv.SystemIsGerman ? QStringLiteral("de") : QStringLiteral("en"))))
    return false;
  // Without a stored folder, output goes to the application data folder.
  FlatEditConvertFolder->setText(FSettings.ReadString(QStringLiteral("OutputDir")).value_or(AppDataDir));
  // Stored indices are applied as they are; one outside the list leaves no selection.
  FlatComboBoxConvertFormat->setCurrentIndex(FSettings.ReadInteger(QStringLiteral("OutputFormat")).value_or(4));
  FlatComboBoxConvertPages->setCurrentIndex(FSettings.ReadInteger(QStringLiteral("OutputPages")).value_or(0));
  FlatComboBoxImageToPDFPaperFormat->setCurrentIndex(
      FSettings.ReadInteger(QStringLiteral("PDFPaperFormat")).value_or(0));
  FlatComboBoxImageToPDFCompression->setCurrentIndex(
      FSettings.ReadInteger(QStringLiteral("PDFCompression")).value_or(0));
  StartUpdateCheck();
  // Centres the window on the primary screen's usable area; without a screen the position stays as
  // it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  return true;
}

bool TFormMain::SetLanguage(const QString& Code) {
  QString code = Code.toLower();
  // Any code without its INI file falls back to German, and start-up stops only when de.ini is
  // missing too.
  if (!QFileInfo::exists(AppFile(code + QStringLiteral(".ini")))) {
    code = QStringLiteral("de");
    if (!QFileInfo::exists(AppFile(QStringLiteral("de.ini")))) {
      FEnv.Dialogs->FatalWarning(QStringLiteral("Rastelle"),
                                 QStringLiteral("Sprachdateien nicht gefunden, bitte nehmen Sie\r"
                                                "eine Neuinstallation der Software vor!"));
      if (FEnv.Terminate) FEnv.Terminate();
      return false;
    }
  }
  // The code actually loaded is stored, so a missing language is not tried again on the next
  // start.
  FSettings.WriteString(QStringLiteral("Language"), code);
  FLanguage = code;
  InstallQtTranslations(code);
  QComboBox* boxes[] = {FlatComboBoxConvertPages, FlatComboBoxConvertFormat, FlatComboBoxImageToPDFPaperFormat,
                        FlatComboBoxImageToPDFCompression};
  // The selections are captured before the translators switch files and reapplied afterwards, so a
  // language change keeps each box's chosen index.
  int selected[4];
  for (int i = 0; i < 4; ++i) selected[i] = boxes[i]->currentIndex();
  smlFormLangResMain->SetLangFileName(code + QStringLiteral(".ini"));
  smlMsgLangResMain->SetLangFileName(code + QStringLiteral(".ini"));
  // A key the file lacks keeps the text of the previous language.
  for (int i = 1; i <= 60; ++i) LangStrings[static_cast<std::size_t>(i)] = smlMsgLangResMain->GetResString(i);
  // The help button reads this two-letter label back as the language of the manual.
  LabelLanguage->setText(code.left(2).toUpper());
  LabelVersion->setText(LangStrings[1] + u' ' + FormatFileVersion(FEnv.FileVersion));
  QStringList crashTexts;
  // Message texts 47 to 56 are passed in order, so the crash report uses the new language's words.
  for (int i = 47; i <= 56; ++i) crashTexts << LangStrings[static_cast<std::size_t>(i)];
  SetCrashTexts(crashTexts);
  for (int i = 0; i < 4; ++i) boxes[i]->setCurrentIndex(selected[i]);
  UpdatePageLabel();
  // Rings built from message texts are written again in the new language.
  ShowConvertRing();
  RzPanelImageToPDF->ShowRing();
  return true;
}

void TFormMain::InstallQtTranslations(const QString& Code) {
  // The previous translator is detached before its object is replaced and destroyed.
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
  FQtTranslator = std::make_unique<QTranslator>();
  // Qt's own texts (file dialogs, context menus) in the window's language: the copy beside
  // the executable first, else the one of the Qt installation.
  const QString name = QStringLiteral("qtbase_") + Code;
  // If neither file loads, no translator is installed and Qt shows its untranslated texts.
  if (FQtTranslator->load(name, AppFile(QStringLiteral("translations"))) ||
      FQtTranslator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(FQtTranslator.get());
}

void TFormMain::UpdatePageLabel() {
  // With no document the count is zero and the label stays empty. Otherwise it reads
  // LangStrings[34], the current page, LangStrings[25] and the count, for example a prefix, 3, a
  // separator and 12.
  if (ConvertPagesCount > 0)
    LabelConvertPagesCurrent->setText(LangStrings[34] + QString::number(ConvertCurrentPage) + LangStrings[25] +
                                      QString::number(ConvertPagesCount));
  else
    LabelConvertPagesCurrent->clear();
}

// ---- window ----

bool TFormMain::eventFilter(QObject* Watched, QEvent* Event) {
  // The window sees key presses before its controls: F1 is help whatever has the focus.
  if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F1) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    // Only widgets of this window are handled: F1 in another top-level window, such as a dialog,
    // passes through untouched.
    if (widget && widget->window() == this) {
      AdvMetroTileHelpClick();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFormMain::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  const QScreen* screen = this->screen();
  // FSnapping keeps the move below from snapping again if that move raises a move event here.
  if (FSnapping || !screen) return;
  const QRect area = screen->availableGeometry();
  QRect frame = frameGeometry();
  QPoint to = frame.topLeft();
  // With an area from x 0 to 1919 and an 800-wide frame whose right edge is at 1916, the gap is 3,
  // so x becomes 1919 - 800 + 1 = 1120. A later test on the same axis overrides an earlier one.
  if (std::abs(frame.left() - area.left()) <= kSnapDistance) to.setX(area.left());
  if (std::abs(area.right() - frame.right()) <= kSnapDistance) to.setX(area.right() - frame.width() + 1);
  if (std::abs(frame.top() - area.top()) <= kSnapDistance) to.setY(area.top());
  if (std::abs(area.bottom() - frame.bottom()) <= kSnapDistance) to.setY(area.bottom() - frame.height() + 1);
  if (to != frame.topLeft()) {
    FSnapping = true;
    move(to);
    FSnapping = false;
  }
}

void TFormMain::AdvMetroTileHelpClick() {
  const QString lang = LabelLanguage->text().toLower();
  // The manual in the label's language is tried first, then English, then German; if none of them
  // exists, nothing happens.
  for (const QString& name : {lang + QStringLiteral(".pdf"), QStringLiteral("en.pdf"), QStringLiteral("de.pdf")}) {
    if (QFileInfo::exists(AppFile(name))) {
      OpenResult(AppFile(name));
      return;
    }
  }
}

void TFormMain::AdvMetroTileMinimizeClick() { QCoreApplication::quit(); }

void TFormMain::AdvMetroTilePDFClick() {
  RzPanelPDFToImage->show();
  // A run still going on keeps its overlay: it ends only with the run.
  if (!FRun->Active) RzPanelConvertProgress->hide();
  RzPanelMain->hide();
}

void TFormMain::OpenStartFiles(const QStringList& Files) {
  QStringList images;
  for (const QString& file : Files) {
    // The extension test ignores case, and every file that is not a PDF is treated as an image.
    if (file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
      AdvMetroTilePDFClick();
      OpenConvertSource(file);
    } else {
      images << file;
    }
  }
  // Images are added in one call after the loop, so the image page is shown once, with the whole
  // list.
  if (images.isEmpty()) return;
  AdvMetroTileImageClick();
  RzPanelImageToPDF->AddImages(images);
}

void TFormMain::AdvMetroTileImageClick() {
  RzPanelImageToPDF->show();
  if (!FRun->Active) RzPanelImageToPDFProgress->hide();
  RzPanelMain->hide();
}

void TFormMain::LabelImageToPDFMainClick() {
  RzPanelPDFToImage->hide();
  RzPanelImageToPDF->hide();
  RzPanelMain->show();
}

void TFormMain::LabelLanguageClick() {
  FPopupMenuLanguages->popup(LabelLanguage->mapToGlobal(QPoint(0, 15)));
}

void TFormMain::PopupMenuLanguagesPopup() {
  FPopupMenuLanguages->clear();
  // Every INI file in the application folder counts as a language, shown as the first two letters
  // of its name in capitals.
  const QStringList files = QDir(FEnv.AppDir).entryList({QStringLiteral("*.ini")},
                                                        QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& file : files) {
    QAction* action = FPopupMenuLanguages->addAction(file.left(2).toUpper());
    // The action's text is read at the moment it is clicked.
    connect(action, &QAction::triggered, this, [this, action] { PopupMenuLanguagesClick(action->text()); });
  }
}

void TFormMain::PopupMenuLanguagesClick(const QString& Caption) {
  QString code = Caption;
  // Any '&' accelerator marker in the caption is removed before the text is used as a language
  // code.
  code.remove(u'&');
  SetLanguage(code);
}

int TFormMain::ExecuteDialog(TTaskDialogKind Kind, const QString& Headline, const QString& Body,
                             const QString& Footer, QString* Input) {
  // tdYesNo and tdYesNoAll share one caption list; tdInput and any other kind use the input
  // dialog's list.
  const char* name = Kind == TTaskDialogKind::tdError                                       ? "AdvMetroTaskDialogError"
                     : Kind == TTaskDialogKind::tdYesNo || Kind == TTaskDialogKind::tdYesNoAll ? "AdvMetroTaskDialogYesNo"
                                                                                            : "AdvInputMetroTaskDialogInput";
  const int count = Kind == TTaskDialogKind::tdYesNoAll ? 5 : Kind == TTaskDialogKind::tdYesNo ? 3 : 2;
  TTaskDialogTexts texts{Headline, Body, Footer, ComponentText(name, "CustomButtons").toStringList()};
  // resize cuts or pads the captions to the kind's button count. tdYesNo keeps the first three of
  // the five Yes/No captions, and a language file with fewer entries leaves the missing buttons
  // with empty captions.
  texts.Buttons.resize(count);
  return FEnv.Dialogs->ExecuteTaskDialog(this, Kind, texts, Input);
}

}  // namespace rastelle::app
