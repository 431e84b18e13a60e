// The update check of the main window: the version query at start-up, the notice, the
// pop-up and the installer download.
#include <QCoreApplication>
#include <algorithm>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>

#include "app/FormMain.h"
#include "app/HTTPGet.h"
#include "app/MessageIndex.h"
#include "app/Theme.h"
#include "app/Widgets.h"

namespace rastelle::app {

namespace {

// A download of this size or less is an error page, not an installer.
constexpr qint64 kMinInstallerBytes = 2200;
const QString kInstallerName = QStringLiteral("rastelleVV.exe");

// Shown over the download button while the installer comes in: the share received with
// its percentage once the server has announced the size, else a block running from left
// to right.
class TDownloadProgress : public QWidget {
 public:
  explicit TDownloadProgress(QWidget* Parent) : QWidget(Parent) { setObjectName(QStringLiteral("DownloadProgress")); }
  void SetProgress(qint64 Received, qint64 Total) {
    FShare = Total > 0 ? std::clamp(double(Received) / double(Total), 0.0, 1.0) : -1.0;
    setProperty("share", FShare);
    update();
  }

 protected:
  void showEvent(QShowEvent*) override {
    SetProgress(0, 0);
    FTimer = startTimer(30);
  }
  void hideEvent(QHideEvent*) override {
    if (FTimer) killTimer(FTimer);
    FTimer = 0;
  }
  void timerEvent(QTimerEvent*) override {
    FOffset = (FOffset + 6) % (width() + kBlock);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x2B, 0x2B, 0x2B));
    if (FShare < 0) {
      painter.fillRect(QRect(FOffset - kBlock, height() / 2 - 3, kBlock, 6), kAccent);
      return;
    }
    painter.fillRect(QRect(0, 0, int(width() * FShare), height()), kAccent);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(int(FShare * 100)) + QStringLiteral(" %"));
  }

 private:
  static constexpr int kBlock = 40;
  int FTimer = 0;
  int FOffset = 0;
  double FShare = -1;
};

// The installer is opened only when it is the one the update file names by its digest.
bool InstallerVerified(const QString& FileName, const std::string& SHA256) {
  if (SHA256.empty()) return false;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;
  return hash.result().toHex().toStdString() == SHA256;
}

}  // namespace

void TFormMain::BuildUpdateControls() {
  RzLabelUpdate = Place(new TClickLabel(QStringLiteral("Klicken Sie hier, um die neue Version zu installieren!"), this),
                        "RzLabelUpdate", 33, 577, 420, 17);
  RzLabelUpdate->setStyleSheet(QStringLiteral("color:white;background:black;"));
  ImageUpdate = Place(new TClickLabel(QStringLiteral("⬇"), this), "ImageUpdate", 5, 571, 24, 25);
  ImageUpdate->setAlignment(Qt::AlignCenter);
  ImageUpdate->setStyleSheet(QStringLiteral("color:#FF9915;font-size:18px;"));
  for (QLabel* notice : {RzLabelUpdate, ImageUpdate}) {
    notice->setCursor(Qt::PointingHandCursor);
    notice->hide();
    connect(static_cast<TClickLabel*>(notice), &TClickLabel::clicked, this, &TFormMain::RzLabelUpdateClick);
  }

  // Stays on top and open when it loses the focus; only its buttons close it.
  AdvSmoothPopupUpdate = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  AdvSmoothPopupUpdate->setObjectName(QStringLiteral("AdvSmoothPopupUpdate"));
  AdvSmoothPopupUpdate->setFixedSize(315, 146);
  auto* panel = Place(new QWidget(AdvSmoothPopupUpdate), "RzPanelUpdate", 0, 0, 315, 146);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("QWidget#RzPanelUpdate{background:#2B2B2B;border:1px solid #FF9915;}"));
  RzLabelUpdateInfo = Place(new QLabel(panel), "RzLabelUpdateInfo", 8, 6, 299, 100);
  RzLabelUpdateInfo->setAlignment(Qt::AlignCenter);
  RzLabelUpdateInfo->setWordWrap(true);
  auto* cancel = Place(new QPushButton(QStringLiteral("Abbrechen"), panel), "RzBmpButtonUpdateCancel", 0, 113, 150, 33);
  auto* download =
      Place(new QPushButton(QStringLiteral("Installation starten"), panel), "RzBmpButtonUpdateDownload", 150, 113, 150, 33);
  for (QPushButton* button : {cancel, download}) button->setCursor(Qt::PointingHandCursor);
  connect(cancel, &QPushButton::clicked, this, &TFormMain::RzBmpButtonUpdateCancelClick);
  connect(download, &QPushButton::clicked, this, &TFormMain::RzBmpButtonUpdateDownloadClick);
  // Over the download button only: "Abbrechen" stays usable and stops the download.
  AdvSmoothWin8MarqueeUpdate = Place(new TDownloadProgress(panel), "AdvSmoothWin8MarqueeUpdate", 150, 112, 150, 34);
  AdvSmoothWin8MarqueeUpdate->hide();

  HTTPGet = new THTTPGet(this);
  HTTPGet->setObjectName(QStringLiteral("HTTPGet"));
  connect(HTTPGet, &THTTPGet::DoneString, this, &TFormMain::HTTPGetDoneString);
  HTTPGetUpdate = new THTTPGet(this);
  HTTPGetUpdate->setObjectName(QStringLiteral("HTTPGetUpdate"));
  connect(HTTPGetUpdate, &THTTPGet::DoneFile, this, &TFormMain::HTTPGetUpdateDoneFile);
  connect(HTTPGetUpdate, &THTTPGet::Error, this, &TFormMain::HTTPGetUpdateError);
  connect(HTTPGetUpdate, &THTTPGet::Progress, this, [this](qint64 Received, qint64 Total) {
    static_cast<TDownloadProgress*>(AdvSmoothWin8MarqueeUpdate)->SetProgress(Received, Total);
  });
}

