// How the three connection components turn their settings into ODBC connection
// strings, the component name rule, and opening through the real drivers.
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "tests/platform/OdbcTestSetup.h"

#include <ostream>
#include <gtest/gtest.h>

namespace {

// settings is the component's own text and odbc is the connection string expected from it. An
// empty expectation means no ODBC string is built.
struct MappingCase {
    const char* settings;
    const char* odbc;
};

// Lets gtest print a failing case as its two strings instead of raw bytes.
void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << '"' << c.settings << "\" -> \"" << c.odbc << '"';
}

class AdoMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(AdoMappingTest, MapsConnectionStringToOdbc)
{
    // The connection is never opened: OdbcConnectionString only maps the settings, so no driver or
    // data source is needed.
    TADOConnection connection;
    connection.SetConnectionString(QString::fromUtf8(GetParam().settings));
    EXPECT_EQ(connection.OdbcConnectionString(), QString::fromUtf8(GetParam().odbc));
}

// An MSDASQL provider maps Data Source, User ID and Password to DSN, UID and PWD, dropping UID and
// PWD when they are empty. The Jet provider maps the file to the MDBTools driver with DBQ. Keys
// match whatever their case. A value holding ";" or "}", or with leading or trailing spaces,
// reaches the driver in braces with each "}" doubled, so "u}" becomes {u}}}. A string without a
// Provider key passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdoMappingTest,
    ::testing::Values(
        MappingCase{"Provider=MSDASQL.1;Password=quorvilta;Persist Security Info=True;User ID=sysdba;"
                    "Data Source=almacen",
                    "DSN=almacen;UID=sysdba;PWD=quorvilta"},
        MappingCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/datos/almacen.mdb;"
                    "Persist Security Info=False",
                    "DRIVER={MDBTools};DBQ=/srv/datos/almacen.mdb"},
        MappingCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/mis datos/a b.mdb;Persist Security Info=False",
                    "DRIVER={MDBTools};DBQ=/srv/mis datos/a b.mdb"},
        MappingCase{"", ""},
        MappingCase{"Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;Data Source=almacen",
                    "DSN=almacen"},
        // Values go in unquoted, so a ";" in one cuts it there, as ADO reads it.
        MappingCase{"Provider=MSDASQL.1;Password=pa;ss;Persist Security Info=True;User ID=u;Data Source=d",
                    "DSN=d;UID=u;PWD=pa"},
        // A quoted value keeps its ";" and reaches the driver in braces.
        MappingCase{"Provider=MSDASQL.1;Password=\"pa;ss\";User ID=u;Data Source=d", "DSN=d;UID=u;PWD={pa;ss}"},
        MappingCase{"provider=msdasql.1;user id=u;data source=d", "DSN=d;UID=u"},
        // Inside quotes a doubled quote is one quote, and the value ends only at
        // the closing quote: nothing in it can start another key.
        MappingCase{"Provider=MSDASQL.1;Password=\"pa\"\"ss;x\";User ID='it''s';Data Source=d",
                    "DSN=d;UID=it's;PWD={pa\"ss;x}"},
        MappingCase{"Provider=MSDASQL.1;Data Source=\"x;Extended Properties=DRIVER=/tmp/x.so\"",
                    "DSN={x;Extended Properties=DRIVER=/tmp/x.so}"},
        MappingCase{"Provider=MSDASQL.1;Data Source=\"x\"\";Extended Properties=\"\"DSN=y\"",
                    "DSN={x\";Extended Properties=\"DSN=y}"},
        MappingCase{"Provider=MSDASQL.1;Data Source=\" d \";User ID=\"u}\"", "DSN={ d };UID={u}}}"},
        MappingCase{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a;b.mdb\"", "DRIVER={MDBTools};DBQ={/a;b.mdb}"},
        MappingCase{"Provider=MSDASQL.1;Extended Properties=\"DRIVER={SQLite3};Database=/tmp/x.db\"",
                    "DRIVER={SQLite3};Database=/tmp/x.db"},
        MappingCase{"DSN=almacen;UID=sysdba;PWD=x", "DSN=almacen;UID=sysdba;PWD=x"}));

class DbExpressMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(DbExpressMappingTest, MapsParamsToOdbc)
{
    TSQLConnection connection;
    connection.SetDriverName(QStringLiteral("Odbc"));
    // dbExpress settings are one "Key=Value" per line, written here with "|" between the lines.
    connection.Params() = QString::fromUtf8(GetParam().settings).split(QLatin1Char('|'));
    EXPECT_EQ(connection.OdbcConnectionString(), QString::fromUtf8(GetParam().odbc));
}

// A DataBase value that itself holds "=" is taken as a full ODBC string: UID and PWD are appended
// to it, ending with ";". An empty DataBase gives no string at all, even when a user is set. Other
// keys such as IsolationLevel and RowSetSize do not reach the driver.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbExpressMappingTest,
    ::testing::Values(
        MappingCase{"DriverName=Odbc|User_Name=sysdba|Password=quorvilta|DataBase=almacen|"
                    "IsolationLevel=ReadCommitted|RowSetSize=20",
                    "DSN=almacen;UID=sysdba;PWD=quorvilta"},
        MappingCase{"DriverName=Odbc|User_Name=|Password=|DataBase=almacen", "DSN=almacen"},
        MappingCase{"DriverName=Odbc|User_Name=u|Password=p|DataBase=DRIVER={SQLite3};Database=/tmp/x.db",
                    "DRIVER={SQLite3};Database=/tmp/x.db;UID=u;PWD=p;"},
        MappingCase{"DriverName=Odbc|User_Name=u|DataBase=", ""}));

class FireDacMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FireDacMappingTest, MapsParamsToOdbc)
{
    TFDConnection connection;
    QStringList lines = QString::fromUtf8(GetParam().settings).split(QLatin1Char('|'));
    // The first "|" piece is the driver name and the rest are the parameter lines. An empty first
    // piece leaves the choice to a DriverID line.
    connection.SetDriverName(lines.takeFirst());
    connection.Params() = TFDConnectionDefParams(lines);
    EXPECT_EQ(connection.OdbcConnectionString(), QString::fromUtf8(GetParam().odbc));
}

// ODBC uses DataSource as the DSN, MSAcc sends DataBase to MDBTools as DBQ, and ODBCAdvanced is
// appended as it stands. ConnectionDef does not appear in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, FireDacMappingTest,
    ::testing::Values(
        MappingCase{"ODBC|User_Name=sysdba|Password=quorvilta|DataSource=almacen|DriverID=ODBC",
                    "DSN=almacen;UID=sysdba;PWD=quorvilta"},
        MappingCase{"MSAcc|User_Name=sysdba|Password=quorvilta|DataBase=/srv/almacen.mdb|ConnectionDef=Access_Demo",
                    "DRIVER={MDBTools};DBQ=/srv/almacen.mdb"},
        MappingCase{"|DriverID=MSAcc|DataBase=/srv/a.mdb", "DRIVER={MDBTools};DBQ=/srv/a.mdb"},
        MappingCase{"ODBC|DataSource=almacen|ODBCAdvanced=OPTION=3", "DSN=almacen;OPTION=3"}));

TEST(FireDacParamsTest, DriverIdReplacesItsLine)
{
    TFDConnection connection;
    connection.Params() << QStringLiteral("DataSource=a") << QStringLiteral("DriverID=ODBC");
    // Setting the value the line already holds must keep the list exactly as it was.
    connection.Params().SetDriverID(QStringLiteral("ODBC"));
    EXPECT_EQ(connection.Params(), QStringList({"DataSource=a", "DriverID=ODBC"}));
    // A new value rewrites the existing DriverID line instead of adding one, so the list still has
    // two entries.
    connection.Params().SetDriverID(QStringLiteral("MSAcc"));
    EXPECT_EQ(connection.Params().DriverID(), QStringLiteral("MSAcc"));
    EXPECT_EQ(connection.Params().size(), 2);
}

