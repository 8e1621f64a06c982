// SQL literals of the query object, keyed on its engine kind at each call.
#include "db/ImpQuery.h"

#include "db/SqlDialect.h"
#include "db/YmdText.h"
#include "platform/FormatSettings.h"

QString TImpQuery::fecha_sql(TDateTime f) const
{
    return SqlDialect::fecha_sql(TDriver, f);
}

QString TImpQuery::bool_sql(bool valor) const
{
    return SqlDialect::bool_sql(TDriver, valor);
}

QString TImpQuery::DoubleDef() const
{
    return SqlDialect::DoubleDef(TDriver);
}

// ReplaceQuote and btrim are kept for callers; quotes are always doubled and
// nothing is trimmed.
QString TImpQuery::StrQuoted(const QString& s, bool ReplaceQuote, bool btrim) const
{
    Q_UNUSED(ReplaceQuote);
    Q_UNUSED(btrim);
    return SqlDialect::StrQuoted(TDriver, s);
}

// The digits are read as year, month and day whatever the locale writes dates
// like; the short date format is still set, as callers elsewhere rely on it.
TDateTime TImpQuery::strYYYYMMDDtodate(const QString& s) const
{
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    TDateTime value = 0;
    return YmdText::TryRead(s, value) ? value : 0;
}
