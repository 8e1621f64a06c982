// Version stamps in TABLESUPDATE, read and written by query objects on every
// access kind, by two objects and by two processes on one database.
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "tests/db/BackendDatabase.h"
#include "tests/db/SecondProcess.h"

#include <QRegularExpression>

namespace {

const QString StampPattern = QStringLiteral("^\\d{17}$");

class VersionStampTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Run(QStringLiteral("create table stock (id integer, a integer)"));
        Run(QStringLiteral("insert into stock (id, a) values (3, 1)"));
    }

    // The stamp table as an administrator would make it beforehand; the remote
    // kind never makes it itself (see FirstQuestionMakesTheStampTable).
    void MakeStampTable()
    {
        Run(QStringLiteral("create table TABLESUPDATE (tabla varchar(100), vigencia varchar(20))"));
        Run(QStringLiteral("create unique index TABLESUPDATEpx on TABLESUPDATE (tabla)"));
    }

    QStringList StampedTables()
    {
        // Sorted here: the engines collate letter case differently.
        QStringList tables = Column(QStringLiteral("select tabla from TABLESUPDATE"));
        tables.sort();
        return tables;
    }
    QString StampOf(const QString& table)
    {
        const QStringList stamps =
            Column(QStringLiteral("select vigencia from TABLESUPDATE where tabla = '%1'").arg(table));
        return stamps.isEmpty() ? QString() : stamps.first();
    }

    std::unique_ptr<TImpQuery> NewQuery(bool stamps = true)
    {
        auto q = std::make_unique<TImpQuery>(&db->Connection(), true);
        q->SetValidarUpdate(stamps);
        return q;
    }
};

TEST_P(VersionStampTest, SwitchedOffRunsNothing)
{
    auto q = NewQuery(false);
    q->GetSql() = QStringList{QStringLiteral("select id from stock")};
    const int requests = db->RequestCount();
    EXPECT_TRUE(q->Datos_Vigentes(QStringLiteral("stock")));
    q->Seteo_Vigencia(QStringLiteral("stock"), QStringLiteral("20230101000000000"));
    EXPECT_EQ(q->GetSql(), QStringList{QStringLiteral("select id from stock")});
    EXPECT_EQ(db->RequestCount(), requests);

    q->GetSql() = QStringList{QStringLiteral("update stock set a = 2")};
    q->ExecSQL();
    EXPECT_EQ(q->GetSql(), QStringList{QStringLiteral("update stock set a = 2")});
    EXPECT_FALSE(Opens(QStringLiteral("select tabla from TABLESUPDATE")));
}

TEST_P(VersionStampTest, NoNameOrTheStampTableRunsNothing)
{
    auto q = NewQuery();
    q->GetSql() = QStringList{QStringLiteral("select id from stock")};
    const int requests = db->RequestCount();
    EXPECT_FALSE(q->Datos_Vigentes(QString()));
    for (const char* name : {"", "TABLESUPDATE", "tablesupdate", "TablesUpdate"})
        q->Seteo_Vigencia(QString::fromLatin1(name), QString());
    EXPECT_EQ(q->GetSql(), QStringList{QStringLiteral("select id from stock")});
    EXPECT_EQ(db->RequestCount(), requests);
}

TEST_P(VersionStampTest, FirstQuestionMakesTheStampTable)
{
    auto q = NewQuery();
    EXPECT_FALSE(q->Datos_Vigentes(QStringLiteral("stock")));
    // Made with its index; the stamp of the current time is taken, not written.
    // The remote service refuses the query on the missing table, so the table
    // is made there too.
    EXPECT_FALSE(q->GetActive());
    EXPECT_EQ(q->GetSql(), QStringList{QStringLiteral("create unique index TABLESUPDATEpx on TABLESUPDATE (tabla)")});
    EXPECT_TRUE(Opens(QStringLiteral("select tabla from TABLESUPDATE")));
    EXPECT_TRUE(StampedTables().isEmpty());
    if (db->Remote())
        return; // its commands answer with a text instead of raising
    Run(QStringLiteral("insert into TABLESUPDATE (tabla) values ('x')"));
    admin->GetSql() = QStringList{QStringLiteral("insert into TABLESUPDATE (tabla) values ('x')")};
    EXPECT_THROW(admin->ExecSQL(), EDatabaseError) << "the index is unique";
    Run(QStringLiteral("delete from TABLESUPDATE"));

    // The second question finds no row and writes the current time.
    q->Datos_Vigentes(QStringLiteral("stock"));
    EXPECT_FALSE(q->GetActive());
    ASSERT_EQ(q->GetSql().size(), 2);
    EXPECT_EQ(q->GetSql().at(1), QStringLiteral("where tabla='stock'"));
    EXPECT_TRUE(QRegularExpression(StampPattern).match(StampOf(QStringLiteral("stock"))).hasMatch())
        << StampOf(QStringLiteral("stock")).toStdString();

    // The third reads that stamp, which the object has seen.
    EXPECT_TRUE(q->Datos_Vigentes(QStringLiteral("stock")));
    EXPECT_TRUE(q->GetActive());
    EXPECT_EQ(q->FieldByName(QStringLiteral("vigencia"))->AsString(), StampOf(QStringLiteral("stock")));
}

