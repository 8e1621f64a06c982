#include "platform/Odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <mutex>

namespace Odbc {

Error::Error(const QString& sqlState, int nativeError, const QString& driverMessage)
    : EDatabaseError(driverMessage), sqlState_(sqlState), nativeError_(nativeError)
{
}

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit wide characters");

QString FromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

const SQLWCHAR* ToWide(const QString& text)
{
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Collects every diagnostic record of a handle into one error.
Error Diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    QString state;
    int native = 0;
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER nativeError = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, sqlState, &nativeError, text,
                                      SQLSMALLINT(std::size(text)), &length);
        if (!Succeeded(rc))
            break;
        if (record == 1) {
            state = FromWide(sqlState, 5);
            native = nativeError;
        }
        messages << FromWide(text, qMin<qsizetype>(length, std::size(text) - 1));
    }
    if (messages.isEmpty())
        return Error(QStringLiteral("HY000"), 0,
                     QStringLiteral("%1 failed without a diagnostic record").arg(QLatin1String(call)));
    return Error(state, native, messages.join(QLatin1Char('\n')));
}

// Raises the handle's diagnostics when rc is a failure.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    if (!Succeeded(rc))
        throw Diagnose(handleType, handle, call);
}

// One environment for the process; the connections keep it alive.
class Environment {
public:
    Environment()
    {
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_)))
            throw Error(QStringLiteral("HY001"), 0, QStringLiteral("Cannot allocate an ODBC environment"));
        SQLRETURN rc = SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!Succeeded(rc)) {
            Error error = Diagnose(SQL_HANDLE_ENV, handle_, "SQLSetEnvAttr");
            SQLFreeHandle(SQL_HANDLE_ENV, handle_);
            throw error;
        }
    }
    ~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, handle_); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    SQLHENV Handle() const { return handle_; }

    static std::shared_ptr<Environment> Shared()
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

private:
    SQLHENV handle_ = SQL_NULL_HENV;
};

} // namespace

std::vector<DataSource> DataSources(DataSourceScope scope)
{
    auto environment = Environment::Shared();
    std::vector<DataSource> sources;
    SQLUSMALLINT direction = scope == DataSourceScope::User ? SQL_FETCH_FIRST_USER : SQL_FETCH_FIRST_SYSTEM;
    for (;;) {
        SQLWCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
        SQLWCHAR description[1024];
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        SQLRETURN rc = SQLDataSourcesW(environment->Handle(), direction, name, SQLSMALLINT(std::size(name)),
                                       &nameLength, description, SQLSMALLINT(std::size(description)),
                                       &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_ENV, environment->Handle(), "SQLDataSources");
        sources.push_back({FromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1)),
                           FromWide(description, qMin<qsizetype>(descriptionLength, std::size(description) - 1))});
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

// ---------------------------------------------------------------- Connection

namespace {

struct ConnectionState;

// What a connection knows of each of its statements: closing the connection
// frees their handles first, so a statement left over is dead, not dangling.
struct StatementState {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    ConnectionState* owner = nullptr;
};

struct ConnectionState {
    SQLHDBC handle = SQL_NULL_HDBC;
    bool open = false;
    // The driver has no wide entry points and takes and gives UTF-8 text: its
    // statements go to it in UTF-8 directly, instead of through the driver
    // manager's conversion of wide text into the locale's character set.
    bool utf8Driver = false;
    std::vector<StatementState*> statements;

    void ReleaseStatements() noexcept
    {
        for (StatementState* statement : statements) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement->handle);
            statement->handle = SQL_NULL_HSTMT;
            statement->owner = nullptr;
        }
        statements.clear();
    }
};

} // namespace

struct Connection::Impl : ConnectionState {
    // Made on the first opening, not before: unixODBC settles where the system
    // ini files are (ODBCSYSINI) for the whole process when the first
    // environment is made, so merely creating a connection object must not do it.
    std::shared_ptr<Environment> environment;

