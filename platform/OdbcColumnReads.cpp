// Reading the values of the current row, each in the C type that its column
// asks for.
#include "platform/OdbcInternal.h"

namespace Odbc {

namespace {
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
    std::string_view bytes;
    const bool present = d->GetNarrowBytes(column, bytes);
    out = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return present;
}

bool Statement::GetNumberText(int column, std::string_view& out)
{
    d->CheckLive();
    return d->GetNarrowBytes(column, out);
}

bool Statement::Impl::GetNarrowBytes(int column, std::string_view& out)
{
    // The pieces of a long value gather in the buffer, which grows to hold it.
    qsizetype filled = 0;
    for (bool first = true;; first = false) {
        SQLLEN indicator = 0;
        const SQLLEN room = SQLLEN(narrowBuffer.size()) - filled;
        SQLRETURN rc = SQLGetData(handle, SQLUSMALLINT(column + 1), SQL_C_CHAR, narrowBuffer.data() + filled, room,
                                  &indicator);
        if (rc == SQL_NO_DATA && !first)
            break;
        Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            out = std::string_view();
            return false;
        }
        const bool truncated = indicator == SQL_NO_TOTAL || indicator >= room;
        if (!truncated) {
            filled += qsizetype(indicator);
            break;
        }
        filled += qsizetype(room) - 1; // the piece ends in a terminating NUL
        narrowBuffer.resize(narrowBuffer.size() * 2);
    }
    out = std::string_view(narrowBuffer.data(), size_t(filled));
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