// One writer sets stamps, one reader asks; the reader keeps the newest stamp it
// has seen, whatever the table.
TEST_P(VersionStampTest, AnswersFollowTheOrderOfStamps)
{
    MakeStampTable();
    Run(QStringLiteral("insert into TABLESUPDATE (tabla, vigencia) values ('nulo', NULL)"));
    Run(QStringLiteral("insert into TABLESUPDATE (tabla, vigencia) values ('vacio', '')"));
    auto writer = NewQuery();
    std::unique_ptr<TImpQuery> reader;
    const struct {
        const char* op; // "new" reader, "set" a stamp, "ask" the reader
        const char* table;
        const char* stamp;
        bool current;
    } steps[] = {
        {"new", "", "", false},
        {"ask", "nulo", "", true}, // an empty stamp orders before all, an empty memory too
        {"ask", "vacio", "", true},
        {"set", "a", "20230101120000000", false},
        {"ask", "a", "", false},
        {"ask", "a", "", true},
        {"ask", "nulo", "", true},
        {"set", "a", "20230101120000001", false},
        {"ask", "a", "", false},
        {"ask", "a", "", true},
        {"set", "b", "20221231235959999", false},
        {"ask", "b", "", true}, // older than the newest stamp seen
        {"set", "b", "20240101000000000", false},
        {"ask", "b", "", false},
        {"ask", "a", "", true},
        {"set", "a", "20230601000000000", false}, // a changed, yet before what was seen
        {"ask", "a", "", true},
        {"set", "a", "20240101000000001", false},
        {"ask", "a", "", false},
        {"ask", "vacio", "", true},
        {"new", "", "", false},
        {"ask", "b", "", false}, // a new object has seen nothing
        {"ask", "a", "", false},
        {"ask", "b", "", true},
        {"set", "c", "9", false}, // text order: a longer text after its prefix
        {"ask", "c", "", false},
        {"set", "c", "90", false},
        {"ask", "c", "", false},
        {"set", "c", "8999999999999999999", false},
        {"ask", "c", "", true},
    };
    int n = 0;
    for (const auto& s : steps) {
        ++n;
        const QString op = QString::fromLatin1(s.op);
        if (op == u"new")
            reader = NewQuery();
        if (op == u"set")
            writer->Seteo_Vigencia(QString::fromLatin1(s.table), QString::fromLatin1(s.stamp));
        if (op == u"ask") {
            EXPECT_EQ(reader->Datos_Vigentes(QString::fromLatin1(s.table)), s.current) << "step " << n;
        }
    }
    EXPECT_EQ(StampOf(QStringLiteral("c")), QStringLiteral("8999999999999999999"));
    EXPECT_EQ(StampedTables(), QStringList({"a", "b", "c", "nulo", "vacio"}));
}

TEST_P(VersionStampTest, CommandsStampTheTableTheyChange)
{
    MakeStampTable();
    Run(QStringLiteral("create table clientes (x integer)"));
    Run(QStringLiteral("create table t1 (a integer)"));
    enum Where { Everywhere, RemoteOnly, MariaDbOnly };
    const struct {
        const char* sql;
        const char* stamped; // empty: no stamp
        Where where;
    } cases[] = {
        {"UPDATE clientes SET x = 1", "CLIENTES", Everywhere},
        {"update clientes set x = 2", "CLIENTES", Everywhere},
        {"delete from stock\r\nwhere id = 3", "STOCK", Everywhere},
        {"delete   from\t\tstock  where id = 3", "STOCK", Everywhere},
        {"\r\n  insert into t1(a) values (1)", "T1(A)", Everywhere},
        {"insert into t1 (a) values (2)", "T1", Everywhere},
        {"create table otra (a integer)", "", Everywhere},
        {"alter table t1 add b integer", "", Everywhere},
        // Without FROM or INTO the table is the second word.
        {"insert t1 (a) values (3)", "T1", MariaDbOnly},
        {"delete stock where id = 3", "STOCK", RemoteOnly},
        {"insert t2 values (1)", "T2", RemoteOnly},
        {"update \"my  table\" set a = 1", "MY TABLE", RemoteOnly},
        {"select * from stock", "", RemoteOnly},
        {"update", "", RemoteOnly},
    };
    auto q = NewQuery();
    for (const auto& c : cases) {
        if ((c.where == RemoteOnly && !db->Remote())
            || (c.where == MariaDbOnly && db->Kind().engine != Engine::MariaDb))
            continue;
        Run(QStringLiteral("delete from TABLESUPDATE"));
        q->GetSql() = QStringList{QString::fromUtf8(c.sql)};
        q->ExecSQL();
        const QStringList expected = *c.stamped ? QStringList{QString::fromUtf8(c.stamped)} : QStringList{};
        EXPECT_EQ(StampedTables(), expected) << c.sql;
        if (*c.stamped) {
            EXPECT_TRUE(QRegularExpression(StampPattern).match(StampOf(QString::fromUtf8(c.stamped))).hasMatch());
        }
    }
}