    ~Impl()
    {
        Disconnect();
        if (handle != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }

    void Allocate()
    {
        if (handle != SQL_NULL_HDBC)
            return;
        if (!environment)
            environment = Environment::Shared();
        Odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, environment->Handle(), &handle), SQL_HANDLE_ENV,
                    environment->Handle(), "SQLAllocHandle");
    }

    void Disconnect() noexcept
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

    void Check(SQLRETURN rc, const char* call) const { Odbc::Check(rc, SQL_HANDLE_DBC, handle, call); }

    void CheckOpen() const
    {
        if (!open)
            throw EDatabaseError(QStringLiteral("The connection is not open"));
    }

    QString InfoText(SQLUSMALLINT type) const
    {
        CheckOpen();
        SQLWCHAR text[512];
        SQLSMALLINT length = 0;
        Check(SQLGetInfoW(handle, type, text, sizeof(text), &length), "SQLGetInfo");
        return FromWide(text, qMin<qsizetype>(length / SQLSMALLINT(sizeof(SQLWCHAR)), std::size(text) - 1));
    }
};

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
SQLWCHAR* WideOrNull(const QString& text)
{
    return text.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(ToWide(text));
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
    d->Check(SQLConnectW(d->handle, const_cast<SQLWCHAR*>(ToWide(dsn)), SQLSMALLINT(dsn.size()), WideOrNull(user),
                         SQLSMALLINT(user.size()), WideOrNull(password), SQLSMALLINT(password.size())),
             "SQLConnect");
    d->open = true;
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

// ---------------------------------------------------------------- Statement

namespace {
// The forms an integer is asked for in, the usual one first.
enum class IntegerForm { Int64, Int32, Text };
} // namespace

struct Statement::Impl : StatementState {
    bool cursorOpen = false;
    bool mayHoldResult = false; // something ran since the last SQL_CLOSE
    bool narrowText = false; // the driver gives text only in its own 8-bit form
    bool utf8Statements = false; // statements go to the driver in UTF-8
    IntegerForm integerForm = IntegerForm::Int64; // how integers are asked for
    std::vector<SQLWCHAR> buffer = std::vector<SQLWCHAR>(1024);
    std::vector<char> narrowBuffer = std::vector<char>(2048);

    ~Impl()
    {
        if (owner) {
            auto& list = owner->statements;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        if (handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    void Check(SQLRETURN rc, const char* call) const { Odbc::Check(rc, SQL_HANDLE_STMT, handle, call); }

    void CheckLive() const
    {
        if (handle == SQL_NULL_HSTMT)
            throw EDatabaseError(QStringLiteral("The connection of this statement has been closed"));
    }

    // SQLGetData of a fixed-size value; false for NULL.
    template <typename T>
    bool GetFixed(int column, SQLSMALLINT cType, T& out)
    {
        CheckLive();
        SQLLEN indicator = 0;
        Check(SQLGetData(handle, SQLUSMALLINT(column + 1), cType, &out, sizeof(T), &indicator), "SQLGetData");
        return indicator != SQL_NULL_DATA;
    }
};

Statement::Statement(Connection& connection) : d(std::make_unique<Impl>())
{
    if (!connection.IsOpen())
        throw EDatabaseError(QStringLiteral("The connection is not open"));
    connection.d->Check(SQLAllocHandle(SQL_HANDLE_STMT, connection.d->handle, &d->handle), "SQLAllocHandle");
    d->owner = connection.d.get();
    d->narrowText = d->utf8Statements = connection.d->utf8Driver;
    connection.d->statements.push_back(d.get());
}

Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

bool Statement::ExecDirect(const QString& sql)
{
    d->CheckLive();
    CloseCursor();
    SQLRETURN rc;
    d->mayHoldResult = true;
    if (d->utf8Statements) {
        QByteArray text = sql.toUtf8();
        rc = SQLExecDirect(d->handle, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()));
    } else {
        rc = SQLExecDirectW(d->handle, const_cast<SQLWCHAR*>(ToWide(sql)), SQLINTEGER(sql.size()));
    }
    // A searched UPDATE or DELETE that touches no row answers SQL_NO_DATA.
    if (rc != SQL_NO_DATA)
        d->Check(rc, "SQLExecDirect");
    DescribeColumns();
    d->cursorOpen = !columns_.empty();
    return d->cursorOpen;
}

void Statement::Tables(const QString& catalog, const QString& tableTypes)
{
    d->CheckLive();
    CloseCursor();
    d->mayHoldResult = true;
    SQLWCHAR* catalogText = catalog.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(ToWide(catalog));
    d->Check(SQLTablesW(d->handle, catalogText, SQLSMALLINT(catalog.size()), nullptr, 0, nullptr, 0,
                        const_cast<SQLWCHAR*>(ToWide(tableTypes)), SQLSMALLINT(tableTypes.size())),
             "SQLTables");
    DescribeColumns();
    d->cursorOpen = true;
}

namespace {
// One column's description; the name in wide text, or in UTF-8 from a driver
// that gives only that (sparing the driver manager's conversion).
struct Described {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
};
} // namespace

void Statement::DescribeColumns()
{
    SQLSMALLINT count = 0;
    d->Check(SQLNumResultCols(d->handle, &count), "SQLNumResultCols");
    // A statement run again often gives the same columns: their names are kept
    // rather than made anew.
    columns_.resize(count);
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        Described described;
        SQLSMALLINT nameLength = 0;
        Column& column = columns_[i - 1];
        if (d->utf8Statements) {
            SQLCHAR name[1024];
            d->Check(SQLDescribeCol(d->handle, i, name, SQLSMALLINT(std::size(name)), &nameLength, &described.type,
                                    &described.size, &described.digits, &described.nullable),
                     "SQLDescribeCol");
            const QByteArrayView bytes(reinterpret_cast<const char*>(name),
                                       qMin<qsizetype>(nameLength, std::size(name) - 1));
            if (!QAnyStringView::equal(column.Name, QUtf8StringView(bytes)))
                column.Name = QString::fromUtf8(bytes);
        } else {
            SQLWCHAR name[256];
            d->Check(SQLDescribeColW(d->handle, i, name, SQLSMALLINT(std::size(name)), &nameLength, &described.type,
                                     &described.size, &described.digits, &described.nullable),
                     "SQLDescribeCol");
            const QStringView text(reinterpret_cast<const QChar*>(name),
                                   qMin<qsizetype>(nameLength, std::size(name) - 1));
            if (column.Name != text)
                column.Name = text.toString();
        }
        column.SqlType = described.type;
        column.Size = described.size;
        column.DecimalDigits = described.digits;
        column.Nullable = described.nullable != SQL_NO_NULLS;
    }
}

qint64 Statement::RowCount() const
{
    d->CheckLive();
    SQLLEN count = -1;
    d->Check(SQLRowCount(d->handle, &count), "SQLRowCount");
    return count;
}

bool Statement::Fetch()
{
    d->CheckLive();
    if (!d->cursorOpen)
        return false;
    SQLRETURN rc = SQLFetch(d->handle);
    if (rc == SQL_NO_DATA)
        return false;
    d->Check(rc, "SQLFetch");
    return true;
}

bool Statement::IsOn(const Connection& connection) const
{
    return d && d->handle != SQL_NULL_HSTMT && d->owner == connection.d.get() && connection.d->open;
}

void Statement::CloseCursor() noexcept
{
    if (!d)
        return;
    // Closing costs the driver some work even with nothing open, and a
    // statement is closed before each run and again when its rows are read.
    if (d->handle != SQL_NULL_HSTMT && d->mayHoldResult)
        SQLFreeStmt(d->handle, SQL_CLOSE);
    d->mayHoldResult = false;
    d->cursorOpen = false;
}

namespace {
// States with which a driver says it cannot give a value in the form asked for.
bool IsUnsupportedConversion(const QString& state)
{
    return state == QLatin1String("HY003") || state == QLatin1String("HYC00") || state == QLatin1String("IM001")
        || state == QLatin1String("07006");
}

// One integer in the C type given; out is 0 for NULL.
template <typename T>
SQLRETURN GetInteger(SQLHSTMT handle, int column, SQLSMALLINT cType, qint64& out, bool& present)
{
    T value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(handle, SQLUSMALLINT(column + 1), cType, &value, sizeof(value), &indicator);
    present = indicator != SQL_NULL_DATA;
    out = present ? value : 0;
    return rc;
}

// The first diagnostic state of a statement; empty when it has no record.
QString FirstState(SQLHSTMT handle)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[2];
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRecW(SQL_HANDLE_STMT, handle, 1, state, &native, text, SQLSMALLINT(std::size(text)),
                                  &length)))
        return QString();
    return FromWide(state, 5);
}
} // namespace

