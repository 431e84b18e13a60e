// The PDF-to-image workflow of the main window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cerrno>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/BackgroundCall.h"
#include "app/FormMain.h"
#include "app/MessageIndex.h"
#include "app/OutputPaths.h"
#include "app/Theme.h"
#include "app/Widgets.h"
#include "frontend/OutputNames.h"

namespace rastelle::app {

namespace {
// Resolution passed to RenderPageToFile for every saved page, whatever the page size; the preview
// works out its own resolution from the page size instead.
constexpr double kConvertDPI = 110;
// Size of the preview box in pixels; ShowPreviewPage fits the page into it and shrinks any image
// that still comes out larger.
constexpr int kPreviewWidth = 235;
constexpr int kPreviewHeight = 324;

// Items of the format box in order, by the names of the shared output table.
constexpr std::string_view kFormatNames[] = {"bmp", "eps", "gif", "jpg", "png", "tif"};

// The facade of one event, freed when the event ends.
std::unique_ptr<TLorvanePDFLibrary1112> NewFacade() { return std::make_unique<TLorvanePDFLibrary1112>(); }

// Turns the path into the file system's local 8-bit encoding, so the std::string handed to the
// facade names the same file as the QString path.
std::string LocalName(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }
}  // namespace

QWidget* TFormMain::BuildPDFToImagePanel() {
  // All children get fixed coordinates through Place; the progress panel below is laid over the
  // right-hand step area and starts hidden.
  auto* panel = Place(new QWidget(this), "RzPanelPDFToImage", 3, 68, 794, 498);
  panel->setAttribute(Qt::WA_StyledBackground);
  BuildHeaderBar(panel, "LabelConvertTop", QStringLiteral("PDF-Seiten als Bild speichern"), "LabelConvertMain",
                 "ImageConvertMain");
  LabelConvertPagesCurrent = Place(new QLabel(panel), "LabelConvertPagesCurrent", 34, 83, 239, 16);
  LabelConvertPagesCurrent->setAlignment(Qt::AlignCenter);
  ScrollBoxConvert = Place(new QScrollArea(panel), "ScrollBoxConvert", 36, 102, kPreviewWidth, kPreviewHeight);
  ScrollBoxConvert->setFrameShape(QFrame::NoFrame);
  ScrollBoxConvert->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxConvert->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxConvert->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:#6A6A6A;}"));
  ImageConvertPreview = new TClickLabel(ScrollBoxConvert);
  ImageConvertPreview->setObjectName(QStringLiteral("ImageConvertPreview"));
  ImageConvertPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
  ImageConvertPreview->setAlignment(Qt::AlignCenter);
  ImageConvertPreview->setCursor(Qt::PointingHandCursor);
  ScrollBoxConvert->setWidget(ImageConvertPreview);
  auto* shape = Place(new QFrame(panel), "ShapeConvert", 34, 100, 239, 328);
  shape->setStyleSheet(QStringLiteral("QFrame#ShapeConvert{border:1px dotted #FF9915;background:transparent;}"));
  // The dotted frame sits one pixel outside the preview box on each side (34,100 239x328 around
  // 36,102 235x324). It lets clicks through to the preview beneath, which opens a document when
  // clicked.
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelConvertPreviousPage = Place(new TClickLabel(QStringLiteral("◀"), panel), "LabelConvertPreviousPage", 14, 252, 16, 23);
  LabelConvertNextPage = Place(new TClickLabel(QStringLiteral("▶"), panel), "LabelConvertNextPage", 277, 252, 16, 23);
  // Both arrows start grey because no document is loaded yet; OpenConvertSource enables the next
  // arrow only for documents with more than one page.
  SetArrow(LabelConvertPreviousPage, false);
  SetArrow(LabelConvertNextPage, false);
  auto* select = Place(NewLinkLabel(QStringLiteral("PDF-Dokument laden"), panel), "LabelConvertSelect", 34, 431, 239, 18);
  select->setAlignment(Qt::AlignCenter);

  // The y positions put each step number level with the label of its step: open, pages, format,
  // folder.
  const int stepY[] = {105, 170, 240, 310};
  const char* stepNames[] = {"LabelConvert1", "LabelConvert2", "LabelConvert3", "LabelConvert4"};
  for (int i = 0; i < 4; ++i) {
    auto* number = Place(new QLabel(QString::number(i + 1) + u'.', panel), stepNames[i], 326, stepY[i], 24, 20);
    number->setStyleSheet(QStringLiteral("color:#FF9915;font-size:17px;font-weight:bold;"));
  }
  auto* info = Place(NewLinkLabel(QStringLiteral("Wählen Sie ein PDF-Dokument aus, indem Sie links unten \"PDF-Dokument "
                                         "laden\" anklicken oder klicken Sie HIER."),
                          panel),
                     "LabelConvertInfo", 353, 105, 402, 34);
  info->setWordWrap(true);
  info->setStyleSheet(QStringLiteral("color:white;"));
  Place(NewStepLabel(QStringLiteral("Wählen Sie aus, welche Seiten Sie als Bild speichern möchten:"), panel),
        "LabelConvertPages", 353, 170, 402, 24);
  FlatComboBoxConvertPages = Place(new QComboBox(panel), "FlatComboBoxConvertPages", 353, 199, 379, 22);
  // Index 1, all pages, is what RzBmpButtonConvertClick checks to choose the all-pages run.
  FlatComboBoxConvertPages->addItems({QStringLiteral("Nur die aktuelle Seite"), QStringLiteral("Alle Seiten")});
  Place(NewStepLabel(QStringLiteral("Wählen Sie, in welchem Dateiformat gespeichert werden soll:"), panel),
        "LabelConvertFormat", 353, 240, 402, 24);
  FlatComboBoxConvertFormat = Place(new QComboBox(panel), "FlatComboBoxConvertFormat", 353, 269, 379, 22);
  // The item order must match kFormatNames, because the current index picks the table entry
  // directly; for example, index 5 shown as TIFF reads "tif".
  FlatComboBoxConvertFormat->addItems({QStringLiteral("BMP"), QStringLiteral("EPS"), QStringLiteral("GIF"),
                                       QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("TIFF")});
  Place(NewStepLabel(QStringLiteral("Geben Sie den Ordner an, in den gespeichert werden soll:"), panel),
        "LabelConvertFolder", 353, 310, 402, 24);
  FlatEditConvertFolder = Place(new QLineEdit(panel), "FlatEditConvertFolder", 353, 339, 379, 22);
  auto* browse = Place(new QPushButton(QStringLiteral("..."), panel), "FlatButtonConvertFolder", 733, 339, 22, 22);
  RzBmpButtonConvert = Place(new QPushButton(QStringLiteral("PDF konvertieren"), panel), "RzBmpButtonConvert", 423, 401, 262, 42);
  // Stays disabled until a document has opened, so a conversion never starts without a source
  // file.
  RzBmpButtonConvert->setEnabled(false);
  RzBmpButtonConvert->setCursor(Qt::PointingHandCursor);

  // Covers x 326 to 755 and y 93 to 443 of the panel; its child buttons are placed relative to
  // this origin.
  RzPanelConvertProgress = Place(new QWidget(panel), "RzPanelConvertProgress", 326, 93, 429, 350);
  RzPanelConvertProgress->setAttribute(Qt::WA_StyledBackground);
  AdvGaugeCircleConvertProgress =
      Place(new TProgressRing(RzPanelConvertProgress), "AdvGaugeCircleConvertProgress", 83, 0, 262, 262);
  LabelConvertProgressFolder =
      Place(NewLinkLabel(QStringLiteral("Ausgabeordner öffnen"), RzPanelConvertProgress), "LabelConvertProgressFolder", 97, 272, 262, 20);
  LabelConvertProgressFolder->setAlignment(Qt::AlignCenter);
  // At the convert button's place on the screen.
  RzBmpButtonConvertOpen = Place(new QPushButton(QStringLiteral("Zieldatei öffnen"), RzPanelConvertProgress),
                                 "RzBmpButtonConvertOpen", 423 - 326, 401 - 93, 262, 42);
  RzBmpButtonConvertOpen->setCursor(Qt::PointingHandCursor);
  // Shown while a run goes on, in the place of the open button.
  RzBmpButtonConvertCancel = Place(new QPushButton(QStringLiteral("Abbrechen"), RzPanelConvertProgress),
                                   "RzBmpButtonConvertCancel", 423 - 326, 401 - 93, 262, 42);
  RzBmpButtonConvertCancel->setCursor(Qt::PointingHandCursor);
  // Only ConvertAllPages shows the cancel button, and only while its page loop runs.
  RzBmpButtonConvertCancel->hide();
  RzPanelConvertProgress->hide();

  // The link, the info text and the preview all lead to the same open handler.
  connect(select, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(info, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(ImageConvertPreview, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(LabelConvertNextPage, &TClickLabel::clicked, this, &TFormMain::LabelConvertNextPageClick);
  connect(LabelConvertPreviousPage, &TClickLabel::clicked, this, &TFormMain::LabelConvertPreviousPageClick);
  connect(browse, &QPushButton::clicked, this, &TFormMain::FlatButtonConvertFolderClick);
  connect(RzBmpButtonConvert, &QPushButton::clicked, this, &TFormMain::RzBmpButtonConvertClick);
  connect(LabelConvertProgressFolder, &TClickLabel::clicked, this, &TFormMain::LabelConvertProgressFolderClick);
  connect(RzBmpButtonConvertOpen, &QPushButton::clicked, this, &TFormMain::RzBmpButtonConvertOpenClick);
  connect(RzBmpButtonConvertCancel, &QPushButton::clicked, this, &TFormMain::RzBmpButtonConvertClickCancel);
  return panel;
}

// The arrows carry their state in their font colour; a grey arrow ignores clicks.
void TFormMain::SetArrow(TClickLabel* Arrow, bool Enabled) {
  const QColor colour = Enabled ? kAccent : kArrowDisabled;
  // The colour is also stored as a dynamic property, so ArrowEnabled can read the state back
  // without a separate flag; the style sheet only paints it.
  Arrow->setProperty("fontColor", colour);
  Arrow->setStyleSheet(QStringLiteral("color:%1;font-size:18px;").arg(colour.name()));
  Arrow->setCursor(Enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TFormMain::ArrowEnabled(const TClickLabel* Arrow) const {
  // An arrow whose property was never set reads back an invalid colour, which counts as enabled;
  // BuildPDFToImagePanel sets both arrows before any click can arrive.
  return Arrow->property("fontColor").value<QColor>() != kArrowDisabled;
}

void TFormMain::ClearPreview() {
  ImageConvertPreview->setPixmap(QPixmap());
  // Resets the scroll position to the origin, so the next image shows from its top-left corner.
  ScrollBoxConvert->horizontalScrollBar()->setValue(0);
  ScrollBoxConvert->verticalScrollBar()->setValue(0);
}

double TFormMain::PreviewScale(TFolioPDF& Doc) const {
  const double pw = Doc.PageWidth(), ph = Doc.PageHeight();
  // Written as negated comparisons so that NaN sizes also fall back to scale 1, just like zero or
  // negative ones.
  if (!(pw > 0) || !(ph > 0)) return 1;
  // Takes the smaller ratio so the whole page fits, keeping its aspect. Example: for 595x842
  // points, 235/595 ≈ 0.395 and 324/842 ≈ 0.385, so the scale is 0.385.
  return std::min(kPreviewWidth / pw, kPreviewHeight / ph);
}

void TFormMain::ShowPreviewPage(int Page) {
  ClearPreview();
  // Without a loaded facade the preview stays empty.
  if (!ViewPrintQP) return;
  // The page is measured and drawn at the resolution that fits it into the box whole,
  // however large it is (points are 1/72 inch).
  ViewPrintQP->SelectPage(Page);
  const double scale = PreviewScale(*ViewPrintQP);
  // Example: scale 0.3848 gives 38 percent. A very small scale that rounds to 0 is raised to 1.
  ConvertPercent = std::max<std::int64_t>(1, std::llround(scale * 100));
  // The lambda captures a raw pointer, while ViewPrintQP keeps ownership for the whole call.
  TLorvanePDFLibrary1112* doc = ViewPrintQP.get();
  // While the render runs, PDFWorkflowBusy reports busy, so the guarded click handlers return
  // without acting.
  FPreviewBusy = true;
  const std::string bytes = CallInBackground([doc, scale, Page] {
    std::ostringstream stream;
    // Example: scale 0.3848 gives about 27.7 dpi, which renders a 595x842-point page at about
    // 229x324 pixels.
    doc->RenderPageToStream(scale * 72, Page, roBMP, stream);
    return stream.str();
  });
  FPreviewBusy = false;
  QImage image;
  // If decoding fails, the preview stays cleared by the ClearPreview call above.
  if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP")) {
    // Rounding in the renderer may add a pixel: the box never scrolls.
    if (image.width() > kPreviewWidth || image.height() > kPreviewHeight)
      image = image.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ImageConvertPreview->setPixmap(QPixmap::fromImage(image));
  }
  ViewPrintQP->SelectPage(Page);
}

// True while a conversion run or a preview render is in progress; the open, page-turn and convert
// handlers then do nothing.
bool TFormMain::PDFWorkflowBusy() const { return FRun->Active || FPreviewBusy; }

void TFormMain::LabelConvertSelectClick() {
  if (PDFWorkflowBusy()) return;
  // The dialog starts in the folder of the last opened document, or with an empty path the first
  // time.
  const QString initial = FSettings.ReadString(QStringLiteral("PDFConvertFolder")).value_or(QString());
  const QString chosen = FEnv.Dialogs->OpenFile(this, ComponentText("OpenDialogPDF", "Title").toString(),
                                                initial, ComponentText("OpenDialogPDF", "Filter").toString());
  OpenConvertSource(chosen);
  // Uses FOpenDialogFileName, which keeps the previous file when the dialog is cancelled. The
  // folder stored is therefore the last one actually chosen, with a trailing slash.
  if (!FOpenDialogFileName.isEmpty())
    FSettings.WriteString(QStringLiteral("PDFConvertFolder"),
                          QFileInfo(FOpenDialogFileName).absolutePath() + u'/');
}

void TFormMain::OpenConvertSource(const QString& chosen) {
  // An empty name, as from a cancelled dialog, leaves every piece of state unchanged.
  if (!chosen.isEmpty()) {
    FOpenDialogFileName = chosen;
    RzPanelConvertProgress->hide();
    MasterPassword.clear();
    ConvertSourceFile.clear();
    // All document state is reset before loading, so a failed open leaves no trace of the previous
    // document.
    ConvertCurrentPage = 1;
    ConvertPagesCount = 0;
    SetArrow(LabelConvertPreviousPage, false);
    SetArrow(LabelConvertNextPage, false);
    LabelConvertPagesCurrent->clear();
    // The facade is reset at the end of this method. Later handlers reopen the file by name with
    // MasterPassword, so the password that worked must be kept.
    ViewPrintQP = NewFacade();
    ErrorMessageShown = false;
    bool opened = false;
    bool unsupported = false;
    // The first prompt uses the normal password text; every later prompt says the password was
    // wrong.
    QString promptBody = LangStrings[msg::kPasswordBody];
    for (;;) {
      // The first attempt uses the cleared, empty password. A result of 1 means success.
      if (ViewPrintQP->LoadFromFile(LocalName(chosen), MasterPassword.toStdString()) == 1) {
        if (1 < ViewPrintQP->PageCount()) SetArrow(LabelConvertNextPage, true);
        ConvertSourceFile = chosen;
        // The preview is drawn before ConvertPagesCount is set; UpdatePageLabel then uses both
        // values.
        ShowPreviewPage(static_cast<int>(ConvertCurrentPage));
        ConvertPagesCount = ViewPrintQP->PageCount();
        UpdatePageLabel();
        RzBmpButtonConvert->setEnabled(true);
        opened = true;
        break;
      }
      // Any failure other than a password error ends the loop and leads to the error dialog below.
      if (ViewPrintQP->LastErrorCode() != kErrPassword) break;
      // No password opens an encryption we cannot decrypt: asking again would never end.
      if (ViewPrintQP->LastLoadEncryptionUnsupported()) {
        unsupported = true;
        break;
      }
      QString password;
      if (ExecuteDialog(TTaskDialogKind::tdInput, LangStrings[msg::kPasswordHeadline], promptBody,
                        LangStrings[msg::kPasswordFooter], &password) != kButton1) {
        ErrorMessageShown = true;
        break;
      }
      MasterPassword = password;
      promptBody = LangStrings[msg::kWrongPassword];
    }
    // A failed open disables converting and drops the preview and any password entered.
    if (!opened) {
      RzBmpButtonConvert->setEnabled(false);
      ClearPreview();
      MasterPassword.clear();
      // The closing text depends on whether the encryption was unsupported or the open failed for
      // another reason.
      if (!ErrorMessageShown)
        ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kOpenFailed],
                      LangStrings[msg::kOpenFailedBefore] + chosen +
                          LangStrings[unsupported ? msg::kUnsupportedEncryption : msg::kOpenFailedAfter],
                      QString());
    }
    ViewPrintQP.reset();
  }
}

// Reloads the document with the stored password and moves one page, staying within 1 to the page
// count. Example: with 3 pages on page 2, +1 goes to 3, enables previous and greys next, because 3
// < 3 is false.
void TFormMain::TurnPage(int Step) {
  if (PDFWorkflowBusy()) return;
  RzPanelConvertProgress->hide();
  ViewPrintQP = NewFacade();
  // If the reload fails, the page number and arrows stay as they were; only the progress panel is
  // hidden.
  if (ViewPrintQP->LoadFromFile(LocalName(FOpenDialogFileName), MasterPassword.toStdString()) == 1) {
    const int count = ViewPrintQP->PageCount();
    if (Step > 0) {
      if (ConvertCurrentPage < count) {
        ++ConvertCurrentPage;
        SetArrow(LabelConvertPreviousPage, true);
      }
      SetArrow(LabelConvertNextPage, ConvertCurrentPage < count);
    } else {
      // Example: going back from page 2 reaches page 1, enables next and greys previous.
      if (ConvertCurrentPage > 1) {
        --ConvertCurrentPage;
        SetArrow(LabelConvertNextPage, true);
      }
      if (ConvertCurrentPage == 1) SetArrow(LabelConvertPreviousPage, false);
    }
    ConvertSourceFile = FOpenDialogFileName;
    ShowPreviewPage(static_cast<int>(ConvertCurrentPage));
    ConvertPagesCount = count;
    UpdatePageLabel();
    RzBmpButtonConvert->setEnabled(true);
  }
  ViewPrintQP.reset();
}

void TFormMain::LabelConvertNextPageClick() {
  // Clicks on a grey arrow are ignored.
  if (ArrowEnabled(LabelConvertNextPage)) TurnPage(+1);
}

void TFormMain::LabelConvertPreviousPageClick() {
  if (ArrowEnabled(LabelConvertPreviousPage)) TurnPage(-1);
}

void TFormMain::FlatButtonConvertFolderClick() {
  const QString folder = FEnv.Dialogs->BrowseFolder(
      this, ComponentText("BrowseForFolderOutput", "Title").toString(), FlatEditConvertFolder->text());
  // A cancelled dialog keeps the current text; a chosen folder gets a trailing delimiter.
  if (!folder.isEmpty()) FlatEditConvertFolder->setText(WithDelimiter(folder));
}

// Expands the home prefix for use at run time; the settings store the text as typed, without
// expansion.
QString TFormMain::OutputFolder() const { return WithDelimiter(ExpandHome(FlatEditConvertFolder->text())); }

int TFormMain::AskOverwrite(const QString& FileName, bool WithAll) {
  // With WithAll, the dialog offers the extra all-choices that ConvertAllPages maps to kButton4
  // (overwrite all) and kButton5 (skip all). The file name goes on its own line in the footer.
  return ExecuteDialog(WithAll ? TTaskDialogKind::tdYesNoAll : TTaskDialogKind::tdYesNo,
                       LangStrings[msg::kOverwriteHeadline], LangStrings[msg::kOverwriteBody],
                       LangStrings[msg::kOverwriteFooter] + QStringLiteral("\r\n") + FileName);
}

int TFormMain::ShowSaveFailure(const TPageFailure& Failure, bool InRun) {
  // The footer about the target folder is only given when the folder is the cause.
  const QString footer = Failure.FolderAtFault ? LangStrings[msg::kTargetFolderFooter]
                         : InRun               ? LangStrings[msg::kRenderFailedFooter]
                                               : QString();
  // Returns the button pressed; during a run, anything other than kButton1 aborts.
  return ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kSaveFailed],
                       LangStrings[msg::kNotSaved] + Failure.Reason + QStringLiteral(")."), footer);
}

TFormMain::TPageFailure TFormMain::FolderFailure(int Errno) const {
  // Marks the folder as the cause, so ShowSaveFailure adds the target-folder footer.
  return {SystemReason(Errno, LangStrings), true};
}

std::optional<TFormMain::TPageFailure> TFormMain::RenderToFile(TLorvanePDFLibrary1112& Pdf, int Page, TRenderOption Option,
                                                               const QString& FileName) {
  const std::string name = LocalName(FileName);
  // errno is read inside the lambda because it is per thread; the value must come from the thread
  // that ran the render.
  const auto [result, error] = CallInBackground([&Pdf, Page, Option, &name] {
    // Cleared first, so an errno left over from earlier work is not blamed for this render.
    errno = 0;
    const int code = Pdf.RenderPageToFile(kConvertDPI, Page, Option, name);
    return std::pair<int, int>(code, errno);
  });
  if (result == 1) return std::nullopt;
  // Any result other than 1 or 2 is a render failure; the folder is not at fault then.
  if (result != 2) return TPageFailure{LangStrings[msg::kReasonRender], false};
  // The file could not be created: the system says why, or the folder does when asked.
  const int reason = error != 0 ? error : PrepareOutputFolder(QFileInfo(FileName).absolutePath());
  // If neither the system nor the folder check gives a code, EIO stands in, so the message always
  // carries a reason.
  return FolderFailure(reason != 0 ? reason : EIO);
}

void TFormMain::ShowConvertRing() { ShowRunTally(*AdvGaugeCircleConvertProgress, FConvertTally, LangStrings); }

// Only sets a flag. ConvertAllPages checks it before each page, so the page being rendered still
// finishes.
void TFormMain::RzBmpButtonConvertClickCancel() { FRun->CancelRequested = true; }

void TFormMain::RzBmpButtonConvertClick() {
  if (PDFWorkflowBusy()) return;
  ConvertTargetFile.clear();
  LabelConvertProgressFolder->hide();
  RzBmpButtonConvertOpen->hide();
  RzBmpButtonConvertCancel->hide();
  // A relative path is rejected before anything is stored, and focus returns to the field so it
  // can be corrected.
  if (!IsAbsoluteTarget(FlatEditConvertFolder->text())) {
    ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kInvalidPath],
                  LangStrings[msg::kFolderNotAbsolute] + FlatEditConvertFolder->text(), QString());
    FlatEditConvertFolder->selectAll();
    FlatEditConvertFolder->setFocus();
    return;
  }
  const QString folder = OutputFolder();
  // The settings are written before the document loads, so they are kept even if the load fails.
  FSettings.WriteString(QStringLiteral("OutputDir"), WithDelimiter(FlatEditConvertFolder->text()));
  FSettings.WriteInteger(QStringLiteral("OutputFormat"), FlatComboBoxConvertFormat->currentIndex());
  FSettings.WriteInteger(QStringLiteral("OutputPages"), FlatComboBoxConvertPages->currentIndex());

  auto pdf = NewFacade();
  // A failed load returns silently, before the run flag is set.
  if (pdf->LoadFromFile(LocalName(ConvertSourceFile), MasterPassword.toStdString()) != 1) return;
  const int formatIndex = FlatComboBoxConvertFormat->currentIndex();
  // An index outside the list has no format: nothing sensible can be written.
  if (formatIndex < 0 || formatIndex >= static_cast<int>(std::size(kFormatNames))) return;
  // A folder that takes no files fails every page alike: one message, before the run.
  if (const int error = PrepareOutputFolder(folder); error != 0) {
    ShowSaveFailure(FolderFailure(error), false);
    return;
  }
  // Both conversions return only when they are done, so Active covers the whole run, including
  // their early returns.
  FRun->Active = true;
  FRun->CancelRequested = false;
  // A one-page document always takes the single-page path, even when all pages are chosen.
  if (pdf->PageCount() != 1 && FlatComboBoxConvertPages->currentIndex() == 1)
    ConvertAllPages(*pdf, folder, formatIndex);
  else
    ConvertCurrentPageOnly(*pdf, folder, formatIndex);
  FRun->Active = false;
}

