/*
 * Writes dates, booleans, the double type and strings as SQL text for the engine kind named by the
 * first argument; fecha_sql and bool_sql give an empty string for a kind they do not list. Dates
 * are built from zero-padded numeric parts, so no locale setting enters.
 */
#include "db/SqlDialect.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace SqlDialect {

namespace {

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Whole seconds only; the fraction of a second is dropped.
QString TimeText(TDateTime f)
{
    const QTime time = DateTimeConv::ToQTime(f);
    return TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()) + u':' + TwoDigits(time.second());
}

QString Quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

// Access takes a date as its day number: ten decimals, "." as decimal point.
QString AccessDayNumber(TDateTime f)
{
    // QString::number ignores the locale, so 45000.25 gives "45000.2500000000", left unquoted.
    return QString::number(f, 'f', 10);
}

} // namespace

QString fecha_sql(const QString& engine, TDateTime f)
{
    // A nonzero day fraction adds the time for InterBase, SQL Server and Oracle; at midnight it is
    // left out.
    const bool hasTime = f - std::trunc(f) != 0;
    const QDate date = DateTimeConv::ToQDate(f);
    const QString year = QString::number(date.year()).rightJustified(4, u'0');
    const QString month = TwoDigits(date.month());
    const QString day = TwoDigits(date.day());

    if (engine == u"INTERBASE" || engine == u"SQLSERVER") {
        const QString text = month + u'/' + day + u'/' + year;
        return Quoted(hasTime ? text + u' ' + TimeText(f) : text);
    }
    if (engine == u"ORACLE") {
        // Only the last two year digits: 2024 gives "24".
        const QString text = day + u'/' + month + u'/' + TwoDigits(date.year() % 100);
        return Quoted(hasTime ? text + u' ' + TimeText(f) : text);
    }
    if (engine == u"MYSQL" || engine == u"SYBASE")
        return Quoted(year + u'-' + month + u'-' + day + u' ' + TimeText(f));
    if (engine == u"ACCESS")
        return AccessDayNumber(f);
    return QString();
}

QString bool_sql(const QString& engine, bool valor)
{
    if (engine == u"INTERBASE" || engine == u"SQLSERVER" || engine == u"ORACLE" || engine == u"MYSQL")
        return valor ? QStringLiteral("'T'") : QStringLiteral("'F'");
    if (engine == u"DEFAULT")
        return valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (engine == u"ACCESS")
        return valor ? QStringLiteral("-1") : QStringLiteral("0");
    return QString();
}

QString DoubleDef(const QString& engine)
{
    return engine == u"ACCESS" ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION");
}

QString StrQuoted(const QString& engine, const QString& s)
{
    QString text = s;
    if (text.isEmpty() && engine == u"ACCESS")
        text = QStringLiteral(" ");
    // Each single quote is doubled, so it's becomes 'it''s'.
    text.replace(u'\'', QStringLiteral("''"));
    return Quoted(text);
}

} // namespace SqlDialect
