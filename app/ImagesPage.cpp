/*
 * Builds the page that turns a list of image files into one PDF, and drives its runs.
 * BuildControls places the widgets at fixed coordinates and connects clicks to the handlers, which
 * store dialog folders, page format and compression through FSettings. The create click checks the
 * target, prepares its folder and calls WritePdf. WritePdf hands a copy of the file list to
 * WriteImagesToPdf on a worker and mirrors progress into FTally and the ring through queued calls.
 * FEnv.Run is shared with the window: Active stops new runs, adding and emptying while a run goes
 * on, and the worker checks CancelRequested after each image.
 */
#include "app/ImagesPage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <exception>

#include "app/BackgroundCall.h"
#include "app/MessageIndex.h"
#include "app/OutputPaths.h"
#include "app/ThumbnailList.h"
#include "app/Widgets.h"
#include "imagepdf/ImagesToPdf.h"
#include "pdf/core/PDFError.h"

namespace rastelle::app {

namespace {

// Converts a Qt path into the local 8-bit file name encoding, as the std::string the PDF writer
// takes.
std::string LocalName(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }

// The folder part of a path as typed, without resolving it against the working folder.
QString FolderPart(const QString& Path) {
  // For example, "docs/out.pdf" gives "docs/", while "out.pdf" gives an empty string, so no start
  // folder is set.
  const qsizetype slash = Path.lastIndexOf(u'/');
  return slash < 0 ? QString() : Path.left(slash + 1);
}

// Unlike FolderPart, this resolves a relative name against the working folder, so "out.pdf" gives
// the working folder plus "/".
QString FolderWithDelimiter(const QString& FileName) { return QFileInfo(FileName).absolutePath() + u'/'; }

}  // namespace

TImagesPage::TImagesPage(TImagesPageEnv Env, QWidget* Parent)
    : QWidget(Parent), FEnv(std::move(Env)), FSettings(FEnv.SettingsFile) {
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      QStringLiteral("QPushButton#RzBmpButtonImageToPDFCreate,QPushButton#RzBmpButtonImageToPDFOpen{background:#FF9915;"
                     "border:none;font-size:15px;font-weight:bold;}"
                     "QPushButton#RzBmpButtonImageToPDFCreate:disabled{background:#5A5A5A;color:#8A8A8A;}"
                     "QFrame#ShapeImageToPDF{border:1px dotted #FF9915;background:transparent;}"
                     "QScrollBar:vertical{background:#5A5A5A;width:12px;margin:0;}"
                     "QScrollBar::handle:vertical{background:#8A8A8A;min-height:24px;}"
                     "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                     "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
  BuildControls();
}

void TImagesPage::BuildControls() {
  ImageKitMViewImageToPDF = Place(new TThumbnailList(this), "ImageKitMViewImageToPDF", 36, 102, 235, 324);
  auto* shape = Place(new QFrame(this), "ShapeImageToPDF", 34, 100, 239, 328);
  // The dotted frame lies just around the thumbnail list, and passing mouse events through keeps
  // the list clickable.
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* add = Place(NewLinkLabel(QStringLiteral("Bilder hinzufügen"), this), "LabelImageToPDFAdd", 56, 432, 190, 18);
  auto* empty = Place(new TClickLabel(QStringLiteral("✕"), this), "ImageImageToPDFEmpty", 256, 433, 16, 16);
  empty->setToolTip(QStringLiteral("Liste leeren"));
  empty->setAlignment(Qt::AlignCenter);
  empty->setCursor(Qt::PointingHandCursor);
  empty->setStyleSheet(QStringLiteral("color:#FF9915;font-size:14px;font-weight:bold;"));

  // The numbers 1 to 4 share their y positions with the four step texts placed below.
  const int stepY[] = {105, 170, 240, 310};
  const char* stepNames[] = {"LabelImageToPDF1", "LabelImageToPDF2", "LabelImageToPDF3", "LabelImageToPDF4"};
  for (int i = 0; i < 4; ++i) {
    auto* number = Place(new QLabel(QString::number(i + 1) + u'.', this), stepNames[i], 326, stepY[i], 24, 20);
    number->setStyleSheet(QStringLiteral("color:#FF9915;font-size:17px;font-weight:bold;"));
  }
  auto* select = Place(NewLinkLabel(QStringLiteral("Wählen Sie eines oder mehrere Bilder aus, indem Sie links unten "
                                                   "\"Bilder hinzufügen\" anklicken oder klicken Sie HIER."),
                                    this),
                       "LabelImageToPDFSelect", 353, 105, 402, 34);
  select->setWordWrap(true);
  select->setStyleSheet(QStringLiteral("color:white;"));
  Place(NewStepLabel(QStringLiteral("Legen Sie das Seitenformat fest:"), this), "LabelImageToPDFFormat", 353, 170, 402,
        24);
  FlatComboBoxImageToPDFPaperFormat =
      Place(new QComboBox(this), "FlatComboBoxImageToPDFPaperFormat", 353, 199, 379, 22);
  // Entries keep the order of IKPaperFormats, so WritePdf can map the selected index straight back
  // into that list.
  for (const TIKPaperFormat& f : IKPaperFormats())
    FlatComboBoxImageToPDFPaperFormat->addItem(QString::fromUtf8(f.Item));
  FlatComboBoxImageToPDFPaperFormat->setMaxVisibleItems(15);
  Place(NewStepLabel(QStringLiteral("Wählen Sie einen Bildkomprimierungsfilter:"), this), "LabelImageToPDFCompression",
        353, 240, 402, 24);
  FlatComboBoxImageToPDFCompression =
      Place(new QComboBox(this), "FlatComboBoxImageToPDFCompression", 353, 269, 379, 22);
  for (const TIKCompressionChoice& c : IKCompressionChoices())
    FlatComboBoxImageToPDFCompression->addItem(QString::fromUtf8(c.Item));
  Place(NewStepLabel(QStringLiteral("Geben Sie an, wo die PDF-Datei gespeichert werden soll:"), this),
        "LabelImageToPDFFile", 353, 310, 402, 24);
  FlatEditImageToPDFTarget = Place(new QLineEdit(this), "FlatEditImageToPDFTarget", 353, 339, 379, 22);
  // Ends at the overlay's right edge, so a shown result covers it completely.
  auto* targetSelect =
      Place(new QPushButton(QStringLiteral("..."), this), "FlatButtonImageToPDFTargetSelect", 733, 339, 22, 22);
  RzBmpButtonImageToPDFCreate =
      Place(new QPushButton(QStringLiteral("PDF erstellen"), this), "RzBmpButtonImageToPDFCreate", 423, 401, 262, 42);
  // It stays disabled until the list holds an image, and UpdateCreateButton keeps it that way.
  RzBmpButtonImageToPDFCreate->setEnabled(false);
  RzBmpButtonImageToPDFCreate->setCursor(Qt::PointingHandCursor);

  // The overlay covers steps 1 to 4 and the create button.
  RzPanelImageToPDFProgress = Place(new QWidget(this), "RzPanelImageToPDFProgress", 326, 93, 429, 350);
  RzPanelImageToPDFProgress->setAttribute(Qt::WA_StyledBackground);
  AdvGaugeCircleImageToPDFProgress =
      Place(new TProgressRing(RzPanelImageToPDFProgress), "AdvGaugeCircleImageToPDFProgress", 83, 0, 262, 262);
  LabelImagetoPDFProgressFolder = Place(NewLinkLabel(QStringLiteral("Ausgabeordner öffnen"), RzPanelImageToPDFProgress),
                                        "LabelImagetoPDFProgressFolder", 83, 272, 262, 20);
  LabelImagetoPDFProgressFolder->setAlignment(Qt::AlignCenter);
  // At the create button's place on the screen.
  RzBmpButtonImageToPDFOpen = Place(new QPushButton(QStringLiteral("Zieldatei öffnen"), RzPanelImageToPDFProgress),
                                    "RzBmpButtonImageToPDFOpen", 423 - 326, 401 - 93, 262, 42);
  RzBmpButtonImageToPDFOpen->setCursor(Qt::PointingHandCursor);
  // Shown while a run goes on, in the place of the open button.
  RzBmpButtonImageToPDFCancel = Place(new QPushButton(QStringLiteral("Abbrechen"), RzPanelImageToPDFProgress),
                                      "RzBmpButtonImageToPDFCancel", 423 - 326, 401 - 93, 262, 42);
  RzBmpButtonImageToPDFCancel->setCursor(Qt::PointingHandCursor);
  RzBmpButtonImageToPDFCancel->hide();
  // The overlay and the cancel button start hidden; WritePdf shows both when a run begins.
  RzPanelImageToPDFProgress->hide();

  connect(add, &TClickLabel::clicked, this, &TImagesPage::LabelImageToPDFAddClick);
  // The instruction text works as a second add link.
  connect(select, &TClickLabel::clicked, this, &TImagesPage::LabelImageToPDFAddClick);
  connect(empty, &TClickLabel::clicked, this, &TImagesPage::ImageImageToPDFEmptyClick);
  connect(ImageKitMViewImageToPDF, &TThumbnailList::keyUp, this, &TImagesPage::ImageKitMViewImageToPDFKeyUp);
  connect(targetSelect, &QPushButton::clicked, this, &TImagesPage::FlatButtonImageToPDFTargetSelectClick);
  connect(RzBmpButtonImageToPDFCreate, &QPushButton::clicked, this, &TImagesPage::RzBmpButtonImageToPDFCreateClick);
  connect(RzBmpButtonImageToPDFOpen, &QPushButton::clicked, this, &TImagesPage::RzBmpButtonImageToPDFOpenClick);
  connect(RzBmpButtonImageToPDFCancel, &QPushButton::clicked, this, &TImagesPage::RzBmpButtonImageToPDFCancelClick);
  connect(LabelImagetoPDFProgressFolder, &TClickLabel::clicked, this, &TImagesPage::LabelImagetoPDFProgressFolderClick);
}

TFileDialogSpec TImagesPage::DialogSpec(const char* Name, const char* DefaultSuffix) const {
  TFileDialogSpec spec;
  const QString name = QLatin1String(Name);
  // Keys are Name plus "_Title" or "_Filter", e.g. "SaveDialogImageToPDF_Title".
  spec.Title = FEnv.DialogText(name + QStringLiteral("_Title"));
  spec.Filter = FEnv.DialogText(name + QStringLiteral("_Filter"));
  spec.DefaultSuffix = QLatin1String(DefaultSuffix);
  return spec;
}

void TImagesPage::LabelImageToPDFAddClick() {
  if (FEnv.Run->Active) return;  // the overlay of the run stays until it ends
  TFileDialogSpec spec = DialogSpec("OpenDialogImageToPDF", "jpg");
  // The dialog starts in the folder stored after the last add; without a stored value the start
  // folder is empty.
  spec.InitialFolder = FSettings.ReadString(QStringLiteral("PDFSourceFolder")).value_or(QString());
  RzPanelImageToPDFProgress->hide();
  PDFTargetFile.clear();
  PumpMessages();
  const QStringList files = FEnv.Dialogs->OpenFiles(this, spec);
  AddImages(files);
  // Only the first chosen file feeds the folder setting; on cancel the list is empty and the
  // earlier name stays.
  if (!files.isEmpty()) FOpenDialogFileName = files.front();
  // The dialog keeps the name of its last use, so a cancel stores that folder again.
  if (!FOpenDialogFileName.isEmpty())
    FSettings.WriteString(QStringLiteral("PDFSourceFolder"), FolderWithDelimiter(FOpenDialogFileName));
}

void TImagesPage::AddImages(const QStringList& Files) {
  // An empty list appends nothing and only refreshes the create button.
  for (const QString& file : Files) ImageKitMViewImageToPDF->AppendImage(file);
  UpdateCreateButton();
}

void TImagesPage::ImageImageToPDFEmptyClick() {
  if (FEnv.Run->Active) return;
  // Emptying the list also hides the result of a finished run.
  ImageKitMViewImageToPDF->Clear();
  RzPanelImageToPDFProgress->hide();
  RzBmpButtonImageToPDFCreate->setEnabled(false);
}

void TImagesPage::ImageKitMViewImageToPDFKeyUp(int Key) {
  if (Key != Qt::Key_Delete) return;
  // The running job is not affected: it works on the copy of the names taken in WritePdf.
  ImageKitMViewImageToPDF->DeleteSelected();
  UpdateCreateButton();
}

void TImagesPage::FlatButtonImageToPDFTargetSelectClick() {
  TFileDialogSpec spec = DialogSpec("SaveDialogImageToPDF", "pdf");
  const QString text = FlatEditImageToPDFTarget->text();
  // A typed target sets the dialog's start folder, but only if that folder exists, and its whole
  // text becomes the proposed name. An empty field falls back to the stored target folder.
  if (!text.isEmpty()) {
    const QString folder = FolderPart(text);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) spec.InitialFolder = folder;
    FSaveDialogFileName = text;
  } else {
    spec.InitialFolder = FSettings.ReadString(QStringLiteral("PDFTargetFolder")).value_or(QString());
  }
  // FSaveDialogFileName survives between calls, so an empty field still proposes the previous
  // choice.
  spec.FileName = FSaveDialogFileName;
  const QString chosen = FEnv.Dialogs->SaveFile(this, spec);
  if (!chosen.isEmpty()) {
    FSaveDialogFileName = chosen;
    FlatEditImageToPDFTarget->setText(chosen);
  }
  // The folder is stored even after a cancel, as long as some name is known.
  if (!FSaveDialogFileName.isEmpty())
    FSettings.WriteString(QStringLiteral("PDFTargetFolder"), FolderWithDelimiter(FSaveDialogFileName));
}

void TImagesPage::ShowRing() { ShowRunTally(*AdvGaugeCircleImageToPDFProgress, FTally, *FEnv.LangStrings); }

void TImagesPage::ShowError(int Headline, const QString& Body, int Footer) {
  // A Footer of 0 or less shows no footer text.
  FEnv.ExecuteDialog(TTaskDialogKind::tdError, Lang(Headline), Body, Footer > 0 ? Lang(Footer) : QString());
}

void TImagesPage::UpdateCreateButton() {
  // A PDF without pages is a broken PDF to other readers: nothing to create.
  RzBmpButtonImageToPDFCreate->setEnabled(ImageKitMViewImageToPDF->ImageCount() > 0);
}

bool TImagesPage::TargetAccepted() {
  // Every refusal selects the field's text and focuses it, so the user can type again at once.
  const auto refuse = [this] {
    FlatEditImageToPDFTarget->selectAll();
    FlatEditImageToPDFTarget->setFocus();
    return false;
  };
  // Six characters or fewer only beep, with no message: "/a.pdf" (6) is refused, "/ab.pdf" (7)
  // goes on.
  if (PDFTargetFile.length() <= 6) {
    FEnv.Dialogs->Beep();
    return refuse();
  }
  if (!IsAbsoluteTarget(PDFTargetFile)) {
    ShowError(msg::kInvalidPath, Lang(msg::kTargetNotAbsolute) + PDFTargetFile, 0);
    return refuse();
  }
  // The field shows the WithPdfExtension result, and PDFTargetFile holds that text after
  // ExpandHome; the open clicks later use PDFTargetFile.
  const QString typed = WithPdfExtension(PDFTargetFile);
  FlatEditImageToPDFTarget->setText(typed);
  PDFTargetFile = ExpandHome(typed);
  return true;
}

void TImagesPage::RzBmpButtonImageToPDFCreateClick() {
  // Messages run during a run; a second click then must not start another one.
  if (FEnv.Run->Active || ImageKitMViewImageToPDF->ImageCount() == 0) return;
  // The field is read before any check, so a refused target still replaces the last run's target.
  PDFTargetFile = FlatEditImageToPDFTarget->text();
  // The result links stay hidden unless this run succeeds.
  LabelImagetoPDFProgressFolder->hide();
  RzBmpButtonImageToPDFOpen->hide();
  if (!TargetAccepted()) return;
  // Both choices are stored before the folder check, so they are kept even if no run starts.
  FSettings.WriteInteger(QStringLiteral("PDFPaperFormat"), FlatComboBoxImageToPDFPaperFormat->currentIndex());
  FSettings.WriteInteger(QStringLiteral("PDFCompression"), FlatComboBoxImageToPDFCompression->currentIndex());
  // A nonzero code from the folder preparation is shown as a system reason, and no run starts.
  if (const int error = PrepareOutputFolder(QFileInfo(PDFTargetFile).absolutePath()); error != 0) {
    ShowError(msg::kSaveFailed, Lang(msg::kNotSaved) + SystemReason(error, *FEnv.LangStrings) + QStringLiteral(")."),
              msg::kTargetFolderFooter);
    return;
  }
  // Active covers the whole run, because WritePdf returns only after the worker ends; clicks
  // handled meanwhile see it set.
  FEnv.Run->Active = true;
  FEnv.Run->CancelRequested = false;
  const bool written = WritePdf();
  FEnv.Run->Active = false;
  RzBmpButtonImageToPDFCancel->hide();
  // A cancelled run keeps the overlay with the ring in its cancelled state, but without result
  // links.
  if (FTally.Phase == TRunTally::rpCancelled) {
    ShowRing();
    return;
  }
  // WritePdf has already shown the error, so only the overlay is hidden.
  if (!written) {
    RzPanelImageToPDFProgress->hide();
    return;
  }
  FTally.Phase = TRunTally::rpFinished;
  ShowRing();
  LabelImagetoPDFProgressFolder->show();
  RzBmpButtonImageToPDFOpen->show();
}

namespace {

// Thrown from the progress callback to leave WriteImagesToPdf, and caught only in the worker
// lambda of WritePdf.
struct TCancelled {};

// How a run ended: written, cancelled, or failed at one image (or at the target).
struct TImagesRunResult {
  bool Written = false;
  bool Cancelled = false;
  int Done = 0;  // images added before the end
  // Kind matters only when neither Written nor Cancelled is set.
  TPDFErrorKind Kind = ekIO;
};

// Maps the writer's error kind to a message index; every kind not listed, such as ekFormat, gives
// the damaged-image reason.
int ImageReason(TPDFErrorKind Kind) {
  switch (Kind) {
    case ekIO: return msg::kReasonUnreadable;
    case ekLimit: return msg::kReasonTooLarge;
    case ekUnsupported: return msg::kReasonUnsupported;
    default: return msg::kReasonDamaged;
  }
}

}  // namespace

bool TImagesPage::WritePdf() {
  // A box without a selection (a stored index outside its list) counts as its first item.
  const auto inRange = [](int Index, std::size_t Count) {
    return Index >= 0 && static_cast<std::size_t>(Index) < Count;
  };
  const int paper = FlatComboBoxImageToPDFPaperFormat->currentIndex();
  const int compression = FlatComboBoxImageToPDFCompression->currentIndex();
  const auto choices = IKCompressionChoices();
  TImagesToPdfJob job;
  job.Target = LocalName(PDFTargetFile);
  job.PaperIndex = inRange(paper, IKPaperFormats().size()) ? paper : 0;
  // A stored index of 7 in a box of 5 items, or an index of -1, takes the Code of choice 0.
  job.Compression = choices[inRange(compression, choices.size()) ? static_cast<std::size_t>(compression) : 0].Code;
  // The list may change while messages run; the run keeps the files it started with.
  const QStringList files = ImageKitMViewImageToPDF->FileNames();
  for (const QString& file : files) job.Files.push_back(LocalName(file));

  // The run starts as running, with 0 of N images done.
  FTally = {TRunTally::rpRunning, 0, static_cast<int>(job.Files.size()), 0};
  ShowRing();
  RzBmpButtonImageToPDFCancel->show();
  RzPanelImageToPDFProgress->show();
  PumpMessages();
  // The images are read and encoded on a worker; the window follows its progress.
  const std::shared_ptr<TRunState> run = FEnv.Run;
  // The result is used at once, so this call returns only after the worker lambda has finished.
  const TImagesRunResult result = CallInBackground([this, &job, run] {
    TImagesRunResult r;
    try {
      // Done counts the finished images; the second argument is ignored.
      WriteImagesToPdf(job, [&](int Done, int) {
        r.Done = Done;
        // FTally and the ring are touched only on the GUI thread, so each step is queued to this
        // widget.
        QMetaObject::invokeMethod(
            this,
            [this, Done] {
              FTally.Done = Done;
              ShowRing();
            },
            Qt::QueuedConnection);
        // Stops after the current image; the target is then left as it was.
        if (run->CancelRequested) throw TCancelled{};
      });
      r.Written = true;
    } catch (const TCancelled&) {
      r.Cancelled = true;
    } catch (const EPDFError& E) {
      // EPDFError keeps its own kind, while any other exception is treated as an unreadable format
      // through ekFormat.
      r.Kind = E.Kind();
    } catch (const std::exception&) {
      r.Kind = ekFormat;
    }
    return r;
  });
  PumpMessages();  // progress steps still queued
  // The worker's final count overrides whatever the queued steps had set.
  FTally.Done = result.Done;
  if (result.Cancelled) FTally.Phase = TRunTally::rpCancelled;
  // Written and cancelled runs end here; the caller tells them apart through FTally.Phase.
  if (result.Written || result.Cancelled) return result.Written;
  // Done points at the first image not added: with 5 images and Done 2, files[2], the third image,
  // is named. If Done equals Total, every image went in and writing the target failed.
  if (result.Done < FTally.Total) {
    // One image could not be added: it is named, with what is wrong with it.
    ShowError(msg::kSaveFailed,
              Lang(msg::kImageNotAddedBefore) + files[result.Done] + Lang(msg::kImageNotAddedAfter) +
                  Lang(ImageReason(result.Kind)) + QStringLiteral(")."),
              msg::kImageFooter);
  } else {
    // Every image was read: the target could not be written.
    const int error = PrepareOutputFolder(QFileInfo(PDFTargetFile).absolutePath());
    // The folder is checked again to find a system reason; if that check reports 0, the text for
    // EIO is shown.
    ShowError(msg::kSaveFailed,
              Lang(msg::kNotSaved) + SystemReason(error != 0 ? error : EIO, *FEnv.LangStrings) + QStringLiteral(")."),
              msg::kTargetFolderFooter);
  }
  return false;
}

// This only sets the flag; the worker stops after its current image.
void TImagesPage::RzBmpButtonImageToPDFCancelClick() { FEnv.Run->CancelRequested = true; }

void TImagesPage::OpenResult(const QString& Path) {
  // If the shell cannot open it, the error names the path.
  if (!FEnv.Dialogs->OpenWithShell(Path)) ShowError(msg::kNoOpenerHeadline, Lang(msg::kNoOpener) + Path, 0);
}

void TImagesPage::RzBmpButtonImageToPDFOpenClick() {
  // Only an existing file is opened, so a click after the target was removed does nothing.
  if (QFileInfo(PDFTargetFile).isFile()) OpenResult(PDFTargetFile);
}

void TImagesPage::LabelImagetoPDFProgressFolderClick() { OpenResult(QFileInfo(PDFTargetFile).absolutePath()); }

}  // namespace rastelle::app