QString TFormMain::TargetName(const QString& Folder, int Page, int Count, int FormatIndex) const {
  // FormatIndex must already be in range, as the click handler checks; the looked-up format is
  // used without a null check.
  const auto format = frontend::FindOutputFormat(kFormatNames[FormatIndex]);
  return QString::fromStdString(frontend::OutputFileName(Folder.toStdString(), ConvertSourceFile.toStdString(), Page,
                                                    Count, format->Extension));
}

void TFormMain::ConvertAllPages(TLorvanePDFLibrary1112& Pdf, const QString& Folder, int FormatIndex) {
  const TRenderOption option = frontend::FindOutputFormat(kFormatNames[FormatIndex])->Option;
  const int count = Pdf.PageCount();
  // The tally starts as running, with 0 of count pages done and none failed. PumpMessages then
  // paints the ring and the cancel button before the first render.
  FConvertTally = {TRunTally::rpRunning, 0, count, 0};
  ShowConvertRing();
  RzBmpButtonConvertCancel->show();
  RzPanelConvertProgress->show();
  PumpMessages();
  // overwriteAll stops the question for every later page; skipAll answers it with kButton2 and
  // shows no dialog.
  enum { askEach, overwriteAll, skipAll } existing = askEach;
  QStringList reasonsShown;  // one message per reason: later pages failing alike are only counted
  QString lastWritten;
  bool aborted = false;
  for (int page = 1; page <= count; ++page) {
    if (FRun->CancelRequested) {
      FConvertTally.Phase = TRunTally::rpCancelled;
      break;
    }
    ConvertTargetFile = TargetName(Folder, page, count, FormatIndex);
    bool skip = false;
    if (QFileInfo::exists(ConvertTargetFile) && existing != overwriteAll) {
      const int answer = existing == skipAll ? kButton2 : AskOverwrite(ConvertTargetFile, true);
      // Aborting ends the loop and hides the progress panel without a final tally.
      if (answer == kButton3) {
        aborted = true;
        break;
      }
      if (answer == kButton4) existing = overwriteAll;
      if (answer == kButton5) existing = skipAll;
      // Skip is chosen by kButton2 for this page, or by kButton5, which also sets skipAll.
      skip = answer == kButton2 || answer == kButton5;
    }
    if (!skip) {
      if (const auto failure = RenderToFile(Pdf, page, option, ConvertTargetFile)) {
        // Every failure is counted, but a dialog appears only for a new reason. Example: ten pages
        // failing alike show one dialog and count Failed 10.
        ++FConvertTally.Failed;
        if (!reasonsShown.contains(failure->Reason)) {
          reasonsShown << failure->Reason;
          if (ShowSaveFailure(*failure, true) != kButton1) {
            aborted = true;
            break;
          }
        }
      } else {
        lastWritten = ConvertTargetFile;
      }
    }
    // Skipped and failed pages also advance Done, so the ring reaches count.
    FConvertTally.Done = page;
    ShowConvertRing();
    PumpMessages();
  }
  RzBmpButtonConvertCancel->hide();
  if (aborted) {
    RzPanelConvertProgress->hide();
    return;
  }
  // A cancelled phase is kept; only a run that was not stopped becomes finished.
  if (FConvertTally.Phase == TRunTally::rpRunning) FConvertTally.Phase = TRunTally::rpFinished;
  ShowConvertRing();
  // "Open target file" opens the last page written, also when the run stopped early.
  if (!lastWritten.isEmpty()) ConvertTargetFile = lastWritten;
  // Skipped pages count as written here because their files exist. Example: 5 pages, all skipped,
  // gives Failed 0 < Done 5, so the buttons show. A run cancelled before page 1 gives Done 0 and
  // hides them.
  const bool anyWritten = !lastWritten.isEmpty() || FConvertTally.Failed < FConvertTally.Done;
  LabelConvertProgressFolder->setVisible(anyWritten);
  RzBmpButtonConvertOpen->setVisible(anyWritten);
}

