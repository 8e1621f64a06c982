// The ODBC owner layer against the real SQLite and MariaDB drivers.
#include "platform/Odbc.h"
#include "tests/platform/OdbcTestSetup.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh Connection, opened on the engine's user DSN and run once per engine.
class OdbcLayerTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT(GetParam());
        // SKIP_WITHOUT returns from SetUp when the engine is absent, so Open is only tried against
        // a DSN that the setup registered.
        connection.Open(OdbcTestSetup::Get().ConnectionString(GetParam()));
    }
    Odbc::Connection connection;
};

TEST_P(OdbcLayerTest, ReadsTypedValuesAndNulls)
{
    Odbc::Statement statement(connection);
    // The DROP, CREATE and INSERT results go unchecked; the assertions begin at the SELECT whose
    // result set is read.
    statement.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_values"));
    statement.ExecDirect(QStringLiteral("CREATE TABLE layer_values (i integer, s varchar(40), f double precision, "
                                        "d date, ts datetime)"));
    statement.ExecDirect(QStringLiteral("INSERT INTO layer_values VALUES (42, 'Año ñ €', 2.5, '2024-01-31', "
                                        "'2024-01-31 10:20:30')"));
    statement.ExecDirect(QStringLiteral("INSERT INTO layer_values VALUES (NULL, NULL, NULL, NULL, NULL)"));
    // Both engines put NULL last under DESC, so the row with 42 is fetched first and the all-NULL
    // row second.
    ASSERT_TRUE(statement.ExecDirect(QStringLiteral("SELECT i, s, f, d, ts FROM layer_values ORDER BY i DESC")));
    ASSERT_EQ(statement.ColumnCount(), 5);
    // Columns() is indexed from zero, like the getters' column arguments.
    EXPECT_EQ(statement.Columns()[1].Name, QStringLiteral("s"));

    ASSERT_TRUE(statement.Fetch());
    qint64 i = 0;
    QString s;
    double f = 0;
    QDate d;
    QTime t;
    // Each getter returns true when it stored a value; the NULL row below shows that false means
    // SQL NULL.
    EXPECT_TRUE(statement.GetInt64(0, i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(statement.GetText(1, s));
    EXPECT_EQ(s, QStringLiteral("Año ñ €"));
    EXPECT_TRUE(statement.GetDouble(2, f));
    EXPECT_EQ(f, 2.5);
    EXPECT_TRUE(statement.GetDate(3, d));
    EXPECT_EQ(d, QDate(2024, 1, 31));
    // GetTimestamp fills both a date and a time; only the time part is compared here.
    EXPECT_TRUE(statement.GetTimestamp(4, d, t));
    EXPECT_EQ(t, QTime(10, 20, 30));

    ASSERT_TRUE(statement.Fetch());
    EXPECT_FALSE(statement.GetInt64(0, i));
    EXPECT_FALSE(statement.GetText(1, s));
    // s still held the first row's text, so this checks that a NULL read empties the output rather
    // than leaving the old value.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(statement.GetDouble(2, f));
    EXPECT_FALSE(statement.GetDate(3, d));
    EXPECT_FALSE(statement.GetTimestamp(4, d, t));
    // The table has two rows, so a third Fetch reports the end of the result set.
    EXPECT_FALSE(statement.Fetch());
}

TEST_P(OdbcLayerTest, ReadsTextLongerThanTheReadBuffer)
{
    Odbc::Statement statement(connection);
    statement.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_long"));
    statement.ExecDirect(QStringLiteral("CREATE TABLE layer_long (m text)"));
    // 11 characters repeated 1000 times give 11000 characters. In UTF-8 each repeat is 12 bytes
    // because of the ñ, so a byte-versus-character mix-up or a split inside a character shows as a
    // size or content mismatch.
    const QString text = QString(QStringLiteral("ñ0123456789")).repeated(1000);
    // The text contains no quote characters, so it can go straight into the SQL literal.
    statement.ExecDirect(QStringLiteral("INSERT INTO layer_long VALUES ('%1')").arg(text));
    ASSERT_TRUE(statement.ExecDirect(QStringLiteral("SELECT m FROM layer_long")));
    ASSERT_TRUE(statement.Fetch());
    QString read;
    ASSERT_TRUE(statement.GetText(0, read));
    // Comparing sizes first makes a truncation show as two lengths rather than as a huge string
    // diff.
    EXPECT_EQ(read.size(), text.size());
    EXPECT_EQ(read, text);
}

TEST_P(OdbcLayerTest, CountsChangedRows)
{
    Odbc::Statement statement(connection);
    statement.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_count"));
    statement.ExecDirect(QStringLiteral("CREATE TABLE layer_count (i integer)"));
    // ExecDirect returns false when the statement yields no result set, as an INSERT does; the
    // SELECTs in this file return true.
    EXPECT_FALSE(statement.ExecDirect(QStringLiteral("INSERT INTO layer_count VALUES (1), (2), (3)")));
    EXPECT_EQ(statement.RowCount(), 3);
    // Rows 2 and 3 match i > 1, so the count is 2.
    statement.ExecDirect(QStringLiteral("UPDATE layer_count SET i = 0 WHERE i > 1"));
    EXPECT_EQ(statement.RowCount(), 2);
    // Touching no row is not an error.
    statement.ExecDirect(QStringLiteral("DELETE FROM layer_count WHERE i = 99"));
    EXPECT_EQ(statement.RowCount(), 0);
}

TEST_P(OdbcLayerTest, SqlErrorCarriesStateCodeAndDriverMessage)
{
    Odbc::Statement statement(connection);
    // A SQL error surfaces as a thrown Odbc::Error rather than a false return; FAIL catches the
    // case where ExecDirect simply returns.
    try {
        statement.ExecDirect(QStringLiteral("SELECT * FROM no_such_table_here"));
        FAIL() << "no error raised";
    } catch (const Odbc::Error& error) {
        // A SQLSTATE is five characters, and "00000" would mean success, so a real error state is
        // anything else.
        EXPECT_EQ(error.SqlState().size(), 5);
        EXPECT_NE(error.SqlState(), QStringLiteral("00000"));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no_such_table_here"))) << qPrintable(error.Message());
        // Only the MariaDB driver's exact state and native code are pinned; for SQLite the test
        // only checks the format and the message.
        if (GetParam() == Engine::MariaDB) {
            EXPECT_EQ(error.SqlState(), QStringLiteral("42S02"));
            EXPECT_EQ(error.NativeError(), 1146); // the server's "table doesn't exist"
        }
    }
}

TEST_P(OdbcLayerTest, RollbackUndoesAndCommitKeeps)
{
    Odbc::Statement statement(connection);
    statement.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_tx"));
    statement.ExecDirect(QStringLiteral("CREATE TABLE layer_tx (i integer)"));
    // With autocommit off, row 1 is undone by Rollback and row 2 is kept by Commit. Autocommit is
    // turned back on before the read, so exactly one row with 2 is expected.
    connection.SetAutoCommit(false);
    statement.ExecDirect(QStringLiteral("INSERT INTO layer_tx VALUES (1)"));
    connection.Rollback();
    statement.ExecDirect(QStringLiteral("INSERT INTO layer_tx VALUES (2)"));
    connection.Commit();
    connection.SetAutoCommit(true);
    ASSERT_TRUE(statement.ExecDirect(QStringLiteral("SELECT i FROM layer_tx")));
    qint64 value = 0;
    ASSERT_TRUE(statement.Fetch());
    statement.GetInt64(0, value);
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(statement.Fetch());
}

TEST_P(OdbcLayerTest, ClosingInsideTransactionRollsBackAndReopens)
{
    // Each temporary Statement is destroyed at the end of its line, so no statement is still open
    // when Close runs.
    Odbc::Statement(connection).ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_open_tx"));
    Odbc::Statement(connection).ExecDirect(QStringLiteral("CREATE TABLE layer_open_tx (i integer)"));
    connection.SetAutoCommit(false);
    Odbc::Statement(connection).ExecDirect(QStringLiteral("INSERT INTO layer_open_tx VALUES (1)"));
    // The INSERT is still uncommitted here, so the zero count after reopening shows that Close
    // rolled it back.
    connection.Close();
    EXPECT_FALSE(connection.IsOpen());
    connection.Open(OdbcTestSetup::Get().ConnectionString(GetParam()));
    Odbc::Statement statement(connection);
    ASSERT_TRUE(statement.ExecDirect(QStringLiteral("SELECT count(*) FROM layer_open_tx")));
    ASSERT_TRUE(statement.Fetch());
    // Starting at -1 keeps a GetInt64 that stores nothing from passing as a zero count.
    qint64 count = -1;
    statement.GetInt64(0, count);
    EXPECT_EQ(count, 0);
}

TEST_P(OdbcLayerTest, TableNamesLeaveSystemTablesOut)
{
    Odbc::Statement statement(connection);
    statement.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS layer_listed"));
    statement.ExecDirect(QStringLiteral("CREATE TABLE layer_listed (i integer)"));
    // With false, the listing must include the new table and no name carrying SQLite's internal
    // "sqlite_" prefix.
    const QStringList names = connection.TableNames(false);
    EXPECT_TRUE(names.contains(QStringLiteral("layer_listed"))) << qPrintable(names.join(','));
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(QStringLiteral("sqlite_"))) << qPrintable(name);
}

// Runs every TEST_P once per engine, naming the instances "SQLite" and "MariaDB" through
// EngineName.
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcLayerTest, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return EngineName(info.param).toStdString(); });

