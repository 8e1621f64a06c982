/*
 * Trim moves two indexes inward past code units at or below U+0020: "  ab\t" becomes "ab", and all
 * blanks give an empty string.
 */
#include "platform/TextRules.h"

namespace TextRules {

QString Trim(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && s.at(last - 1).unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

QString UpperAscii(const QString& s)
{
    QString result = s;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 0x20);
    }
    return result;
}

} // namespace TextRules
