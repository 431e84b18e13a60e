#pragma once
// The HTTP client of the update check: GET requests that accept any content, name the
// update wizard as referrer and always go to the server. Only HTTPS is used, and plain
// HTTP only towards the loopback interface (for local checks), also along redirects.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QFile;

namespace rastelle::app {

// The address the update file and the installer lie under: the environment's
// RASTELLE_UPDATE_URL, else the "UpdateURL" setting, else the product site; always with
// a trailing "/". Empty URL when the chosen address may not be used (see below).
QUrl UpdateBaseURL(const QString& Setting, const QString& Environment);
// A reserved name until the product site is settled: a build that has not been given
// its site asks nobody.
inline constexpr const char* kDefaultUpdateURL = "https://rastelle.example/";

// False only when the system reports that it has no network connection.
bool InternetConnected();

// HTTPS to any host; HTTP only to a literal loopback address (127.0.0.0/8, ::1).
bool IsAllowedUpdateURL(const QUrl& URL);

class THTTPGet : public QObject {
  Q_OBJECT
 public:
  explicit THTTPGet(QObject* Parent);
  ~THTTPGet() override;

  void SetURL(const QUrl& URL) { FURL = URL; }
  const QUrl& URL() const { return FURL; }
  void SetFileName(const QString& FileName) { FFileName = FileName; }
  const QString& FileName() const { return FFileName; }

  // Starts fetching the URL into a text and returns at once; DoneString follows when at
  // least one byte arrived, Error otherwise.
  void GetString();
  // Fetches the URL into FileName and returns only when the transfer has ended, letting
  // window messages run meanwhile; DoneFile (bytes received equal the announced length)
  // or Error is emitted before it returns.
  void GetFile();
  // Stops a running transfer without any event.
  void Abort();
  bool Busy() const { return !FReply.isNull(); }

 signals:
  void DoneString(const QByteArray& Text);
  void DoneFile(const QString& FileName, qint64 Size);
  void Error(const QString& Message);
  // During a file fetch: bytes received and announced (0 when the server announced none).
  void Progress(qint64 Received, qint64 Total);

 private:
  QNetworkReply* Start();
  void StringFinished();
  void FileFinished();

  QNetworkAccessManager* FManager;
  QUrl FURL;
  QString FFileName;
  QPointer<QNetworkReply> FReply;
  QByteArray FText;
  QFile* FFile = nullptr;
  qint64 FReceived = 0;
  bool FTooLarge = false;
};

}  // namespace rastelle::app
