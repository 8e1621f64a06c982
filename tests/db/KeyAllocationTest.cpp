// Next keys reserved on real tables: empty, with a taken maximum, with a unique
// index and two writers racing, and the bounds on attempts and on the key range.
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "tests/db/BackendDatabase.h"
#include "tests/db/SecondProcess.h"

#include <QSet>

namespace {

// Reason given by the tests that need the service to refuse an insert before they can check
// anything.
const char* const RemoteTakesEveryKey =
    "the service answers a refused insert with a text, so every key reads as free";

// One instance per backend; Run, Column, admin and db come from BackendTest.
class KeyAllocationTest : public BackendTest {
protected:
    void MakeTable(const QString& extra = QString())
    {
        // The extra text goes inside the column list: ", check (id <> 4)" gives "create table k
        // (id integer, name varchar(20), check (id <> 4))".
        Run(QStringLiteral("create table k (id integer, name varchar(20)%1)").arg(extra));
    }

    void Insert(int id, const char* name)
    {
        Run(QStringLiteral("insert into k (id, name) values (%1, '%2')").arg(id).arg(QLatin1String(name)));
    }

    // "id:name" per row, "-" for a NULL name.
    QStringList Rows()
    {
        // Closing first drops any open result and empties the parameter queue, so the new text is
        // opened with nothing substituted into it.
        admin->SetActive(false);
        admin->GetSql() = QStringList{QStringLiteral("select id, name from k order by id")};
        admin->SetActive(true);
        QStringList rows;
        for (; !admin->GetEof(); admin->Next()) {
            const TField* name = admin->FieldByName(QStringLiteral("name"));
            rows << admin->FieldByName(QStringLiteral("id"))->AsString() + u':'
                        + (name->IsNull() ? QStringLiteral("-") : name->AsString());
        }
        // Left closed so the admin query keeps no cursor while the next key operation writes to k.
        admin->SetActive(false);
        return rows;
    }
    QStringList Ids() { return Column(QStringLiteral("select id from k order by id")); }

    // Both key operations, the key column second as ProximoCodigoNombre has it.
    static int Reserve(TImpQuery& q, bool nombre, const QString& table, const QString& column, int wanted)
    {
        // The two calls take their arguments in different orders: ProximoCodigo(table, wanted,
        // column) and ProximoCodigoNombre(table, column, wanted).
        return nombre ? q.ProximoCodigoNombre(table, column, wanted) : q.ProximoCodigo(table, wanted, column);
    }
};

TEST_P(KeyAllocationTest, EmptyTableGivesOne)
{
    MakeTable();
    TImpQuery q(&db->Connection(), true);
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 0, QStringLiteral("id")), 1);
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});

    Run(QStringLiteral("delete from k"));
    // Counted before the remote calls so the test can show they send nothing and return 0 whatever
    // key is wanted.
    const int requests = db->RequestCount();
    if (db->Remote()) {
        EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 0), 0);
        EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 9), 0);
        EXPECT_EQ(db->RequestCount(), requests) << "nothing is sent";
        return;
    }
    // Locally the empty table gives 1 again, because the delete above removed the first key.
    EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 0), 1);
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
}

TEST_P(KeyAllocationTest, NextAfterTheMaximumHoldsOnlyTheKey)
{
    MakeTable();
    Insert(1, "uno");
    Insert(5, "cinco");
    Insert(2, "dos");
    TImpQuery q(&db->Connection(), true);
    q.ParamByName(QStringLiteral("p"), QStringLiteral("1"));
    // Keys 1, 5 and 2 give a maximum of 5, so the next key is 6, inserted as a row holding only
    // the key, which reads back as "6:-".
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 0, QStringLiteral("id")), 6);
    EXPECT_FALSE(q.GetActive());
    // The last statement run is the key-only insert, split into two lines with the key on the
    // second.
    EXPECT_EQ(q.GetSql(), QStringList({"INSERT INTO k (id) Values (", "6)"}));
    EXPECT_TRUE(q.GetParameters().isEmpty()) << "closing empties the queue";
    if (!db->Remote()) {
        q.ParamByName(QStringLiteral("p"), QStringLiteral("1"));
        EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 0), 7);
        // ProximoCodigoNombre leaves the queue as it was, so the p=1 added just before is still
        // there.
        EXPECT_EQ(q.GetParameters(), QStringList{QStringLiteral("p=1")}) << "the dataset is used directly";
    }
    QStringList expected{"1:uno", "2:dos", "5:cinco", "6:-"};
    if (!db->Remote())
        expected << QStringLiteral("7:-");
    EXPECT_EQ(Rows(), expected);
}

