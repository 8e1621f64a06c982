// DBConn and TImpQuery over the three local access kinds, on SQLite and MariaDB
// through their ODBC drivers.
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/AdoDb.h"
#include "platform/DataSet.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "tests/db/DbTestEnv.h"

#include <gtest/gtest.h>

namespace {

// label names the test instance, its data source and its tables; kind picks the access layer;
// mariadb picks the server instead of SQLite.
struct Backend {
    const char* label;
    TDBAccess kind;
    bool mariadb;
};

// The label becomes the instance name, so it keeps to letters, digits and underscores, as gtest
// requires.
std::string BackendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param.label;
}

class LocalConnectionTest : public testing::TestWithParam<Backend> {
protected:
    // Registers a data source named after the label before each test; MariaDB instances are
    // skipped when no server is configured.
    void SetUp() override
    {
        if (GetParam().mariadb) {
            if (!OdbcIni::MariaDbAvailable())
                GTEST_SKIP() << "no MariaDB test server (TOLVANE_MARIADB_HOST is not set)";
            DbTestEnv::Odbc().AddMariaDbDsn(Dsn());
        } else {
            DbTestEnv::AddSqliteSource(Dsn());
        }
    }

    // For example "local_ado_sqlite", which ConnectsAndReadsRows expects as the connection
    // object's name after a leading "_".
    QString Dsn() const { return QStringLiteral("local_") + QLatin1String(GetParam().label); }
    // A table of this test case alone: test binaries may share the MariaDB database.
    QString Table(const char* name) const
    {
        // Table("rows") on ado_mariadb gives "dbconn_rows_ado_mariadb".
        return QStringLiteral("dbconn_%1_%2").arg(QLatin1String(name), QLatin1String(GetParam().label));
    }

    TDBParameters Parameters(const QString& alias) const
    {
        TDBParameters p;
        p.Alias = alias;
        p.Tipo = GetParam().kind;
        // Credentials only for MariaDB; SQLite connects with none.
        if (GetParam().mariadb) {
            p.Username = OdbcIni::MariaDbUser();
            p.Password = OdbcIni::MariaDbPassword();
        }
        return p;
    }

    // Returns the connection object that matches the access kind; BDFireDac and any other kind map
    // to FDCDB().
    TOdbcConnectionBase* ConnectionObject(const DBConn& c) const
    {
        switch (GetParam().kind) {
        case BDAdo:
            return c.ADODB();
        case BDSqlConn:
            return c.SQLDB();
        default:
            return c.FDCDB();
        }
    }

    static void Run(TImpQuery& q, const QStringList& sql)
    {
        q.GetSql() = sql;
        // EXPECT rather than ASSERT: a failing statement is reported and the remaining statements
        // still run.
        EXPECT_EQ(q.ExecSQL(), QString());
    }

    // A fresh table with the rows (1, 'uno') ... (n, ...).
    void MakeTable(TImpQuery& q, const QString& table, int rows)
    {
        // Dropped first so a table left behind by an earlier run does not break the create.
        Run(q, {QStringLiteral("drop table if exists ") + table});
        Run(q, {QStringLiteral("create table ") + table + QStringLiteral(" (id integer, nombre varchar(20))")});
        static const char* const names[] = {"uno", "dos", "tres", "cuatro", "cinco"};
        // Names repeat every five rows: row 6 would get "uno" again.
        for (int i = 1; i <= rows; ++i)
            Run(q, {QStringLiteral("insert into %1 (id, nombre) values (%2, '%3')")
                        .arg(table).arg(i).arg(QLatin1String(names[(i - 1) % 5]))});
    }

    static QStringList ReadColumn(TImpQuery& q, const QString& column)
    {
        QStringList values;
        // Reads from the current row to the end, so the query must already be open and is left at
        // end of data.
        while (!q.GetEof()) {
            values << q.FieldByName(column)->AsString();
            q.Next();
        }
        return values;
    }
};