TEST(OdbcConnectTest, UnknownDataSourceRaisesDriverManagerState)
{
    // Called only for its side effect: the test ini files are registered before Open creates the
    // first ODBC environment.
    OdbcTestSetup::Get();
    Odbc::Connection connection;
    try {
        connection.Open(QStringLiteral("DSN=no_such_source;UID=a;PWD=b"));
        FAIL() << "no error raised";
    } catch (const Odbc::Error& error) {
        // IM002 is the ODBC driver manager's "data source not found" state, so this error comes
        // from the manager and not from any driver.
        EXPECT_EQ(error.SqlState(), QStringLiteral("IM002"));
        EXPECT_FALSE(error.Message().isEmpty());
    }
    // A failed Open leaves the connection closed.
    EXPECT_FALSE(connection.IsOpen());
}

TEST(OdbcConnectTest, StatementOnClosedConnectionRaises)
{
    Odbc::Connection connection;
    // Building a Statement on a connection that was never opened throws EDatabaseError, not
    // Odbc::Error.
    EXPECT_THROW(Odbc::Statement statement(connection), EDatabaseError);
}

TEST(OdbcDataSourcesTest, ListsUserThenSystemWithDriverNames)
{
    // Registers one DSN in each scope with different drivers, so each listing can be checked both
    // for its driver name and for scope separation.
    OdbcIni& ini = OdbcTestSetup::Get().Ini();
    ini.AddSqliteDsn(QStringLiteral("listed_system"), OdbcTestSetup::Get().Dir() + QStringLiteral("/s.db"),
                     OdbcIni::Scope::System);
    ini.AddDsn(QStringLiteral("listed_user_mysql"), QStringLiteral("MySQL ODBC 8.0 Driver"), {},
               OdbcIni::Scope::User);
    ini.AddSqliteDsn(QStringLiteral("listed_dialect"), OdbcTestSetup::Get().Dir() + QStringLiteral("/d.db"),
                     OdbcIni::Scope::User, QLatin1String(OdbcIni::SqliteMySqlDriver));

    const auto user = Odbc::DataSources(Odbc::DataSourceScope::User);
    const auto system = Odbc::DataSources(Odbc::DataSourceScope::System);
    // Returns the Description of the named source, or the "<absent>" marker so a missing entry
    // reads clearly in the failure output.
    auto find = [](const std::vector<Odbc::DataSource>& list, const QString& name) {
        for (const auto& source : list)
            if (source.Name == name)
                return source.Description;
        return QStringLiteral("<absent>");
    };
    // tolvane_sqlite is the user DSN that OdbcTestSetup registers at start-up.
    EXPECT_EQ(find(user, QStringLiteral("tolvane_sqlite")), QStringLiteral("SQLite3"));
    EXPECT_EQ(find(user, QStringLiteral("listed_user_mysql")), QStringLiteral("MySQL ODBC 8.0 Driver"));
    // A DSN on the second SQLite driver registration lists that driver's own name, not the plain
    // SQLite one.
    EXPECT_EQ(find(user, QStringLiteral("listed_dialect")), QStringLiteral("SQLite3 (MySQL dialect)"));
    // Each listing holds only its own scope: the system DSN is absent from the user list, and the
    // setup's user DSN is absent from the system list.
    EXPECT_EQ(find(user, QStringLiteral("listed_system")), QStringLiteral("<absent>"));
    EXPECT_EQ(find(system, QStringLiteral("listed_system")), QStringLiteral("SQLite3"))
        << "system data sources: " << system.size();
    EXPECT_EQ(find(system, QStringLiteral("tolvane_sqlite")), QStringLiteral("<absent>"));
}

