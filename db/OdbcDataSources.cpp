#include "db/OdbcDataSources.h"

#include "common/TextRules.h"

#include <sql.h>
#include <sqlext.h>

namespace OdbcDataSources {

namespace {

// An environment handle for the listing alone; freed whatever happens.
class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_)))
            handle_ = SQL_NULL_HENV;
        else if (!SQL_SUCCEEDED(SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION,
                                              reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
            Release();
    }
    ~Environment() { Release(); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV Handle() const { return handle_; }

private:
    void Release() noexcept
    {
        if (handle_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, handle_);
        handle_ = SQL_NULL_HENV;
    }

    SQLHENV handle_ = SQL_NULL_HENV;
};

// Walks one list (the user's or the system's) and gives the description of the
// first entry named dsn; empty when none is.
QString FindIn(SQLHENV env, SQLUSMALLINT first, const QString& wantedUpper)
{
    SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = first;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength,
                                       description, sizeof description, &descriptionLength))) {
        direction = SQL_FETCH_NEXT;
        const QString found = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (TextRules::UpperAscii(found) == wantedUpper)
            return QString::fromUtf8(reinterpret_cast<const char*>(description));
    }
    return QString();
}

} // namespace

QString DriverDescription(const QString& dsn)
{
    if (dsn.isEmpty())
        return QString();
    Environment env;
    if (env.Handle() == SQL_NULL_HENV)
        return QString();
    const QString wanted = TextRules::UpperAscii(dsn);
    const QString user = FindIn(env.Handle(), SQL_FETCH_FIRST_USER, wanted);
    if (!user.isEmpty())
        return user;
    return FindIn(env.Handle(), SQL_FETCH_FIRST_SYSTEM, wanted);
}

} // namespace OdbcDataSources