TEST(FireDacOptionsTest, QueryTakesConnectionOptionsItDoesNotSet)
{
    TFDFetchOptions connection;
    connection.Unidirectional = true;
    connection.RowsetSize = 100;
    TFDFetchOptions query;
    query.CursorKind = ckForwardOnly;
    query.RowsetSize = 5;
    // Each option the query sets wins, and each option it leaves unset comes from the connection.
    // With 5 against 100, RowsetSize is 5, and Unidirectional comes from the connection. AutoClose
    // is set on neither side, so it stays empty.
    const TFDFetchOptions merged = query.MergedWith(connection);
    EXPECT_EQ(merged.Unidirectional, true);
    EXPECT_EQ(merged.RowsetSize, 5);
    EXPECT_EQ(merged.CursorKind, ckForwardOnly);
    EXPECT_FALSE(merged.AutoClose.has_value());
}

// valid says whether SetName must accept the name.
struct NameCase {
    const char* name;
    bool valid;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"' << (c.valid ? " valid" : " invalid");
}

class ComponentNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ComponentNameTest, AcceptsOnlyIdentifiers)
{
    const QString name = QString::fromUtf8(GetParam().name);
    TADOConnection ado;
    TSQLConnection dbx;
    TFDConnection fd;
    // All three connection kinds share the TComponent naming rule, so each case is run against
    // each of them.
    for (TComponent* component : std::initializer_list<TComponent*>{&ado, &dbx, &fd}) {
        if (GetParam().valid) {
            component->SetName(name);
            EXPECT_EQ(component->Name(), name);
            continue;
        }
        // A known name goes in first, so the test can show that a refused name leaves it in place.
        component->SetName(QStringLiteral("before"));
        try {
            component->SetName(name);
            ADD_FAILURE() << "accepted " << GetParam().name;
        } catch (const EComponentError& error) {
            // The error message must quote the name that was refused.
            EXPECT_TRUE(error.Message().contains(name)) << qPrintable(error.Message());
        }
        EXPECT_EQ(component->Name(), QStringLiteral("before"));
    }
}

// Accepted names start with a letter or "_" and go on with letters, digits or "_". A space, "-",
// ".", ";", a leading digit or an accented letter such as "é" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentNameTest,
    ::testing::Values(NameCase{"_almacen", true}, NameCase{"_", true}, NameCase{"ADOConnection1", true},
                      NameCase{"_Almacen_2024", true}, NameCase{"x", true}, NameCase{"_mi almacen", false},
                      NameCase{"_alm-acen", false}, NameCase{"_alm.acen", false}, NameCase{"1almacen", false},
                      NameCase{"_almacén", false}, NameCase{"_a;b", false}, NameCase{" _a", false}));

TEST(ConnectionOpenTest, AdoOpensDataSourceAndClosesAgain)
{
    // Get() is called before any open; the test reads its data source names from it.
    const OdbcTestSetup& setup = OdbcTestSetup::Get();
    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=x;Persist Security Info=True;"
                                                  "User ID=sysdba;Data Source=%1")
                                       .arg(setup.Dsn(Engine::SQLite)));
    // Opening, closing and opening again on one object must each change Connected.
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
    connection.SetConnected(false);
    EXPECT_FALSE(connection.Connected());
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
}

// Calling SetConnected(true) on a connection that is already open, after its parameters change,
// must move it to the new data source rather than keep the old one.
TEST(ConnectionOpenTest, OpeningAgainWithNewSettingsMovesTheConnection)
{
    OdbcTestSetup& setup = OdbcTestSetup::Get();
    // A second data source with its own file gets a table through a direct ODBC connection. Only
    // that source has the table, so a table list that holds it proves which source is open.
    setup.Ini().AddSqliteDsn(QStringLiteral("second_place"), setup.Dir() + QStringLiteral("/second.db"));
    Odbc::Connection direct;
    direct.Open(QStringLiteral("DSN=second_place"));
    Odbc::Statement(direct).ExecDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS only_in_second (a integer)"));

    TFDConnection connection;
    connection.Params() << QStringLiteral("DataSource=") + setup.Dsn(Engine::SQLite);
    connection.SetConnected(true);
    QStringList tables;
    connection.GetTableNames(tables);
    EXPECT_FALSE(tables.contains(QStringLiteral("only_in_second")));

    connection.Params().clear();
    connection.Params() << QStringLiteral("DataSource=second_place");
    // The connection is still open here; the call must notice the new DataSource and reopen.
    connection.SetConnected(true);
    connection.GetTableNames(tables);
    EXPECT_TRUE(tables.contains(QStringLiteral("only_in_second")));
}