// Names of all user-scope DSNs, for the membership checks below.
QStringList UserDataSourceNames()
{
    QStringList names;
    for (const auto& source : Odbc::DataSources(Odbc::DataSourceScope::User))
        names << source.Name;
    return names;
}

// Names with letters beyond ASCII are listed as written and open by name, on
// a driver with wide entry points (MariaDB's) and on one without (SQLite's).
TEST(OdbcDataSourcesTest, AccentedNamesAreListedAndOpen)
{
    OdbcTestSetup& setup = OdbcTestSetup::Get();
    const QString sqlite = QStringLiteral("Depósito Güïmar"), mariadb = QStringLiteral("Almacén de Málaga");
    setup.Ini().AddSqliteDsn(sqlite, setup.Dir() + QStringLiteral("/deposito.db"));
    // AddMariaDbDsn reports whether a MariaDB DSN could be registered; without one, only the
    // SQLite half of the test runs.
    const bool withMariaDb = setup.Ini().AddMariaDbDsn(mariadb);
    const QStringList names = UserDataSourceNames();
    EXPECT_TRUE(names.contains(sqlite)) << qPrintable(names.join(u','));
    Odbc::Connection connection;
    // The SQLite DSN opens by name with an empty user and password.
    connection.OpenDataSource(sqlite, QString(), QString());
    EXPECT_EQ(connection.DbmsName(), QStringLiteral("SQLite"));
    if (!withMariaDb)
        return;
    EXPECT_TRUE(names.contains(mariadb)) << qPrintable(names.join(u','));
    connection.OpenDataSource(mariadb, OdbcIni::MariaDbUser(), OdbcIni::MariaDbPassword());
    EXPECT_EQ(connection.DbmsName(), QStringLiteral("MariaDB"));
    Odbc::Statement statement(connection);
    // The literal includes a character outside Latin-1, so it must cross the connection both ways
    // as full Unicode.
    ASSERT_TRUE(statement.ExecDirect(QStringLiteral("SELECT 'Año ñ ✓'")));
    ASSERT_TRUE(statement.Fetch());
    QString text;
    statement.GetText(0, text);
    EXPECT_EQ(text, QStringLiteral("Año ñ ✓"));
}

