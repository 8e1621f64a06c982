// The process's ODBC environment, its list of data sources, and connections.
#include "platform/OdbcInternal.h"

#include <QStringDecoder>

#include <mutex>

namespace Odbc {

Environment::Environment()
{
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_)))
        throw Error(QStringLiteral("HY001"), 0, QStringLiteral("Cannot allocate an ODBC environment"));
    SQLRETURN rc = SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(rc)) {
        Error error = Diagnose(SQL_HANDLE_ENV, handle_, "SQLSetEnvAttr");
        SQLFreeHandle(SQL_HANDLE_ENV, handle_);
        throw error;
    }
}

Environment::~Environment()
{
    SQLFreeHandle(SQL_HANDLE_ENV, handle_);
}

std::shared_ptr<Environment> Environment::Shared()
{
    static std::mutex mutex;
    static std::weak_ptr<Environment> shared;
    std::lock_guard<std::mutex> lock(mutex);
    auto environment = shared.lock();
    if (!environment) {
        environment = std::make_shared<Environment>();
        shared = environment;
    }
    return environment;
}

namespace {
// Text of odbc.ini: UTF-8, or, where its bytes are no UTF-8 (a file written in
// Latin-1 by an older editor), one letter per byte.
QString FromIni(const SQLCHAR* text, SQLSMALLINT length, std::size_t room)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(text), qMin<qsizetype>(length, qsizetype(room) - 1));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : decoded;
}
} // namespace

std::vector<DataSource> DataSources(DataSourceScope scope)
{
    auto environment = Environment::Shared();
    std::vector<DataSource> sources;
    SQLUSMALLINT direction = scope == DataSourceScope::User ? SQL_FETCH_FIRST_USER : SQL_FETCH_FIRST_SYSTEM;
    for (;;) {
        // The 8-bit call gives the names as odbc.ini holds them; the wide one
        // widens each of their bytes into a character of its own.
        SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
        SQLCHAR description[1024];
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        SQLRETURN rc = SQLDataSources(environment->Handle(), direction, name, SQLSMALLINT(std::size(name)),
                                      &nameLength, description, SQLSMALLINT(std::size(description)),
                                      &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_ENV, environment->Handle(), "SQLDataSources");
        sources.push_back({FromIni(name, nameLength, std::size(name)),
                           FromIni(description, descriptionLength, std::size(description))});
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

// ---------------------------------------------------------------- Connection

void ConnectionState::ReleaseStatements() noexcept
{
    for (StatementState* statement : statements) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement->handle);
        statement->handle = SQL_NULL_HSTMT;
        statement->owner = nullptr;
    }
    statements.clear();
}

Connection::Impl::~Impl()
{
    Disconnect();
    if (handle != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
}

void Connection::Impl::Allocate()
{
    if (handle != SQL_NULL_HDBC)
        return;
    if (!environment)
        environment = Environment::Shared();
    Odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, environment->Handle(), &handle), SQL_HANDLE_ENV,
                environment->Handle(), "SQLAllocHandle");
}

void Connection::Impl::Disconnect() noexcept
{
    ReleaseStatements();
    // A driver refuses to disconnect inside a transaction (25000); what was
    // not committed is rolled back, as closing a connection means.
    if (open && !Succeeded(SQLDisconnect(handle))) {
        SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
        SQLDisconnect(handle);
    }
    open = false;
}

void Connection::Impl::CheckOpen() const
{
    if (!open)
        throw EDatabaseError(QStringLiteral("The connection is not open"));
}

QString Connection::Impl::InfoText(SQLUSMALLINT type) const
{
    CheckOpen();
    SQLWCHAR text[512];
    SQLSMALLINT length = 0;
    Check(SQLGetInfoW(handle, type, text, sizeof(text), &length), "SQLGetInfo");
    return FromWide(text, qMin<qsizetype>(length / SQLSMALLINT(sizeof(SQLWCHAR)), std::size(text) - 1));
}

namespace {
SQLRETURN DriverConnect(SQLHDBC handle, const QString& connectionString, ConnectionText form)
{
    if (form == ConnectionText::Utf8) {
        QByteArray text = connectionString.toUtf8();
        SQLCHAR completed[4096];
        SQLSMALLINT completedLength = 0;
        return SQLDriverConnect(handle, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()),
                                completed, SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
    }
    SQLWCHAR completed[2048];
    SQLSMALLINT completedLength = 0;
    return SQLDriverConnectW(handle, nullptr, const_cast<SQLWCHAR*>(ToWide(connectionString)),
                             SQLSMALLINT(connectionString.size()), completed, SQLSMALLINT(std::size(completed)),
                             &completedLength, SQL_DRIVER_NOPROMPT);
}

// An empty user or password is passed as none, so that the data source's own
// setting (if any) holds, as when a connection string leaves out UID or PWD.
SQLCHAR* Utf8OrNull(QByteArray& text)
{
    return text.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(text.data());
}
} // namespace

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() = default;
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;

void Connection::Open(const QString& connectionString, ConnectionText form)
{
    Close();
    d->Allocate();
    d->Check(DriverConnect(d->handle, connectionString, form), "SQLDriverConnect");
    d->open = true;
    SetUpSession(form);
}

