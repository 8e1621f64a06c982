// Adding a column and setting a column in every row, on real tables.
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "tests/db/BackendDatabase.h"

namespace {

// Every test starts with table k holding three rows, ids 1 to 3, with s = 'x' and n and f NULL.
class ColumnHelpersTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // An ASSERT or skip in the base SetUp returns only from that function, so this check stops
        // the table from being made on a missing or failed database.
        if (IsSkipped() || HasFatalFailure())
            return;
        Run(QStringLiteral("create table k (id integer, s varchar(20), n integer, f double precision)"));
        for (int id = 1; id <= 3; ++id)
            Run(QStringLiteral("insert into k (id, s) values (%1, 'x')").arg(id));
    }
};

TEST_P(ColumnHelpersTest, ColumnTypeOfEachFieldType)
{
    const struct {
        TFieldType type;
        // Passed as the length: per the expected statements, ftString 20 gives varchar(20), 0
        // gives varchar(0), and ftInteger ignores its 5.
        int largo;
        const char* driver;
        const char* statement; // empty: none runs
    } cases[] = {
        {ftString, 20, "", "alter table k add c0 varchar(20)"},
        {ftString, 0, "", "alter table k add c1 varchar(0)"},
        {ftInteger, 5, "", "alter table k add c2 integer"},
        {ftFloat, 0, "", "alter table k add c3 DOUBLE PRECISION"},
        {ftFloat, 0, "ACCESS", "alter table k add c4 DOUBLE"},
        {ftDateTime, 0, "", "alter table k add c5 date"},
        {ftDate, 0, "", ""},
        {ftCurrency, 0, "", ""},
        {ftBoolean, 0, "", ""},
        {ftTime, 0, "", ""},
        {ftWideString, 10, "", ""},
    };
    TImpQuery q(&db->Connection(), true);
    int n = 0;
    for (const auto& c : cases) {
        const QString column = QStringLiteral("c%1").arg(n++);
        // The driver "ACCESS" makes ftFloat come out as DOUBLE instead of DOUBLE PRECISION.
        q.SetDriver(QString::fromLatin1(c.driver));
        // A marker: if the SQL still reads "before" afterwards, no statement was set.
        q.GetSql() = QStringList{QStringLiteral("before")};
        // Counted before the call to show that an unsupported type sends nothing to the service;
        // always 0 for the local kinds.
        const int requests = db->RequestCount();
        const bool added = q.verificar_campo(column, QStringLiteral("k"), c.type, c.largo, QStringLiteral("id = 1"));
        if (!*c.statement) {
            EXPECT_FALSE(added) << column.toStdString();
            EXPECT_EQ(q.GetSql(), QStringList{QStringLiteral("before")});
            EXPECT_EQ(db->RequestCount(), requests);
            continue;
        }
        EXPECT_TRUE(added) << c.statement;
        EXPECT_EQ(q.GetSql(), QStringList{QString::fromLatin1(c.statement)});
        // After running the ALTER, the query is left closed.
        EXPECT_FALSE(q.GetActive());
        // Selecting the new column confirms it now exists.
        EXPECT_TRUE(Opens(QStringLiteral("select %1 from k").arg(column))) << c.statement;
    }
}

TEST_P(ColumnHelpersTest, AddingAColumnTwiceFails)
{
    if (db->Remote())
        GTEST_SKIP() << "the service answers a failed statement with a text";
    TImpQuery q(&db->Connection(), true);
    // The first add succeeds. Adding it again, or adding to a table that does not exist, gives
    // false. Setting a column in a missing table, or setting a missing column, also gives false.
    EXPECT_TRUE(q.verificar_campo(QStringLiteral("extra"), QStringLiteral("k"), ftInteger, 0, QString()));
    EXPECT_FALSE(q.verificar_campo(QStringLiteral("extra"), QStringLiteral("k"), ftInteger, 0, QString()));
    EXPECT_FALSE(q.verificar_campo(QStringLiteral("extra"), QStringLiteral("nowhere"), ftInteger, 0, QString()));
    EXPECT_FALSE(q.set_value_for_all(QStringLiteral("n"), QStringLiteral("nowhere"), QStringLiteral("1"), ftInteger));
    EXPECT_FALSE(q.set_value_for_all(QStringLiteral("nocolumn"), QStringLiteral("k"), QStringLiteral("1"), ftInteger));
}