// An odbc.ini written in Latin-1 by an older editor holds a name whose bytes are
// no UTF-8: it is listed with its letters, one per byte, and opens by that name.
TEST(OdbcDataSourcesTest, LatinOneNamesAreListedAndOpen)
{
    OdbcTestSetup& setup = OdbcTestSetup::Get();
    // A placeholder name lets the helper write a complete section; only its header line is then
    // rewritten with raw bytes.
    setup.Ini().AddSqliteDsn(QStringLiteral("latin_one_placeholder"), setup.Dir() + QStringLiteral("/latin.db"));
    QFile ini(setup.Ini().UserIniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    // The literal is split after the last escape because the letters that follow are hex digits
    // and would otherwise be read as part of the escape.
    text.replace("[latin_one_placeholder]", "[Dep\xf3sito Ca\xf1" "ada]");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    const QString name = QStringLiteral("Depósito Cañada");
    const QStringList names = UserDataSourceNames();
    EXPECT_TRUE(names.contains(name)) << qPrintable(names.join(u','));
    Odbc::Connection connection;
    connection.OpenDataSource(name, QString(), QString());
    EXPECT_EQ(connection.DbmsName(), QStringLiteral("SQLite"));
}

TEST(OdbcDataSourcesTest, SourcesAddedLaterAreSeenAndOpen)
{
    OdbcIni& ini = OdbcTestSetup::Get().Ini();
    // A later listing must therefore re-read the files to show the new DSN; a cached copy from
    // this first read would fail the test.
    Odbc::DataSources(Odbc::DataSourceScope::System); // the files have been read once
    ini.AddSqliteDsn(QStringLiteral("late_system"), OdbcTestSetup::Get().Dir() + QStringLiteral("/late.db"),
                     OdbcIni::Scope::System, QLatin1String(OdbcIni::SqliteMySqlDriver));
    bool listed = false;
    for (const auto& source : Odbc::DataSources(Odbc::DataSourceScope::System))
        listed = listed || source.Name == QStringLiteral("late_system");
    EXPECT_TRUE(listed);
    Odbc::Connection connection;
    // Opens by DSN alone, with no UID or PWD, through the driver named at registration.
    connection.Open(QStringLiteral("DSN=late_system"));
    EXPECT_EQ(connection.DbmsName(), QStringLiteral("SQLite"));
}

} // namespace
