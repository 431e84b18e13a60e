// The update check: the update file and version numbers, the allowed addresses, and the
// window against a small HTTP server on 127.0.0.1.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/FormMain.h"
#include "app/HTTPGet.h"
#include "app/UpdateFile.h"
#include "tests/app/RecordingDialogs.h"

using namespace rastelle::app;

namespace {

// Answers GET requests from a table of paths; unknown paths get 404. Each answer closes
// the connection.
class TLocalServer : public QObject {
 public:
  // One canned reply for a request path. AnnouncedLength lets the Content-Length header differ
  // from the bytes actually sent: announcing 5000 and sending 3000 gives the client a body that is
  // too short. Hold leaves the socket open after the body, so a client still waiting for the
  // announced rest keeps waiting.
  struct TAnswer {
    QByteArray Body;
    qint64 AnnouncedLength = -1;  // -1: the body's length
    bool Hold = false;            // keep the connection open after the body
  };
  // Keyed by the path exactly as it appears in the request line, with its leading slash, for
  // example "/update.ini". A path that is not a key gets the 404 answer.
  QHash<QByteArray, TAnswer> Answers;
  // Each complete request head is appended once. Tests use this to count queries and to look for
  // headers the client sent.
  QList<QByteArray> Requests;  // request heads in arrival order

  // Listening on port 0 lets the system pick a free port, which Base() reads back. Each accepted
  // socket deletes itself on disconnect, so the server keeps no list of its connections.
  TLocalServer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A head can arrive over several readyRead signals, so Serve collects the pieces per
        // socket before answering.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
      }
    });
  }
  // Built from the port chosen at listen time, with a trailing slash after it.
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort()); }

 private:
  // Answers at most once per head: bytes are gathered until the blank line that ends the head, and
  // any request body is ignored. The path is the second space-separated field, so "GET /update.ini
  // HTTP/1.1\r\n..." gives "/update.ini".
  void Serve(QTcpSocket* Socket) {
    // operator[] creates an empty entry the first time a socket delivers data.
    QByteArray& head = FPending[Socket];
    head += Socket->readAll();
    // Not a whole head yet: the partial bytes stay in FPending until the next readyRead.
    if (!head.contains("\r\n\r\n")) return;
    Requests << head;
    const QByteArray path = head.split(' ').value(1);
    // The path has already been copied out, because head is a reference into FPending and refers
    // to nothing once the entry is removed.
    FPending.remove(Socket);
    const auto it = Answers.constFind(path);
    if (it == Answers.constEnd()) {
      // The body "not found" is 9 bytes, which matches the announced Content-Length of 9.
      Socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    } else {
      // A negative AnnouncedLength announces the true body size. With 3000 bytes and
      // AnnouncedLength 5000, the header says 5000 and only 3000 bytes follow.
      const qint64 length = it->AnnouncedLength >= 0 ? it->AnnouncedLength : it->Body.size();
      Socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + it->Body);
      // A held answer skips the disconnect below, so the client sees neither the missing bytes nor
      // the end of the connection.
      if (it->Hold) return;
    }
    // Closing after every answer matches the "Connection: close" header. The disconnected signal
    // then deletes the socket.
    Socket->disconnectFromHost();
  }

  // Owns the listening socket, so it stops listening when the TLocalServer is destroyed.
  QTcpServer FServer;
  // Partial request heads per socket. An entry is removed as soon as its head is complete.
  QHash<QTcpSocket*, QByteArray> FPending;
};

// Builds an update file with CR LF lines, a [data full] entry and the given version. The size is
// written with leading spaces. A sha256 line is added only when a digest is passed, so the default
// argument produces a file that names no digest.
QByteArray UpdateFile(const QByteArray& Version, const QByteArray& Digest = {}) {
  QByteArray text = "[general]\r\nname=Rastelle\r\n[data full]\r\nversion=" + Version + "\r\nsize=  3000\r\n";
  if (!Digest.isEmpty()) text += "sha256=" + Digest + "\r\n";
  return text;
}