TEST_P(ColumnHelpersTest, ValueTextOfEachFieldType)
{
    const struct {
        const char* column;
        const char* value;
        TFieldType type;
        const char* driver;
        const char* statement; // empty: none runs
        const char* check;     // a query whose first column then reads `expected` in every row
        const char* expected;
    } cases[] = {
        {"s", "it's", ftString, "", "update k set s = 'it''s'", "select length(s) from k", "4"},
        {"s", "", ftString, "", "update k set s = ''", "select length(s) from k", "0"},
        {"s", "", ftString, "ACCESS", "update k set s = ' '", "select length(s) from k", "1"},
        {"s", " a ", ftString, "", "update k set s = ' a '", "select length(s) from k", "3"},
        {"n", "42", ftInteger, "", "update k set n = 42", "select n from k", "42"},
        {"n", "-7", ftInteger, "", "update k set n = -7", "select n from k", "-7"},
        {"f", "1.5", ftFloat, "", "update k set f = 1.5", "select count(*) from k where f > 1.4 and f < 1.6", "3"},
        {"n", "n + 1", ftInteger, "", "update k set n = n + 1", "select n from k", "-6"},
        {"n", "", ftInteger, "", "", "select n from k", "-6"},
        {"f", "", ftFloat, "", "", "select count(*) from k where f > 1.4 and f < 1.6", "3"},
        {"s", "x", ftDate, "", "", "select length(s) from k", "3"},
        {"s", "x", ftDateTime, "", "", "select length(s) from k", "3"},
        {"s", "x", ftCurrency, "", "", "select length(s) from k", "3"},
    };
    TImpQuery q(&db->Connection(), true);
    for (const auto& c : cases) {
        q.SetDriver(QString::fromLatin1(c.driver));
        q.GetSql() = QStringList{QStringLiteral("before")};
        const int requests = db->RequestCount();
        const bool set = q.set_value_for_all(QString::fromLatin1(c.column), QStringLiteral("k"),
                                             QString::fromLatin1(c.value), c.type);
        if (*c.statement) {
            EXPECT_TRUE(set) << c.statement;
            EXPECT_EQ(q.GetSql(), QStringList{QString::fromLatin1(c.statement)});
            EXPECT_FALSE(q.GetActive());
        } else {
            EXPECT_FALSE(set) << c.value;
            EXPECT_EQ(q.GetSql(), QStringList{QStringLiteral("before")});
            EXPECT_EQ(db->RequestCount(), requests);
        }
        const QStringList values = Column(QString::fromLatin1(c.check));
        // A count(*) check gives one row, and any other check gives one row per row of k, which is
        // three.
        const QStringList expected(values.size() == 1 ? 1 : 3, QString::fromLatin1(c.expected));
        EXPECT_EQ(values, expected) << c.column << " = " << c.value;
    }
}

// With the stamps on, the update is stamped; without a stamp table the update is
// made, yet the answer is False since the command as a whole raised.
TEST_P(ColumnHelpersTest, SettingAColumnStampsTheTable)
{
    if (db->Remote())
        GTEST_SKIP() << "the service answers a failed statement with a text";
    TImpQuery q(&db->Connection(), true);
    q.SetValidarUpdate(true);
    // There is no TABLESUPDATE yet. The update still reaches every row (n reads 5 below), but the
    // call gives false.
    EXPECT_FALSE(q.set_value_for_all(QStringLiteral("n"), QStringLiteral("k"), QStringLiteral("5"), ftInteger));
    EXPECT_EQ(Column(QStringLiteral("select n from k")), QStringList(3, QStringLiteral("5")));

    EXPECT_FALSE(q.Datos_Vigentes(QStringLiteral("K"))); // makes the stamp table
    // Once the stamp table exists, both the update and the ALTER succeed.
    EXPECT_TRUE(q.set_value_for_all(QStringLiteral("n"), QStringLiteral("k"), QStringLiteral("6"), ftInteger));
    EXPECT_TRUE(q.verificar_campo(QStringLiteral("extra"), QStringLiteral("k"), ftInteger, 0, QString()));
    // After both stamped commands, the stamp table holds a single row for the table, K.
    EXPECT_EQ(Column(QStringLiteral("select tabla from TABLESUPDATE")), QStringList{QStringLiteral("K")});
}

// Runs on every backend, including the remote service.
INSTANTIATE_TEST_SUITE_P(Backends, ColumnHelpersTest, testing::ValuesIn(AllBackends()), BackendName);

} // namespace