void TFormMain::ConvertCurrentPageOnly(TLorvanePDFLibrary1112& Pdf, const QString& Folder, int FormatIndex) {
  // The tally is a single page, already counted as done.
  FConvertTally = {TRunTally::rpSinglePage, 1, 1, 0};
  ShowConvertRing();
  const int page = static_cast<int>(ConvertCurrentPage);
  // The total page count goes into the name, just as in the all-pages run.
  ConvertTargetFile = TargetName(Folder, page, Pdf.PageCount(), FormatIndex);
  // Declining the overwrite returns without a message and leaves the progress panel hidden.
  if (QFileInfo::exists(ConvertTargetFile) && AskOverwrite(ConvertTargetFile, false) != kButton1) return;
  const TRenderOption option = frontend::FindOutputFormat(kFormatNames[FormatIndex])->Option;
  if (const auto failure = RenderToFile(Pdf, page, option, ConvertTargetFile)) {
    // Outside a run the footer is given only when the folder is at fault.
    ShowSaveFailure(*failure, false);
    return;
  }
  // The cancel button stays hidden; only the open controls appear.
  LabelConvertProgressFolder->show();
  RzBmpButtonConvertOpen->show();
  RzPanelConvertProgress->show();
}

void TFormMain::OpenResult(const QString& Path) {
  // If the shell cannot open the path, an error dialog shows the path instead.
  if (!FEnv.Dialogs->OpenWithShell(Path))
    ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kNoOpenerHeadline], LangStrings[msg::kNoOpener] + Path,
                  QString());
}

void TFormMain::RzBmpButtonConvertOpenClick() {
  // A target that no longer exists is silently ignored.
  if (QFileInfo::exists(ConvertTargetFile)) OpenResult(ConvertTargetFile);
}

// Opens the folder of the last target file, which ConvertAllPages sets to the last page written.
void TFormMain::LabelConvertProgressFolderClick() { OpenResult(QFileInfo(ConvertTargetFile).absolutePath()); }

}  // namespace rastelle::app