// Size bytes of 'M', so the size alone decides whether a download passes the length check.
QByteArray Installer(int Size) { return QByteArray(Size, 'M'); }
// Lowercase hex SHA-256, 64 characters, the form the update file's sha256 line carries.
QByteArray Digest(const QByteArray& Bytes) { return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex(); }

}  // namespace

// Qt Test runs init before each private slot and cleanup after it. Every test therefore starts
// with a fresh folder, server, dialogs and quit count, and builds its window with Start.
class UpdateCheckTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  // Its Base address is put into RASTELLE_UPDATE_URL by init, so every window built afterwards
  // queries this server.
  std::unique_ptr<TLocalServer> FServer;
  // Passed to the window as its dialogs. Tests read what was shown and opened, and set CanOpen.
  rastelle::testing::TRecordingDialogs FDialogs;
  // Built by Start and destroyed in cleanup, so a test can also reset it and call Start again.
  std::unique_ptr<TFormMain> FForm;
  // Counts calls of the Quit callback given to the window, which stands in for ending the
  // application.
  int FQuits = 0;

  // The language files are copied here by init.
  QString AppDir() const { return FDir->filePath(QStringLiteral("app")); }
  // An INI file the tests can prefill, as settingNamesTheSiteUnlessTheEnvironmentDoes does with
  // UpdateURL.
  QString SettingsFile() const { return FDir->filePath(QStringLiteral("settings.ini")); }
  // Looks a control up by its object name. A missing name stops the run with qFatal instead of
  // handing a null pointer to the test.
  template <class T>
  T* Child(const char* Name) const {
    auto* w = FForm->findChild<T*>(QLatin1String(Name));
    if (!w) qFatal("no control %s", Name);
    return w;
  }

  // Starts the window of version 1.205 and waits for the answer of the version query.
  void Start() {
    // The file version {1, 2, 0, 5} appears as "1.205" in the texts the tests compare, for example
    // "installed version 1.205".
    TFormMainEnv env;
    env.AppDir = AppDir();
    env.AppDataRoot = FDir->filePath(QStringLiteral("data"));
    env.SettingsFile = SettingsFile();
    env.SystemIsGerman = true;
    env.FileVersion = {1, 2, 0, 5};
    env.Dialogs = &FDialogs;
    // Counts the call instead of ending the application, so a test can check whether the window
    // wanted to quit.
    env.Quit = [this] { ++FQuits; };
    env.CheckUpdates = true;
    FForm = std::make_unique<TFormMain>(env);
    // The spies exist before FormCreate is called, so a signal emitted from then on is caught.
    QSignalSpy answered(Child<THTTPGet>("HTTPGet"), &THTTPGet::DoneString);
    QSignalSpy failed(Child<THTTPGet>("HTTPGet"), &THTTPGet::Error);
    QVERIFY(FForm->FormCreate());
    // Spins the event loop until the version query either answered or failed, up to QTRY_VERIFY's
    // default timeout. Each test therefore begins with the query settled.
    QTRY_VERIFY(answered.count() + failed.count() > 0);
  }
  // Counts as the notice only when the update label and its image are visible and the version
  // label is hidden.
  bool NoticeShown() const {
    return !Child<QLabel>("RzLabelUpdate")->isHidden() && !Child<QLabel>("ImageUpdate")->isHidden() &&
           Child<QLabel>("LabelVersion")->isHidden();
  }
  // The file name matches the download path served as "/download/rastelleVV.exe".
  QString Target() const { return FForm->AppDataDir + QStringLiteral("rastelleVV.exe"); }

 private slots:
  // The language files are copied so the window finds its strings and LangString can be compared.
  // Resetting FDialogs clears Shown and Opened and sets CanOpen back to true.
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(AppDir());
    for (const char* f : {"de.ini", "en.ini"})
      QFile::copy(QStringLiteral(RASTELLE_LANG_DIR "/") + QLatin1String(f), QDir(AppDir()).filePath(QLatin1String(f)));
    FServer = std::make_unique<TLocalServer>();
    qputenv("RASTELLE_UPDATE_URL", FServer->Base().toUtf8());
    FDialogs = rastelle::testing::TRecordingDialogs();
    FQuits = 0;
  }
  // The window goes first, while the server and folder it used still exist. The next init then
  // replaces both.
  void cleanup() {
    FForm.reset();
    qunsetenv("RASTELLE_UPDATE_URL");
  }

  // A row gives the file text and the running version. It then expects whether the file is usable,
  // the version and size read from it, and whether that version counts as newer.
  void updateFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("netVersion");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("newer");
    // Plain case: 1.210 against 1.205 is newer, and the size is taken as text.
    QTest::newRow("newer") << QByteArray("x\n[data full]\nversion=1.210\nsize=4711\n") << "1.205" << true << "1.210"
                           << "4711" << true;
    QTest::newRow("same") << QByteArray("x\n[data full]\nversion=1.205\nsize=1\n") << "1.205" << true << "1.205"
                          << "1" << false;
    QTest::newRow("older") << QByteArray("x\n[data full]\nversion=1.200\nsize=1\n") << "1.205" << true << "1.200"
                           << "1" << false;
    // Only the first digit and the next three after the dot count (see versionNumbers): 2.10400
    // gives 2104 and 2.10315 gives 2103, so this version is newer.
    QTest::newRow("two-digit minor") << QByteArray("x\n[data full]\nversion=2.10400\nsize=1\n") << "2.10315" << true
                                     << "2.10400" << "1" << true;
    // 2.10399 also gives 2103, equal to the running 2103, so it is not newer although the text is
    // larger.
    QTest::newRow("two-digit minor, same number") << QByteArray("x\n[data full]\nversion=2.10399\nsize=1\n")
                                                  << "2.10315" << true << "2.10399" << "1" << false;
    QTest::newRow("CR LF lines") << QByteArray("x\r\n[data full]\r\nversion=1.210\r\nsize=1\r\n") << "1.205" << true
                                 << "1.210" << "1" << true;
    // The mark counts anywhere in a line. The next line is read from its ninth character and the
    // one after from its sixth, the lengths of "version=" and "size=": "12345678X.999" gives
    // "X.999" and "12345Y" gives "Y". X.999 is not a number, so it is not newer.
    QTest::newRow("mark inside a line") << QByteArray("x\n# [data full] #\n12345678X.999\n12345Y\n") << "1.205"
                                        << true << "X.999" << "Y" << false;
    // A mark needs two more complete lines after it. With none, or only one, the file is unusable.
    QTest::newRow("mark on the last line") << QByteArray("x\ny\n[data full]\n") << "1.205" << false << "" << ""
                                           << false;
    QTest::newRow("mark on the last but one line") << QByteArray("x\n[data full]\nversion=1.210\n") << "1.205"
                                                   << false << "" << "" << false;
    // A last line without LF is not a line, so the size line is missing and the file is unusable.
    QTest::newRow("last line without LF") << QByteArray("x\n[data full]\nversion=1.210\nsize=1") << "1.205" << false
                                          << "" << "" << false;
    // A file of two lines yields the defaults: the running version as the net version and size
    // "0".
    QTest::newRow("two lines only") << QByteArray("[data full]\nversion=1.210\n") << "1.205" << true << "1.205"
                                    << "0" << false;
    // Without a mark the file is still usable, with the same defaults as above.
    QTest::newRow("no mark") << QByteArray("a\nb\nc\n") << "1.205" << true << "1.205" << "0" << false;
    // A version line shorter than "version=" gives an empty version, which is not newer.
    QTest::newRow("short version line") << QByteArray("x\n[data full]\nversion\nsize=1\n") << "1.205" << true << ""
                                        << "1" << false;
    QTest::newRow("malformed version") << QByteArray("x\n[data full]\nversion=1.2x0\nsize=1\n") << "1.205" << true
                                       << "1.2x0" << "1" << false;
    // A running version that cannot be read as a number never makes the net version newer.
    QTest::newRow("malformed running version") << QByteArray("x\n[data full]\nversion=1.210\nsize=1\n") << "1.2"
                                               << true << "1.210" << "1" << false;
  }
  // ThisVersion must echo the running version unchanged in every usable case.
  void updateFile() {
    QFETCH(QByteArray, text);
    QFETCH(QString, running);
    QFETCH(bool, usable);
    QFETCH(QString, netVersion);
    QFETCH(QString, size);
    QFETCH(bool, newer);
    const auto info = ParseUpdateFile(text.toStdString(), running.toStdString());
    QCOMPARE(info.has_value(), usable);
    if (!info) return;
    QCOMPARE(QString::fromStdString(info->ThisVersion), running);
    QCOMPARE(QString::fromStdString(info->NetVersion), netVersion);
    QCOMPARE(QString::fromStdString(info->NetVersionSize), size);
    QCOMPARE(IsNewerVersion(*info), newer);
  }

  // The number is the first character followed by the three characters after the dot, all digits:
  // "2.10315" gives 2103. Text that is too short or holds a non-digit gives no number, and the
  // tests read that as -1.
  void versionNumbers() {
    const std::vector<std::pair<std::string, int>> cases = {
        {"1.205", 1205}, {"2.10315", 2103}, {"0.000", 0}, {"1.20", -1}, {"", -1}, {"1.2a5", -1}, {"x.205", -1},
        {"1,205", 1205},  // the second character is never looked at
    };
    for (const auto& [text, number] : cases)
      QVERIFY2(VersionNumber(text).value_or(-1) == number, text.c_str());
  }

  // The sha256 line must follow the entry. The key may be upper case and surrounded by spaces, and
  // upper-case hex comes back lowercase. A line before the entry, 63 digits, or a non-hex
  // character leaves the digest empty.
  void digestLine() {
    const std::string digest(64, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x\n[data full]\nversion=1.210\nsize=1\nsha256=" + digest + "\n", digest},
        {"x\n[data full]\nversion=1.210\nsize=1\nother\n SHA256 = " + std::string(64, 'A') + "\r\n", digest},
        {"sha256=" + digest + "\n[data full]\nversion=1.210\nsize=1\n", ""},  // before the entry
        {"x\n[data full]\nversion=1.210\nsize=1\nsha256=" + digest.substr(1) + "\n", ""},
        {"x\n[data full]\nversion=1.210\nsize=1\nsha256=" + digest.substr(1) + "g\n", ""},
    };
    for (const auto& [text, expected] : cases)
      QCOMPARE(ParseUpdateFile(text, "1.205").value().NetSHA256, expected);
  }

  // https is allowed to any host. Plain http is allowed only to loopback address literals,
  // 127.x.x.x or ::1, and not to the name localhost. Other schemes and a URL without a host are
  // refused.
  void addresses() {
    const std::vector<std::pair<QString, bool>> urls = {
        {QStringLiteral("https://www.example.com/rastelle/"), true},
        {QStringLiteral("http://127.0.0.1:8080/"), true},
        {QStringLiteral("http://127.1.2.3/"), true},
        {QStringLiteral("http://[::1]:81/"), true},
        {QStringLiteral("http://localhost/"), false},
        {QStringLiteral("http://www.example.com/"), false},
        {QStringLiteral("ftp://127.0.0.1/"), false},
        {QStringLiteral("file:///tmp/"), false},
        {QStringLiteral("https:///nohost"), false},
    };
    for (const auto& [url, allowed] : urls) QVERIFY2(IsAllowedUpdateURL(QUrl(url)) == allowed, qPrintable(url));
    // With both arguments empty the default address is used.
    QCOMPARE(UpdateBaseURL({}, {}), QUrl(QString::fromLatin1(kDefaultUpdateURL)));
    // A path without a trailing slash gets one, so "x" becomes "x/".
    QCOMPARE(UpdateBaseURL(QStringLiteral("https://a.example/x"), {}), QUrl(QStringLiteral("https://a.example/x/")));
    // When both are given, the second argument wins.
    QCOMPARE(UpdateBaseURL(QStringLiteral("https://a.example/"), QStringLiteral("http://127.0.0.1:9/")),
             QUrl(QStringLiteral("http://127.0.0.1:9/")));
    // An address that is not allowed gives an empty QUrl instead of falling back to the default.
    QCOMPARE(UpdateBaseURL(QStringLiteral("http://a.example/"), {}), QUrl());
  }

  // Only a version above the running 1.205 shows the notice.
  void noticeOnlyForANewerVersion_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("notice");
    QTest::newRow("1.210") << QByteArray("1.210") << true;
    QTest::newRow("1.205") << QByteArray("1.205") << false;
    QTest::newRow("1.200") << QByteArray("1.200") << false;
  }
  void noticeOnlyForANewerVersion() {
    QFETCH(QByteArray, version);
    QFETCH(bool, notice);
    // Hold keeps its default false, so the answer closes the connection.
    FServer->Answers["/update.ini"] = {UpdateFile(version), -1};
    Start();
    QCOMPARE(NoticeShown(), notice);
    // The version is stored even when it is not newer.
    QCOMPARE(QString::fromStdString(FForm->UpdInfo.NetVersion), QString::fromLatin1(version));
    // Exactly one query per start, whatever the answer.
    QCOMPARE(FServer->Requests.size(), 1);
    const QByteArray head = FServer->Requests.first();
    QVERIFY(head.startsWith("GET /update.ini HTTP/1.1\r\n"));
    // Each header must appear in the head with its CR LF ending.
    for (const char* header : {"Referer: Rastelle - Update Wizard\r\n", "Accept: */*\r\n", "Cache-Control: no-cache\r\n"})
      QVERIFY2(head.contains(header), header);
  }

  // With the environment variable removed, the UpdateURL setting alone leads the window to the
  // local server.
  void settingNamesTheSiteUnlessTheEnvironmentDoes() {
    FServer->Answers["/update.ini"] = {UpdateFile("1.210"), -1};
    QSettings(SettingsFile(), QSettings::IniFormat).setValue(QStringLiteral("UpdateURL"), FServer->Base());
    qunsetenv("RASTELLE_UPDATE_URL");
    Start();
    QVERIFY(NoticeShown());
    FForm.reset();
    // The environment wins: here it names a place nobody answers at.
    qputenv("RASTELLE_UPDATE_URL", "http://127.0.0.1:1/");
    // The second start must not reach the local server, so the request count stays at the one from
    // the first start.
    Start();
    QVERIFY(!NoticeShown());
    QCOMPARE(FServer->Requests.size(), 1);
  }

  // The server answers 404 to every path here. The window neither shows the notice nor stores a
  // version, and says nothing to the user.
  void failedQueryChangesNothing() {
    Start();  // the server knows no update.ini
    QVERIFY(!NoticeShown());
    QCOMPARE(FForm->UpdInfo.NetVersion, std::string());
    QVERIFY(FDialogs.Shown.empty());
  }

  // The update popup fills its text the first time only. Cancelling closes it, and the notice
  // stays.
  void popupOpensOnceAboveTheNotice() {
    FServer->Answers["/update.ini"] = {UpdateFile("1.210"), -1};
    Start();
    // Switched to English so the info text can be compared with a fixed English sentence.
    FForm->SetLanguage(QStringLiteral("en"));
    FForm->RzLabelUpdateClick();
    auto* popup = Child<QWidget>("AdvSmoothPopupUpdate");
    auto* info = Child<QLabel>("RzLabelUpdateInfo");
    QVERIFY(popup->isVisible());
    // The marquee is hidden while the popup only asks.
    QVERIFY(Child<QWidget>("AdvSmoothWin8MarqueeUpdate")->isHidden());
    QCOMPARE(info->text(), QStringLiteral("The update wizard will now download version 1.210 and replace the "
                                          "installed version 1.205."));
    // The popup's expected place, in global coordinates, follows from a fixed point of the window.
    QCOMPARE(popup->pos(), FForm->mapToGlobal(QPoint(5, 571 - 146 + 45)));
    // Overwriting the text shows whether a second click rebuilds the popup. It must not.
    info->setText(QStringLiteral("unchanged"));
    FForm->RzLabelUpdateClick();
    QCOMPARE(info->text(), QStringLiteral("unchanged"));
    Child<QPushButton>("RzBmpButtonUpdateCancel")->click();
    QVERIFY(!popup->isVisible());
    QVERIFY(NoticeShown());
  }

  // A row gives the installer size, whether the named digest matches, the Content-Length to
  // announce (-1: true size), whether the server has the file, and whether the desktop can open
  // it. It then expects the outcome, the failure texts and whether the file remains.
  void download_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("digestMatches");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("served");
    QTest::addColumn<bool>("canOpen");      // the desktop can start the installer
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QList<int>>("message");  // headline, body, footer of the failure
    QTest::addColumn<bool>("fileStays");
    // Each list holds three LangString indices: headline, body and footer of the failure dialog.
    const QList<int> failed{12, 13, 14}, mismatch{12, 15, 16}, notStarted{18, 17, 19};
    QTest::newRow("verified installer") << 3000 << true << qint64(-1) << true << true << true << QList<int>() << true;
    // Exactly 2200 bytes fails and 2201 passes, so an installer must be longer than 2200 bytes.
    QTest::newRow("exactly 2200 bytes") << 2200 << true << qint64(-1) << true << true << false << failed << true;
    QTest::newRow("2201 bytes") << 2201 << true << qint64(-1) << true << true << true << QList<int>() << true;
    // A digest mismatch is the only failure that removes the downloaded file.
    QTest::newRow("digest differs") << 3000 << false << qint64(-1) << true << true << false << mismatch << false;
    // 5000 announced and 3000 sent: the body falls short and the download fails.
    QTest::newRow("shorter than announced") << 3000 << true << qint64(5000) << true << true << false << failed << true;
    QTest::newRow("not on the server") << 3000 << true << qint64(-1) << false << true << false << failed << true;
    QTest::newRow("installer cannot be started") << 3000 << true << qint64(-1) << true << false << false << notStarted
                                                 << true;
  }
  void download() {
    QFETCH(int, size);
    QFETCH(bool, digestMatches);
    QFETCH(qint64, announced);
    QFETCH(bool, served);
    QFETCH(bool, canOpen);
    QFETCH(bool, installed);
    QFETCH(QList<int>, message);
    QFETCH(bool, fileStays);
    const QByteArray installer = Installer(size);
    // With digestMatches false, the file names the digest of "other", which no installer here has.
    FServer->Answers["/update.ini"] = {UpdateFile("1.210", Digest(digestMatches ? installer : "other")), -1};
    // Without this entry the download path gets the 404 answer.
    if (served) FServer->Answers["/download/rastelleVV.exe"] = {installer, announced};
    FDialogs.CanOpen = canOpen;
    Start();
    QVERIFY(NoticeShown());
    {
      // The 3-byte "old" file lets the last check tell whether the file was replaced or removed.
      QFile old(Target());  // an earlier partial download goes first
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    // Attached before the click so that progress during the download is recorded.
    QSignalSpy progress(Child<THTTPGet>("HTTPGetUpdate"), &THTTPGet::Progress);
    FForm->RzLabelUpdateClick();
    Child<QPushButton>("RzBmpButtonUpdateDownload")->click();
    // Checked right after the click with no waiting, so the test expects the click to return only
    // after the download has ended.
    QVERIFY(FServer->Requests.last().startsWith("GET /download/rastelleVV.exe HTTP/1.1\r\n"));
    QVERIFY(FServer->Requests.last().contains("Referer: Rastelle - Update Wizard\r\n"));
    if (served) {
      // The share received was shown as it came in, up to all of it.
      QVERIFY(!progress.isEmpty());
      // Each Progress signal carries the bytes received and the total. The last one has the
      // received bytes equal to what the server sent.
      QCOMPARE(progress.last().at(0).toLongLong(), qint64(size));
      QCOMPARE(progress.last().at(1).toLongLong(), announced >= 0 ? announced : qint64(size));
    }
    // Success opens the installer through the shell once and asks the window to quit, without any
    // dialog.
    if (installed) {
      QCOMPARE(FDialogs.Opened, QStringList{Target()});
      QCOMPARE(FQuits, 1);
      QVERIFY(FDialogs.Shown.empty());
      return;
    }
    // When the desktop cannot start the installer, the open was still tried once.
    QCOMPARE(FDialogs.Opened.size(), canOpen ? 0 : 1);
    QCOMPARE(FQuits, 0);  // the window stays open and says why
    QCOMPARE(FDialogs.Shown.size(), std::size_t{1});
    QCOMPARE(FDialogs.Shown[0].Headline, FForm->LangString(message[0]));
    // When the installer cannot be started, its path follows the body text, so the user can find
    // the file.
    QCOMPARE(FDialogs.Shown[0].Body, FForm->LangString(message[1]) + (canOpen ? QString() : Target()));
    QCOMPARE(FDialogs.Shown[0].Footer, FForm->LangString(message[2]));
    QVERIFY(!Child<QWidget>("AdvSmoothPopupUpdate")->isVisible());
    QVERIFY(NoticeShown());  // the user may try again
    QCOMPARE(QFile::exists(Target()), fileStays);
    // A remaining file must not be the 3-byte "old" one.
    if (fileStays) QVERIFY(QFileInfo(Target()).size() != 3);
  }

  // The first Progress signal presses Cancel. The popup must close, nothing is opened or shown,
  // the window stays, and the partial file is removed.
  void downloadCanBeCancelled() {
    const QByteArray installer = Installer(3000);
    FServer->Answers["/update.ini"] = {UpdateFile("1.210", Digest(installer)), -1};
    // More is announced than sent, and the connection stays open: the download waits.
    FServer->Answers["/download/rastelleVV.exe"] = {installer, 9000, true};
    Start();
    FForm->RzLabelUpdateClick();
    auto* cancel = Child<QPushButton>("RzBmpButtonUpdateCancel");
    connect(Child<THTTPGet>("HTTPGetUpdate"), &THTTPGet::Progress, this, [&] {
      QVERIFY(cancel->isVisible());  // not covered by the progress display
      cancel->click();
    });
    // Calls the slot directly. With Hold the transfer never completes on its own, so only the
    // cancel ends it.
    FForm->RzBmpButtonUpdateDownloadClick();
    QVERIFY(!Child<QWidget>("AdvSmoothPopupUpdate")->isVisible());
    QVERIFY(FDialogs.Shown.empty());
    QVERIFY(FDialogs.Opened.isEmpty());
    QCOMPARE(FQuits, 0);
    QVERIFY(!QFile::exists(Target()));
  }

  // The update file names no digest. The downloaded installer is removed and never opened, and one
  // dialog reports the failure.
  void installerWithoutDigestIsNeverOpened() {
    const QByteArray installer = Installer(5000);
    FServer->Answers["/update.ini"] = {UpdateFile("1.210"), -1};
    FServer->Answers["/download/rastelleVV.exe"] = {installer, -1};
    Start();
    FForm->RzLabelUpdateClick();
    FForm->RzBmpButtonUpdateDownloadClick();
    QVERIFY(FDialogs.Opened.isEmpty());
    QCOMPARE(FDialogs.Shown.size(), std::size_t{1});
    QVERIFY(!QFile::exists(Target()));
  }
};

// Creates the application object and runs every private slot. The .moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UpdateCheckTest)
#include "UpdateCheckTest.moc"
