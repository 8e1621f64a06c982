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

} // namespace

QString TSQLConnection::OdbcConnectionString() const
{
    const QString database = params_.Values(QStringLiteral("DataBase"));
    const QString user = params_.Values(QStringLiteral("User_Name"));
    const QString password = params_.Values(QStringLiteral("Password"));
    if (database.contains(QLatin1Char('=')))
        return WithCredentials(database, user, password);
    if (database.isEmpty())
        return QString();
    return OdbcText::DsnConnection(database, user, password);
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
