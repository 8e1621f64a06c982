#pragma once
// The system's own trimming and upper-casing, which differ from Qt's: only the
// characters up to U+0020 are blanks, and only "a" to "z" change case.
#include <QString>

namespace TextRules {

QString Trim(const QString& s);
QString UpperAscii(const QString& s);

} // namespace TextRules
