/*
 * Reads and writes single named values in an INI file at the path given to the constructor. Each
 * call builds its own QSettings on that file, so no object stays open between calls.
 */
#include "app/Settings.h"

#include <QSettings>

namespace rastelle::app {

std::optional<QString> TAppSettings::ReadString(const QString& Name) const {
  QSettings s(FFileName, QSettings::IniFormat);
  if (!s.contains(Name)) return std::nullopt;
  return s.value(Name).toString();
}

std::optional<int> TAppSettings::ReadInteger(const QString& Name) const {
  QSettings s(FFileName, QSettings::IniFormat);
  if (!s.contains(Name)) return std::nullopt;
  bool ok = false;
  const int value = s.value(Name).toInt(&ok);
  // A stored value that is not a valid integer counts as missing, the same as an absent name.
  if (!ok) return std::nullopt;
  return value;
}

void TAppSettings::WriteString(const QString& Name, const QString& Value) const {
  QSettings s(FFileName, QSettings::IniFormat);
  // The QSettings object writes the value back to the file when it is destroyed at the end of this
  // call.
  s.setValue(Name, Value);
}

void TAppSettings::WriteInteger(const QString& Name, int Value) const {
  QSettings s(FFileName, QSettings::IniFormat);
  s.setValue(Name, Value);
}

QString DefaultSettingsFile() {
  // A temporary QSettings is built only to ask for the path Qt would use. Nothing is read or
  // written here.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Norvek"), QStringLiteral("Rastelle"))
      .fileName();
}

}  // namespace rastelle::app
