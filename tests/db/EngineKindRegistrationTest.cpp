// The engine kind of a data source, read from real ODBC registrations.
#include "db/EngineKind.h"
#include "db/OdbcDataSources.h"
#include "tests/db/DbTestEnv.h"

#include <gtest/gtest.h>

namespace {

using Scope = OdbcIni::Scope;

// Goes from a data source name to the driver description of its registration, and from that to an
// engine kind; the cases expect an empty string when there is no match.
QString KindOf(const QString& dsn)
{
    return EngineKind::FromDriverDescription(OdbcDataSources::DriverDescription(dsn));
}

TEST(EngineKindRegistrationTest, DriverNamesGiveTheirEngineKind)
{
    // Matching ignores case. Per these cases, SQLSERVER with no blank gives no kind, "Access
    // dBASE" gives DBF, a name holding both SQL Server and MySQL gives MYSQL, and MariaDB and
    // SQLite give none.
    const struct {
        const char* dsn;
        const char* driver;
        const char* kind;
    } cases[] = {
        {"ek_access", "Microsoft Access Driver (*.mdb)", "ACCESS"},
        {"ek_interbase", "InterBase 6 ODBC driver", "INTERBASE"},
        {"ek_sybase", "Adaptive Server Anywhere 9.0", "SYBASE"},
        {"ek_ib7", "Firebird-ib7x driver", "INTERBASE"},
        {"ek_sqlserver", "SQL Server", "SQLSERVER"},
        {"ek_sqlserver_lower", "sql server native client", "SQLSERVER"},
        {"ek_oracle", "Oracle in OraClient11g", "ORACLE"},
        {"ek_mysql", "MySQL ODBC 8.0 Unicode Driver", "MYSQL"},
        {"ek_dbase", "Microsoft dBase Driver (*.dbf)", "DBF"},
        {"ek_access_dbase", "Microsoft Access dBASE Driver", "DBF"},
        {"ek_sqlserver_mysql", "SQL Server and MySQL bridge", "MYSQL"},
        {"ek_no_blank", "SQLSERVER", ""},
        {"ek_mariadb", "MariaDB Unicode", ""},
        {"ek_sqlite", "SQLite3", ""},
    };
    // Each driver name is registered over the SQLite library before any source names it. The ek_
    // prefix keeps these names apart from other tests that share the process-wide registrations.
    for (const auto& c : cases)
        DbTestEnv::AddSqliteDriverNamed(QString::fromUtf8(c.driver));
    for (const auto& c : cases)
        DbTestEnv::AddSqliteSource(QString::fromUtf8(c.dsn), QString::fromUtf8(c.driver));
    for (const auto& c : cases)
        EXPECT_EQ(KindOf(QString::fromUtf8(c.dsn)), QString::fromUtf8(c.kind)) << c.dsn;
}

TEST(EngineKindRegistrationTest, UserRegistrationComesFirst)
{
    // ek_both is registered in both scopes with different drivers, and the MySQL driver of the
    // user entry is expected to decide its kind.
    DbTestEnv::AddSqliteSource(QStringLiteral("ek_both"), QStringLiteral("Oracle 19"), Scope::System);
    DbTestEnv::AddSqliteSource(QStringLiteral("ek_both"), QStringLiteral("MySQL 8"), Scope::User);
    DbTestEnv::AddSqliteSource(QStringLiteral("ek_system_only"), QStringLiteral("Oracle 19"), Scope::System);
    // This user entry names no driver, so the lookup falls back to the system entry's SQL Server.
    // Data source names match without case, and an unknown or empty name gives an empty kind.
    DbTestEnv::Odbc().AddDsn(QStringLiteral("ek_user_empty"), QString(), {}, Scope::User);
    DbTestEnv::AddSqliteSource(QStringLiteral("ek_user_empty"), QStringLiteral("SQL Server"), Scope::System);

    const struct {
        const char* dsn;
        const char* kind;
    } cases[] = {
        {"ek_both", "MYSQL"},
        {"EK_BOTH", "MYSQL"},
        {"ek_system_only", "ORACLE"},
        {"ek_user_empty", "SQLSERVER"},
        {"ek_nowhere", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOf(QString::fromUtf8(c.dsn)), QString::fromUtf8(c.kind)) << c.dsn;
}

} // namespace
