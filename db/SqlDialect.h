#pragma once
// SQL literals in the dialect of a database engine, keyed on the engine kind
// ("ACCESS", "INTERBASE", "SYBASE", "SQLSERVER", "ORACLE", "MYSQL", "DBF",
// "PARADOX", "DEFAULT" or empty), compared exactly and case-sensitively.
#include "platform/TDateTime.h"

#include <QString>

namespace SqlDialect {

// A date-time literal; empty for an engine without one. The separators are always
// "/" and ":", whatever the locale, so the engine reads what was meant.
QString fecha_sql(const QString& engine, TDateTime f);
QString bool_sql(const QString& engine, bool valor);
QString DoubleDef(const QString& engine);
// s between single quotes, inner single quotes doubled; Access gets " " for "".
QString StrQuoted(const QString& engine, const QString& s);

} // namespace SqlDialect
