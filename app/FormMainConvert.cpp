// The PDF-to-image workflow of the main window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <sstream>

#include "app/FormMain.h"
#include "app/Theme.h"
#include "app/Widgets.h"
#include "frontend/OutputNames.h"

namespace rastelle::app {

namespace {
constexpr double kConvertDPI = 110;
constexpr int kPreviewWidth = 235;
constexpr int kPreviewHeight = 324;

// Items of the format box in order, by the names of the shared output table.
constexpr std::string_view kFormatNames[] = {"bmp", "eps", "gif", "jpg", "png", "tif"};

// The facade of one event, freed when the event ends.
std::unique_ptr<TLorvanePDFLibrary1112> NewFacade() { return std::make_unique<TLorvanePDFLibrary1112>(); }
}  // namespace

QWidget* TFormMain::BuildPDFToImagePanel() {
  auto* panel = Place(new QWidget(this), "RzPanelPDFToImage", 3, 68, 794, 498);
  panel->setAttribute(Qt::WA_StyledBackground);
  BuildHeaderBar(panel, "LabelConvertTop", QStringLiteral("PDF-Seiten als Bild speichern"), "LabelConvertMain",
                 "ImageConvertMain");
  LabelConvertPagesCurrent = Place(new QLabel(panel), "LabelConvertPagesCurrent", 34, 83, 239, 16);
  LabelConvertPagesCurrent->setAlignment(Qt::AlignCenter);
  ScrollBoxConvert = Place(new QScrollArea(panel), "ScrollBoxConvert", 36, 102, kPreviewWidth, kPreviewHeight);
  ScrollBoxConvert->setFrameShape(QFrame::NoFrame);
  ScrollBoxConvert->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:#6A6A6A;}"));
  ImageConvertPreview = new TClickLabel(ScrollBoxConvert);
  ImageConvertPreview->setObjectName(QStringLiteral("ImageConvertPreview"));
  ImageConvertPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
  ImageConvertPreview->setAlignment(Qt::AlignCenter);
  ImageConvertPreview->setCursor(Qt::PointingHandCursor);
  ScrollBoxConvert->setWidget(ImageConvertPreview);
  auto* shape = Place(new QFrame(panel), "ShapeConvert", 34, 100, 239, 328);
  shape->setStyleSheet(QStringLiteral("QFrame#ShapeConvert{border:1px dotted #FF9915;background:transparent;}"));
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelConvertPreviousPage = Place(new TClickLabel(QStringLiteral("◀"), panel), "LabelConvertPreviousPage", 14, 252, 16, 23);
  LabelConvertNextPage = Place(new TClickLabel(QStringLiteral("▶"), panel), "LabelConvertNextPage", 277, 252, 16, 23);
  SetArrow(LabelConvertPreviousPage, false);
  SetArrow(LabelConvertNextPage, false);
  auto* select = Place(NewLinkLabel(QStringLiteral("PDF-Dokument laden"), panel), "LabelConvertSelect", 34, 431, 239, 18);
  select->setAlignment(Qt::AlignCenter);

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
  FlatComboBoxConvertPages->addItems({QStringLiteral("Nur die aktuelle Seite"), QStringLiteral("Alle Seiten")});
  Place(NewStepLabel(QStringLiteral("Wählen Sie, in welchem Dateiformat gespeichert werden soll:"), panel),
        "LabelConvertFormat", 353, 240, 402, 24);
  FlatComboBoxConvertFormat = Place(new QComboBox(panel), "FlatComboBoxConvertFormat", 353, 269, 379, 22);
  FlatComboBoxConvertFormat->addItems({QStringLiteral("BMP"), QStringLiteral("EPS"), QStringLiteral("GIF"),
                                       QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("TIFF")});
  Place(NewStepLabel(QStringLiteral("Geben Sie den Ordner an, in den gespeichert werden soll:"), panel),
        "LabelConvertFolder", 353, 310, 402, 24);
  FlatEditConvertFolder = Place(new QLineEdit(panel), "FlatEditConvertFolder", 353, 339, 379, 22);
  auto* browse = Place(new QPushButton(QStringLiteral("..."), panel), "FlatButtonConvertFolder", 734, 339, 22, 22);
  RzBmpButtonConvert = Place(new QPushButton(QStringLiteral("PDF konvertieren"), panel), "RzBmpButtonConvert", 423, 401, 262, 42);
  RzBmpButtonConvert->setEnabled(false);
  RzBmpButtonConvert->setCursor(Qt::PointingHandCursor);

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
  RzPanelConvertProgress->hide();

  connect(select, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(info, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(ImageConvertPreview, &TClickLabel::clicked, this, &TFormMain::LabelConvertSelectClick);
  connect(LabelConvertNextPage, &TClickLabel::clicked, this, &TFormMain::LabelConvertNextPageClick);
  connect(LabelConvertPreviousPage, &TClickLabel::clicked, this, &TFormMain::LabelConvertPreviousPageClick);
  connect(browse, &QPushButton::clicked, this, &TFormMain::FlatButtonConvertFolderClick);
  connect(RzBmpButtonConvert, &QPushButton::clicked, this, &TFormMain::RzBmpButtonConvertClick);
  connect(LabelConvertProgressFolder, &TClickLabel::clicked, this, &TFormMain::LabelConvertProgressFolderClick);
  connect(RzBmpButtonConvertOpen, &QPushButton::clicked, this, &TFormMain::RzBmpButtonConvertOpenClick);
  return panel;
}

// The arrows carry their state in their font colour; a grey arrow ignores clicks.
void TFormMain::SetArrow(TClickLabel* Arrow, bool Enabled) {
  const QColor colour = Enabled ? kAccent : kArrowDisabled;
  Arrow->setProperty("fontColor", colour);
  Arrow->setStyleSheet(QStringLiteral("color:%1;font-size:18px;").arg(colour.name()));
  Arrow->setCursor(Enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TFormMain::ArrowEnabled(const TClickLabel* Arrow) const {
  return Arrow->property("fontColor").value<QColor>() != kArrowDisabled;
}

void TFormMain::ClearPreview() {
  ImageConvertPreview->setPixmap(QPixmap());
  ImageConvertPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
  ScrollBoxConvert->horizontalScrollBar()->setValue(0);
  ScrollBoxConvert->verticalScrollBar()->setValue(0);
}

int TFormMain::ComputeZoom(TFolioPDF& Doc) const {
  const double pw = Doc.PageWidth(), ph = Doc.PageHeight();
  if (!(pw > 0) || !(ph > 0)) return 100;
  const double byWidth = kPreviewWidth / pw, byHeight = kPreviewHeight / ph;
  // Rounding halves to even, as the default floating-point rounding does.
  return static_cast<int>(std::nearbyint((byHeight >= byWidth ? byWidth : byHeight) * 100)) - 7;
}

void TFormMain::ShowPreviewPage(int Zoom, int Page) {
  ClearPreview();
  if (!ViewPrintQP) return;
  const int dpi = Zoom * 96 / 100;
  // A page so large that the zoom drops to nothing shows no preview.
  if (dpi > 0) {
    std::ostringstream stream;
    ViewPrintQP->RenderPageToStream(dpi, Page, 0, stream);
    const std::string bytes = stream.str();
    QImage image;
    if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP")) {
      ImageConvertPreview->setFixedSize(std::max(kPreviewWidth, image.width()), std::max(kPreviewHeight, image.height()));
      ImageConvertPreview->setPixmap(QPixmap::fromImage(image));
    }
  }
  ViewPrintQP->SelectPage(Page);
}

void TFormMain::LabelConvertSelectClick() {
  const QString initial = FSettings.ReadString(QStringLiteral("PDFConvertFolder")).value_or(QString());
  const QString chosen = FEnv.Dialogs->OpenFile(this, ComponentText("OpenDialogPDF", "Title").toString(),
                                                initial, ComponentText("OpenDialogPDF", "Filter").toString());
  OpenConvertSource(chosen);
  if (!FOpenDialogFileName.isEmpty())
    FSettings.WriteString(QStringLiteral("PDFConvertFolder"),
                          QFileInfo(FOpenDialogFileName).absolutePath() + u'/');
}

void TFormMain::OpenConvertSource(const QString& chosen) {
  if (!chosen.isEmpty()) {
    FOpenDialogFileName = chosen;
    RzPanelConvertProgress->hide();
    MasterPassword.clear();
    ConvertSourceFile.clear();
    ConvertCurrentPage = 1;
    ConvertPagesCount = 0;
    SetArrow(LabelConvertPreviousPage, false);
    SetArrow(LabelConvertNextPage, false);
    LabelConvertPagesCurrent->clear();
    ViewPrintQP = NewFacade();
    ErrorMessageShown = false;
    bool opened = false;
    for (;;) {
      if (ViewPrintQP->LoadFromFile(chosen.toStdString(), MasterPassword.toStdString()) == 1) {
        if (1 < ViewPrintQP->PageCount()) SetArrow(LabelConvertNextPage, true);
        ConvertSourceFile = chosen;
        ConvertPercent = ComputeZoom(*ViewPrintQP);
        ShowPreviewPage(static_cast<int>(ConvertPercent), static_cast<int>(ConvertCurrentPage));
        ConvertPagesCount = ViewPrintQP->PageCount();
        UpdatePageLabel();
        RzBmpButtonConvert->setEnabled(true);
        opened = true;
        break;
      }
      if (ViewPrintQP->LastErrorCode() != kErrPassword) break;
      QString password;
      if (ExecuteDialog(TTaskDialogKind::tdInput, LangStrings[22], LangStrings[23], LangStrings[24], &password) !=
          kButton1) {
        ErrorMessageShown = true;
        break;
      }
      MasterPassword = password;
    }
    if (!opened) {
      RzBmpButtonConvert->setEnabled(false);
      ClearPreview();
      if (!ErrorMessageShown)
        ExecuteDialog(TTaskDialogKind::tdError, LangStrings[9], LangStrings[10] + chosen + LangStrings[11], QString());
    }
    ViewPrintQP.reset();
  }
}

void TFormMain::TurnPage(int Step) {
  RzPanelConvertProgress->hide();
  ViewPrintQP = NewFacade();
  if (ViewPrintQP->LoadFromFile(FOpenDialogFileName.toStdString(), MasterPassword.toStdString()) == 1) {
    const int count = ViewPrintQP->PageCount();
    if (Step > 0) {
      if (ConvertCurrentPage < count) {
        ++ConvertCurrentPage;
        SetArrow(LabelConvertPreviousPage, true);
      }
      SetArrow(LabelConvertNextPage, ConvertCurrentPage < count);
    } else {
      if (ConvertCurrentPage > 1) {
        --ConvertCurrentPage;
        SetArrow(LabelConvertNextPage, true);
      }
      if (ConvertCurrentPage == 1) SetArrow(LabelConvertPreviousPage, false);
    }
    ConvertSourceFile = FOpenDialogFileName;
    ConvertPercent = ComputeZoom(*ViewPrintQP);
    ShowPreviewPage(static_cast<int>(ConvertPercent), static_cast<int>(ConvertCurrentPage));
    ConvertPagesCount = count;
    UpdatePageLabel();
    RzBmpButtonConvert->setEnabled(true);
  }
  ViewPrintQP.reset();
}

void TFormMain::LabelConvertNextPageClick() {
  if (ArrowEnabled(LabelConvertNextPage)) TurnPage(+1);
}

void TFormMain::LabelConvertPreviousPageClick() {
  if (ArrowEnabled(LabelConvertPreviousPage)) TurnPage(-1);
}

void TFormMain::FlatButtonConvertFolderClick() {
  const QString folder = FEnv.Dialogs->BrowseFolder(
      this, ComponentText("BrowseForFolderOutput", "Title").toString(), FlatEditConvertFolder->text());
  if (!folder.isEmpty()) FlatEditConvertFolder->setText(WithDelimiter(folder));
}

QString TFormMain::OutputFolder() const { return WithDelimiter(FlatEditConvertFolder->text()); }

int TFormMain::AskOverwrite(const QString& FileName) {
  return ExecuteDialog(TTaskDialogKind::tdYesNo, LangStrings[28], LangStrings[29],
                       LangStrings[30] + QStringLiteral("\r\n") + FileName);
}

void TFormMain::RzBmpButtonConvertClick() {
  ConvertTargetFile.clear();
  LabelConvertProgressFolder->hide();
  RzBmpButtonConvertOpen->hide();
  const QString folder = OutputFolder();
  FSettings.WriteString(QStringLiteral("OutputDir"), folder);
  FSettings.WriteInteger(QStringLiteral("OutputFormat"), FlatComboBoxConvertFormat->currentIndex());
  FSettings.WriteInteger(QStringLiteral("OutputPages"), FlatComboBoxConvertPages->currentIndex());
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);

  auto pdf = NewFacade();
  if (pdf->LoadFromFile(ConvertSourceFile.toStdString(), MasterPassword.toStdString()) != 1) return;
  const int formatIndex = FlatComboBoxConvertFormat->currentIndex();
  // An index outside the list has no format: nothing sensible can be written.
  if (formatIndex < 0 || formatIndex >= static_cast<int>(std::size(kFormatNames))) return;
  const auto format = frontend::FindOutputFormat(kFormatNames[formatIndex]);
  const int count = pdf->PageCount();
  const auto targetName = [&](int Page) {
    return QString::fromStdString(frontend::OutputFileName(folder.toStdString(), ConvertSourceFile.toStdString(), Page,
                                                      count, format->Extension));
  };
  const auto renderFailed = [&] {
    const int code = pdf->LastErrorCode();
    return ExecuteDialog(TTaskDialogKind::tdError, LangStrings[26],
                         LangStrings[42] + QString::number(code) + QStringLiteral(")."), LangStrings[41]);
  };
  auto* ring = AdvGaugeCircleConvertProgress;
  const QString total = LangStrings[25] + QString::number(count);

  if (count != 1 && FlatComboBoxConvertPages->currentIndex() == 1) {
    ring->SetMaximum(count);
    ring->SetPosition(0);
    ring->SetCentreText(QStringLiteral("1 ") + total);
    ring->SetCaption(QString());
    RzPanelConvertProgress->show();
    PumpMessages();
    bool aborted = false;
    for (int page = 1; page <= count && !aborted; ++page) {
      ConvertTargetFile = targetName(page);
      bool skip = false;
      if (QFileInfo::exists(ConvertTargetFile)) {
        const int answer = AskOverwrite(ConvertTargetFile);
        if (answer == kButton3) {
          aborted = true;
          break;
        }
        skip = answer == kButton2;
      }
      if (!skip && pdf->RenderPageToFile(kConvertDPI, page, format->Option, ConvertTargetFile.toStdString()) != 1 &&
          renderFailed() != kButton1) {
        aborted = true;
        break;
      }
      ring->SetPosition(page);
      ring->SetCentreText(QString::number(page) + total);
      PumpMessages();
    }
    if (aborted) {
      RzPanelConvertProgress->hide();
    } else {
      ring->SetCentreText(QString::number(ring->Position()) + total);
      ring->SetCaption(LangStrings[21]);
      LabelConvertProgressFolder->show();
      RzBmpButtonConvertOpen->show();
    }
    return;
  }

  ring->SetMaximum(100);
  ring->SetPosition(100);
  ring->SetCentreText(QStringLiteral("100%"));
  ring->SetCaption(LangStrings[21]);
  const int page = static_cast<int>(ConvertCurrentPage);
  ConvertTargetFile = targetName(page);
  if (QFileInfo::exists(ConvertTargetFile) && AskOverwrite(ConvertTargetFile) != kButton1) return;
  if (pdf->RenderPageToFile(kConvertDPI, page, format->Option, ConvertTargetFile.toStdString()) == 1) {
    LabelConvertProgressFolder->show();
    RzBmpButtonConvertOpen->show();
    RzPanelConvertProgress->show();
  } else {
    renderFailed();
  }
}

void TFormMain::RzBmpButtonConvertOpenClick() {
  if (QFileInfo::exists(ConvertTargetFile)) FEnv.Dialogs->OpenWithShell(ConvertTargetFile);
}

void TFormMain::LabelConvertProgressFolderClick() {
  FEnv.Dialogs->OpenWithShell(QFileInfo(ConvertTargetFile).absolutePath());
}

}  // namespace rastelle::app