TEST_P(KeyAllocationTest, WantedKeyIsMadeAgain)
{
    MakeTable();
    Insert(7, "siete");
    Insert(8, "ocho");
    TImpQuery q(&db->Connection(), true);
    // An existing wanted key is deleted and inserted again with only the key, which is why
    // "7:siete" turns into "7:-".
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 7, QStringLiteral("id")), 7);
    EXPECT_FALSE(q.GetActive());
    // After a wanted key, the query's text is left empty.
    EXPECT_TRUE(q.GetSql().isEmpty());
    // A wanted key that is absent, here 3, is simply inserted.
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 3, QStringLiteral("id")), 3);
    QStringList expected{"3:-", "7:-", "8:ocho"};
    if (!db->Remote()) {
        EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 8), 8);
        expected = QStringList{"3:-", "7:-", "8:-"};
    }
    EXPECT_EQ(Rows(), expected);
}

// The maximum plus one is refused: ProximoCodigo goes on to the next number,
// ProximoCodigoNombre reads the same maximum each time and stops at its bound.
TEST_P(KeyAllocationTest, RefusedCandidate)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    MakeTable(QStringLiteral(", check (id <> 4)"));
    Run(QStringLiteral("create unique index kpx on k (id)"));
    Insert(1, "uno");
    Insert(3, "tres");
    TImpQuery q(&db->Connection(), true);
    // Keys 1 and 3 give a maximum of 3; 4 is refused by the check, so ProximoCodigo tries 5 next
    // and keeps it.
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 0, QStringLiteral("id")), 5);
    // With 5 removed the maximum is 3 again, so each attempt of ProximoCodigoNombre reads 3 and
    // tries 4.
    Run(QStringLiteral("delete from k where id = 5"));
    try {
        q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 0);
        ADD_FAILURE() << "no error after the attempts";
    } catch (const EDatabaseError& e) {
        // The message names the table, the key column and the number of attempts made.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("table k, key column id, after 1000 attempts")))
            << e.Message().toStdString();
    }
    // No failed attempt leaves a row behind.
    EXPECT_EQ(Ids(), QStringList({"1", "3"}));
}

TEST_P(KeyAllocationTest, AttemptsAreBounded)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    // No key below 5000 is accepted, so a thousand attempts from 1 all fail.
    MakeTable(QStringLiteral(", check (id > 5000)"));
    TImpQuery q(&db->Connection(), true);
    for (bool nombre : {false, true}) {
        try {
            // Both key operations hit the same bound and the same message.
            Reserve(q, nombre, QStringLiteral("k"), QStringLiteral("id"), 0);
            ADD_FAILURE() << "no error after the attempts, nombre " << nombre;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("table k, key column id, after 1000 attempts")))
                << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(Ids().isEmpty());
}

TEST_P(KeyAllocationTest, NoKeyAboveTheLargestInteger)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    MakeTable();
    // The maximum is the largest 32-bit integer, so the maximum plus one cannot be represented.
    Insert(2147483647, "ultimo");
    TImpQuery q(&db->Connection(), true);
    for (bool nombre : {false, true}) {
        try {
            Reserve(q, nombre, QStringLiteral("k"), QStringLiteral("id"), 0);
            ADD_FAILURE() << "a key beyond the range, nombre " << nombre;
        } catch (const EDatabaseError& e) {
            // Both operations refuse to go past the bound instead of wrapping round, and the
            // message names the table, the bound and the column.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("table k above 2147483647 for column id")))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("2147483647")});
}

TEST_P(KeyAllocationTest, MissingTableRaisesAtTheMaximum)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    TImpQuery q(&db->Connection(), true);
    for (bool nombre : {false, true})
        EXPECT_THROW(Reserve(q, nombre, QStringLiteral("nowhere"), QStringLiteral("id"), 0), EDatabaseError);
    MakeTable();
    // A failed delete leaves the insert out.
    EXPECT_THROW(q.ProximoCodigo(QStringLiteral("k"), 4, QStringLiteral("nocolumn")), EDatabaseError);
    EXPECT_TRUE(Ids().isEmpty());
}

// With the stamps on and no stamp table, every command raises after it ran: the
// inserted key is this call's, and no further keys are inserted.
TEST_P(KeyAllocationTest, StampFailureAfterTheInsertKeepsTheKey)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    MakeTable();
    Insert(7, "siete");
    TImpQuery q(&db->Connection(), true);
    q.SetValidarUpdate(true);
    // Stamping fails after the insert of 8 has run, so 8 stays in the table even though the call
    // raised.
    EXPECT_THROW(q.ProximoCodigo(QStringLiteral("k"), 0, QStringLiteral("id")), EDatabaseError);
    EXPECT_EQ(Rows(), QStringList({"7:siete", "8:-"}));
    // A wanted key: the delete's own stamp fails, so the insert is left out.
    EXPECT_THROW(q.ProximoCodigo(QStringLiteral("k"), 7, QStringLiteral("id")), EDatabaseError);
    // The delete of 7 ran before its stamp failed, so 7 is gone and not inserted again.
    EXPECT_EQ(Rows(), QStringList({"8:-"}));
}

