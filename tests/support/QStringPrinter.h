#pragma once
// Readable QString values in assertion messages, line breaks and tabs shown as
// escapes so that texts differing only in them can be told apart.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown = text;
    shown.replace(QChar(u'\\'), "\\\\").replace('\r', "\\r").replace('\n', "\\n").replace('\t', "\\t");
    *os << '"' << shown.toStdString() << '"';
}