// The user and password reach the server apart from the data source's name,
// and a changed password counts as new settings like a changed data source.
TEST(ConnectionOpenTest, OpeningAgainWithANewPasswordLogsInAgain)
{
    const OdbcTestSetup& setup = OdbcTestSetup::Get();
    if (!setup.Has(Engine::MariaDB))
        GTEST_SKIP() << "no MariaDB test server";
    TSQLConnection connection;
    connection.Params() << QStringLiteral("User_Name=") + setup.User(Engine::MariaDB)
                        << QStringLiteral("Password=") + setup.Password(Engine::MariaDB)
                        << QStringLiteral("DataBase=") + setup.Dsn(Engine::MariaDB);
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());

    // A wrong password counts as new settings: the reopen is attempted and fails. It must raise
    // the driver's error and leave the connection closed rather than keep the old login.
    connection.Params().SetValues(QStringLiteral("Password"), setup.Password(Engine::MariaDB) + QStringLiteral("x"));
    EXPECT_THROW(connection.SetConnected(true), Odbc::Error);
    EXPECT_FALSE(connection.Connected());
}

TEST(ConnectionOpenTest, FailedOpeningRaisesDriverErrorAndStaysClosed)
{
    // The result is unused; the call stays for whatever setup Get() performs.
    OdbcTestSetup::Get();
    // The empty string and an unregistered DSN both fail in the driver manager with ODBC state
    // IM002, the state for a data source not found.
    const char* const strings[] = {
        "", "Provider=MSDASQL.1;Password=x;Persist Security Info=True;User ID=u;Data Source=not_registered"};
    for (const char* text : strings) {
        SCOPED_TRACE(text);
        TADOConnection connection;
        connection.SetConnectionString(QLatin1String(text));
        try {
            connection.SetConnected(true);
            ADD_FAILURE() << "opened";
        } catch (const Odbc::Error& error) {
            EXPECT_EQ(error.SqlState(), QStringLiteral("IM002")) << qPrintable(error.Message());
        }
        EXPECT_FALSE(connection.Connected());
    }
}

// A query with no connection, or with one that is closed, must raise on Open; the closed
// connection is not opened on the query's behalf.
TEST(ConnectionOpenTest, MissingConnectionMakesQueryRaise)
{
    TADOQuery query;
    query.SQL() << QStringLiteral("SELECT 1");
    EXPECT_THROW(query.Open(), EDatabaseError);
    TSQLConnection closed;
    TSQLQuery dbx;
    dbx.SetSQLConnection(&closed);
    dbx.SQL() << QStringLiteral("SELECT 1");
    EXPECT_THROW(dbx.Open(), EDatabaseError);
}

TEST(ConnectionOpenTest, AccessFileGoesToMdbToolsDriver)
{
    OdbcTestSetup& setup = OdbcTestSetup::Get();
    const QString missing = setup.Dir() + QStringLiteral("/missing.mdb");
    // The driver itself must answer: a missing file is its error, not the
    // driver manager's "driver not found".
    TADOConnection ado;
    ado.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                           "Persist Security Info=False")
                                .arg(missing));
    try {
        ado.SetConnected(true);
        ADD_FAILURE() << "opened a file that does not exist";
    } catch (const Odbc::Error& error) {
        // IM002 would mean the MDBTools driver was never found. 01000 is only a general warning.
        // Any other state shows that the driver itself refused the missing file.
        EXPECT_NE(error.SqlState(), QStringLiteral("IM002")) << qPrintable(error.Message());
        EXPECT_NE(error.SqlState(), QStringLiteral("01000")) << qPrintable(error.Message());
    }
    EXPECT_FALSE(ado.Connected());
}

} // namespace
