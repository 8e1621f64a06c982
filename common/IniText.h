#pragma once
// Reading an INI file as lines, in the encoding its byte-order mark names (UTF-8,
// UTF-16 little or big endian), else in the Windows ANSI code page.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace IniText {

QString Decode(const QByteArray& bytes);
// Lines end at CR LF, LF or CR; a line break at the end starts no further line.
QStringList SplitLines(const QString& text);
// Raises EFileError when the file cannot be read.
QStringList ReadLines(const QString& path);

} // namespace IniText
