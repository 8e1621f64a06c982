// A MariaDB connection that opened but whose session could not be set up (the
// statement that makes backslashes literal failed): opening raises, and no
// connection is left behind, neither in the component nor on the server.
#include "platform/AdoDb.h"
#include "tests/platform/OdbcTestSetup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One value of a one-row query.
qint64 Number(Odbc::Connection& connection, const QString& sql)
{
    Odbc::Statement statement(connection);
    statement.ExecDirect(sql);
    qint64 value = -1;
    if (statement.Fetch())
        statement.GetInt64(0, value);
    return value;
}

// Sessions of a user on the server, as its process list shows them.
qint64 Sessions(Odbc::Connection& admin, const QString& user)
{
    return Number(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '%1'").arg(user));
}

TEST(SessionSetupTest, ASessionThatCannotBeSetUpLeavesNoConnectionOpen)
{
    SKIP_WITHOUT(Engine::MariaDB);
    OdbcTestSetup& setup = OdbcTestSetup::Get();
    Odbc::Connection admin;
    admin.Open(setup.ConnectionString(Engine::MariaDB));

    // The statements a fresh session has run once it is open: the driver's own
    // and the session set-up, and then the question itself.
    const qint64 statementsOnOpening = Number(admin, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                                                                  "WHERE VARIABLE_NAME = 'QUESTIONS'")) - 1;
    ASSERT_GT(statementsOnOpening, 1);
    // A user allowed only the driver's statements: the server refuses the set-up.
    // It has no database, and the test's user may not grant one.
    const QString user = QStringLiteral("limited_%1").arg(QCoreApplication::applicationPid());
    Odbc::Statement statement(admin);
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        statement.ExecDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(user, host));
        statement.ExecDirect(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY 'pw' WITH MAX_QUERIES_PER_HOUR %3")
                                 .arg(user, host)
                                 .arg(statementsOnOpening - 1));
    }
    statement.ExecDirect(QStringLiteral("FLUSH USER_RESOURCES"));

    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=pw\"")
                                       .arg(QLatin1String(OdbcIni::MariaDbDriver), qEnvironmentVariable("TOLVANE_MARIADB_HOST"),
                                            qEnvironmentVariable("TOLVANE_MARIADB_PORT"), user));
    try {
        connection.Open();
        ADD_FAILURE() << "opening must fail";
    } catch (const Odbc::Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("max_queries_per_hour"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(connection.Connected());
    // The server ends a session a moment after the client leaves.
    const QDeadlineTimer limit(30000);
    while (Sessions(admin, user) > 0 && !limit.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(Sessions(admin, user), 0) << "the server still holds the session";

    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")})
        statement.ExecDirect(QStringLiteral("DROP USER '%1'@'%2'").arg(user, host));
}

} // namespace
