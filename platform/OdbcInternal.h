#pragma once
// What the pieces of the ODBC layer share among themselves, and nobody else
// includes: text to and from the driver manager, the checks of return codes,
// the process's one environment, and what a connection and a statement hold.
#include "platform/Odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>
#include <string_view>
#include <vector>

namespace Odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit wide characters");

inline QString FromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

inline const SQLWCHAR* ToWide(const QString& text)
{
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

inline bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// ---------------------------------------------------------------- diagnostics

// Every diagnostic record of a handle as one error.
Error Diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* call);
// Raises the handle's diagnostics when rc is a failure.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call);
// The first diagnostic state of a statement; empty when it has no record.
QString FirstState(SQLHSTMT handle);
// States with which a driver says it cannot give a value in the form asked for.
bool IsUnsupportedConversion(const QString& state);

// ---------------------------------------------------------------- environment

// One environment for the process; the connections keep it alive.
class Environment {
public:
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    SQLHENV Handle() const { return handle_; }

    static std::shared_ptr<Environment> Shared();

private:
    SQLHENV handle_ = SQL_NULL_HENV;
};

// ---------------------------------------------------------------- handles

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

    void ReleaseStatements() noexcept;
};

struct Connection::Impl : ConnectionState {
    // Made on the first opening, not before: unixODBC settles where the system
    // ini files are (ODBCSYSINI) for the whole process when the first
    // environment is made, so merely creating a connection object must not do it.
    std::shared_ptr<Environment> environment;

    ~Impl();
    void Allocate();
    void Disconnect() noexcept;
    void Check(SQLRETURN rc, const char* call) const { Odbc::Check(rc, SQL_HANDLE_DBC, handle, call); }
    void CheckOpen() const;
    QString InfoText(SQLUSMALLINT type) const;
};

// The forms an integer is asked for in, the usual one first.
enum class IntegerForm { Int64, Int32, Text };

struct Statement::Impl : StatementState {
    bool cursorOpen = false;
    bool mayHoldResult = false; // something ran since the last SQL_CLOSE
    bool narrowText = false; // the driver gives text only in its own 8-bit form
    bool utf8Statements = false; // statements go to the driver in UTF-8
    IntegerForm integerForm = IntegerForm::Int64; // how integers are asked for
    std::vector<SQLWCHAR> buffer = std::vector<SQLWCHAR>(1024);
    std::vector<char> narrowBuffer = std::vector<char>(2048);

    ~Impl();
    void Check(SQLRETURN rc, const char* call) const { Odbc::Check(rc, SQL_HANDLE_STMT, handle, call); }
    void CheckLive() const;

    // SQLGetData of a fixed-size value; false for NULL.
    template <typename T>
    bool GetFixed(int column, SQLSMALLINT cType, T& out)
    {
        CheckLive();
        SQLLEN indicator = 0;
        Check(SQLGetData(handle, SQLUSMALLINT(column + 1), cType, &out, sizeof(T), &indicator), "SQLGetData");
        return indicator != SQL_NULL_DATA;
    }

    // The column's 8-bit text, in the narrow buffer; false for NULL (out then
    // empty). out stays valid until the next read.
    bool GetNarrowBytes(int column, std::string_view& out);
};

} // namespace Odbc