TEST_P(LocalConnectionTest, ConnectsAndReadsRows)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    EXPECT_TRUE(c.IsConnected());
    EXPECT_EQ(c.tipo, GetParam().kind);
    EXPECT_EQ(ConnectionObject(c)->Name(), QStringLiteral("_") + Dsn());

    TImpQuery q(&c, true);
    MakeTable(q, Table("rows"), 3);
    // Closing also empties the parameter queue, so :desde gets only the value queued next.
    q.SetActive(false);
    q.GetSql() = QStringList{QStringLiteral("select id, nombre from ") + Table("rows"),
                             QStringLiteral("where id >= :desde order by id")};
    q.ParamByName(QStringLiteral("desde"), QStringLiteral("2"));
    q.SetActive(true);
    EXPECT_TRUE(q.GetActive());
    // The filter desde = 2 makes id 2 the first row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    EXPECT_EQ(ReadColumn(q, QStringLiteral("nombre")), QStringList({"dos", "tres"}));

    QStringList tables{QStringLiteral("untouched")};
    c.GetTableNames(tables);
    // Table names may come back in another case, so the lookup ignores case.
    EXPECT_TRUE(tables.contains(Table("rows"), Qt::CaseInsensitive)) << tables.join(u',').toStdString();
}

TEST_P(LocalConnectionTest, TwoQueriesShareTheConnectionWhileTheFirstIsOpen)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    TImpQuery outer(&c, true);
    TImpQuery inner(&c, true);
    MakeTable(outer, Table("pair"), 4);

    outer.GetSql() = QStringList{QStringLiteral("select id from %1 order by id").arg(Table("pair"))};
    outer.SetActive(true);
    QStringList seen;
    while (!outer.GetEof()) {
        // Closing empties the queue before each row; since the first queued value wins, the old
        // :id would otherwise be substituted again.
        inner.SetActive(false);
        inner.GetSql() = QStringList{QStringLiteral("select nombre from %1 where id = :id").arg(Table("pair"))};
        inner.ParamByName(QStringLiteral("id"), outer.FieldByName(QStringLiteral("id"))->AsString());
        inner.SetActive(true);
        seen << inner.FieldByName(QStringLiteral("nombre"))->AsString();
        outer.Next();
    }
    EXPECT_EQ(seen, QStringList({"uno", "dos", "tres", "cuatro"}));
}

TEST_P(LocalConnectionTest, FailedOpeningGivesFalse)
{
    DBConn c;
    TDBParameters missing = Parameters(QStringLiteral("no_such_source"));
    EXPECT_FALSE(c.Connect(missing, QString()));
    EXPECT_FALSE(c.IsConnected());
    // A refused Connect still leaves the connection object created, and the fields hold the given
    // settings.
    ASSERT_NE(ConnectionObject(c), nullptr); // stays, closed, with its settings
    EXPECT_EQ(c.Alias, QStringLiteral("no_such_source"));

    if (GetParam().mariadb) {
        TDBParameters wrong = Parameters(Dsn());
        wrong.Password = QStringLiteral("not the password");
        EXPECT_FALSE(c.Connect(wrong, QString()));
        EXPECT_FALSE(c.IsConnected());
        // The rejected password is kept in the field, just like the alias above.
        EXPECT_EQ(c.Password, QStringLiteral("not the password"));
    }
}

TEST_P(LocalConnectionTest, ClosesAndOpensAgain)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    TOdbcConnectionBase* first = ConnectionObject(c);
    c.DeConnect();
    EXPECT_FALSE(c.IsConnected());
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QStringLiteral("Again")));
    // Reconnecting reuses the same object and renames it to the name given.
    EXPECT_EQ(ConnectionObject(c), first); // the same object set up again
    EXPECT_EQ(first->Name(), QStringLiteral("Again"));
    EXPECT_TRUE(c.IsConnected());
}

