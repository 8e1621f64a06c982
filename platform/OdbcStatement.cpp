// Statements: running SQL text, describing the columns of its result and
// moving through its rows. The values of a row are read in OdbcColumnReads.cpp.
#include "platform/OdbcInternal.h"

#include <algorithm>

namespace Odbc {

Statement::Impl::~Impl()
{
    if (owner) {
        auto& list = owner->statements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

void Statement::Impl::CheckLive() const
{
    if (handle == SQL_NULL_HSTMT)
        throw EDatabaseError(QStringLiteral("The connection of this statement has been closed"));
}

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
// What SQLDescribeCol gives of a column besides its name.
struct Described {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
};

// Whether the driver calls the column unsigned. Only a 64-bit column can hold a
// value beyond the signed range, so only those are asked; a driver that cannot
// tell has its columns taken as signed.
bool IsUnsigned(SQLHSTMT handle, SQLUSMALLINT column)
{
    SQLLEN isUnsigned = SQL_FALSE;
    const SQLRETURN rc = SQLColAttribute(handle, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
    return Succeeded(rc) && isUnsigned == SQL_TRUE;
}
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
        // The name in UTF-8 from a driver that gives only that (sparing the
        // driver manager's conversion), else in wide text.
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
        column.Unsigned = described.type == SqlType::BigInt && IsUnsigned(d->handle, i);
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

} // namespace Odbc