QUrl TFormMain::UpdateAddress(const QString& Path) const {
  const QUrl base = UpdateBaseURL(FSettings.ReadString(QStringLiteral("UpdateURL")).value_or(QString()),
                                  qEnvironmentVariable("RASTELLE_UPDATE_URL"));
  return base.isEmpty() ? QUrl() : base.resolved(QUrl(Path));
}

void TFormMain::StartUpdateCheck() {
  if (!FEnv.CheckUpdates || (FEnv.InternetConnected && !FEnv.InternetConnected())) return;
  // A query that cannot start, or fails, changes nothing.
  HTTPGet->SetURL(UpdateAddress(QStringLiteral("update.ini")));
  HTTPGet->GetString();
}

void TFormMain::HTTPGetDoneString(const QByteArray& Text) {
  const auto info = ParseUpdateFile(std::string_view(Text.constData(), static_cast<std::size_t>(Text.size())),
                                    FormatFileVersion(FEnv.FileVersion).toStdString());
  if (!info) return;
  UpdInfo = *info;
  PumpMessages();
  if (!IsNewerVersion(UpdInfo)) return;
  LabelVersion->hide();
  RzLabelUpdate->show();
  ImageUpdate->show();
}

void TFormMain::RzLabelUpdateClick() {
  if (AdvSmoothPopupUpdate->isVisible()) return;
  RzLabelUpdateInfo->setText(LangStrings[35] + QString::fromStdString(UpdInfo.NetVersion) + LangStrings[36] +
                             QString::fromStdString(UpdInfo.ThisVersion) + u'.');
  AdvSmoothWin8MarqueeUpdate->hide();
  AdvSmoothPopupUpdate->move(mapToGlobal(QPoint(5, ImageUpdate->y() - AdvSmoothPopupUpdate->height() + 45)));
  AdvSmoothPopupUpdate->show();
}

void TFormMain::RzBmpButtonUpdateDownloadClick() {
  AdvSmoothWin8MarqueeUpdate->show();
  AdvSmoothWin8MarqueeUpdate->raise();
  const QString target = AppDataDir + kInstallerName;
  HTTPGetUpdate->SetFileName(target);
  if (QFileInfo::exists(target)) QFile::remove(target);  // a failure shows in the download
  PumpMessages();
  HTTPGetUpdate->SetURL(UpdateAddress(QStringLiteral("download/") + kInstallerName));
  HTTPGetUpdate->GetFile();
  PumpMessages();
}

void TFormMain::RzBmpButtonUpdateCancelClick() {
  // During the download this stops it; the partial file is not kept.
  if (HTTPGetUpdate->Busy()) {
    HTTPGetUpdate->Abort();
    QFile::remove(HTTPGetUpdate->FileName());
  }
  AdvSmoothPopupUpdate->hide();
}

void TFormMain::HTTPGetUpdateDoneFile(const QString& FileName, qint64 Size) {
  AdvSmoothPopupUpdate->hide();
  if (Size <= kMinInstallerBytes) {
    ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kDownloadFailed], LangStrings[msg::kDownloadFailedBody],
                  LangStrings[msg::kDownloadFailedFooter]);
    return;
  }
  if (!InstallerVerified(FileName, UpdInfo.NetSHA256)) {
    // Code that is not the announced installer is not left where it could be started.
    QFile::remove(FileName);
    ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kDownloadFailed], LangStrings[msg::kDownloadMismatch],
                  LangStrings[msg::kDownloadMismatchFooter]);
    return;
  }
  // The application ends only when the installer is really running.
  if (!FEnv.Dialogs->OpenWithShell(FileName)) {
    ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kInstallerNotStartedHeadline],
                  LangStrings[msg::kInstallerNotStarted] + FileName, LangStrings[msg::kInstallerNotStartedFooter]);
    return;
  }
  if (FEnv.Quit) FEnv.Quit();
}

void TFormMain::HTTPGetUpdateError() {
  AdvSmoothPopupUpdate->hide();
  HTTPGetUpdate->Abort();
  ExecuteDialog(TTaskDialogKind::tdError, LangStrings[msg::kDownloadFailed], LangStrings[msg::kDownloadFailedBody],
                LangStrings[msg::kDownloadFailedFooter]);
}

}  // namespace rastelle::app
