/*
 * Builds one test registration for the whole process. It holds a temporary directory with the ini
 * files and a SQLite database. When the MariaDB server can be reached, it also holds a database
 * named after the process id, with a user DSN pointing at it. Get() creates the object on its
 * first call as a function-local static, so the destructor runs at process exit and drops that
 * database. The per-engine getters supply the DSN, credentials and connection string that tests
 * and Run use. mariaDbDatabase_ stays empty without a server, and both Has and the destructor
 * check for that.
 */
#include "tests/platform/OdbcTestSetup.h"

#include <QCoreApplication>

OdbcTestSetup& OdbcTestSetup::Get()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // construction thread-safe, so every caller shares one set of registrations.
    static OdbcTestSetup setup;
    return setup;
}

OdbcTestSetup::OdbcTestSetup()
{
    // dir_ is declared before ini_, so the temporary directory already exists when the ini writer
    // is given its path.
    ini_ = std::make_unique<OdbcIni>(dir_.path());
    ini_->AddSqliteDsn(QStringLiteral("tolvane_sqlite"), dir_.filePath(QStringLiteral("test.db")));
    if (!OdbcIni::MariaDbAvailable())
        return;
    // A database of this process alone, so that parallel test binaries never see
    // each other's tables.
    const QString database = QStringLiteral("odbc_test_%1").arg(QCoreApplication::applicationPid());
    Odbc::Connection connection;
    connection.Open(OdbcIni::MariaDbConnectionString());
    Odbc::Statement statement(connection);
    // Dropping first clears a database left behind by an earlier process that had the same pid.
    statement.ExecDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    statement.ExecDirect(QStringLiteral("CREATE DATABASE ") + database);
    ini_->AddMariaDbDsn(QStringLiteral("tolvane_mariadb"), OdbcIni::Scope::User, database);
    // Assigned only after both statements have run, so Has(Engine::MariaDB) and the destructor see
    // a name only once the database exists.
    mariaDbDatabase_ = database;
}

OdbcTestSetup::~OdbcTestSetup()
{
    // Without a MariaDB database there is nothing to drop, and no connection is tried.
    if (mariaDbDatabase_.isEmpty())
        return;
    try {
        Odbc::Connection connection;
        connection.Open(OdbcIni::MariaDbConnectionString());
        Odbc::Statement(connection).ExecDirect(QStringLiteral("DROP DATABASE ") + mariaDbDatabase_);
    } catch (const Odbc::Error&) {
        // The server may be gone already; its data directory goes with it.
    }
}

QString OdbcTestSetup::Dsn(Engine engine) const
{
    return engine == Engine::SQLite ? QStringLiteral("tolvane_sqlite") : QStringLiteral("tolvane_mariadb");
}

QString OdbcTestSetup::User(Engine engine) const
{
    return engine == Engine::SQLite ? QStringLiteral("sysdba") : OdbcIni::MariaDbUser();
}

QString OdbcTestSetup::Password(Engine engine) const
{
    return engine == Engine::SQLite ? QStringLiteral("secret") : OdbcIni::MariaDbPassword();
}

QString OdbcTestSetup::ConnectionString(Engine engine) const
{
    // The three-argument arg() fills %1 to %3 in a single pass, so a '%' inside a substituted
    // value is not substituted again.
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3").arg(Dsn(engine), User(engine), Password(engine));
}

void OdbcTestSetup::Run(Engine engine, const QStringList& statements)
{
    Odbc::Connection connection;
    connection.Open(ConnectionString(engine));
    Odbc::Statement statement(connection);
    for (const QString& sql : statements)
        statement.ExecDirect(sql);
}

QString EngineName(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("MariaDB");
}