// A Connect on a connection that is still open applies its own settings: it
// neither reports the old connection as the new one nor stays on the old database.
TEST_P(LocalConnectionTest, ConnectWhileOpenUsesTheNewSettings)
{
    const struct {
        const char* alias;
        // An empty alias stands for the test's own source.
        const char* password; // nullptr: the right one
        bool opens;
    } cases[] = {
        {"no_such_source", nullptr, false},
        {"", "not the password", false}, // the test's own source; MariaDB checks passwords
        {"", nullptr, true},
    };
    for (const auto& c : cases) {
        // Only MariaDB checks passwords, so the wrong-password case is skipped on SQLite.
        if (c.password && !GetParam().mariadb)
            continue;
        DBConn conn;
        ASSERT_TRUE(conn.Connect(Parameters(Dsn()), QString()));
        TDBParameters again = Parameters(*c.alias ? QString::fromLatin1(c.alias) : Dsn());
        if (c.password)
            again.Password = QString::fromLatin1(c.password);
        EXPECT_EQ(conn.Connect(again, QString()), c.opens) << c.alias;
        EXPECT_EQ(conn.IsConnected(), c.opens) << c.alias;
    }
}

TEST_P(LocalConnectionTest, ObjectNameOfAliasesAndExplicitNames)
{
    // Data source names with "-", "." and blanks are common; they still connect.
    const QString awkward = Dsn() + QStringLiteral("-x.y z");
    if (GetParam().mariadb)
        DbTestEnv::Odbc().AddMariaDbDsn(awkward);
    else
        DbTestEnv::AddSqliteSource(awkward);
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(awkward), QString()));
    // Each "-", "." and blank becomes "_": "local_ado_sqlite-x.y z" gives
    // "_local_ado_sqlite_x_y_z".
    EXPECT_EQ(ConnectionObject(c)->Name(), QStringLiteral("_") + Dsn() + QStringLiteral("_x_y_z"));

    // A name the caller gives must be an identifier; the fields are already set.
    DBConn d;
    TDBParameters p = Parameters(Dsn());
    p.Username = QStringLiteral("someone");
    // The blank makes "bad name" invalid; the error is raised after the fields are set and the
    // object is made, so the connection is left closed.
    EXPECT_THROW(d.Connect(p, QStringLiteral("bad name")), EComponentError);
    EXPECT_EQ(d.Usuario, QStringLiteral("someone"));
    ASSERT_NE(ConnectionObject(d), nullptr);
    EXPECT_FALSE(d.IsConnected());
}

// Data source names in the warehouse's own language, with accents and blanks:
// each connects, finds its engine kind, and its user and password still count.
TEST_P(LocalConnectionTest, AccentedDataSourceNamesConnect)
{
    for (const QString& base : {QStringLiteral("lingüística_naïf"), QStringLiteral("Almacén de Málaga")}) {
        const QString dsn = base + QLatin1Char(' ') + QLatin1String(GetParam().label);
        SCOPED_TRACE(dsn.toStdString());
        // Registered with a MySQL-type driver, which is why the engine kind reads as MYSQL on
        // SQLite as well.
        if (GetParam().mariadb)
            DbTestEnv::Odbc().AddMariaDbDsn(dsn, OdbcIni::Scope::User, QString(),
                                            QLatin1String(OdbcIni::MariaDbMySqlDriver));
        else
            DbTestEnv::AddSqliteSource(dsn, QLatin1String(OdbcIni::SqliteMySqlDriver));
        DBConn c;
        ASSERT_TRUE(c.Connect(Parameters(dsn), QString()));
        EXPECT_TRUE(c.IsConnected());
        EXPECT_EQ(c.TipoMotor, QStringLiteral("MYSQL"));
        TImpQuery q(&c, true);
        q.GetSql() = QStringList{QStringLiteral("select 'ñandú' as palabra")};
        q.SetActive(true);
        // Non-ASCII text goes through the accented source unchanged.
        EXPECT_EQ(q.FieldByName(QStringLiteral("palabra"))->AsString(), QStringLiteral("ñandú"));
        if (GetParam().mariadb) {
            DBConn refused;
            TDBParameters wrong = Parameters(dsn);
            wrong.Password = QStringLiteral("not the password");
            EXPECT_FALSE(refused.Connect(wrong, QString()));
        }
    }
}