// A wanted key whose insert is refused: the delete went through and changed the
// table, so it is stamped; readers must not take their rows for current.
TEST_P(KeyAllocationTest, RefusedInsertOfAWantedKeyLeavesTheDeleteStamped)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    // n is not null, so the key-only insert of 7 is refused after the delete has removed the old
    // row.
    MakeTable(QStringLiteral(", n integer not null"));
    Run(QStringLiteral("insert into k (id, name, n) values (7, 'siete', 1)"));
    Run(QStringLiteral("create table TABLESUPDATE (tabla varchar(100), vigencia varchar(20))"));
    Run(QStringLiteral("create unique index TABLESUPDATEpx on TABLESUPDATE (tabla)"));
    TImpQuery q(&db->Connection(), true);
    q.SetValidarUpdate(true);
    EXPECT_THROW(q.ProximoCodigo(QStringLiteral("k"), 7, QStringLiteral("id")), EDatabaseError);
    EXPECT_TRUE(Ids().isEmpty());
    // The stamp row holds the table name in upper case.
    EXPECT_EQ(Column(QStringLiteral("select tabla from TABLESUPDATE")), QStringList{QStringLiteral("K")});
}

TEST_P(KeyAllocationTest, StampsOfTheKeyOperations)
{
    MakeTable();
    Run(QStringLiteral("create table TABLESUPDATE (tabla varchar(100), vigencia varchar(20))"));
    Run(QStringLiteral("create unique index TABLESUPDATEpx on TABLESUPDATE (tabla)"));
    TImpQuery q(&db->Connection(), true);
    q.SetValidarUpdate(true);
    if (!db->Remote()) {
        EXPECT_EQ(q.ProximoCodigoNombre(QStringLiteral("k"), QStringLiteral("id"), 0), 1);
        EXPECT_TRUE(Column(QStringLiteral("select tabla from TABLESUPDATE")).isEmpty()) << "no stamp step";
    }
    // Locally ProximoCodigoNombre has already taken 1, so this call gives 2; the remote run
    // skipped that step and gets 1.
    const int key = q.ProximoCodigo(QStringLiteral("k"), 0, QStringLiteral("id"));
    EXPECT_EQ(key, db->Remote() ? 1 : 2);
    EXPECT_EQ(Column(QStringLiteral("select tabla from TABLESUPDATE")), QStringList{QStringLiteral("K")});
    EXPECT_FALSE(q.GetActive());
    // The last statement run is the stamp, whose second line selects the upper-case table name.
    EXPECT_EQ(q.GetSql().value(1), QStringLiteral("where tabla='K'"));
    // The wanted key 9 is inserted and again leaves the text empty.
    EXPECT_EQ(q.ProximoCodigo(QStringLiteral("k"), 9, QStringLiteral("id")), 9);
    EXPECT_TRUE(q.GetSql().isEmpty());
}

// Two processes reserve keys at the same time on a table whose unique index
// refuses a key twice: every key reserved is in the table once.
TEST_P(KeyAllocationTest, TwoWritersRace)
{
    if (db->Remote())
        GTEST_SKIP() << RemoteTakesEveryKey;
    // 40 keys per process, so 80 distinct keys are expected from each pass.
    const int perWriter = 40;
    for (bool nombre : {false, true}) {
        // Dropped so the second pass, with ProximoCodigoNombre, starts again from an empty table.
        Run(QStringLiteral("drop table if exists k"));
        MakeTable();
        Run(QStringLiteral("create unique index kpx on k (id)"));
        SecondProcess::Job job;
        job.job = QStringLiteral("keys");
        job.table = QStringLiteral("k");
        job.key = QStringLiteral("id");
        job.count = perWriter;
        job.nombre = nombre;
        SecondProcess first(db->Parameters(), db->Host(), job);
        SecondProcess second(db->Parameters(), db->Host(), job);
        first.Start(true);
        second.Start(true);
        // Both connected before either begins.
        ASSERT_TRUE(first.WaitReady()) << first.Log().toStdString();
        ASSERT_TRUE(second.WaitReady()) << second.Log().toStdString();
        // Called only after both processes have reported ready, so their reservations overlap.
        first.Open();
        second.Open();
        ASSERT_TRUE(first.Finish()) << first.Log().toStdString();
        ASSERT_TRUE(second.Finish()) << second.Log().toStdString();

        // One reserved key per output line from each process.
        const QStringList reserved = first.Output() + second.Output();
        ASSERT_EQ(reserved.size(), 2 * perWriter);
        const QSet<QString> distinct(reserved.begin(), reserved.end());
        // 80 distinct keys mean no key was handed to both processes.
        EXPECT_EQ(distinct.size(), 2 * perWriter) << "nombre " << nombre;
        const QStringList ids = Ids();
        // The table holds exactly the reserved keys: no extra rows from refused attempts and no
        // missing ones.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), distinct) << "nombre " << nombre;
    }
}

// One instance of every test for each backend returned by AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, KeyAllocationTest, testing::ValuesIn(AllBackends()), BackendName);

} // namespace
