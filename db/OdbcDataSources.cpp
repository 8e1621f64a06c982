#include "db/OdbcDataSources.h"

#include "platform/TextRules.h"
#include "platform/Odbc.h"

namespace OdbcDataSources {

namespace {

// The description of the first data source of the scope named like wantedUpper.
QString FindIn(Odbc::DataSourceScope scope, const QString& wantedUpper)
{
    for (const Odbc::DataSource& source : Odbc::DataSources(scope)) {
        if (TextRules::UpperAscii(source.Name) == wantedUpper)
            return source.Description;
    }
    return QString();
}

} // namespace

QString DriverDescription(const QString& dsn)
{
    if (dsn.isEmpty())
        return QString();
    const QString wanted = TextRules::UpperAscii(dsn);
    const QString user = FindIn(Odbc::DataSourceScope::User, wanted);
    if (!user.isEmpty())
        return user;
    return FindIn(Odbc::DataSourceScope::System, wanted);
}

} // namespace OdbcDataSources
