#include "app/LangFile.h"

#include <QFile>
#include <QSaveFile>

#include "app/IniText.h"
#include "platform/Limits.h"

namespace rastelle::app {

namespace {

// A missing file is a file without keys; nothing when the file is there but cannot be
// read or is too large, so that writing never replaces a file it could not read.
std::optional<TIniText> LoadIni(const QString& FileName) {
  QFile file(FileName);
  if (!file.exists()) return TIniText::Parse({});
  if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) > limits::kMaxLangFileBytes)
    return std::nullopt;
  const QByteArray bytes = file.read(file.size());  // read(n) reserves n bytes up front
  return TIniText::Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

QString UnwrapLangValue(const QString& Value) {
  if (Value.size() > 1 && Value.front() == u'<' && Value.back() == u'>') return Value.mid(1, Value.size() - 2);
  return Value;
}

std::optional<QString> ReadLangValue(const QString& FileName, const QString& Section, const QString& Key) {
  const auto ini = LoadIni(FileName);
  const auto value = ini ? ini->Read(Section.toStdString(), Key.toStdString()) : std::nullopt;
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

bool WriteLangValue(const QString& FileName, const QString& Section, const QString& Key, const QString& Value) {
  auto ini = LoadIni(FileName);
  if (!ini) return false;
  ini->Write(Section.toStdString(), Key.toStdString(), Value.toStdString());
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const std::string text = ini->Text();
  file.write(text.data(), static_cast<qint64>(text.size()));
  return file.commit();
}

}  // namespace rastelle::app
