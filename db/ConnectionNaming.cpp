/*
 * Builds the default name one character at a time; the leading "_" keeps a name from starting with
 * a digit: "2024 data" gives "_2024_data".
 */
#include "db/ConnectionNaming.h"

namespace ConnectionNaming {

namespace {

bool IsIdentifierCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace

QString DefaultName(const QString& alias)
{
    QString name = QStringLiteral("_") + alias;
    for (QChar& c : name) {
        if (!IsIdentifierCharacter(c))
            c = u'_';
    }
    return name;
}

} // namespace ConnectionNaming
