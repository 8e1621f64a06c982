#include "platform/DbExpress.h"

namespace {

// A DataBase value that names keys (holds "=") is a connection string already.
QString WithCredentials(const QString& connection, const QString& user, const QString& password)
{
    QString text = connection;
    const bool namesUser = text.contains(QLatin1String("UID="), Qt::CaseInsensitive);
    const bool namesPassword = text.contains(QLatin1String("PWD="), Qt::CaseInsensitive);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    if (!namesUser && !user.isEmpty())
        text += QStringLiteral("UID=") + OdbcText::Value(user) + QLatin1Char(';');
    if (!namesPassword && !password.isEmpty())
        text += QStringLiteral("PWD=") + OdbcText::Value(password) + QLatin1Char(';');
    return text;
}

// The data source that a DataBase value made by DataSourceDatabase names
// ("DSN=" and one ODBC value, nothing else); empty for any other value.
QString SoleDataSource(const QString& database)
{
    const QString prefix = QStringLiteral("DSN=");
    if (!database.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    const QString value = database.mid(prefix.size());
    QString dsn = value;
    if (dsn.size() >= 2 && dsn.startsWith(QLatin1Char('{')) && dsn.endsWith(QLatin1Char('}')))
        dsn = dsn.mid(1, dsn.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    // Only a value that reads back as it was written names one data source.
    return value == OdbcText::Value(dsn) ? dsn : QString();
}

} // namespace

OdbcTarget TSQLConnection::Target() const
{
    const QString database = params_.Values(QStringLiteral("DataBase"));
    const QString user = params_.Values(QStringLiteral("User_Name"));
    const QString password = params_.Values(QStringLiteral("Password"));
    if (database.isEmpty())
        return OdbcTarget::FromString(QString());
    if (!database.contains(QLatin1Char('=')))
        return OdbcTarget::FromDataSource(database, user, password);
    const QString text = WithCredentials(database, user, password);
    const QString dsn = SoleDataSource(database);
    if (dsn.isEmpty())
        return OdbcTarget::FromString(text);
    // Opened by name like any data source; the text stays as the connection
    // string form shows it.
    OdbcTarget target = OdbcTarget::FromDataSource(dsn, user, password);
    target.Text = text;
    return target;
}

QString TSQLConnection::DataSourceDatabase(const QString& dsn)
{
    if (!dsn.contains(QLatin1Char('=')))
        return dsn;
    return QStringLiteral("DSN=") + OdbcText::Value(dsn);
}

void TSQLConnection::AfterConnect()
{
    const QString level = params_.Values(QStringLiteral("IsolationLevel"));
    if (level.compare(QLatin1String("ReadCommitted"), Qt::CaseInsensitive) == 0)
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::ReadCommitted);
    else if (level.compare(QLatin1String("RepeatableRead"), Qt::CaseInsensitive) == 0)
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::RepeatableRead);
    else if (level.compare(QLatin1String("DirtyRead"), Qt::CaseInsensitive) == 0)
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::ReadUncommitted);
}

Odbc::Connection& TSQLQuery::OdbcHandle()
{
    if (!connection_)
        RaiseError(QStringLiteral("No SQLConnection assigned"));
    return connection_->Handle();
}
