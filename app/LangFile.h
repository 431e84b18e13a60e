#pragma once
// The language files: INI files beside the executable with one section per form, read
// and written as UTF-8. Values wrapped in "<" and ">" keep spaces at their ends.
#include <QString>
#include <optional>

namespace rastelle::app {

// "<Hallo>" gives "Hallo", "<>" gives "", "<" and "<a" stay as they are.
QString UnwrapLangValue(const QString& Value);

// The raw value of a key, empty when the key is there without a value; nothing when the
// file, the section or the key is missing. A file too large to be a language file reads
// as a file without keys.
std::optional<QString> ReadLangValue(const QString& FileName, const QString& Section, const QString& Key);

// Writes the key into the file, creating the file or section when missing; other lines
// stay as they are. False when the file cannot be written.
bool WriteLangValue(const QString& FileName, const QString& Section, const QString& Key, const QString& Value);

}  // namespace rastelle::app
