// Drives the images-to-PDF page of the real main window with scripted dialogs.
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <memory>

#include "app/FormMain.h"
#include "app/ImagesPage.h"
#include "app/ThumbnailList.h"
#include "app/Widgets.h"
#include "platform/Files.h"
#include "tests/support/RunCommand.h"

using namespace rastelle::app;
using rastelle::testing::RunCommand;
using rastelle::testing::ShellQuote;

namespace {

struct TFileDialogCall {
  TFileDialogSpec Spec;
  bool Save = false;
};

class TScriptedDialogs : public TAppDialogs {
 public:
  std::deque<QStringList> Picks;  // chosen in the open dialog, in order; empty = cancel
  std::deque<QString> Saves;      // chosen in the save dialog; empty = cancel
  std::vector<TFileDialogCall> FileDialogs;
  std::vector<TTaskDialogTexts> TaskDialogs;
  QStringList Opened;
  int Beeps = 0;

  int ExecuteTaskDialog(QWidget*, TTaskDialogKind, const TTaskDialogTexts& Texts, QString*) override {
    TaskDialogs.push_back(Texts);
    return kButton1;
  }
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString BrowseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  QStringList OpenFiles(QWidget*, const TFileDialogSpec& Spec) override {
    FileDialogs.push_back({Spec, false});
    if (Picks.empty()) return {};
    QStringList files = Picks.front();
    Picks.pop_front();
    return files;
  }
  QString SaveFile(QWidget*, const TFileDialogSpec& Spec) override {
    FileDialogs.push_back({Spec, true});
    if (Saves.empty()) return {};
    QString file = Saves.front();
    Saves.pop_front();
    return file;
  }
  void Beep() override { ++Beeps; }
  bool CanOpen = true;  // false: the desktop has no application for anything
  bool OpenWithShell(const QString& Path) override {
    Opened << Path;
    return CanOpen;
  }
  void FatalWarning(const QString&, const QString&) override {}
};

QString Fixture(const char* Name) { return QStringLiteral(RASTELLE_TEST_IMAGES_DIR "/") + QLatin1String(Name); }

std::string ReadPdf(const QString& File) { return rastelle::ReadWholeFile(File.toStdString()).value_or(""); }

int Count(const std::string& Text, const std::string& What) {
  int n = 0;
  for (auto at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

bool HaveTool(const char* Name) { return RunCommand(std::string("command -v ") + Name).Exit == 0; }

// Every PDF the window writes must satisfy an independent checker.
void ExpectValidPdf(const QString& File) {
  if (!HaveTool("qpdf")) return;
  const auto r = RunCommand("qpdf --check " + ShellQuote(File.toStdString()));
  QVERIFY2(r.Exit == 0, (r.Out + r.Err).c_str());
}

// Positions of "/Width N" show the order of the images, one per page.
std::vector<int> ImageWidthsInOrder(const std::string& Pdf) {
  std::vector<std::pair<std::size_t, int>> found;
  for (auto at = Pdf.find("/Width "); at != std::string::npos; at = Pdf.find("/Width ", at + 1))
    found.emplace_back(at, std::atoi(Pdf.c_str() + at + 7));
  std::vector<int> widths;
  for (const auto& f : found) widths.push_back(f.second);
  return widths;
}

}  // namespace

class ImagesPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  // Its address goes into the window's environment in Start, so it must outlive FForm; init
  // assigns a fresh object in place rather than replacing it, so that address stays the same
  // across tests.
  TScriptedDialogs FDialogs;
  std::unique_ptr<TFormMain> FForm;
  // Points into FForm, so every place that destroys the window clears this pointer first.
  TImagesPage* FPage = nullptr;
  // init makes the temporary folder current so that relative targets such as "abc.pdf" resolve
  // inside it; cleanup restores the folder saved here.
  QString FOldCurrent;

  QString Path(const QString& Name) const { return FDir->filePath(Name); }
  // Inside the temporary folder, so each test starts without stored settings and Setting reads
  // only what this window wrote.
  QString SettingsFile() const { return FDir->filePath(QStringLiteral("settings/Rastelle.ini")); }
  // Opens a new QSettings on each call so the file's current contents are read; a missing key
  // gives an invalid QVariant, which targetName uses to tell whether a run was accepted.
  QVariant Setting(const QString& Name) const { return QSettings(SettingsFile(), QSettings::IniFormat).value(Name); }
  TThumbnailList* List() const { return FPage->ImageKitMViewImageToPDF; }

  // The window reads its language files from AppDir, so both are copied there before construction.
  // FormCreate must succeed before the page is fetched, and the tile click brings the images page
  // forward. The German system setting is why the texts checked below are German.
  void Start() {
    const QString appDir = Path(QStringLiteral("app"));
    QDir().mkpath(appDir);
    for (const char* f : {"de.ini", "en.ini"})
      QFile::copy(QStringLiteral(RASTELLE_LANG_DIR "/") + QLatin1String(f), QDir(appDir).filePath(QLatin1String(f)));
    TFormMainEnv env;
    env.AppDir = appDir;
    env.AppDataRoot = Path(QStringLiteral("data"));
    env.SettingsFile = SettingsFile();
    env.SystemIsGerman = true;
    env.Dialogs = &FDialogs;
    // Termination does nothing here, so no path in the window can end the test process.
    env.Terminate = [] {};
    FForm = std::make_unique<TFormMain>(env);
    QVERIFY(FForm->FormCreate());
    FPage = FForm->ImagesPage();
    FForm->show();
    FForm->AdvMetroTileImageClick();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  }

  // Queues the answer for the open dialog and then clicks the add label; an empty list makes the
  // dialog return nothing, just as a cancel would.
  void Add(const QStringList& Files) {
    FDialogs.Picks.push_back(Files);
    FPage->LabelImageToPDFAddClick();
  }

  // Creates the PDF with the given boxes; returns its bytes.
  std::string Create(const QString& Target, int Paper, int Compression) {
    // The boxes and the edit are set exactly as a user would set them before the click. The result
    // is read from disk, so a run that writes nothing yields an empty string.
    FPage->FlatComboBoxImageToPDFPaperFormat->setCurrentIndex(Paper);
    FPage->FlatComboBoxImageToPDFCompression->setCurrentIndex(Compression);
    FPage->FlatEditImageToPDFTarget->setText(Target);
    FPage->RzBmpButtonImageToPDFCreateClick();
    return ReadPdf(Target);
  }

  // ThumbRect is in content coordinates, so the scroll value is subtracted to get viewport
  // coordinates. For example, a centre at y 100 with the bar at 0 gives y 90, which lies in the
  // gap above that thumbnail.
  QPoint GapPoint(int Index) const {
    // Just above the middle of thumbnail Index, in viewport coordinates.
    return List()->ThumbRect(Index).center() - QPoint(0, 10 + List()->verticalScrollBar()->value());
  }

  // Snapshot taken inside the drag loop. InsertPos starts at -2, a value no test expects, so a
  // loop that never ran cannot pass a comparison by accident.
  struct TDragSeen {
    int InsertPos = -2;
    QRect Marker;
    QColor MarkerColour;
  };

  // Presses on thumbnail From, drags to To (viewport coordinates) and drops there; returns
  // what the list showed just before the drop.
  TDragSeen Drag(int From, QPoint To) {
    // The press point is mapped into the viewport the same way as in GapPoint, so scrolled lists
    // work too.
    QWidget* viewport = List()->viewport();
    const QPoint from = List()->ThumbRect(From).center() - QPoint(0, List()->verticalScrollBar()->value());
    TDragSeen seen;
    bool ran = false;
    // The platform's part: the drag events the list receives while the mouse moves to To.
    List()->DragLoop = [&](QDrag& Drag) {
      ran = true;
      QVERIFY(List()->IsDragging());
      const QMimeData* data = Drag.mimeData();
      QDragEnterEvent enter(from, Qt::MoveAction, data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(viewport, &enter);
      QVERIFY(enter.isAccepted());
      for (const QPoint& at : {To - QPoint(0, 2), To}) {
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
      }
      seen.InsertPos = List()->fDragInsertPos;
      seen.Marker = List()->InsertionMarker();
      // Grabbing renders the viewport, so the colour is the one actually painted at the marker's
      // centre, not merely a stored value.
      if (!seen.Marker.isEmpty()) seen.MarkerColour = viewport->grab().toImage().pixelColor(seen.Marker.center());
      QDropEvent drop(To, Qt::MoveAction, data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(viewport, &drop);
    };
    // The press and a 20-pixel move start the list's own drag, which runs DragLoop; the release
    // afterwards finishes the mouse sequence.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(0, 20));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(0, 20));
    // Cleared before returning, because the hook captures locals of this frame by reference.
    List()->DragLoop = nullptr;
    // QVERIFY expands to a plain return on failure, which cannot compile in a function that
    // returns TDragSeen, so each check is wrapped in a void lambda. Inside DragLoop, a failing
    // QVERIFY likewise leaves only that lambda.
    [&] { QVERIFY(ran); }();
    [&] { QVERIFY(!List()->IsDragging()); }();
    return seen;
  }

 private slots:
  void initTestCase() {
  }

  // Runs before every test: a new temporary folder, fresh dialog queues and records, and a new
  // window on the images page.
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    FDialogs = TScriptedDialogs();
    FOldCurrent = QDir::currentPath();
    QDir::setCurrent(FDir->path());
    Start();
  }

  // The window is destroyed while its temporary folder still exists; FDir itself is replaced only
  // by the next init.
  void cleanup() {
    FPage = nullptr;
    FForm.reset();
    QDir::setCurrent(FOldCurrent);
  }

  void threeImagesOnA4InListOrder() {
    // With an empty list the Create button starts disabled.
    QVERIFY(!FPage->RzBmpButtonImageToPDFCreate->isEnabled());
    Add({Fixture("size-1000x500.jpg"), Fixture("size-800x600.png"), Fixture("png-1bit.png")});
    QCOMPARE(List()->ImageCount(), 3);
    QCOMPARE(List()->ImageFileName(2), Fixture("png-1bit.png"));
    QVERIFY(FPage->RzBmpButtonImageToPDFCreate->isEnabled());
    const QString target = Path(QStringLiteral("out/sub/a4.pdf"));  // missing folders are made
    const std::string pdf = Create(target, 5, 0);
    // One MediaBox per image, so three pages of 595 × 842 points each.
    QCOMPARE(Count(pdf, "/MediaBox [0 0 595 842 ]"), 3);
    // The widths come out in the order the files were added; 120 is the width of png-1bit.png as
    // the PDF records it.
    QCOMPARE(ImageWidthsInOrder(pdf), (std::vector<int>{1000, 800, 120}));
    // Compression index 0 gives one LZWDecode filter per image.
    QCOMPARE(Count(pdf, "/LZWDecode"), 3);
    ExpectValidPdf(target);
    QVERIFY(FDialogs.TaskDialogs.empty());

    // The result overlay with its links; the settings written at the click.
    QVERIFY(FPage->RzPanelImageToPDFProgress->isVisible());
    QVERIFY(FPage->LabelImagetoPDFProgressFolder->isVisible());
    QVERIFY(FPage->RzBmpButtonImageToPDFOpen->isVisible());
    QCOMPARE(FPage->AdvGaugeCircleImageToPDFProgress->CentreText(), QStringLiteral("3 von 3"));
    QCOMPARE(FPage->AdvGaugeCircleImageToPDFProgress->Caption(), QStringLiteral("Fertig"));
    QCOMPARE(Setting(QStringLiteral("PDFPaperFormat")).toInt(), 5);
    QCOMPARE(Setting(QStringLiteral("PDFCompression")).toInt(), 0);
    // The folder of the chosen files is stored with a trailing slash.
    QCOMPARE(Setting(QStringLiteral("PDFSourceFolder")).toString(), QStringLiteral(RASTELLE_TEST_IMAGES_DIR "/"));
    QCOMPARE(FPage->PDFTargetFile, target);

    // Both links go through OpenWithShell: first the PDF itself, then its folder without a
    // trailing slash.
    FPage->RzBmpButtonImageToPDFOpenClick();
    FPage->LabelImagetoPDFProgressFolderClick();
    QCOMPARE(FDialogs.Opened, (QStringList{target, Path(QStringLiteral("out/sub"))}));

    // Adding hides the result again, and so does entering the panel from the start menu.
    Add({});
    QVERIFY(!FPage->RzPanelImageToPDFProgress->isVisible());
    QVERIFY(FPage->PDFTargetFile.isEmpty());
  }

  void automaticFormatFromThePixelSize() {
    Add({Fixture("size-1100x1700.png")});
    const QString target = Path(QStringLiteral("auto.pdf"));
    // Paper index 0 derives the page from the image. The expected box 720 × 1113 keeps the image's
    // proportions (720/1113 ≈ 0.647 ≈ 1100/1700), and the placement matrix draws the image at 719
    // × 1112.
    const std::string pdf = Create(target, 0, 0);
    QCOMPARE(Count(pdf, "/MediaBox [0 0 720 1113 ]"), 1);
    QVERIFY(pdf.find("\n719.00 0. 0. 1112.00 0. 0. cm\n") != std::string::npos);
    ExpectValidPdf(target);
  }

  // Records each change of the ring's centre text, dropping repeats, so the exact sequence,
  // including the first double-spaced form, can be compared.
  void ringTextsDuringTheRun() {
    Add({Fixture("size-800x600.png"), Fixture("png-1bit.png"), Fixture("gif-static.gif")});
    QStringList texts;
    connect(FPage->AdvGaugeCircleImageToPDFProgress, &TProgressRing::centreTextChanged, this,
            [&](const QString& Text) {
              if (texts.isEmpty() || texts.back() != Text) texts << Text;
            });
    Create(Path(QStringLiteral("ring.pdf")), 5, 4);
    QCOMPARE(texts, (QStringList{QStringLiteral("1  von 3"), QStringLiteral("1 von 3"), QStringLiteral("2 von 3"),
                                 QStringLiteral("3 von 3")}));
    // Written again in the language switched to.
    FForm->SetLanguage(QStringLiteral("en"));
    // Switching language rewrites the finished ring's texts at once, without a new run.
    QCOMPARE(FPage->AdvGaugeCircleImageToPDFProgress->CentreText(), QStringLiteral("3 of 3"));
    QCOMPARE(FPage->AdvGaugeCircleImageToPDFProgress->Caption(), QStringLiteral("Done"));
  }

  // The Cancel button is clicked from inside the first centre-text change at which it is visible.
  // This happens during the run, on the thread that runs the window.
  void cancelLeavesNoPdf() {
    // Enough images that the run is still going when the click of the first progress step
    // arrives: a short list may be written whole before the worker sees the request.
    QStringList images;
    for (int i = 0; i < 40; ++i) images << Fixture("size-800x600.png");
    Add(images);
    // Cancel is shown only while a run is going.
    QVERIFY(!FPage->RzBmpButtonImageToPDFCancel->isVisible());
    connect(FPage->AdvGaugeCircleImageToPDFProgress, &TProgressRing::centreTextChanged, this, [&] {
      if (FPage->RzBmpButtonImageToPDFCancel->isVisible()) FPage->RzBmpButtonImageToPDFCancel->click();
    });
    const QString target = Path(QStringLiteral("cancelled.pdf"));
    Create(target, 5, 0);
    // A cancelled run leaves no file and no error dialog; the ring caption shows language string 3
    // and the Open link stays hidden.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(FDialogs.TaskDialogs.empty());
    QCOMPARE(FPage->AdvGaugeCircleImageToPDFProgress->Caption(), FForm->LangString(3));
    QVERIFY(!FPage->RzBmpButtonImageToPDFOpen->isVisible());
    QVERIFY(!FPage->RzBmpButtonImageToPDFCancel->isVisible());
  }

  void dragLastThumbnailToTheTop() {
    Add({Fixture("size-1000x500.jpg"), Fixture("size-800x600.png"), Fixture("png-1bit.png")});
    // A plain click selects only the clicked thumbnail, so just index 2 is dragged.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->ThumbRect(2).center());
    QCOMPARE(List()->SelectedIndexes(), (QList<int>{2}));
    const TDragSeen seen = Drag(2, GapPoint(0));
    QCOMPARE(seen.InsertPos, 0);
    // At the top of the first thumbnail, from 20 pixels in to 10 pixels before its right edge.
    const QRect first = List()->ThumbRect(0);
    // QRect built from two corner points is inclusive: left+20 to left+195 is 176 pixels wide, and
    // top+1 to top+2 is 2 pixels high.
    QCOMPARE(seen.Marker,
             QRect(QPoint(first.left() + 20, first.top() + 1), QPoint(first.left() + 195, first.top() + 2)));
    QCOMPARE(seen.MarkerColour, QColor(0xFF, 0x99, 0x15));
    QCOMPARE(List()->FileNames(),
             (QStringList{Fixture("png-1bit.png"), Fixture("size-1000x500.jpg"), Fixture("size-800x600.png")}));
    // After the drop the marker is gone.
    QVERIFY(List()->InsertionMarker().isEmpty());

    const QString target = Path(QStringLiteral("moved.pdf"));
    // The written PDF follows the new list order.
    QCOMPARE(ImageWidthsInOrder(Create(target, 5, 0)), (std::vector<int>{120, 1000, 800}));
    ExpectValidPdf(target);
  }

  void dragFirstThumbnailPastTheEnd() {
    Add({Fixture("size-1000x500.jpg"), Fixture("size-800x600.png")});
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->ThumbRect(0).center());
    // A point 20 pixels below the centre of the last thumbnail maps to insert position 2, which
    // equals the count and means after the last entry.
    const TDragSeen seen = Drag(0, List()->ThumbRect(1).center() + QPoint(0, 20));
    QCOMPARE(seen.InsertPos, 2);
    // At the bottom of the last thumbnail.
    const QRect last = List()->ThumbRect(1);
    // For the end position the marker sits at the bottom of the last thumbnail, 58 to 59 pixels
    // below its top.
    QCOMPARE(seen.Marker, QRect(QPoint(last.left() + 20, last.top() + 58), QPoint(last.left() + 195, last.top() + 59)));
    QCOMPARE(List()->FileNames(), (QStringList{Fixture("size-800x600.png"), Fixture("size-1000x500.jpg")}));
  }

  // order holds indexes into the file list. Selected entries land together at the gap in their old
  // order. Example: {0, 3} into gap 2 gives the unselected 1 before the gap, then 0 and 3, then 2,
  // that is {1, 0, 3, 2}. Position 4 means after the last entry.
  void draggedSelectionMovesTogether_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("insertPos");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("two apart, past the end") << QList<int>{0, 2} << 4 << QList<int>{1, 3, 0, 2};
    QTest::newRow("onto itself") << QList<int>{1, 2} << 2 << QList<int>{0, 1, 2, 3};
    QTest::newRow("one down") << QList<int>{1} << 3 << QList<int>{0, 2, 1, 3};
    QTest::newRow("two into the middle") << QList<int>{0, 3} << 2 << QList<int>{1, 0, 3, 2};
  }
  void draggedSelectionMovesTogether() {
    QFETCH(QList<int>, selected);
    QFETCH(int, insertPos);
    QFETCH(QList<int>, order);
    const QStringList files{Fixture("size-800x600.png"), Fixture("png-1bit.png"), Fixture("gif-static.gif"),
                            Fixture("jpeg-rgb-300dpi.jpg")};
    Add(files);
    // SetSelected adds to the selection without clearing it, so several entries can be selected
    // before the drag.
    for (int i : selected) List()->SetSelected(i, true);
    // Gaps 0 to 3 use the point above that thumbnail; position 4 uses the point below the last
    // one, as in dragFirstThumbnailPastTheEnd.
    const QPoint at = insertPos < 4 ? GapPoint(insertPos) : List()->ThumbRect(3).center() + QPoint(0, 20);
    // Checks the geometry mapping on its own first, so a wrong result can be told apart from a
    // drag failure.
    QCOMPARE(List()->InsertingPoint(at), insertPos);
    // Pressing on a selected entry keeps the whole selection for the drag.
    QCOMPARE(Drag(selected.front(), at).InsertPos, insertPos);
    QStringList expected;
    for (int i : order) expected << files[i];
    QCOMPARE(List()->FileNames(), expected);
    // The moved entries stay selected, and no more or fewer are selected than before.
    QCOMPARE(List()->SelectedIndexes().size(), selected.size());
  }

