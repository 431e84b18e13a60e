// Drives the real main window through its workflows with scripted dialogs.
#include <QComboBox>
#include <QFileDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "app/BackgroundCall.h"
#include "app/CrashHandler.h"
#include "app/FormMain.h"
#include "app/ImagesPage.h"
#include "app/ThumbnailList.h"
#include "app/LangFile.h"
#include "app/Widgets.h"
#include "tests/support/MiniPDF.h"
#include "tests/support/RunCommand.h"

using namespace rastelle::app;
using rastelle::testing::RunCommand;
using rastelle::testing::ShellQuote;

namespace {

// One recorded task dialog: its kind and the texts it showed. These are kept so tests can compare
// the headline, body, footer and buttons after the workflow returns.
struct TDialogCall {
  TTaskDialogKind Kind;
  TTaskDialogTexts Texts;
};

// Stands in for each dialog the window shows. Answers, passwords and picked files are taken front
// to back from queues filled before the step, and each task dialog is appended to Calls.
class TScriptedDialogs : public TAppDialogs {
 public:
  std::deque<int> Answers;        // task dialog results in order; 101 when the script runs out
  std::deque<QString> Passwords;  // typed into input dialogs
  std::deque<QString> Files;      // picked in the open dialog; empty = cancel
  // Returned by every folder browse; it is empty unless a test sets it.
  QString Folder;
  std::vector<TDialogCall> Calls;
  QStringList Opened;
  int FatalWarnings = 0;
  // Runs inside the dialog call, before the answer is taken, so a test can act on the window while
  // a run waits for its question.
  std::function<void()> OnTaskDialog;

  // The call is recorded even when no answer is queued. A password is written only when the caller
  // passes an input and one is left; otherwise *Input keeps what the caller put there.
  int ExecuteTaskDialog(QWidget*, TTaskDialogKind Kind, const TTaskDialogTexts& Texts, QString* Input) override {
    Calls.push_back({Kind, Texts});
    if (OnTaskDialog) OnTaskDialog();
    if (Input && !Passwords.empty()) {
      *Input = Passwords.front();
      Passwords.pop_front();
    }
    if (Answers.empty()) return kButton2;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
    // Running out of queued files answers the same way as a cancelled pick.
    if (Files.empty()) return {};
    QString f = Files.front();
    Files.pop_front();
    return f;
  }
  QString BrowseFolder(QWidget*, const QString&, const QString&) override { return Folder; }
  bool CanOpen = true;  // false: the desktop has no application for anything
  // The path is recorded whether or not opening succeeds, so tests can check both the target and
  // the message that follows a failure.
  bool OpenWithShell(const QString& Path) override {
    Opened << Path;
    return CanOpen;
  }
  void FatalWarning(const QString&, const QString&) override { ++FatalWarnings; }
};

// Writes the bytes in binary mode, with no newline translation. A failed write is not reported, so
// tests check its effect instead.
void WriteFile(const QString& Name, const std::string& Bytes) {
  std::ofstream(Name.toStdString(), std::ios::binary) << Bytes;
}

}  // namespace

