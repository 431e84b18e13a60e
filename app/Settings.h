#pragma once
// The per-user settings: an INI file standing in for the registry key. Each access
// opens the file, reads or writes one value and closes it again, so values are on disk
// the moment they are used.
#include <QString>
#include <optional>

namespace rastelle::app {

class TAppSettings {
 public:
  explicit TAppSettings(QString FileName) : FFileName(std::move(FileName)) {}
  const QString& FileName() const { return FFileName; }

  std::optional<QString> ReadString(const QString& Name) const;
  std::optional<int> ReadInteger(const QString& Name) const;
  void WriteString(const QString& Name, const QString& Value) const;
  void WriteInteger(const QString& Name, int Value) const;

 private:
  QString FFileName;
};

// The file QSettings uses for organisation "Norvek", application "Rastelle" (user scope).
QString DefaultSettingsFile();

}  // namespace rastelle::app
