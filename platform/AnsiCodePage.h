#pragma once
// The ANSI code page of the system is Windows-1252. Text leaves the program in it
// (report file, remote request, posted string lists) and enters from it (HTTP
// bodies, INI files without a byte-order mark).
#include <QByteArray>
#include <QString>

namespace AnsiCodePage {

// Characters that Windows-1252 lacks are transliterated ("Ł" to "L"), else "?".
// The result does not depend on the user's locale.
QByteArray Encode(const QString& text);
// The text as it reads back after Encode: each character that the code page
// lacks replaced by what Encode writes for it. Text that the code page holds
// whole comes back as it is.
QString AsWritten(const QString& text);
// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined map to the C1 control of the same code, as Windows does.
QString Decode(const QByteArray& bytes);

} // namespace AnsiCodePage