void Connection::OpenDataSource(const QString& dsn, const QString& user, const QString& password)
{
    Close();
    d->Allocate();
    // The driver manager looks the name up in odbc.ini, which is UTF-8. Its
    // wide call turns the name into bytes one character at a time before it
    // knows any character set, so a name with an accent is never found there;
    // the 8-bit call takes the name's own bytes.
    QByteArray userText = user.toUtf8(), passwordText = password.toUtf8();
    auto connect = [&](QByteArray name) {
        return SQLConnect(d->handle, reinterpret_cast<SQLCHAR*>(name.data()), SQLSMALLINT(name.size()),
                          Utf8OrNull(userText), SQLSMALLINT(userText.size()), Utf8OrNull(passwordText),
                          SQLSMALLINT(passwordText.size()));
    };
    SQLRETURN rc = connect(dsn.toUtf8());
    // A name that odbc.ini holds in Latin-1 (see FromIni) is found by its bytes there.
    const QByteArray latin1 = dsn.toLatin1();
    if (!Succeeded(rc) && QString::fromLatin1(latin1) == dsn && latin1 != dsn.toUtf8()
        && Diagnose(SQL_HANDLE_DBC, d->handle, "SQLConnect").SqlState() == QLatin1String("IM002"))
        rc = connect(latin1);
    d->Check(rc, "SQLConnect");
    d->open = true;
    // Only the opening went through the 8-bit call: statements and texts go on
    // as with any other connection.
    SetUpSession(ConnectionText::Wide);
}

void Connection::SetUpSession(ConnectionText form)
{
    // SQLite keeps its text in UTF-8, and its driver here has only the 8-bit
    // functions, which take and give that text as it is; so does a driver
    // opened through the 8-bit call, whose statements would otherwise depend
    // on the locale's character set.
    // A driver that cannot name its engine is taken as one of the others.
    try {
        d->utf8Driver = form == ConnectionText::Utf8
            || DbmsName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    } catch (const Error&) {
        d->utf8Driver = form == ConnectionText::Utf8;
    }
    // A connection whose session could not be set up is not handed out, nor left open.
    try {
        ReadBackslashesLiterally();
    } catch (...) {
        Close();
        throw;
    }
}

// The system writes string literals the standard way, doubling single quotes
// only. MySQL and MariaDB would otherwise read a backslash in a literal as an
// escape, so a value ending in "\" breaks the statement and "\'" ends the
// literal early, letting the rest of the value run as SQL.
void Connection::ReadBackslashesLiterally()
{
    const QString dbms = DbmsName();
    if (!dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)
        && !dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return;
    Statement statement(*this);
    statement.ExecDirect(
        QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"));
}

void Connection::Close() noexcept
{
    if (d)
        d->Disconnect();
}

bool Connection::IsOpen() const
{
    return d && d->open;
}

bool Connection::TrySetIsolationLevel(IsolationLevel level)
{
    d->CheckOpen();
    static const SQLULEN levels[] = {SQL_TXN_READ_UNCOMMITTED, SQL_TXN_READ_COMMITTED,
                                     SQL_TXN_REPEATABLE_READ, SQL_TXN_SERIALIZABLE};
    SQLRETURN rc = SQLSetConnectAttrW(d->handle, SQL_ATTR_TXN_ISOLATION,
                                      reinterpret_cast<SQLPOINTER>(levels[int(level)]), 0);
    return Succeeded(rc);
}

void Connection::SetAutoCommit(bool on)
{
    d->CheckOpen();
    SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    d->Check(SQLSetConnectAttrW(d->handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
             "SQLSetConnectAttr");
}

void Connection::Commit()
{
    d->CheckOpen();
    d->Check(SQLEndTran(SQL_HANDLE_DBC, d->handle, SQL_COMMIT), "SQLEndTran");
}

void Connection::Rollback()
{
    d->CheckOpen();
    d->Check(SQLEndTran(SQL_HANDLE_DBC, d->handle, SQL_ROLLBACK), "SQLEndTran");
}

QStringList Connection::TableNames(bool includeSystem, bool includeViews)
{
    QString types = QStringLiteral("TABLE");
    if (includeViews)
        types += QStringLiteral(",VIEW");
    if (includeSystem)
        types += QStringLiteral(",SYSTEM TABLE");
    // Without a catalog MariaDB lists every database on the server, its own
    // "mysql" tables among them; the database in use is what is meant.
    const QString catalog = CurrentCatalog();
    // SQLite reserves names beginning "sqlite_" for its own tables, yet its
    // driver reports them as ordinary tables.
    const bool sqlite = DbmsName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    Statement statement(*this);
    statement.Tables(catalog, types);
    QStringList names;
    QString name, type;
    while (statement.Fetch()) {
        statement.GetText(2, name);
        statement.GetText(3, type);
        // Some drivers ignore the type filter; apply it here as well.
        const bool system = type.startsWith(QLatin1String("SYSTEM"), Qt::CaseInsensitive)
            || (sqlite && name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive));
        if (system && !includeSystem)
            continue;
        if (type.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0 && !includeViews)
            continue;
        names << name;
    }
    return names;
}

QString Connection::DriverName() const
{
    return d->InfoText(SQL_DRIVER_NAME);
}

QString Connection::DbmsName() const
{
    return d->InfoText(SQL_DBMS_NAME);
}

QString Connection::CurrentCatalog() const
{
    d->CheckOpen();
    SQLWCHAR text[512];
    SQLINTEGER length = 0;
    SQLRETURN rc = SQLGetConnectAttrW(d->handle, SQL_ATTR_CURRENT_CATALOG, text, sizeof(text), &length);
    // Drivers without catalogs answer that the attribute is not supported.
    if (!Succeeded(rc))
        return QString();
    return FromWide(text, qMin<qsizetype>(length / SQLINTEGER(sizeof(SQLWCHAR)), std::size(text) - 1));
}

} // namespace Odbc