TEST_P(LocalConnectionTest, DestroyingOneQueryLeavesTheOthers)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    // false gives a cursor that can move both ways, unlike the short-lived query.
    TImpQuery keeper(&c, false);
    MakeTable(keeper, Table("life"), 2);
    {
        TImpQuery shortLived(&c, true);
        shortLived.GetSql() = QStringList{QStringLiteral("select id from ") + Table("life")};
        // Destroyed while still open at the closing brace, to show that neither the keeper nor the
        // connection is affected.
        shortLived.SetActive(true);
    }
    keeper.GetSql() = QStringList{QStringLiteral("select nombre from %1 order by id").arg(Table("life"))};
    keeper.SetActive(true);
    EXPECT_EQ(ReadColumn(keeper, QStringLiteral("nombre")), QStringList({"uno", "dos"}));
    EXPECT_TRUE(c.IsConnected());
}

TEST_P(LocalConnectionTest, QueryOnTheBareConnectionHasNoEngineKind)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    // Setting DBF on the DBConn has no effect on queries built on the bare object: they report no
    // driver, so names are not cut.
    c.TipoMotor = QStringLiteral("DBF");
    std::unique_ptr<TImpQuery> q;
    if (GetParam().kind == BDAdo)
        q = std::make_unique<TImpQuery>(c.ADODB(), true);
    else if (GetParam().kind == BDSqlConn)
        q = std::make_unique<TImpQuery>(c.SQLDB(), true);
    else
        q = std::make_unique<TImpQuery>(c.FDCDB(), false);
    EXPECT_EQ(q->Driver(), QString());
    EXPECT_EQ(q->FieldName(QStringLiteral("abcdefghijkl")), QStringLiteral("abcdefghijkl"));
    MakeTable(*q, Table("bare"), 3);
    q->GetSql() = QStringList{QStringLiteral("select nombre from %1 order by id").arg(Table("bare"))};
    q->SetActive(true);
    EXPECT_EQ(ReadColumn(*q, QStringLiteral("nombre")), QStringList({"uno", "dos", "tres"}));
}

TEST_P(LocalConnectionTest, LastAndFieldNames)
{
    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(Dsn()), QString()));
    TImpQuery q(&c, false);
    MakeTable(q, Table("last"), 3);
    q.GetSql() = QStringList{QStringLiteral("select id, nombre from %1 order by id").arg(Table("last"))};
    q.SetActive(true);
    QStringList names{QStringLiteral("old")};
    // The list is replaced, not added to: "old" disappears.
    q.GetFieldNames(names);
    EXPECT_EQ(names, QStringList({"id", "nombre"}));
    // Last is called on a query built with false, the setting that allows moving back.
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("nombre"))->AsString(), QStringLiteral("tres"));
    q.Close();
    EXPECT_FALSE(q.GetActive());
}

// Three access kinds on each of two engines, six instances in all.
INSTANTIATE_TEST_SUITE_P(Kinds, LocalConnectionTest,
                         testing::Values(Backend{"ado_sqlite", BDAdo, false},
                                         Backend{"dbx_sqlite", BDSqlConn, false},
                                         Backend{"fdc_sqlite", BDFireDac, false},
                                         Backend{"ado_mariadb", BDAdo, true},
                                         Backend{"dbx_mariadb", BDSqlConn, true},
                                         Backend{"fdc_mariadb", BDFireDac, true}),
                         BackendName);

} // namespace
