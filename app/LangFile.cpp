#include "app/LangFile.h"

#include <QFile>
#include <QStringDecoder>

namespace rastelle::app {

QString UnwrapLangValue(const QString& Value) {
  if (Value.size() > 1 && Value.front() == u'<' && Value.back() == u'>') return Value.mid(1, Value.size() - 2);
  return Value;
}

QHash<QString, QString> LoadLangSection(const QString& FileName, const QString& Section) {
  QHash<QString, QString> keys;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return keys;
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  bool inSection = false;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      inSection = line.endsWith(u']') && line.mid(1, line.size() - 2).trimmed().compare(Section, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection) continue;
    const auto eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed().toString();
    const QString raw = line.mid(eq + 1).trimmed().toString();
    // The first occurrence wins, as with the profile functions; an empty value counts as
    // missing, while "<>" is a deliberately empty text.
    if (!raw.isEmpty() && !keys.contains(key)) keys.insert(key, UnwrapLangValue(raw));
  }
  return keys;
}

}  // namespace rastelle::app
