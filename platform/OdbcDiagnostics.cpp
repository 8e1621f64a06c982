// The errors of the ODBC layer: a driver's diagnostic records turned into one
// Odbc::Error right after the call that failed.
#include "platform/OdbcInternal.h"

namespace Odbc {

// Keeps the driver's state and native error next to the message text, which goes to
// EDatabaseError.
Error::Error(const QString& sqlState, int nativeError, const QString& driverMessage)
    : EDatabaseError(driverMessage), sqlState_(sqlState), nativeError_(nativeError)
{
}

// Reads records from 1 upward until SQLGetDiagRecW stops succeeding. The state and native error
// come from the first record, and the messages of all records are joined with newlines.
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
        // length is the message's full length even when it was cut, so it is clamped to 1023. For
        // example, a 1500-character message keeps 1023 characters and leaves one slot for the
        // terminator.
        messages << FromWide(text, qMin<qsizetype>(length, std::size(text) - 1));
    }
    // A failure that left no record still raises, as general state HY000 naming the call.
    if (messages.isEmpty())
        return Error(QStringLiteral("HY000"), 0,
                     QStringLiteral("%1 failed without a diagnostic record").arg(QLatin1String(call)));
    return Error(state, native, messages.join(QLatin1Char('\n')));
}

// SQL_SUCCESS_WITH_INFO counts as success here, so its records are not raised.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call)
{
    if (!Succeeded(rc))
        throw Diagnose(handleType, handle, call);
}

QString FirstState(SQLHSTMT handle)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    // Only the state is wanted, so the message buffer is tiny. A cut message still returns
    // SQL_SUCCESS_WITH_INFO, which Succeeded accepts.
    SQLWCHAR text[2];
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRecW(SQL_HANDLE_STMT, handle, 1, state, &native, text, SQLSMALLINT(std::size(text)),
                                  &length)))
        return QString();
    return FromWide(state, 5);
}

bool IsUnsupportedConversion(const QString& state)
{
    return state == QLatin1String("HY003") || state == QLatin1String("HYC00") || state == QLatin1String("IM001")
        || state == QLatin1String("07006");
}

} // namespace Odbc