// Integers are asked for as 64-bit numbers. Some drivers (MDB Tools) refuse that
// form, some without saying why; they are then asked for 32-bit numbers, and
// failing that for text, and the form that worked is kept for the statement.
bool Statement::GetInt64(int column, qint64& out)
{
    for (;;) {
        SQLRETURN rc = SQL_ERROR;
        bool present = false;
        d->CheckLive();
        switch (d->integerForm) {
        case IntegerForm::Int64:
            rc = GetInteger<SQLBIGINT>(d->handle, column, SQL_C_SBIGINT, out, present);
            break;
        case IntegerForm::Int32:
            rc = GetInteger<SQLINTEGER>(d->handle, column, SQL_C_SLONG, out, present);
            break;
        case IntegerForm::Text:
            return GetIntegerText(column, out);
        }
        if (Succeeded(rc))
            return present;
        // A column already read answers SQL_NO_DATA, without a record either:
        // that is no refusal of the form asked for.
        if (rc == SQL_NO_DATA)
            d->Check(rc, "SQLGetData");
        const QString state = FirstState(d->handle);
        // A 32-bit number also gives way to text for a value beyond its range.
        const bool tooLarge = d->integerForm == IntegerForm::Int32 && state == QLatin1String("22003");
        if (!state.isEmpty() && !IsUnsupportedConversion(state) && !tooLarge)
            d->Check(rc, "SQLGetData");
        d->integerForm = IntegerForm(int(d->integerForm) + 1);
    }
}

