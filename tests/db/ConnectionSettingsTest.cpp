// What DBConn sets up before it opens, and the kinds that never open.
#include "db/DBRequest.h"
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "tests/db/DbTestEnv.h"

#include <gtest/gtest.h>

namespace {

// The user ana and password pw are fixed; the path stays empty unless given, which selects the
// non-file form of each kind.
TDBParameters Params(const QString& alias, TDBAccess kind, const QString& path = QString())
{
    TDBParameters p;
    p.Alias = alias;
    p.Username = QStringLiteral("ana");
    p.Password = QStringLiteral("pw");
    p.Tipo = kind;
    p.Path = path;
    return p;
}

TEST(ConnectionSettingsTest, NewConnectionHasNothingOpen)
{
    DbTestEnv::Odbc();
    DBConn c;
    // A new DBConn defaults to the FireDAC kind and a web service URL as its host.
    EXPECT_EQ(c.tipo, BDFireDac);
    EXPECT_TRUE(c.Host.startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(c.Host.endsWith(QStringLiteral("/ws/wsdata.exe")));
    EXPECT_NE(c.Request, nullptr);
    EXPECT_TRUE(c.Request->Query.isEmpty());
    EXPECT_FALSE(c.IsConnected());
    // When not connected, GetTableNames leaves the list as it was instead of clearing it.
    QStringList l{QStringLiteral("kept")};
    c.GetTableNames(l);
    EXPECT_EQ(l, QStringList{QStringLiteral("kept")});
    // None of these raise when nothing is open.
    c.DeConnect();
    c.BeginTransaction();
    c.EndTransaction();
    EXPECT_EQ(c.ADODB(), nullptr);
    EXPECT_EQ(c.SQLDB(), nullptr);
    EXPECT_EQ(c.FDCDB(), nullptr);
    EXPECT_EQ(c.SqlDatabase(), nullptr);
}

TEST(ConnectionSettingsTest, KindsWithoutImplementationNeverOpen)
{
    // The driver's name is made to look like Oracle. The expected engines show it read as ORACLE
    // for BDBDE and BDUnDefined, while BDParadox reports PARADOX.
    DbTestEnv::AddSqliteDriverNamed(QStringLiteral("Oracle look-alike"));
    DbTestEnv::AddSqliteSource(QStringLiteral("cs_oracle"), QStringLiteral("Oracle look-alike"));
    const struct {
        TDBAccess kind;
        const char* engine;
    } cases[] = {
        {BDParadox, "PARADOX"},
        {BDBDE, "ORACLE"},
        {BDUnDefined, "ORACLE"},
    };
    for (const auto& c : cases) {
        DBConn conn;
        // Connect gives false, yet it still records the engine, kind and user. "bad name" is the
        // connection name passed in.
        EXPECT_FALSE(conn.Connect(Params(QStringLiteral("cs_oracle"), c.kind), QStringLiteral("bad name")));
        EXPECT_EQ(conn.TipoMotor, QLatin1String(c.engine));
        EXPECT_EQ(conn.tipo, c.kind);
        EXPECT_EQ(conn.Usuario, QStringLiteral("ana"));
        EXPECT_FALSE(conn.IsConnected());
        EXPECT_EQ(conn.ADODB(), nullptr);
        EXPECT_EQ(conn.SQLDB(), nullptr);
        EXPECT_EQ(conn.FDCDB(), nullptr);
        // Making a query on a connection of such a kind raises.
        EXPECT_THROW(TImpQuery(&conn, true), EDatabaseError);
    }
}

TEST(ConnectionSettingsTest, AdoConnectionStrings)
{
    DbTestEnv::Odbc();
    const struct {
        const char* alias;
        const char* path;
        const char* connectionString;
        const char* objectName;
    } cases[] = {
        {"Stock1", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=Stock1",
         "_Stock1"},
        // A value that would end early or lose its blanks goes in double quotes.
        {"a;b", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=\"a;b\"", "_a_b"},
        {"x;Extended Properties=DRIVER=/tmp/x.so", "",
         "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;"
         "Data Source=\"x;Extended Properties=DRIVER=/tmp/x.so\"",
         "_x_Extended_Properties_DRIVER__tmp_x_so"},
        {"x\";DSN=y", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=\"x\"\";DSN=y\"",
         "_x__DSN_y"},
        {"it's", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=\"it's\"", "_it_s"},
        {" a ", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=\" a \"", "__a_"},
        {"a=b {c}", "", "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ana;Data Source=a=b {c}",
         "_a_b__c_"},
        {"Stock1", "/no;where/a.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/no;where/a.mdb\";Persist Security Info=False", "_Stock1"},
        {"Stock1", "/nowhere/file.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nowhere/file.mdb;Persist Security Info=False", "_Stock1"},
        {"", "", "", "_"},
    };
    for (const auto& c : cases) {
        DBConn conn;
        // No such source exists, so Connect fails, but the ADO object stays with every setting in
        // place for inspection.
        EXPECT_FALSE(conn.Connect(Params(QString::fromUtf8(c.alias), BDAdo, QString::fromUtf8(c.path)), QString()))
            << c.alias;
        ASSERT_NE(conn.ADODB(), nullptr);
        EXPECT_EQ(conn.ADODB()->ConnectionString(), QString::fromUtf8(c.connectionString));
        // The object's name comes from the alias even when a path is given.
        EXPECT_EQ(conn.ADODB()->Name(), QString::fromUtf8(c.objectName));
        EXPECT_FALSE(conn.ADODB()->LoginPrompt());
        EXPECT_EQ(conn.ADODB()->IsolationLevel(), ilReadUncommitted);
        EXPECT_EQ(conn.ADODB()->Mode(), cmUnknown);
        EXPECT_TRUE(conn.ADODB()->KeepConnection());
    }
}

TEST(ConnectionSettingsTest, DbExpressParamsInOrder)
{
    DbTestEnv::Odbc();
    DBConn c;
    EXPECT_FALSE(c.Connect(Params(QStringLiteral("nowhere_dbx"), BDSqlConn), QString()));
    ASSERT_NE(c.SQLDB(), nullptr);
    // For this kind, SqlDatabase is the same object as SQLDB.
    EXPECT_EQ(c.SqlDatabase(), c.SQLDB());
    EXPECT_EQ(c.SQLDB()->DriverName(), QStringLiteral("Odbc"));
    EXPECT_EQ(c.SQLDB()->ConnectionName(), QStringLiteral("OdbcConnection"));
    EXPECT_FALSE(c.SQLDB()->LoginPrompt());
    EXPECT_EQ(QStringList(c.SQLDB()->Params()),
              QStringList({"DriverName=Odbc", "User_Name=ana", "Password=pw", "DataBase=nowhere_dbx",
                           "IsolationLevel=ReadCommitted", "RowSetSize=20"}));
}

// dbExpress takes a DataBase holding "=" for a whole connection string, so such
// an alias goes in as one that names just that data source.
TEST(ConnectionSettingsTest, DbExpressDataBaseNamesOnlyTheDataSource)
{
    DbTestEnv::Odbc();
    const struct {
        const char* alias;
        const char* database;
        const char* odbc;
    } cases[] = {
        {"almacen", "DataBase=almacen", "DSN=almacen;UID=ana;PWD=pw"},
        {"a;b", "DataBase=a;b", "DSN={a;b};UID=ana;PWD=pw"},
        {"DRIVER=/tmp/x.so", "DataBase=DSN=DRIVER=/tmp/x.so", "DSN=DRIVER=/tmp/x.so;UID=ana;PWD=pw;"},
        {"x;DRIVER=/tmp/x.so", "DataBase=DSN={x;DRIVER=/tmp/x.so}", "DSN={x;DRIVER=/tmp/x.so};UID=ana;PWD=pw;"},
    };
    for (const auto& c : cases) {
        DBConn conn;
        EXPECT_FALSE(conn.Connect(Params(QString::fromUtf8(c.alias), BDSqlConn), QString()));
        ASSERT_NE(conn.SQLDB(), nullptr);
        // Index 3 is the DataBase line, following the order DbExpressParamsInOrder checks.
        EXPECT_EQ(conn.SQLDB()->Params().at(3), QString::fromUtf8(c.database));
        EXPECT_EQ(conn.SQLDB()->OdbcConnectionString(), QString::fromUtf8(c.odbc));
    }
}

TEST(ConnectionSettingsTest, FireDacParamsAndOptions)
{
    DbTestEnv::Odbc();
    DBConn c;
    // With a path, FireDAC uses the MSAcc driver, the path as DataBase, and the Access_Demo
    // definition.
    EXPECT_FALSE(c.Connect(Params(QStringLiteral("nowhere_fd"), BDFireDac, QStringLiteral("/nowhere/a.mdb")),
                           QString()));
    TFDConnection* fd = c.FDCDB();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(QStringList(fd->Params()),
              QStringList({"User_Name=ana", "Password=pw", "DataBase=/nowhere/a.mdb", "ConnectionDef=Access_Demo"}));
    EXPECT_EQ(fd->DriverName(), QStringLiteral("MSAcc"));

    // The second call sets the same object up again, with its own lines only.
    EXPECT_FALSE(c.Connect(Params(QStringLiteral("nowhere_fd"), BDFireDac), QString()));
    EXPECT_EQ(c.FDCDB(), fd);
    // The lines of the first call are gone: without a path it names the data source and the ODBC
    // driver instead.
    EXPECT_EQ(QStringList(fd->Params()),
              QStringList({"User_Name=ana", "Password=pw", "DataSource=nowhere_fd", "DriverID=ODBC"}));
    EXPECT_EQ(fd->DriverName(), QStringLiteral("ODBC"));
    EXPECT_EQ(fd->Params().DriverID(), QStringLiteral("ODBC"));

    // Forward-only fetching, on demand, 100 rows per rowset, and fetching everything.
    const TFDFetchOptions& f = fd->FetchOptions();
    EXPECT_EQ(f.AutoClose, true);
    EXPECT_EQ(f.Unidirectional, true);
    EXPECT_EQ(f.RowsetSize, 100);
    EXPECT_EQ(f.Mode, fmOnDemand);
    EXPECT_EQ(f.AutoFetchAll, afAll);
    EXPECT_EQ(f.CursorKind, ckForwardOnly);
    EXPECT_EQ(f.DetailOptimize, false);
    EXPECT_EQ(f.RecordCountMode, cmVisible);
    EXPECT_EQ(f.Items, 0);
    EXPECT_FALSE(fd->UpdateOptions().RequestLive);
    EXPECT_FALSE(fd->UpdateOptions().ReadOnly);
    // Macros are neither created nor expanded, and statements are executed directly.
    EXPECT_FALSE(fd->ResourceOptions().MacroCreate);
    EXPECT_FALSE(fd->ResourceOptions().MacroExpand);
    EXPECT_TRUE(fd->ResourceOptions().DirectExecute);
}

TEST(ConnectionSettingsTest, EngineKindComesWithTheConnectionAndStaysWithTheQuery)
{
    // A driver whose name mentions MySQL makes TipoMotor read MYSQL on connect.
    DbTestEnv::AddSqliteDriverNamed(QStringLiteral("SQLite3 MySQL dialect"));
    DbTestEnv::AddSqliteSource(QStringLiteral("cs_mysql"), QStringLiteral("SQLite3 MySQL dialect"));
    DbTestEnv::AddSqliteSource(QStringLiteral("cs_plain"));

    DBConn c;
    ASSERT_TRUE(c.Connect(Params(QStringLiteral("cs_mysql"), BDAdo), QString()));
    EXPECT_EQ(c.TipoMotor, QStringLiteral("MYSQL"));
    TImpQuery q(&c, true);
    // The query takes the engine kind when it is made.
    EXPECT_EQ(q.Driver(), QStringLiteral("MYSQL"));

    // Reconnecting to a plain source clears TipoMotor, but the query made earlier keeps MYSQL.
    ASSERT_TRUE(c.Connect(Params(QStringLiteral("cs_plain"), BDAdo), QString()));
    EXPECT_EQ(c.TipoMotor, QString());
    EXPECT_EQ(q.Driver(), QStringLiteral("MYSQL"));
}

TEST(ConnectionSettingsTest, AdoTransactionIsCommitted)
{
    const QString file = DbTestEnv::AddSqliteSource(QStringLiteral("cs_trans"));
    DBConn c;
    ASSERT_TRUE(c.Connect(Params(QStringLiteral("cs_trans"), BDAdo), QString()));
    TImpQuery q(&c, true);
    q.GetSql() = QStringList{QStringLiteral("create table t (a integer)")};
    q.ExecSQL();
    c.BeginTransaction();
    q.GetSql() = QStringList{QStringLiteral("insert into t values (7)")};
    q.ExecSQL();
    // EndTransaction commits: a second, separate connection below reads the 7.
    c.EndTransaction();

    DBConn other;
    // A connection name of its own, "Other", so both connections exist side by side.
    ASSERT_TRUE(other.Connect(Params(QStringLiteral("cs_trans"), BDAdo), QStringLiteral("Other")));
    TImpQuery r(&other, true);
    r.GetSql() = QStringList{QStringLiteral("select a from t")};
    r.SetActive(true);
    ASSERT_FALSE(r.GetEof());
    EXPECT_EQ(r.FieldByName(QStringLiteral("a"))->AsInteger(), 7);
}

} // namespace

namespace {

TEST(ConnectionSettingsTest, QueryMadeBeforeConnectCannotOpen)
{
    DbTestEnv::Odbc();
    DBConn c;
    TImpQuery q(&c, true); // the kind of a new connection: FireDAC, no connection object yet
    q.GetSql() = QStringList{QStringLiteral("select 1")};
    // Opening raises EDatabaseError, and the query stays closed.
    EXPECT_THROW(q.SetActive(true), EDatabaseError);
    EXPECT_FALSE(q.GetActive());
}

} // namespace
