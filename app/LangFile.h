#pragma once
// Reading the language files: INI files beside the executable with one section per form.
// Values wrapped in "<" and ">" are unwrapped; an empty value counts as missing.
#include <QHash>
#include <QString>

namespace rastelle::app {

// "<Hallo>" gives "Hallo", "<>" gives "", "<" and "<a" stay as they are.
QString UnwrapLangValue(const QString& Value);

// The keys of one section of a language file (UTF-8), unwrapped, empty values left out.
// A missing file reads as a file without keys.
QHash<QString, QString> LoadLangSection(const QString& FileName, const QString& Section);

}  // namespace rastelle::app
