/*
 * Checks and prepares the paths a user typed before a run. ExpandHome turns a leading home sign
 * into the home folder, and the checks that need it work on the expanded path. PrepareOutputFolder
 * returns 0 or a system error number, and SystemReason maps that number to a text from the
 * language table.
 */
#include "app/OutputPaths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "app/MessageIndex.h"

namespace rastelle::app {

QString ExpandHome(const QString& Path) {
  // Only a lone "~" or a "~/" prefix is expanded, so a form such as "~name" stays as typed.
  if (Path == u'~') return QDir::homePath();
  if (Path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + Path.mid(1);
  return Path;
}

bool IsAbsoluteTarget(const QString& Path) { return QDir::isAbsolutePath(ExpandHome(Path)); }

QString WithPdfExtension(const QString& FileName) {
  return FileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? FileName : FileName + QStringLiteral(".pdf");
}

int PrepareOutputFolder(const QString& Folder) {
  const std::filesystem::path folder(QFile::encodeName(Folder).toStdString());
  std::error_code ec;
  // An error from the check itself is not returned. The folder is then simply created, and that
  // step reports any error.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.value();
  }
  // Only a real file written and removed proves the folder takes files. mkstemp replaces the six X
  // with a unique suffix, so no existing file is overwritten.
  std::string probe = (folder / ".rastelle-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

QString SystemReason(int Errno, const std::array<QString, 61>& LangStrings) {
  int index = 0;
  switch (Errno) {
    case EACCES:
    case EPERM: index = msg::kReasonAccess; break;
    case ENOSPC:
    case EDQUOT: index = msg::kReasonNoSpace; break;
    case EROFS: index = msg::kReasonReadOnly; break;
    case ENOENT:
    case ENOTDIR: index = msg::kReasonNoFolder; break;
    case ENAMETOOLONG: index = msg::kReasonNameTooLong; break;
    // An error number without its own text gets the generic reason followed by the number.
    default: return LangStrings[msg::kReasonSystem] + QString::number(Errno);
  }
  return LangStrings[static_cast<std::size_t>(index)];
}

}  // namespace rastelle::app