// Each test gets a fresh temporary folder holding the application folder, the settings and the
// data folder, so no test sees another test's settings or outputs. init and cleanup bracket each
// test.
class FormMainTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  // The window keeps this object's address. It is declared before FForm, so it outlives the window
  // even when the test object is destroyed.
  TScriptedDialogs FDialogs;
  std::unique_ptr<TFormMain> FForm;
  // Set by the Terminate callback, so that ending the program is observed instead of ending the
  // test process.
  bool FTerminated = false;

  QString AppDir() const { return FDir->filePath(QStringLiteral("app")); }
  QString Path(const QString& Name) const { return FDir->filePath(Name); }
  QString SettingsFile() const { return FDir->filePath(QStringLiteral("settings/Rastelle.ini")); }
  // Reads through a new QSettings opened on the same INI file the window was given.
  QVariant Setting(const QString& Name) const { return QSettings(SettingsFile(), QSettings::IniFormat).value(Name); }
  void SetSetting(const QString& Name, const QVariant& Value) {
    QSettings(SettingsFile(), QSettings::IniFormat).setValue(Name, Value);
  }
  // Finds a control by object name anywhere under the window. A missing name aborts the whole run
  // with qFatal, because every caller dereferences the result.
  template <class T>
  T* Child(const char* Name) const {
    auto* w = FForm->findChild<T*>(QLatin1String(Name));
    if (!w) qFatal("no control %s", Name);
    return w;
  }

  // Builds the window on the temporary folders and the scripted dialogs; German is the system
  // language the window is told about. Returns FormCreate's result, which is false when start-up
  // fails.
  bool Start(bool German = true) {
    TFormMainEnv env;
    env.AppDir = AppDir();
    env.AppDataRoot = Path(QStringLiteral("data"));
    env.SettingsFile = SettingsFile();
    env.SystemIsGerman = German;
    // missingKeyKeepsPreviousText expects this version to be shown as 2.10315.
    env.FileVersion = {2, 10, 3, 15};
    env.Dialogs = &FDialogs;
    env.Terminate = [this] { FTerminated = true; };
    FForm = std::make_unique<TFormMain>(env);
    return FForm->FormCreate();
  }

  // Opens a PDF through the open dialog of the workflow.
  void Open(const QString& File) {
    // Queued first, because the select click takes the file from the open dialog.
    FDialogs.Files.push_back(File);
    FForm->AdvMetroTilePDFClick();
    FForm->LabelConvertSelectClick();
  }

  // Writes an N-page PDF with 36 by 36 point pages under Name in the temporary folder and returns
  // its path.
  QString Pages(int N, const QString& Name) {
    const QString file = Path(Name);
    WriteFile(file, rastelle::testing::PagesPDF(N, "[0 0 36 36]"));
    return file;
  }

  // As the tests use it, Range 0 converts the previewed page and Range 1 converts all pages.
  // Format index 0 produces .bmp files named after the source.
  void Convert(int Range, const QString& Folder) {
    Child<QComboBox>("FlatComboBoxConvertPages")->setCurrentIndex(Range);
    Child<QComboBox>("FlatComboBoxConvertFormat")->setCurrentIndex(0);
    Child<QLineEdit>("FlatEditConvertFolder")->setText(Folder);
    FForm->RzBmpButtonConvertClick();
  }

  // Lists only files, sorted by name, so comparisons do not depend on directory order.
  QStringList Outputs(const QString& Folder) const {
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
  }

 private slots:
  // Runs before each test: a new temporary folder, the two language files copied from the source
  // tree, and the scripted dialogs reset.
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(AppDir());
    for (const char* f : {"de.ini", "en.ini"})
      QFile::copy(QStringLiteral(RASTELLE_LANG_DIR "/") + QLatin1String(f), QDir(AppDir()).filePath(QLatin1String(f)));
    // Reassigning clears the queues, the recorded calls and the hook left by the previous test,
    // and sets CanOpen back to true.
    FDialogs = TScriptedDialogs();
    FTerminated = false;
  }
  // The window is destroyed after each test, while its folders still exist.
  void cleanup() { FForm.reset(); }

  void defaultLanguageFollowsSystem_data() {
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("haveEnglish");
    QTest::addColumn<QString>("label");
    QTest::newRow("german system") << true << true << "DE";
    QTest::newRow("other system") << false << true << "EN";
    // A system that is not German but has no en.ini still gets German.
    QTest::newRow("other system, no en.ini") << false << false << "DE";
  }
  void defaultLanguageFollowsSystem() {
    QFETCH(bool, german);
    QFETCH(bool, haveEnglish);
    QFETCH(QString, label);
    if (!haveEnglish) QFile::remove(QDir(AppDir()).filePath(QStringLiteral("en.ini")));
    QVERIFY(Start(german));
    QCOMPARE(Child<QLabel>("LabelLanguage")->text(), label);
    // The label is shown in upper case, while the stored setting is lower case.
    QCOMPARE(Setting(QStringLiteral("Language")).toString(), label.toLower());
  }

  // A stored language whose .ini file is missing falls back to German, and the stored value is
  // rewritten to de.
  void storedLanguageWithoutFileFallsBackToGerman() {
    SetSetting(QStringLiteral("Language"), QStringLiteral("FR"));
    QVERIFY(Start(false));
    QCOMPARE(Child<QLabel>("LabelLanguage")->text(), QStringLiteral("DE"));
    QCOMPARE(Setting(QStringLiteral("Language")).toString(), QStringLiteral("de"));
  }

  // With no language file at all, start-up returns false, shows exactly one fatal warning and asks
  // to terminate.
  void noLanguageFileEndsTheProgram() {
    QFile::remove(QDir(AppDir()).filePath(QStringLiteral("de.ini")));
    QFile::remove(QDir(AppDir()).filePath(QStringLiteral("en.ini")));
    QVERIFY(!Start());
    QCOMPARE(FDialogs.FatalWarnings, 1);
    QVERIFY(FTerminated);
  }

  void menuListsEveryIniFile() {
    // Any .ini file in the application folder counts as a language; this settings.ini is expected
    // to be listed as SE.
    WriteFile(QDir(AppDir()).filePath(QStringLiteral("settings.ini")), "[FormMain]\nStr1=x\n");
    QVERIFY(Start(false));
    FForm->PopupMenuLanguagesPopup();
    QStringList captions;
    for (QAction* a : FForm->PopupMenuLanguages()->actions()) captions << a->text();
    captions.sort();
    QCOMPARE(captions, (QStringList{"DE", "EN", "SE"}));
    for (QAction* a : FForm->PopupMenuLanguages()->actions())
      if (a->text() == QStringLiteral("SE")) a->trigger();
    QCOMPARE(Child<QLabel>("LabelLanguage")->text(), QStringLiteral("DE"));
  }

  // A caption that still carries an & accelerator must still select en.ini, which switches the
  // texts, the tooltip and the stored setting.
  void acceleratorInCaptionStillSwitches() {
    QVERIFY(Start(true));
    FForm->PopupMenuLanguagesClick(QStringLiteral("&EN"));
    QCOMPARE(Child<QLabel>("LabelLanguage")->text(), QStringLiteral("EN"));
    QCOMPARE(FForm->LangString(21), QStringLiteral("Done"));
    QCOMPARE(Child<QPushButton>("RzBmpButtonConvert")->text(), QStringLiteral("Convert PDF"));
    QCOMPARE(Child<QLabel>("LabelLanguage")->toolTip(), QStringLiteral("Change language"));
    QCOMPARE(Setting(QStringLiteral("Language")).toString(), QStringLiteral("en"));
  }

  // Keys that are missing or empty in xx.ini leave the German text loaded before. Str21 is empty
  // here, so string 21 stays Fertig, while Str1 replaces the version prefix.
  void missingKeyKeepsPreviousText() {
    WriteFile(QDir(AppDir()).filePath(QStringLiteral("xx.ini")), "[FormMain]\nStr1=Fassung\nStr21=\n");
    QVERIFY(Start(true));
    FForm->SetLanguage(QStringLiteral("XX"));
    QCOMPARE(FForm->LangString(1), QStringLiteral("Fassung"));
    QCOMPARE(FForm->LangString(21), QStringLiteral("Fertig"));
    QCOMPARE(Child<QLabel>("LabelVersion")->text(), QStringLiteral("Fassung 2.10315"));
  }

  // Switching language refills the combo boxes with translated items but must keep each selected
  // index. It also rebuilds the page label from the current page, which is 2 of 3 after one Next.
  void switchKeepsSelectionsAndRebuildsPageLabel() {
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("three.pdf")));
    FForm->LabelConvertNextPageClick();
    Child<QComboBox>("FlatComboBoxConvertPages")->setCurrentIndex(1);
    Child<QComboBox>("FlatComboBoxConvertFormat")->setCurrentIndex(2);
    Child<QComboBox>("FlatComboBoxImageToPDFPaperFormat")->setCurrentIndex(7);
    Child<QComboBox>("FlatComboBoxImageToPDFCompression")->setCurrentIndex(3);
    QCOMPARE(Child<QLabel>("LabelConvertPagesCurrent")->text(), QStringLiteral("Seite 2 von 3"));
    FForm->SetLanguage(QStringLiteral("en"));
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertPages")->currentIndex(), 1);
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertPages")->currentText(), QStringLiteral("All pages"));
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertFormat")->currentIndex(), 2);
    QCOMPARE(Child<QComboBox>("FlatComboBoxImageToPDFPaperFormat")->currentIndex(), 7);
    QCOMPARE(Child<QComboBox>("FlatComboBoxImageToPDFCompression")->currentIndex(), 3);
    QCOMPARE(Child<QLabel>("LabelConvertPagesCurrent")->text(), QStringLiteral("Page 2 of 3"));
  }

  // A PDF given at start goes to the PDF conversion. Images go to the image list, where the same
  // path given twice counts twice.
  void filesFromTheCommandLineOpenWhereTheyBelong() {
    QVERIFY(Start(true));
    const QString pdf = Pages(2, QStringLiteral("given.PDF"));
    FForm->OpenStartFiles({pdf});
    QCOMPARE(FForm->ConvertSourceFile, pdf);
    QCOMPARE(Child<QLabel>("LabelConvertPagesCurrent")->text(), QStringLiteral("Seite 1 von 2"));
    QVERIFY(Child<QPushButton>("RzBmpButtonConvert")->isEnabled());
    const QString image = Path(QStringLiteral("photo.png"));
    WriteFile(image, "not read before the PDF is made");
    FForm->OpenStartFiles({image, image});
    QCOMPARE(FForm->ImagesPage()->ImageKitMViewImageToPDF->ImageCount(), 2);
    QVERIFY(FForm->ImagesPage()->RzBmpButtonImageToPDFCreate->isEnabled());
  }

  // The first start shows the defaults: output to the data folder, format index 4 and the
  // previewed page only. After a restart, the stored values win.
  void settingsDefaultsAndStoredValues() {
    QVERIFY(Start(true));
    QVERIFY(QDir(FForm->AppDataDir).exists());
    QVERIFY(FForm->AppDataDir.endsWith(QStringLiteral("Norvek Software/Rastelle/")));
    QCOMPARE(Child<QLineEdit>("FlatEditConvertFolder")->text(), FForm->AppDataDir);
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertFormat")->currentIndex(), 4);
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertPages")->currentIndex(), 0);
    // The window is destroyed first, so that the settings written below are read by a new one.
    FForm.reset();
    SetSetting(QStringLiteral("OutputDir"), QStringLiteral("/x/y/"));
    SetSetting(QStringLiteral("OutputFormat"), 1);
    SetSetting(QStringLiteral("PDFCompression"), 9);  // outside the list: no selection
    QVERIFY(Start(true));
    QCOMPARE(Child<QLineEdit>("FlatEditConvertFolder")->text(), QStringLiteral("/x/y/"));
    QCOMPARE(Child<QComboBox>("FlatComboBoxConvertFormat")->currentIndex(), 1);
    QCOMPARE(Child<QComboBox>("FlatComboBoxImageToPDFCompression")->currentIndex(), -1);
  }

  // Needs the encrypted file from the test corpus and is skipped without it. Two wrong passwords
  // and the right one each get an input prompt with headline string 22, three in all.
  void passwordPromptRepeatsUntilRight() {
    const QString file = QStringLiteral(RASTELLE_CORPUS_DIR "/pdf/sec-rc4-128.pdf");
    if (!QFile::exists(file)) QSKIP("corpus absent");
    QVERIFY(Start(true));
    FDialogs.Answers = {kButton1, kButton1, kButton1};
    FDialogs.Passwords = {QStringLiteral("nope"), QStringLiteral("wrong"), QStringLiteral("user")};
    Open(file);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(3));
    for (const auto& call : FDialogs.Calls) {
      QCOMPARE(call.Kind, TTaskDialogKind::tdInput);
      QCOMPARE(call.Texts.Headline, FForm->LangString(22));
    }
    QCOMPARE(FForm->MasterPassword, QStringLiteral("user"));
    QVERIFY(Child<QPushButton>("RzBmpButtonConvert")->isEnabled());
    QVERIFY(!FForm->ViewPrintQP);
    // Cancelling the prompt shows nothing more and leaves no document.
    FDialogs.Calls.clear();
    // Answering kButton2 to the first prompt cancels. No further dialog is expected, the error
    // flag is set, and neither a password nor a document is kept.
    FDialogs.Answers = {kButton2};
    Open(file);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QVERIFY(FForm->ErrorMessageShown);
    QVERIFY(FForm->MasterPassword.isEmpty());
    QVERIFY(!Child<QPushButton>("RzBmpButtonConvert")->isEnabled());
  }

  // A file that is not a PDF gives one error dialog whose body puts the path between strings 10
  // and 11. The folder of the failed file is still stored, with a trailing slash.
  void unreadableFileShowsError() {
    QVERIFY(Start(true));
    const QString file = Path(QStringLiteral("junk.pdf"));
    WriteFile(file, "not a pdf at all");
    Open(file);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QCOMPARE(FDialogs.Calls[0].Kind, TTaskDialogKind::tdError);
    QCOMPARE(FDialogs.Calls[0].Texts.Headline, FForm->LangString(9));
    QCOMPARE(FDialogs.Calls[0].Texts.Body, FForm->LangString(10) + file + FForm->LangString(11));
    QCOMPARE(FDialogs.Calls[0].Texts.Buttons, (QStringList{"OK", "Abbrechen"}));
    QVERIFY(!Child<QPushButton>("RzBmpButtonConvert")->isEnabled());
    QCOMPARE(Setting(QStringLiteral("PDFConvertFolder")).toString(), FDir->path() + u'/');
  }

  // The arrows take one colour when usable and another when not. Over three pages, Previous on
  // page 1 and Next on page 3 change nothing.
  void arrowsFollowThePage() {
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("three.pdf")));
    auto* prev = Child<TClickLabel>("LabelConvertPreviousPage");
    auto* next = Child<TClickLabel>("LabelConvertNextPage");
    auto colour = [](QWidget* w) { return w->property("fontColor").value<QColor>().name().toUpper(); };
    QCOMPARE(colour(prev), QStringLiteral("#4C4C4C"));
    QCOMPARE(colour(next), QStringLiteral("#FF9915"));
    QCOMPARE(next->cursor().shape(), Qt::PointingHandCursor);
    FForm->LabelConvertPreviousPageClick();  // disabled: nothing
    QCOMPARE(FForm->ConvertCurrentPage, 1);
    // A real mouse click and a direct call each move one page, from 1 to 2 to 3.
    QTest::mouseClick(next, Qt::LeftButton);
    FForm->LabelConvertNextPageClick();
    QCOMPARE(FForm->ConvertCurrentPage, 3);
    QCOMPARE(colour(next), QStringLiteral("#4C4C4C"));
    QCOMPARE(colour(prev), QStringLiteral("#FF9915"));
    FForm->LabelConvertNextPageClick();
    QCOMPARE(FForm->ConvertCurrentPage, 3);
    FForm->LabelConvertPreviousPageClick();
    FForm->LabelConvertPreviousPageClick();
    QCOMPARE(FForm->ConvertCurrentPage, 1);
    QCOMPARE(colour(prev), QStringLiteral("#4C4C4C"));
    QCOMPARE(Child<QLabel>("LabelConvertPagesCurrent")->text(), QStringLiteral("Seite 1 von 3"));
  }

  // Page sizes range from a small card to 30000 points and a long strip; each must scale into the
  // fixed 235 by 324 preview.
  void previewFitsItsBox_data() {
    QTest::addColumn<QString>("mediaBox");
    QTest::newRow("A4 portrait") << "[0 0 595 842]";
    QTest::newRow("A4 landscape") << "[0 0 842 595]";
    QTest::newRow("small card") << "[0 0 100 60]";
    QTest::newRow("very large page") << "[0 0 30000 30000]";
    QTest::newRow("long strip") << "[0 0 500 20000]";
  }
  void previewFitsItsBox() {
    QFETCH(QString, mediaBox);
    QVERIFY(Start(true));
    const QString file = Path(QStringLiteral("page.pdf"));
    WriteFile(file, rastelle::testing::PagesPDF(2, mediaBox.toStdString()));
    Open(file);
    auto* preview = Child<QLabel>("ImageConvertPreview");
    const QPixmap shown = preview->pixmap();
    QVERIFY(!shown.isNull());
    // The whole page fits the box, and fills it in one direction.
    QVERIFY2(shown.width() <= 235 && shown.height() <= 324, qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
    // At least one side must come within two pixels of the box, 233 of 235 or 322 of 324, which
    // allows for rounding.
    QVERIFY(shown.width() >= 233 || shown.height() >= 322);
    QCOMPARE(preview->size(), QSize(235, 324));
    auto* box = Child<QScrollArea>("ScrollBoxConvert");
    // No scroll bars: the picture must not exceed the scroll area.
    QVERIFY(!box->horizontalScrollBar()->isVisible() && !box->verticalScrollBar()->isVisible());
    FForm->LabelConvertNextPageClick();
    QVERIFY(!preview->pixmap().isNull());
  }

  // The result overlay hides the steps it stands for: no edge of a step's control peeks out.
  void resultOverlaysCoverWhatTheyOverlap_data() {
    QTest::addColumn<QString>("overlay");
    QTest::newRow("pdf to images") << "RzPanelConvertProgress";
    QTest::newRow("images to pdf") << "RzPanelImageToPDFProgress";
  }
  // Every sibling that touches the overlay must lie wholly inside it; the name of the first
  // offender is printed.
  void resultOverlaysCoverWhatTheyOverlap() {
    QFETCH(QString, overlay);
    QVERIFY(Start(true));
    auto* panel = Child<QWidget>(overlay.toLatin1().constData());
    for (QObject* o : panel->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == panel || !sibling->geometry().intersects(panel->geometry())) continue;
      QVERIFY2(panel->geometry().contains(sibling->geometry()), qPrintable(sibling->objectName()));
    }
  }

  void workInTheBackgroundLetsTheWindowRun() {
    // The work waits for a timer of the window: it can only see it fire when the window
    // keeps processing its messages meanwhile.
    std::atomic<bool> ticked = false;
    // Fires after 10 ms on the event loop of the calling GUI thread.
    QTimer::singleShot(10, [&] { ticked = true; });
    const Qt::HANDLE gui = QThread::currentThreadId();
    // The work polls for up to 500 times 10 ms, five seconds. CallInBackground must run it on
    // another thread and keep the GUI loop turning until it returns its pair.
    const auto [sawTick, otherThread] = CallInBackground([&] {
      for (int i = 0; i < 500 && !ticked; ++i) QThread::msleep(10);
      return std::pair<bool, bool>(ticked, QThread::currentThreadId() != gui);
    });
    QVERIFY(sawTick);
    QVERIFY(otherThread);
  }

  // Three dialogs in English: the first prompt shows string 23, the second the wrong-password
  // text, and the third, answered with kButton2, shows string 7.
  void wrongPasswordIsSaidToBeWrong() {
    const QString file = QStringLiteral(RASTELLE_CORPUS_DIR "/pdf/sec-rc4-128.pdf");
    if (!QFile::exists(file)) QSKIP("corpus absent");
    QVERIFY(Start(false));
    FDialogs.Answers = {kButton1, kButton1, kButton2};
    FDialogs.Passwords = {QStringLiteral("nope"), QStringLiteral("wrong")};
    Open(file);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(3));
    QCOMPARE(FDialogs.Calls[0].Texts.Body, FForm->LangString(23));
    QCOMPARE(FDialogs.Calls[1].Texts.Body, QStringLiteral("The password is wrong. Please try again:"));
    QCOMPARE(FDialogs.Calls[2].Texts.Body, FForm->LangString(7));
  }

  void unsupportedEncryptionIsNamedAndNotAskedFor() {
    QVERIFY(Start(true));
    const QString file = Path(QStringLiteral("locked.pdf"));
    // Object 4 is the encryption dictionary that the trailer names. Its filter is not a known one,
    // so the file must be refused with string 8 and no password prompt.
    WriteFile(file, rastelle::testing::MiniPDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 36 36] >>",
                                                "<< /Filter /SecretHandler /V 1 /R 2 /P -4 >>"},
                                               "/Encrypt 4 0 R /ID [<0011> <0011>]"));
    Open(file);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QCOMPARE(FDialogs.Calls[0].Kind, TTaskDialogKind::tdError);
    QCOMPARE(FDialogs.Calls[0].Texts.Body, FForm->LangString(10) + file + FForm->LangString(8));
    QVERIFY(!Child<QPushButton>("RzBmpButtonConvert")->isEnabled());
  }

  void failedPagesAreCountedAndExplained_data() {
    QTest::addColumn<QString>("mediaBox");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("footer");
    QTest::addColumn<bool>("ringShown");
    QTest::addColumn<QString>("caption");
    // A folder that takes no files is said once, before anything is converted.
    QTest::newRow("folder cannot be made") << "[0 0 36 36]" << true << 37 << 41 << false << QString();
    // Pages the renderer refuses: one message for the reason, the others are counted.
    QTest::newRow("every page too large") << "[0 0 30000 30000]" << false << 40 << 60 << true
                                          << QStringLiteral("3 fehlgeschlagen");
  }
  void failedPagesAreCountedAndExplained() {
    QFETCH(QString, mediaBox);
    QFETCH(bool, folderIsAFile);
    QFETCH(int, reason);
    QFETCH(int, footer);
    QFETCH(bool, ringShown);
    QFETCH(QString, caption);
    QVERIFY(Start(true));
    const QString file = Path(QStringLiteral("doc.pdf"));
    WriteFile(file, rastelle::testing::PagesPDF(3, mediaBox.toStdString()));
    Open(file);
    // Written in both rows, but only the first row's output path goes through it.
    WriteFile(Path(QStringLiteral("plain")), "a file, not a folder");
    const QString out = folderIsAFile ? Path(QStringLiteral("plain/out")) : Path(QStringLiteral("out"));
    // kButton1 answers the single error dialog.
    FDialogs.Answers = {kButton1};
    Convert(1, out);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    const TTaskDialogTexts& error = FDialogs.Calls[0].Texts;
    QCOMPARE(error.Headline, FForm->LangString(26));
    // Each row expects the body to join string 42, the reason string and a closing "). ".
    QCOMPARE(error.Body, FForm->LangString(42) + FForm->LangString(reason) + QStringLiteral(")."));
    QCOMPARE(error.Footer, FForm->LangString(footer));
    QCOMPARE(Child<QWidget>("RzPanelConvertProgress")->isVisibleTo(FForm.get()), ringShown);
    if (ringShown) {
      auto* ring = Child<TProgressRing>("AdvGaugeCircleConvertProgress");
      QCOMPARE(ring->CentreText(), QStringLiteral("3 von 3"));
      QCOMPARE(ring->Caption(), caption);
    }
    // Nothing is offered to open when nothing was written.
    QVERIFY(!Child<QWidget>("RzBmpButtonConvertOpen")->isVisibleTo(FForm.get()));
  }

  // %1 is replaced by the temporary folder, which makes that row's path absolute.
  void outputFolderMustBeAbsolute_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");  // relative to the temporary folder; empty: refused
    QTest::newRow("relative") << "Bilder" << QString();
    QTest::newRow("windows drive") << "Z:\\Bilder" << QString();
    // ~/ expands against HOME, which this test points into the temporary folder.
    QTest::newRow("home") << "~/Bilder" << "home/Bilder";
    QTest::newRow("absolute") << "%1/abs" << "abs";
  }
  void outputFolderMustBeAbsolute() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // HOME and the working folder are redirected, so that a relative path wrongly accepted would
    // land inside the temporary folder where it can be seen. Both are restored before the checks.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", Path(QStringLiteral("home")).toUtf8());
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(FDir->path());
    QVERIFY(Start(true));
    Open(Pages(1, QStringLiteral("doc.pdf")));
    Convert(0, typed.contains(QStringLiteral("%1")) ? typed.arg(FDir->path()) : typed);
    QDir::setCurrent(oldCurrent);
    qputenv("HOME", oldHome);
    if (written.isEmpty()) {
      QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
      QCOMPARE(FDialogs.Calls[0].Texts.Headline, FForm->LangString(5));
      QCOMPARE(FDialogs.Calls[0].Texts.Body, FForm->LangString(4) + typed);
      QVERIFY(!QFileInfo::exists(Path(typed)));  // nothing made under the working folder
      // A refused folder must not be stored as OutputDir.
      QVERIFY(!Setting(QStringLiteral("OutputDir")).isValid());
    } else {
      QVERIFY(FDialogs.Calls.empty());
      QCOMPARE(Outputs(Path(written)), QStringList{"doc_1.bmp"});
    }
  }

  // While the run waits on the overwrite question for page 1, the hook leaves and re-enters the
  // PDF panel. It then tries to start a second run, page forward and create an image PDF, and none
  // of it may take effect.
  void oneRunAtATime() {
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out"));
    QDir().mkpath(out);
    WriteFile(out + QStringLiteral("/doc_1.bmp"), "old");
    auto* overlay = Child<QWidget>("RzPanelConvertProgress");
    bool overlayStayed = false;
    bool tried = false;
    FDialogs.OnTaskDialog = [&] {
      // std::exchange makes the hook act only on the first dialog.
      if (std::exchange(tried, true)) return;
      // Back to the menu and in again while the run waits for its question.
      FForm->LabelImageToPDFMainClick();
      FForm->AdvMetroTilePDFClick();
      overlayStayed = overlay->isVisibleTo(FForm.get());
      FForm->RzBmpButtonConvertClick();   // refused: a run is going on
      FForm->LabelConvertNextPageClick();  // the previewed page stays too
      FForm->ImagesPage()->RzBmpButtonImageToPDFCreateClick();
    };
    FDialogs.Answers = {kButton1};
    Convert(1, out);
    QVERIFY(overlayStayed);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QCOMPARE(FForm->ConvertCurrentPage, 1);
    // Only the one question was asked, the preview stayed on page 1, and all three pages were
    // written.
    QCOMPARE(Outputs(out), (QStringList{"doc_1.bmp", "doc_2.bmp", "doc_3.bmp"}));
    // After the run a new one may start.
    FDialogs.Answers = {kButton5};
    Convert(1, out);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(2));
  }

  // Cancel is clicked during the page 2 question. kButton1 still overwrites page 2, and the run
  // stops before page 3.
  void cancelStopsAfterTheCurrentPage() {
    QVERIFY(Start(true));
    Open(Pages(4, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out"));
    QDir().mkpath(out);
    WriteFile(out + QStringLiteral("/doc_2.bmp"), "old");
    auto* cancel = Child<QPushButton>("RzBmpButtonConvertCancel");
    FDialogs.OnTaskDialog = [&] {
      QVERIFY(cancel->isVisibleTo(FForm.get()));
      cancel->click();  // while page 2 is asked about
    };
    FDialogs.Answers = {kButton1};
    Convert(1, out);
    // Pages 1 and 2 were written and stay; 3 and 4 were not started.
    QCOMPARE(Outputs(out), (QStringList{"doc_1.bmp", "doc_2.bmp"}));
    // The file is larger than the three bytes of "old", so page 2 was overwritten.
    QVERIFY(QFileInfo(out + QStringLiteral("/doc_2.bmp")).size() > 3);
    auto* ring = Child<TProgressRing>("AdvGaugeCircleConvertProgress");
    QCOMPARE(ring->CentreText(), QStringLiteral("2 von 4"));
    // After a cancel the caption is string 3, and the open button points at the last page written.
    QCOMPARE(ring->Caption(), FForm->LangString(3));
    QVERIFY(!cancel->isVisibleTo(FForm.get()));
    QVERIFY(Child<QWidget>("RzBmpButtonConvertOpen")->isVisibleTo(FForm.get()));
    QCOMPARE(FForm->ConvertTargetFile, out + QStringLiteral("/doc_2.bmp"));
  }

  // kButton4 and kButton5 are the two answers for all files: one answer covers every existing
  // file, so only one question is asked.
  void yesOrNoToAll_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes to all") << int(kButton4) << true;
    QTest::newRow("no to all") << int(kButton5) << false;
  }
  void yesOrNoToAll() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out"));
    QDir().mkpath(out);
    for (const char* name : {"/doc_1.bmp", "/doc_2.bmp", "/doc_3.bmp"}) WriteFile(out + QLatin1String(name), "old");
    FDialogs.Answers = {answer};
    Convert(1, out);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QCOMPARE(FDialogs.Calls[0].Texts.Buttons, (QStringList{"Ja", "Nein", "Abbrechen", "Ja, alle", "Nein, alle"}));
    for (const char* name : {"/doc_1.bmp", "/doc_2.bmp", "/doc_3.bmp"})
      QCOMPARE(QFileInfo(out + QLatin1String(name)).size() > 3, replaced);
    QCOMPARE(Child<TProgressRing>("AdvGaugeCircleConvertProgress")->Caption(), FForm->LangString(21));
  }

  // Qt's own translations follow the window's language, and the ring's texts switch from German to
  // English without a new run.
  void languageSwitchReachesQtAndTheRing() {
    QVERIFY(Start(true));
    // Qt's own dialogs speak the window's language.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    Open(Pages(2, QStringLiteral("doc.pdf")));
    Convert(1, Path(QStringLiteral("out")));
    auto* ring = Child<TProgressRing>("AdvGaugeCircleConvertProgress");
    QCOMPARE(ring->CentreText(), QStringLiteral("2 von 2"));
    FForm->SetLanguage(QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QCOMPARE(ring->CentreText(), QStringLiteral("2 of 2"));
    QCOMPARE(ring->Caption(), QStringLiteral("Done"));
  }

  // The themed file dialog must give every visible, non-empty label at least 4.5:1 contrast
  // against its background.
  void fileDialogTextsAreReadable() {
    QVERIFY(Start(true));
    QFileDialog dialog(FForm.get(), QStringLiteral("Titel"), FDir->path(), QStringLiteral("PDF (*.pdf)"));
    ApplyFileDialogTheme(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // WCAG contrast of each label's text against the dialog's background.
    const auto luminance = [](QColor c) {
      // Converts an sRGB channel to linear light: values up to 0.03928 are divided by 12.92, and
      // larger ones follow the 2.4 power curve.
      const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QImage shot = dialog.grab().toImage();
    // The pixel at (2,2), just inside the window edge, is taken as the dialog background.
    const QColor background = shot.pixelColor(2, 2);
    int labels = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      ++labels;
      const QColor text = label->palette().color(label->foregroundRole());
      // Each luminance gets 0.05 added. For example, black on white gives (1 + 0.05) / (0 + 0.05)
      // = 21.
      const double a = luminance(text) + 0.05, b = luminance(background) + 0.05;
      QVERIFY2(std::max(a, b) / std::min(a, b) >= 4.5, qPrintable(label->text()));
    }
    QVERIFY(labels > 0);
  }

  // With no application that can open files, both the output file and the folder click lead to a
  // dialog naming the path after string 20.
  void openingWithoutAnOpenerIsSaid() {
    QVERIFY(Start(true));
    Open(Pages(1, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out"));
    Convert(0, out);
    FDialogs.CanOpen = false;
    FForm->RzBmpButtonConvertOpenClick();
    FForm->LabelConvertProgressFolderClick();
    QCOMPARE(FDialogs.Calls.size(), std::size_t(2));
    QCOMPARE(FDialogs.Calls[0].Texts.Headline, FForm->LangString(27));
    QCOMPARE(FDialogs.Calls[0].Texts.Body, FForm->LangString(20) + out + QStringLiteral("/doc_1.bmp"));
    QCOMPARE(FDialogs.Calls[1].Texts.Body, FForm->LangString(20) + out);
  }

  // F1 opens the guide of the current language: de.pdf while German, then en.pdf after switching.
  void helpOpensTheGuideOfTheLanguage() {
    QVERIFY(Start(true));
    for (const char* name : {"de.pdf", "en.pdf"}) WriteFile(QDir(AppDir()).filePath(QLatin1String(name)), "%PDF");
    FForm->show();
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    FForm->SetLanguage(QStringLiteral("en"));
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    QCOMPARE(FDialogs.Opened, (QStringList{QDir(AppDir()).filePath(QStringLiteral("de.pdf")),
                                           QDir(AppDir()).filePath(QStringLiteral("en.pdf"))}));
  }

  void builtGuidesOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("German") << "de.pdf";
    QTest::newRow("English") << "en.pdf";
  }
  // The guides built with the program must load through the PDF library, have at least two pages
  // and render one page to a BMP stream. Where pdfinfo is installed, they must also pass pdfinfo.
  void builtGuidesOpen() {
    QFETCH(QString, name);
    const QString file = QStringLiteral(RASTELLE_BIN_DIR "/") + name;
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    rastelle::TLorvanePDFLibrary1112 pdf;
    QCOMPARE(pdf.LoadFromFile(file.toStdString(), ""), 1);
    QVERIFY(pdf.PageCount() >= 2);
    std::ostringstream page;
    QCOMPARE(pdf.RenderPageToStream(20, 1, rastelle::roBMP, page), 1);
    if (RunCommand("command -v pdfinfo").Exit == 0)
      QCOMPARE(RunCommand("pdfinfo " + ShellQuote(file.toStdString())).Exit, 0);
  }

  // Page numbers in names are zero-padded to the digit count of the page total: 10 pages give
  // doc_01 to doc_10, and 100 pages give doc_001 to doc_100.
  void allPagesNamesArePadded_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("one page") << 1 << "doc_1.bmp" << "doc_1.bmp";
    QTest::newRow("ten pages") << 10 << "doc_01.bmp" << "doc_10.bmp";
    QTest::newRow("hundred pages") << 100 << "doc_001.bmp" << "doc_100.bmp";
  }
  void allPagesNamesArePadded() {
    QFETCH(int, pages);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QVERIFY(Start(true));
    Open(Pages(pages, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out/new/deeper"));  // created on the way
    Convert(1, out);
    const QStringList files = Outputs(out);
    QCOMPARE(files.size(), pages);
    QCOMPARE(files.front(), first);
    QCOMPARE(files.back(), last);
    QCOMPARE(FForm->ConvertTargetFile, out + u'/' + last);
    QVERIFY(Child<QWidget>("RzPanelConvertProgress")->isVisibleTo(FForm.get()));
    QVERIFY(FDialogs.Calls.empty());
    // Settings are on disk the moment the button was used.
    QCOMPARE(Setting(QStringLiteral("OutputDir")).toString(), out + u'/');
    QCOMPARE(Setting(QStringLiteral("OutputFormat")).toInt(), 0);
    QCOMPARE(Setting(QStringLiteral("OutputPages")).toInt(), 1);
  }

  // Page 3 has no existing file, so only two questions come up.
  void overwriteNoSkipsAndCancelStops() {
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("doc.pdf")));
    const QString out = Path(QStringLiteral("out"));
    QDir().mkpath(out);
    WriteFile(out + QStringLiteral("/doc_1.bmp"), "old");
    WriteFile(out + QStringLiteral("/doc_2.bmp"), "old");
    auto* ring = Child<TProgressRing>("AdvGaugeCircleConvertProgress");
    QStringList ringTexts;
    // Records the ring's centre text each time a question appears, to check the text shown while
    // the run waits.
    FDialogs.OnTaskDialog = [&] { ringTexts << ring->CentreText(); };
    FDialogs.Answers = {kButton2, kButton1};  // keep page 1, overwrite page 2
    Convert(1, out);
    // The first text has a space of its own after the 1, the later ones have none.
    QCOMPARE(ringTexts, (QStringList{"1  von 3", "1 von 3"}));
    // The footer is string 30, then a CRLF, then the full path of the existing file.
    QCOMPARE(FDialogs.Calls[0].Texts.Footer, FForm->LangString(30) + "\r\n" + out + "/doc_1.bmp");
    QCOMPARE(FDialogs.Calls[0].Texts.Buttons, (QStringList{"Ja", "Nein", "Abbrechen", "Ja, alle", "Nein, alle"}));
    // The ring ends at position 3 even though page 1 was kept, so skipped pages count as done.
    QCOMPARE(ring->Position(), 3);
    QCOMPARE(ring->CentreText(), QStringLiteral("3 von 3"));
    QCOMPARE(ring->Caption(), FForm->LangString(21));
    QFile one(out + QStringLiteral("/doc_1.bmp"));
    QVERIFY(one.open(QIODevice::ReadOnly));
    QCOMPARE(one.readAll(), QByteArray("old"));
    QVERIFY(QFileInfo(out + QStringLiteral("/doc_2.bmp")).size() > 3);
    // "Abbrechen" stops before anything more is written and hides the overlay.
    QFile::remove(out + QStringLiteral("/doc_3.bmp"));
    FDialogs.Calls.clear();
    FDialogs.Answers = {kButton3};
    Convert(1, out);
    QCOMPARE(FDialogs.Calls.size(), std::size_t(1));
    QVERIFY(!QFile::exists(out + QStringLiteral("/doc_3.bmp")));
    QVERIFY(!Child<QWidget>("RzPanelConvertProgress")->isVisibleTo(FForm.get()));
  }

  // Single-page mode writes only the previewed page, doc_2 after one Next, and the ring shows 100%
  // instead of a page count.
  void singlePageAndItsQuestion() {
    QVERIFY(Start(true));
    Open(Pages(3, QStringLiteral("doc.pdf")));
    FForm->LabelConvertNextPageClick();
    const QString out = Path(QStringLiteral("out"));
    Convert(0, out);
    QCOMPARE(Outputs(out), QStringList{"doc_2.bmp"});
    QCOMPARE(Child<TProgressRing>("AdvGaugeCircleConvertProgress")->CentreText(), QStringLiteral("100%"));
    QVERIFY(Child<QWidget>("RzPanelConvertProgress")->isVisibleTo(FForm.get()));
    FForm->RzBmpButtonConvertOpenClick();
    FForm->LabelConvertProgressFolderClick();
    QCOMPARE(FDialogs.Opened, (QStringList{out + "/doc_2.bmp", out}));
    QFile::remove(out + QStringLiteral("/doc_2.bmp"));
    WriteFile(out + QStringLiteral("/doc_2.bmp"), "old");
    // kButton2 declines the overwrite, so the three-byte file stays as it is.
    FDialogs.Answers = {kButton2};
    Convert(0, out);
    QCOMPARE(QFileInfo(out + QStringLiteral("/doc_2.bmp")).size(), 3);
  }

  // The source is renamed after opening, so the run has nothing to read. No files and no dialog
  // appear, yet the page-range setting is still stored and paging no longer moves.
  void movedSourceConvertsNothing() {
    QVERIFY(Start(true));
    const QString file = Pages(2, QStringLiteral("doc.pdf"));
    Open(file);
    QFile::rename(file, Path(QStringLiteral("moved.pdf")));
    const QString out = Path(QStringLiteral("out"));
    Convert(1, out);
    QVERIFY(Outputs(out).isEmpty());
    QVERIFY(FDialogs.Calls.empty());
    QCOMPARE(Setting(QStringLiteral("OutputPages")).toInt(), 1);
    FForm->LabelConvertNextPageClick();  // silently no change
    QCOMPARE(FForm->ConvertCurrentPage, 1);
  }

  // The picked folder gains a trailing '/' before it is put into the folder box.
  void browseAppendsDelimiter() {
    QVERIFY(Start(true));
    FDialogs.Folder = Path(QStringLiteral("picked"));
    FForm->FlatButtonConvertFolderClick();
    QCOMPARE(Child<QLineEdit>("FlatEditConvertFolder")->text(), FDialogs.Folder + u'/');
  }

  // Panels replace one another as the tiles and the back label are clicked. The PDF panel is
  // expected at 3,68 with a size of 794 by 498.
  void panelsSwitch() {
    QVERIFY(Start(true));
    FForm->show();
    QVERIFY(Child<QWidget>("RzPanelMain")->isVisible());
    FForm->AdvMetroTileImageClick();
    QVERIFY(Child<QWidget>("RzPanelImageToPDF")->isVisible());
    QVERIFY(!Child<QWidget>("RzPanelMain")->isVisible());
    QTest::mouseClick(Child<QLabel>("LabelImageToPDFMain"), Qt::LeftButton);
    QVERIFY(Child<QWidget>("RzPanelMain")->isVisible());
    QTest::mouseClick(Child<TMetroTile>("AdvMetroTilePDF"), Qt::LeftButton);
    QVERIFY(Child<QWidget>("RzPanelPDFToImage")->isVisible());
    QCOMPARE(Child<QWidget>("RzPanelPDFToImage")->geometry(), QRect(3, 68, 794, 498));
  }

  // Only a left press directly on the background image starts a window drag; presses on the main
  // panel, or with the right button, do not.
  void onlyTheBareBackgroundDrags() {
    QVERIFY(Start(true));
    FForm->show();
    auto* background = Child<TBackground>("ImageMain");
    QSignalSpy drags(background, &TBackground::dragStarted);
    QTest::mousePress(Child<QWidget>("RzPanelMain"), Qt::LeftButton, {}, QPoint(10, 100));
    QTest::mousePress(background, Qt::RightButton, {}, QPoint(300, 590));
    QCOMPARE(drags.count(), 0);
    QTest::mousePress(background, Qt::LeftButton, {}, QPoint(300, 590));
    QCOMPARE(drags.count(), 1);
  }

  // In German with no de.pdf, F1 from a focused combo box opens en.pdf. Once that file is removed
  // too, the help tile opens nothing.
  void helpFallsBackAndF1Works() {
    QVERIFY(Start(true));
    WriteFile(QDir(AppDir()).filePath(QStringLiteral("en.pdf")), "%PDF");
    FForm->show();
    auto* box = Child<QComboBox>("FlatComboBoxConvertFormat");
    FForm->AdvMetroTilePDFClick();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    QCOMPARE(FDialogs.Opened, QStringList{QDir(AppDir()).filePath(QStringLiteral("en.pdf"))});
    QFile::remove(QDir(AppDir()).filePath(QStringLiteral("en.pdf")));
    FForm->AdvMetroTileHelpClick();  // no document: nothing
    QCOMPARE(FDialogs.Opened.size(), 1);
  }

  // The crash report is written into the window's data folder, and its text must include language
  // strings 47 to 56, ten in all.
  void crashReportCarriesTexts() {
    QVERIFY(Start(true));
    QVERIFY(WriteCrashReport("test"));
    QFile report(FForm->AppDataDir + QStringLiteral("crash-report.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    for (int i = 47; i <= 56; ++i) QVERIFY2(text.contains(FForm->LangString(i)), qPrintable(QString::number(i)));
  }

  // A value wrapped in < and > loses the brackets, while an unmatched one stays as written; spaces
  // inside the brackets are kept.
  void langValuesUnwrap_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrapped") << "<Hallo>" << "Hallo";
    QTest::newRow("open only") << "<" << "<";
    QTest::newRow("unclosed") << "<a" << "<a";
    QTest::newRow("empty pair") << "<>" << "";
    QTest::newRow("spaces kept") << "< von >" << " von ";
  }
  void langValuesUnwrap() {
    QFETCH(QString, raw);
    QFETCH(QString, text);
    QCOMPARE(UnwrapLangValue(raw), text);
  }
};

// Creates the application object the widgets need and runs the private slots as tests.
QTEST_MAIN(FormMainTest)
#include "FormMainTest.moc"
