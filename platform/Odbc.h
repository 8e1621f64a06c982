#pragma once
// A small owner layer over the unixODBC C API. Every handle has one move-only
// owner that frees it in a destructor that never throws; every failing call is
// turned, right where it happens, into Odbc::Error with the driver's SQLSTATE,
// native code and message. <sql.h> stays inside the layer's own files
// (OdbcInternal.h and the Odbc*.cpp beside it).
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <string_view>
#include <vector>

namespace Odbc {

// An ODBC call failed. Message() is the driver's message (all diagnostic
// records, one a line); SqlState() and NativeError() come from the first record.
class Error : public EDatabaseError {
public:
    Error(const QString& sqlState, int nativeError, const QString& driverMessage);
    const QString& SqlState() const { return sqlState_; }
    int NativeError() const { return nativeError_; }
    const QString& DriverMessage() const { return Message(); }

private:
    QString sqlState_;
    int nativeError_;
};

// A registered data source: its name and its description, which unixODBC gives
// as the driver's registered name.
struct DataSource {
    QString Name;
    QString Description;
};

enum class DataSourceScope { User, System };

// The data sources of one scope, in the order the driver manager lists them.
std::vector<DataSource> DataSources(DataSourceScope scope);

// The SQL type codes that Column::SqlType can hold (the ODBC values).
namespace SqlType {
enum : short {
    Char = 1, Numeric = 2, Decimal = 3, Integer = 4, SmallInt = 5, Float = 6, Real = 7,
    Double = 8, VarChar = 12, TypeDate = 91, TypeTime = 92, TypeTimestamp = 93,
    LongVarChar = -1, Binary = -2, VarBinary = -3, LongVarBinary = -4, BigInt = -5,
    TinyInt = -6, Bit = -7, WChar = -8, WVarChar = -9, WLongVarChar = -10, Guid = -11,
    // Older drivers still answer with the ODBC 2 date codes.
    Date = 9, Time = 10, Timestamp = 11,
};
}

struct Column {
    QString Name;
    short SqlType = 0;
    quint64 Size = 0; // characters of a text column, precision of a number
    short DecimalDigits = 0;
    bool Nullable = true;
    bool Unsigned = false; // a 64-bit integer column that the driver calls unsigned
};

enum class IsolationLevel { ReadUncommitted, ReadCommitted, RepeatableRead, Serializable };

class Statement;

// How a connection string reaches the driver. Wide: as UTF-16; for a driver
// that has only 8-bit entry points the driver manager converts it, and what is
// not ASCII does not survive that. Utf8: through the 8-bit call, in UTF-8, which
// is how file names are stored here, so a file's path in the string reaches
// such a driver as the bytes the file system has.
enum class ConnectionText { Wide, Utf8 };

// One connection, opened from an ODBC connection string ("DSN=x;UID=u;PWD=p",
// "DRIVER={MDBTools};DBQ=file").
class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Raises Error; closes a previous one first.
    void Open(const QString& connectionString, ConnectionText form = ConnectionText::Wide);
    // Opens the data source of that name with that user and password (each left
    // to the data source's own settings when empty), given to the driver manager
    // as three separate values: no driver reads keys out of them, as some read
    // keys out of a connection string without regard to its braces. The three
    // go in UTF-8, as odbc.ini holds names, so a name with accents is found.
    // Raises Error; closes a previous one first.
    void OpenDataSource(const QString& dsn, const QString& user, const QString& password);
    void Close() noexcept;
    bool IsOpen() const;

    // Asks for the isolation level; false when the driver knows only other levels.
    bool TrySetIsolationLevel(IsolationLevel level);
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();

    // Names of the tables (and views) of the current database; system tables
    // only when asked for.
    QStringList TableNames(bool includeSystem, bool includeViews = true);
    QString DriverName() const; // the driver's file name, such as "libsqlite3odbc.so"
    QString DbmsName() const;   // the engine, such as "SQLite" or "MariaDB"
    QString CurrentCatalog() const; // the database in use; empty where there is none

private:
    void SetUpSession(ConnectionText form);
    void ReadBackslashesLiterally();
    friend class Statement;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One statement on an open connection. The connection must outlive it.
class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the text; true when it produced a result set (read it with Fetch).
    // Running again on the same statement closes the previous result first.
    bool ExecDirect(const QString& sql);
    // Lists tables of a catalog (all catalogs when empty) through SQLTables; the
    // result has the ODBC columns TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS.
    void Tables(const QString& catalog, const QString& tableTypes);
    qint64 RowCount() const; // rows changed by the last command; -1 when unknown
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::vector<Column>& Columns() const { return columns_; }
    bool Fetch();       // moves to the next row; false at the end
    void CloseCursor() noexcept;
    // True while the statement's handle lives on that open connection (closing
    // the connection ends its statements).
    bool IsOn(const Connection& connection) const;

    // Typed reads of a column (0-based) of the current row, each column once per
    // row; false when the value is NULL (out then holds the empty value).
    bool GetInt64(int column, qint64& out);
    bool GetDouble(int column, double& out);
    bool GetBool(int column, bool& out);
    bool GetText(int column, QString& out);
    // The value as the driver writes it in 8-bit text ("-1234.50",
    // "18446744073709551615"): a number of any size, exactly. out stays valid
    // until the next read on this statement.
    bool GetNumberText(int column, std::string_view& out);
    bool GetBytes(int column, QByteArray& out);
    bool GetDate(int column, QDate& out);
    bool GetTime(int column, QTime& out);
    bool GetTimestamp(int column, QDate& date, QTime& time);

private:
    void DescribeColumns();
    bool GetNarrowText(int column, QString& out);
    bool GetIntegerText(int column, qint64& out);
    struct Impl;
    std::unique_ptr<Impl> d;
    std::vector<Column> columns_;
};

} // namespace Odbc