bool Statement::GetIntegerText(int column, qint64& out)
{
    QString text;
    const bool present = GetNarrowText(column, text);
    bool ok = !present;
    out = present ? text.trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw Error(QStringLiteral("22018"), 0, QStringLiteral("'%1' is not an integer").arg(text));
    return present;
}

bool Statement::GetDouble(int column, double& out)
{
    SQLDOUBLE value = 0;
    bool present = d->GetFixed(column, SQL_C_DOUBLE, value);
    out = present ? value : 0;
    return present;
}

bool Statement::GetBool(int column, bool& out)
{
    unsigned char value = 0;
    bool present = d->GetFixed(column, SQL_C_BIT, value);
    out = present && value != 0;
    return present;
}

bool Statement::GetText(int column, QString& out)
{
    d->CheckLive();
    if (d->narrowText)
        return GetNarrowText(column, out);
    auto& buffer = d->buffer;
    bool first = true;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLLEN bytes = SQLLEN(buffer.size() * sizeof(SQLWCHAR));
        SQLRETURN rc = SQLGetData(d->handle, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer.data(), bytes,
                                  &indicator);
        if (rc == SQL_NO_DATA && !first)
            return true; // every part was read by the calls before
        if (first && !Succeeded(rc) && rc != SQL_NO_DATA) {
            // Some drivers (MDB Tools) know no wide text; their 8-bit text is UTF-8.
            Error error = Diagnose(SQL_HANDLE_STMT, d->handle, "SQLGetData");
            if (!IsUnsupportedConversion(error.SqlState()))
                throw error;
            d->narrowText = true;
            return GetNarrowText(column, out);
        }
        d->Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            out.clear();
            return false;
        }
        // The buffer always ends in a terminating NUL; a longer value continues
        // in the next call.
        const bool truncated = indicator == SQL_NO_TOTAL || indicator >= bytes;
        const qsizetype chars = truncated ? qsizetype(buffer.size()) - 1 : qsizetype(indicator / sizeof(SQLWCHAR));
        const QChar* text = reinterpret_cast<const QChar*>(buffer.data());
        if (first)
            out = QString(text, chars); // the usual case: one piece, one allocation
        else
            out.append(text, chars);
        first = false;
        if (!truncated)
            return true;
        if (buffer.size() < 65536)
            buffer.resize(buffer.size() * 4);
    }
}

bool Statement::GetNarrowText(int column, QString& out)
{
    // The pieces of a long value gather in the buffer, which grows to hold it.
    auto& buffer = d->narrowBuffer;
    qsizetype filled = 0;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLLEN room = SQLLEN(buffer.size()) - filled;
        SQLRETURN rc = SQLGetData(d->handle, SQLUSMALLINT(column + 1), SQL_C_CHAR, buffer.data() + filled, room,
                                  &indicator);
        if (rc == SQL_NO_DATA && !first)
            break;
        d->Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            out.clear();
            return false;
        }
        const bool truncated = indicator == SQL_NO_TOTAL || indicator >= room;
        if (!truncated) {
            filled += qsizetype(indicator);
            break;
        }
        filled += qsizetype(room) - 1; // the piece ends in a terminating NUL
        buffer.resize(buffer.size() * 2);
    }
    out = QString::fromUtf8(buffer.data(), filled);
    return true;
}

bool Statement::GetBytes(int column, QByteArray& out)
{
    d->CheckLive();
    out.clear();
    char buffer[8192];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(d->handle, SQLUSMALLINT(column + 1), SQL_C_BINARY, buffer, sizeof(buffer),
                                  &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        d->Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return false;
        const bool truncated = indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof(buffer));
        out.append(buffer, truncated ? qsizetype(sizeof(buffer)) : qsizetype(indicator));
        if (!truncated)
            return true;
    }
}

bool Statement::GetDate(int column, QDate& out)
{
    SQL_DATE_STRUCT value{};
    bool present = d->GetFixed(column, SQL_C_TYPE_DATE, value);
    out = present ? QDate(value.year, value.month, value.day) : QDate();
    return present;
}

bool Statement::GetTime(int column, QTime& out)
{
    SQL_TIME_STRUCT value{};
    bool present = d->GetFixed(column, SQL_C_TYPE_TIME, value);
    out = present ? QTime(value.hour, value.minute, value.second) : QTime();
    return present;
}

bool Statement::GetTimestamp(int column, QDate& date, QTime& time)
{
    SQL_TIMESTAMP_STRUCT value{};
    bool present = d->GetFixed(column, SQL_C_TYPE_TIMESTAMP, value);
    date = present ? QDate(value.year, value.month, value.day) : QDate();
    // The fraction counts nanoseconds; a time keeps milliseconds.
    time = present ? QTime(value.hour, value.minute, value.second, int(value.fraction / 1000000)) : QTime();
    return present;
}

} // namespace Odbc