TEST_P(VersionStampTest, StampStepLeavesItsUpdate)
{
    MakeStampTable();
    auto q = NewQuery();
    q->GetSql() = QStringList{QStringLiteral("update stock set a = 5")};
    q->ExecSQL();
    EXPECT_FALSE(q->GetActive());
    ASSERT_EQ(q->GetSql().size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^update TABLESUPDATE set vigencia='\\d{17}'$"))
                    .match(q->GetSql().at(0))
                    .hasMatch())
        << q->GetSql().at(0).toStdString();
    EXPECT_EQ(q->GetSql().at(1), QStringLiteral("where tabla='STOCK'"));
    EXPECT_EQ(Column(QStringLiteral("select a from stock")), QStringList{QStringLiteral("5")});
}

TEST_P(VersionStampTest, NamesAreWrittenAsGivenAndQuoted)
{
    MakeStampTable();
    auto q = NewQuery();
    q->Seteo_Vigencia(QStringLiteral("it's"), QStringLiteral("20230131140509000"));
    q->Seteo_Vigencia(QStringLiteral("Mixed"), QStringLiteral("20230131140509001"));
    EXPECT_EQ(StampedTables(), QStringList({"Mixed", "it's"}));
    EXPECT_EQ(StampOf(QStringLiteral("it''s")), QStringLiteral("20230131140509000"));
    // A second write updates the row the first one made.
    q->Seteo_Vigencia(QStringLiteral("it's"), QStringLiteral("20230131140509002"));
    EXPECT_EQ(StampOf(QStringLiteral("it''s")), QStringLiteral("20230131140509002"));
    EXPECT_EQ(StampedTables().size(), 2);
}

TEST_P(VersionStampTest, FailuresAroundTheCommand)
{
    if (db->Remote())
        GTEST_SKIP() << "the service answers failed statements with a text instead of raising";
    auto q = NewQuery();
    // Without the stamp table the command runs, then its stamp raises.
    q->GetSql() = QStringList{QStringLiteral("update stock set a = 7")};
    EXPECT_THROW(q->ExecSQL(), EDatabaseError);
    EXPECT_EQ(Column(QStringLiteral("select a from stock")), QStringList{QStringLiteral("7")});

    // A command that raises is not stamped.
    MakeStampTable();
    q->GetSql() = QStringList{QStringLiteral("update nowhere set a = 1")};
    EXPECT_THROW(q->ExecSQL(), EDatabaseError);
    EXPECT_EQ(q->GetSql(), QStringList{QStringLiteral("update nowhere set a = 1")});
    EXPECT_TRUE(StampedTables().isEmpty());
}

TEST_P(VersionStampTest, TwoObjectsAndTwoProcessesShareTheStamps)
{
    MakeStampTable();
    auto other = db->Connect();
    TImpQuery writer(other.get(), true);
    writer.SetValidarUpdate(true);
    auto reader = NewQuery();

    writer.Seteo_Vigencia(QStringLiteral("STOCK"), QStringLiteral("20000101000000000"));
    EXPECT_FALSE(reader->Datos_Vigentes(QStringLiteral("STOCK")));
    EXPECT_TRUE(reader->Datos_Vigentes(QStringLiteral("STOCK")));

    // A command of the other object stamps the table with the current time.
    writer.GetSql() = QStringList{QStringLiteral("update stock set a = 2")};
    writer.ExecSQL();
    EXPECT_FALSE(reader->Datos_Vigentes(QStringLiteral("STOCK")));
    EXPECT_TRUE(reader->Datos_Vigentes(QStringLiteral("STOCK")));

    // A reader that has seen an old stamp, then a command in another process.
    auto late = NewQuery();
    writer.Seteo_Vigencia(QStringLiteral("STOCK"), QStringLiteral("20100101000000000"));
    EXPECT_FALSE(late->Datos_Vigentes(QStringLiteral("STOCK")));
    EXPECT_TRUE(late->Datos_Vigentes(QStringLiteral("STOCK")));
    // SQLite lets a writer in only while no statement of ours reads.
    late->SetActive(false);
    reader->SetActive(false);
    writer.SetActive(false);

    SecondProcess::Job job;
    job.job = QStringLiteral("exec");
    job.sql = QStringList{QStringLiteral("update stock set a = 3")};
    SecondProcess child(db->Parameters(), db->Host(), job);
    child.Start();
    ASSERT_TRUE(child.Finish()) << child.Log().toStdString();
    EXPECT_EQ(Column(QStringLiteral("select a from stock")), QStringList{QStringLiteral("3")});
    EXPECT_GT(StampOf(QStringLiteral("STOCK")), QStringLiteral("20100101000000000"));
    EXPECT_FALSE(late->Datos_Vigentes(QStringLiteral("STOCK")));
    EXPECT_TRUE(late->Datos_Vigentes(QStringLiteral("STOCK")));
}

INSTANTIATE_TEST_SUITE_P(Backends, VersionStampTest, testing::ValuesIn(AllBackends()), BackendName);

} // namespace
