#include "platform/OdbcConnection.h"

#include "platform/AccessDatabaseFile.h"

namespace {
bool NameMatches(const QString& line, const QString& name)
{
    return line.size() > name.size() && line[name.size()] == QLatin1Char('=')
        && line.startsWith(name, Qt::CaseInsensitive);
}
} // namespace

QString TParamList::Values(const QString& name) const
{
    for (const QString& line : *this)
        if (NameMatches(line, name))
            return line.mid(name.size() + 1);
    return QString();
}

void TParamList::SetValues(const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (!NameMatches(at(i), name))
            continue;
        if (value.isEmpty())
            removeAt(i);
        else
            (*this)[i] = name + QLatin1Char('=') + value;
        return;
    }
    if (!value.isEmpty())
        append(name + QLatin1Char('=') + value);
}

namespace OdbcText {

QString Value(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
        && !value.contains(QLatin1Char('}')) && !value.startsWith(QLatin1Char(' '))
        && !value.endsWith(QLatin1Char(' '));
    if (plain)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

QString DsnConnection(const QString& dsn, const QString& user, const QString& password)
{
    QString text = QStringLiteral("DSN=") + Value(dsn);
    if (!user.isEmpty())
        text += QStringLiteral(";UID=") + Value(user);
    if (!password.isEmpty())
        text += QStringLiteral(";PWD=") + Value(password);
    return text;
}

QString AccessFileConnection(const QString& file)
{
    return QStringLiteral("DRIVER={MDBTools};DBQ=") + Value(file);
}

} // namespace OdbcText

OdbcTarget OdbcTarget::FromDataSource(const QString& dsn, const QString& user, const QString& password)
{
    return OdbcTarget{OdbcText::DsnConnection(dsn, user, password), dsn, user, password, QString()};
}

OdbcTarget OdbcTarget::FromAccessFile(const QString& file)
{
    return OdbcTarget{OdbcText::AccessFileConnection(file), QString(), QString(), QString(), file};
}

OdbcTarget OdbcTarget::FromString(const QString& connectionString)
{
    return OdbcTarget{connectionString, QString(), QString(), QString(), QString()};
}

TOdbcConnectionBase::~TOdbcConnectionBase()
{
    // Closing never throws: an open transaction is rolled back by the driver
    // when the connection ends.
    handle_.Close();
}

void TOdbcConnectionBase::SetConnected(bool value)
{
    // Opening an open connection whose settings changed since it opened goes
    // to the new place: it is closed and opened again.
    if (value && Connected() && Target() != openedWith_)
        SetConnected(false);
    if (value == Connected())
        return;
    if (!value) {
        if (inTransaction_) {
            try {
                handle_.Rollback();
            } catch (const Odbc::Error&) {
                // The connection is going away; the server drops the transaction.
            }
            inTransaction_ = false;
        }
        handle_.Close();
        return;
    }
    openedWith_ = Target();
    if (openedWith_.IsDataSource()) {
        // Some drivers (SQLite's) split a connection string at every ";", braces
        // or not: a user or password must never reach them inside one.
        handle_.OpenDataSource(openedWith_.Dsn, openedWith_.User, openedWith_.Password);
    } else if (openedWith_.IsAccessFile()) {
        AccessDatabaseFile::CheckIsAccessDatabase(openedWith_.AccessFile);
        // The MDB Tools driver has only 8-bit entry points: the path must reach
        // it as the file name's own bytes.
        handle_.Open(openedWith_.Text, Odbc::ConnectionText::Utf8);
    } else {
        handle_.Open(openedWith_.Text);
    }
    try {
        AfterConnect();
    } catch (...) {
        handle_.Close();
        throw;
    }
}

void TOdbcConnectionBase::CheckConnected() const
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("%1: connection is not open")
                                 .arg(Name().isEmpty() ? QStringLiteral("Connection") : Name()));
}

Odbc::Connection& TOdbcConnectionBase::Handle()
{
    CheckConnected();
    return handle_;
}

void TOdbcConnectionBase::StartTransaction()
{
    CheckConnected();
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    handle_.SetAutoCommit(false);
    inTransaction_ = true;
}

void TOdbcConnectionBase::Commit()
{
    CheckConnected();
    if (!inTransaction_)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    handle_.Commit();
    inTransaction_ = false;
    handle_.SetAutoCommit(true);
}

void TOdbcConnectionBase::Rollback()
{
    CheckConnected();
    if (!inTransaction_)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    handle_.Rollback();
    inTransaction_ = false;
    handle_.SetAutoCommit(true);
}

void TOdbcConnectionBase::GetTableNames(QStringList& list, bool systemTables)
{
    CheckConnected();
    list = handle_.TableNames(systemTables);
}
