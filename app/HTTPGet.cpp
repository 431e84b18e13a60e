/*
 * Fetches update data over HTTP or HTTPS, either into memory or into a file, and decides which
 * addresses may be contacted. UpdateBaseURL picks and checks the base address, and THTTPGet::Start
 * issues a no-cache GET only for allowed addresses, checking each redirect target again. GetString
 * returns at once and completes through StringFinished on the reply's finished signal. GetFile
 * runs a local event loop until the reply finishes and then calls FileFinished. FReply marks the
 * one running transfer: Start refuses while it is set, and the finishing paths and Abort clear it
 * before releasing the reply.
 */
#include "app/HTTPGet.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/Limits.h"

namespace rastelle::app {

namespace {
// Upper bound on redirects per request; each hop is still filtered by IsAllowedUpdateURL in Start.
constexpr int kMaxRedirects = 5;
}

QUrl UpdateBaseURL(const QString& Setting, const QString& Environment) {
  // Precedence: a non-empty Environment wins over Setting, which wins over kDefaultUpdateURL.
  QString base = !Environment.isEmpty() ? Environment
                 : !Setting.isEmpty()   ? Setting
                                        : QString::fromLatin1(kDefaultUpdateURL);
  // With the trailing slash, names resolved against this base are placed under its last path
  // segment instead of replacing that segment.
  if (!base.endsWith(u'/')) base += u'/';
  // StrictMode rejects malformed text instead of repairing it; an invalid or disallowed result
  // becomes an empty QUrl.
  const QUrl url(base, QUrl::StrictMode);
  return url.isValid() && IsAllowedUpdateURL(url) ? url : QUrl();
}

bool InternetConnected() {
  // Without a reachability backend the answer is unknown, and the query is tried.
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return true;
  // Unknown, Local and Site reachability all count as connected; only Disconnected gives false.
  return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool IsAllowedUpdateURL(const QUrl& URL) {
  // A URL without a host, such as a file URL, is refused before its scheme is looked at.
  if (!URL.isValid() || URL.host().isEmpty()) return false;
  const QString scheme = URL.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  // Only a literal address: a name could be resolved elsewhere.
  const QHostAddress address(URL.host());
  return !address.isNull() && address.isLoopback();
}

THTTPGet::THTTPGet(QObject* Parent) : QObject(Parent), FManager(new QNetworkAccessManager(this)) {}

// Abort clears FReply before aborting, so a finished handler that still runs finds no transfer and
// emits nothing.
THTTPGet::~THTTPGet() { Abort(); }

QNetworkReply* THTTPGet::Start() {
  // Returns null without starting anything while a transfer runs or when FURL is not allowed; both
  // callers report that through Error.
  if (FReply || !IsAllowedUpdateURL(FURL)) return nullptr;
  QNetworkRequest request(FURL);
  request.setRawHeader("Accept", "*/*");
  request.setRawHeader("Referer", "Rastelle - Update Wizard");
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  // Together with the no-cache headers, this makes each check go to the server, and nothing is
  // stored for later reads.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Each redirect waits until redirectAllowed is emitted; the lambda below emits it only for
  // allowed targets and aborts otherwise.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  QNetworkReply* reply = FManager->get(request);
  connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& To) {
    if (IsAllowedUpdateURL(To))
      emit reply->redirectAllowed();
    else
      reply->abort();
  });
  // The counters are reset only once a request exists, so a refused Start leaves them as they
  // were.
  FReply = reply;
  FReceived = 0;
  FTooLarge = false;
  return reply;
}

void THTTPGet::GetString() {
  QNetworkReply* reply = Start();
  if (!reply) {
    emit Error(QStringLiteral("The address may not be used or a transfer is running."));
    return;
  }
  FText.clear();
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    const QByteArray chunk = reply->readAll();
    // The new chunk is counted before it is appended: with a limit of 1000, 990 stored bytes and a
    // 20-byte chunk, the chunk is dropped and the reply aborted.
    if (static_cast<std::uint64_t>(FText.size() + chunk.size()) > limits::kMaxUpdateFileBytes) {
      FTooLarge = true;
      reply->abort();
      return;
    }
    FText += chunk;
  });
  connect(reply, &QNetworkReply::finished, this, &THTTPGet::StringFinished);
}

void THTTPGet::StringFinished() {
  QNetworkReply* reply = FReply;
  if (!reply) return;
  // FReply is cleared first, so Busy is false when DoneString or Error handlers run, and they may
  // start a new transfer.
  FReply = nullptr;
  reply->deleteLater();
  // Bytes left after the last readyRead are collected here; an empty body is reported through
  // Error as well.
  if (!FTooLarge && reply->error() == QNetworkReply::NoError) FText += reply->readAll();
  if (FTooLarge || reply->error() != QNetworkReply::NoError || FText.isEmpty())
    emit Error(FTooLarge ? QStringLiteral("The answer is too large.") : reply->errorString());
  else
    emit DoneString(FText);
}

void THTTPGet::GetFile() {
  QNetworkReply* reply = Start();
  if (!reply) {
    emit Error(QStringLiteral("The address may not be used or a transfer is running."));
    return;
  }
  // The file lives in this stack frame; FFile points to it only while the loop below runs and is
  // reset before returning.
  QFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    // Clearing FReply makes Busy false again; the reply is only released and never reaches
    // FileFinished.
    FReply = nullptr;
    reply->abort();
    reply->deleteLater();
    emit Error(file.errorString());
    return;
  }
  FFile = &file;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    const QByteArray chunk = reply->readAll();
    FReceived += chunk.size();
    if (static_cast<std::uint64_t>(FReceived) > limits::kMaxInstallerBytes) {
      FTooLarge = true;
      reply->abort();
      return;
    }
    // A short write aborts the transfer, and FileFinished then sees an error on the reply.
    if (FFile->write(chunk) != chunk.size()) reply->abort();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    emit Progress(FReceived, announced.isValid() ? announced.toLongLong() : 0);
  });
  const QPointer<QNetworkReply> watched = reply;
  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Window messages run meanwhile; an Abort from a handler clears FReply, so FileFinished below
  // returns without a signal.
  loop.exec();
  // The rest is written only if this reply still exists, is still the current transfer and stayed
  // within the limit.
  if (watched && FReply == watched && !FTooLarge) {
    const QByteArray rest = watched->readAll();
    FReceived += rest.size();
    FFile->write(rest);
  }
  file.close();
  FFile = nullptr;
  FileFinished();
}

void THTTPGet::FileFinished() {
  QNetworkReply* reply = FReply;
  if (!reply) return;  // aborted
  FReply = nullptr;
  reply->deleteLater();
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  // Success needs no error, an announced Content-Length and exactly that many bytes: announced
  // 1000 and received 998 gives Error. Without a Content-Length the file is never accepted.
  if (FTooLarge || reply->error() != QNetworkReply::NoError || !announced.isValid() ||
      announced.toLongLong() != FReceived)
    emit Error(FTooLarge ? QStringLiteral("The download is too large.") : reply->errorString());
  else
    emit DoneFile(FFileName, FReceived);
}

void THTTPGet::Abort() {
  if (QNetworkReply* reply = FReply) {
    FReply = nullptr;
    reply->abort();
    reply->deleteLater();
  }
}

}  // namespace rastelle::app