  // A drop whose data did not come from the list's own drag leaves the order unchanged, even
  // though it carries a valid image URL.
  void foreignDropsAreRefused() {
    Add({Fixture("size-800x600.png"), Fixture("png-1bit.png")});
    List()->SetSelected(1, true);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Fixture("gif-static.gif"))});
    // Sent directly to the viewport without an enter or move event first.
    QDropEvent drop(GapPoint(0), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(List()->viewport(), &drop);
    QCOMPARE(List()->FileNames(), (QStringList{Fixture("size-800x600.png"), Fixture("png-1bit.png")}));
  }

  void deletingEveryEntryDisablesCreate() {
    Add({Fixture("size-800x600.png"), Fixture("png-1bit.png")});
    QWidget* viewport = List()->viewport();
    // The click selects the first entry and Delete removes the selected entries.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, List()->ThumbRect(0).center());
    QTest::keyClick(List(), Qt::Key_Delete);
    QVERIFY(FPage->RzBmpButtonImageToPDFCreate->isEnabled());  // one image left
    QTest::mouseClick(viewport, Qt::LeftButton, {}, List()->ThumbRect(0).center());
    QTest::keyClick(List(), Qt::Key_Delete);
    QCOMPARE(List()->ImageCount(), 0);
    QVERIFY(!FPage->RzBmpButtonImageToPDFCreate->isEnabled());
    // A PDF without pages is never written, even when the handler is reached.
    const QString target = Path(QStringLiteral("empty.pdf"));
    // The handler is called directly, bypassing the disabled button, to reach the empty-list case.
    Create(target, 5, 0);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!FPage->RzPanelImageToPDFProgress->isVisible());
  }

  void emptyingDisablesAndHides() {
    Add({Fixture("size-800x600.png")});
    Create(Path(QStringLiteral("one.pdf")), 5, 0);
    QVERIFY(FPage->RzPanelImageToPDFProgress->isVisible());
    // Emptying the list hides the result overlay and disables Create.
    FPage->ImageImageToPDFEmptyClick();
    QCOMPARE(List()->ImageCount(), 0);
    QVERIFY(!FPage->RzPanelImageToPDFProgress->isVisible());
    QVERIFY(!FPage->RzBmpButtonImageToPDFCreate->isEnabled());
    Add({});  // a cancel leaves the empty list, and the button, as they are
    QVERIFY(!FPage->RzBmpButtonImageToPDFCreate->isEnabled());
    // The list keeps its entries over a visit to the start menu.
    Add({Fixture("png-1bit.png")});
    // Leaving for the start menu and coming back through the tile keeps the entries.
    FForm->LabelImageToPDFMainClick();
    FForm->AdvMetroTileImageClick();
    QCOMPARE(List()->ImageCount(), 1);
  }

  void targetName_data() {
    QTest::addColumn<QString>("typed");      // %1 stands for the temporary folder
    QTest::addColumn<QString>("written");    // the file made, empty when refused
    QTest::addColumn<bool>("beep");          // refused with a beep (too short)
    QTest::newRow("empty") << QString() << QString() << true;
    // Six characters is still too short, so it is refused with a beep.
    QTest::newRow("6 characters") << QStringLiteral("ab.pdf") << QString() << true;
    // A relative name is refused with a message dialog, not a beep, even though it would resolve
    // in the current folder.
    QTest::newRow("relative") << QStringLiteral("abc.pdf") << QString() << false;
    QTest::newRow("windows drive") << QStringLiteral("Z:\\a.pdf") << QString() << false;
    QTest::newRow("absolute") << QStringLiteral("%1/abc.pdf") << QStringLiteral("abc.pdf") << false;
    // The .pdf extension is appended when it is missing.
    QTest::newRow("no extension") << QStringLiteral("%1/scans") << QStringLiteral("scans.pdf") << false;
    // An existing extension in upper case is kept and not doubled.
    QTest::newRow("upper-case extension") << QStringLiteral("%1/SCANS.PDF") << QStringLiteral("SCANS.PDF") << false;
  }
  void targetName() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, beep);
    // %1 is filled with the temporary folder, for example "%1/abc.pdf" becomes "<temp>/abc.pdf".
    if (typed.contains(QStringLiteral("%1"))) typed = typed.arg(FDir->path());
    Add({Fixture("png-1bit.png")});
    FPage->FlatEditImageToPDFTarget->setText(typed);
    FPage->RzBmpButtonImageToPDFCreateClick();
    QCOMPARE(FDialogs.Beeps, beep ? 1 : 0);
    // Settings are written only for an accepted name, so the paper key exists exactly when a file
    // was made.
    QCOMPARE(Setting(QStringLiteral("PDFPaperFormat")).isValid(), !written.isEmpty());
    if (written.isEmpty()) {
      // Refused: nothing made in the working folder, the edit ready to be corrected.
      QCOMPARE(QDir(FDir->path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files),
               QStringList());
      QCOMPARE(FDialogs.TaskDialogs.size(), std::size_t(beep ? 0 : 1));
      // The message body is language string 6 followed by the name exactly as typed.
      if (!beep) QCOMPARE(FDialogs.TaskDialogs[0].Body, FForm->LangString(6) + typed);
      // After a refusal the edit has focus and its whole text is selected.
      QCOMPARE(FForm->focusWidget(), FPage->FlatEditImageToPDFTarget);
      QCOMPARE(FPage->FlatEditImageToPDFTarget->selectedText(), typed);
      QVERIFY(!FPage->RzPanelImageToPDFProgress->isVisible());
    } else {
      QVERIFY(FDialogs.TaskDialogs.empty());
      QCOMPARE(FPage->PDFTargetFile, Path(written));
      // The edit is rewritten to the final name, including any added extension.
      QCOMPARE(FPage->FlatEditImageToPDFTarget->text(), Path(written));
      ExpectValidPdf(Path(written));
    }
  }

  void openingWithoutAnOpenerIsSaid() {
    Add({Fixture("png-1bit.png")});
    const QString target = Path(QStringLiteral("open.pdf"));
    Create(target, 5, 0);
    // From here on every shell open fails, and each failure produces one task dialog.
    FDialogs.CanOpen = false;
    FPage->RzBmpButtonImageToPDFOpenClick();
    FPage->LabelImagetoPDFProgressFolderClick();
    QCOMPARE(FDialogs.TaskDialogs.size(), std::size_t(2));
    QCOMPARE(FDialogs.TaskDialogs[0].Headline, FForm->LangString(27));
    QCOMPARE(FDialogs.TaskDialogs[0].Body, FForm->LangString(20) + target);
    // For the folder link the body ends with the folder path without a trailing slash.
    QCOMPARE(FDialogs.TaskDialogs[1].Body, FForm->LangString(20) + FDir->path());
  }

  void groupFourOnColourPhotosStoresThemUncompressed() {
    Add({Fixture("jpeg-rgb-300dpi.jpg"), Fixture("size-800x600.png")});
    const QString target = Path(QStringLiteral("g4.pdf"));
    // Compression index 3 is not applied to these colour images, and no CCITT filter appears in
    // the file.
    const std::string pdf = Create(target, 5, 3);
    QVERIFY(FDialogs.TaskDialogs.empty());
    QCOMPARE(Count(pdf, "/CCITTFaxDecode"), 0);
    // The newline after the number stops a longer length that begins with the same digits from
    // matching.
    QCOMPARE(Count(pdf, "/Length 32400\n"), 1);    // 120 × 90 × 3
    QCOMPARE(Count(pdf, "/Length 1440000\n"), 1);  // 800 × 600 × 3
    ExpectValidPdf(target);
  }

  void multiPageTiffGivesItsFirstImage() {
    Add({Fixture("tiff-multipage-3.tif")});
    const QString target = Path(QStringLiteral("tiff.pdf"));
    const std::string pdf = Create(target, 0, 4);
    // A three-image TIFF still yields a single page.
    QVERIFY(pdf.find("/Count 1\n") != std::string::npos);
    QCOMPARE(ImageWidthsInOrder(pdf), (std::vector<int>{120}));
    ExpectValidPdf(target);
    // The page's pixels are those of the file's first image, as another decoder sees them.
    if (!HaveTool("pdfimages") || !HaveTool("convert")) return;
    const std::string prefix = Path(QStringLiteral("img")).toStdString();
    // pdfimages writes page 1's image as <prefix>-000.ppm, and convert decodes the chosen TIFF
    // frame to raw 8-bit RGB.
    QCOMPARE(RunCommand("pdfimages -f 1 -l 1 " + ShellQuote(target.toStdString()) + " " + ShellQuote(prefix)).Exit, 0);
    const std::string page = rastelle::ReadWholeFile(prefix + "-000.ppm").value_or("");
    auto frame = [&](int Index) {
      return RunCommand("convert " +
                        ShellQuote(Fixture("tiff-multipage-3.tif").toStdString() + "[" + std::to_string(Index) + "]") +
                        " -depth 8 rgb:-")
          .Out;
    };
    const std::string first = frame(0), second = frame(1);
    // 120 × 90 × 3 = 32400 bytes for the first frame.
    QCOMPARE(first.size(), std::size_t(120 * 90 * 3));
    QVERIFY(page.size() > first.size());
    // A PPM file starts with a text header, so the page's file is longer and only its tail is
    // compared with the decoded frame.
    QVERIFY(page.compare(page.size() - first.size(), first.size(), first) == 0);
    // The first two frames must differ, or matching the first would prove nothing.
    QVERIFY(first != second);
  }

  void failedPageKeepsTheEarlierFile() {
    const QString gone = Path(QStringLiteral("gone.png"));
    // The copy exists while it is added, so its thumbnail is made, and it is removed only before
    // Create.
    QVERIFY(QFile::copy(Fixture("png-1bit.png"), gone));
    Add({Fixture("size-800x600.png"), gone});
    QVERIFY(List()->HasThumbnail(1));
    QFile::remove(gone);
    const QString target = Path(QStringLiteral("kept.pdf"));
    // The target already holds other content; after the failed run it must still hold exactly that
    // content.
    rastelle::WriteFileAtomically(target.toStdString(), "earlier");
    Create(target, 5, 0);
    QCOMPARE(FDialogs.TaskDialogs.size(), std::size_t(1));
    const TTaskDialogTexts& error = FDialogs.TaskDialogs.front();
    QCOMPARE(error.Headline, FForm->LangString(26));
    // The image at fault, why, in the window's language; no word about the target folder.
    QCOMPARE(error.Body, FForm->LangString(57) + gone + FForm->LangString(58) + FForm->LangString(43) + ").");
    QCOMPARE(error.Footer, FForm->LangString(59));
    // The buttons come from the German window.
    QCOMPARE(error.Buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Abbrechen")}));
    QVERIFY(!FPage->RzPanelImageToPDFProgress->isVisible());
    QCOMPARE(ReadPdf(target), std::string("earlier"));
  }

  void damagedImageIsNamedInTheWindowsLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
  }
  void damagedImageIsNamedInTheWindowsLanguage() {
    QFETCH(QString, language);
    FForm->SetLanguage(language);
    const QString bad = Path(QStringLiteral("bad.png"));
    // The file starts with the PNG signature but continues with junk, so decoding fails after the
    // format is recognised.
    rastelle::WriteFileAtomically(bad.toStdString(), "\x89PNG\r\n\x1a\n broken");
    Add({bad});
    Create(Path(QStringLiteral("bad.pdf")), 5, 0);
    QCOMPARE(FDialogs.TaskDialogs.size(), std::size_t(1));
    const TTaskDialogTexts& error = FDialogs.TaskDialogs.front();
    QCOMPARE(error.Body, FForm->LangString(57) + bad + FForm->LangString(58) + FForm->LangString(44) + ").");
    // The composed body must not end with doubled punctuation such as ".)." or ").).".
    QVERIFY(!error.Body.contains(QStringLiteral(".).")) && !error.Body.contains(QStringLiteral(").).")));
    QVERIFY(!error.Body.contains(QStringLiteral("Cannot")));
    QCOMPARE(error.Footer, FForm->LangString(59));
  }

  void unreadableImageIsListedWithoutThumbnail() {
    const QString text = Path(QStringLiteral("notes.jpg"));
    rastelle::WriteFileAtomically(text.toStdString(), "not an image");
    // A text file named .jpg is still listed; only its thumbnail is missing.
    Add({text, Fixture("png-1bit.png")});
    QCOMPARE(List()->ImageCount(), 2);
    QVERIFY(!List()->HasThumbnail(0));
    QVERIFY(List()->HasThumbnail(1));
    // Grabbing forces a paint of the entry without a thumbnail.
    List()->viewport()->grab();  // paints the crossed box without trouble
  }

  void openDialogUsesAndStoresTheSourceFolder() {
    // A folder stored beforehand becomes the open dialog's starting folder.
    QSettings(SettingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("PDFSourceFolder"), Path(QStringLiteral("x/")));
    Add({});
    QCOMPARE(FDialogs.FileDialogs.back().Spec.InitialFolder, Path(QStringLiteral("x/")));
    QCOMPARE(FDialogs.FileDialogs.back().Spec.Title, QStringLiteral("Bilddateien auswählen"));
    QVERIFY(FDialogs.FileDialogs.back().Spec.Filter.contains(QStringLiteral("*.tif")));
    // A cancel before any files were chosen leaves the stored folder untouched.
    QCOMPARE(Setting(QStringLiteral("PDFSourceFolder")).toString(), Path(QStringLiteral("x/")));  // nothing held yet
    Add({Fixture("png-1bit.png")});
    // This change is made behind the window's back. The following cancel writes the folder the
    // window kept from its last pick, not the value now in the file.
    QSettings(SettingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("PDFSourceFolder"), Path(QStringLiteral("y/")));
    Add({});  // a cancel writes the folder the dialog still holds
    QCOMPARE(Setting(QStringLiteral("PDFSourceFolder")).toString(), QStringLiteral(RASTELLE_TEST_IMAGES_DIR "/"));
  }

  void saveDialogStartsFromTheEditOrTheStoredFolder() {
    QSettings(SettingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("PDFTargetFolder"), Path(QStringLiteral("t/")));
    // Empty edit: the stored folder.
    FDialogs.Saves.push_back(Path(QStringLiteral("first.pdf")));
    // With an empty edit, the save dialog starts in the stored folder. The chosen file fills the
    // edit, and its folder is stored with a trailing slash.
    FPage->FlatButtonImageToPDFTargetSelectClick();
    TFileDialogSpec spec = FDialogs.FileDialogs.back().Spec;
    QVERIFY(FDialogs.FileDialogs.back().Save);
    QCOMPARE(spec.InitialFolder, Path(QStringLiteral("t/")));
    QCOMPARE(spec.DefaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(spec.Title, QStringLiteral("Speichern unter"));
    QCOMPARE(FPage->FlatEditImageToPDFTarget->text(), Path(QStringLiteral("first.pdf")));
    QCOMPARE(Setting(QStringLiteral("PDFTargetFolder")).toString(), FDir->path() + u'/');
    // A typed name: its folder (when it exists) and the name itself; a cancel keeps the edit.
    const QString typed = Path(QStringLiteral("sub/typed.pdf"));
    QDir().mkpath(Path(QStringLiteral("sub")));
    FPage->FlatEditImageToPDFTarget->setText(typed);
    // The dialog returns nothing here, because the Saves queue is empty, so the edit keeps the
    // typed name.
    FPage->FlatButtonImageToPDFTargetSelectClick();
    spec = FDialogs.FileDialogs.back().Spec;
    QCOMPARE(spec.InitialFolder, Path(QStringLiteral("sub/")));
    QCOMPARE(spec.FileName, typed);
    QCOMPARE(FPage->FlatEditImageToPDFTarget->text(), typed);
    QCOMPARE(Setting(QStringLiteral("PDFTargetFolder")).toString(), Path(QStringLiteral("sub/")));
    // A folder that does not exist is not offered.
    FPage->FlatEditImageToPDFTarget->setText(Path(QStringLiteral("nowhere/x.pdf")));
    FPage->FlatButtonImageToPDFTargetSelectClick();
    // With a folder that does not exist, no starting folder is passed at all.
    QVERIFY(FDialogs.FileDialogs.back().Spec.InitialFolder.isEmpty());
  }

  void storedIndicesComeBackAtStart() {
    Add({Fixture("png-1bit.png")});
    // Paper index 9 and compression index 2 are stored at the click of Create.
    Create(Path(QStringLiteral("keep.pdf")), 9, 2);
    // The page pointer is cleared before the window is destroyed, because it points into it. Start
    // then builds a new window from the same settings file.
    FPage = nullptr;
    FForm.reset();
    Start();
    QCOMPARE(FPage->FlatComboBoxImageToPDFPaperFormat->currentIndex(), 9);
    QCOMPARE(FPage->FlatComboBoxImageToPDFCompression->currentIndex(), 2);
    // The paper box holds 13 entries, and the texts come from the German language file.
    QCOMPARE(FPage->FlatComboBoxImageToPDFPaperFormat->count(), 13);
    QCOMPARE(FPage->FlatComboBoxImageToPDFPaperFormat->itemText(9), QStringLiteral("US Letter (8.5 x 11\")"));
    QCOMPARE(FPage->FlatComboBoxImageToPDFCompression->itemText(4), QStringLiteral("Keine Komprimierung"));
  }

  void thumbnailsFitTheirBoxAndTheCacheStaysBounded() {
    // 1100 × 1700 fits 205 × 60 by its height; a small image is enlarged.
    QCOMPARE(MakeThumbnail(Fixture("size-1100x1700.png"), QSize(205, 60)).size(), QSize(38, 60));
    QCOMPARE(MakeThumbnail(Fixture("png-1bit.png"), QSize(205, 60)).height(), 60);
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    const QString file = Path(QStringLiteral("tiny.png"));
    QVERIFY(tiny.save(file));
    // Adds 230 copies of one 2 × 2 file, so every entry can be given a thumbnail.
    Add(QStringList(qsizetype(230), file));
    QScrollBar* bar = List()->verticalScrollBar();
    // Steps through the whole list 200 pixels at a time and paints at each step, so thumbnails are
    // made for every entry in turn.
    for (int y = 0; y <= bar->maximum(); y += 200) {
      bar->setValue(y);
      List()->viewport()->grab();
    }
    // After the whole list has been painted, the cache holds exactly kCacheSize thumbnails.
    QCOMPARE(List()->CachedThumbnails(), TThumbnailList::kCacheSize);
    QCOMPARE(List()->ThumbRect(229).height(), 60);
  }
};

// QTEST_MAIN creates the application object that widgets need. The .moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ImagesPageTest)
#include "ImagesPageTest.moc"
