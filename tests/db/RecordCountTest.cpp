// Record counts of real queries on every kind, and copying rows into an
// in-memory table.
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "platform/FireDac.h"
#include "tests/db/BackendDatabase.h"

namespace {

class RecordCountTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Run(QStringLiteral("create table items (id integer, name varchar(20), price double precision)"));
        static const char* const names[] = {"uno", "dos", "tres", "cuatro", "cinco"};
        for (int id = 1; id <= 5; ++id)
            Run(QStringLiteral("insert into items (id, name, price) values (%1, '%2', %3.5)")
                    .arg(id)
                    .arg(QLatin1String(names[id - 1]))
                    .arg(id - 1));
        Run(QStringLiteral("create table orders (id integer, border integer)"));
        for (int id = 1; id <= 3; ++id)
            Run(QStringLiteral("insert into orders (id, border) values (%1, %2)").arg(id).arg(id == 3 ? 2 : 1));
    }

    // dbExpress and FireDAC count with a second query; the others count the rows
    // the query holds.
    bool CountsByQuery() const { return GetParam().kind == BDSqlConn || GetParam().kind == BDFireDac; }

    static void Open(TImpQuery& q, const QStringList& sql)
    {
        q.SetActive(false);
        q.GetSql() = sql;
        q.SetActive(true);
    }

    // Seven rows in three groups.
    void MakeMoves()
    {
        Run(QStringLiteral("create table moves (id integer, grp integer)"));
        for (int id = 1; id <= 7; ++id)
            Run(QStringLiteral("insert into moves (id, grp) values (%1, %2)").arg(id).arg(id % 3));
    }

    // Each query's count is the number of rows it gives when read.
    void ExpectCountsOfTheirRows(const QList<QStringList>& queries)
    {
        TImpQuery q(&db->Connection(), true);
        for (const QStringList& sql : queries) {
            Open(q, sql);
            int rows = 0;
            for (; !q.GetEof(); q.Next())
                ++rows;
            Open(q, sql);
            const std::string label = sql.join(u'|').toStdString();
            try {
                EXPECT_EQ(q.GetRecordCount(), rows) << label;
            } catch (const EDatabaseError& e) {
                ADD_FAILURE() << label << ": " << e.what();
            }
        }
    }
};

TEST_P(RecordCountTest, CountsOfSelects)
{
    const struct {
        QStringList sql;
        int rows;    // rows the query gives
        int counted; // what the count query gives; -1 when the engine rejects it
    } cases[] = {
        {{"select id, name", "from items", "where id > 1", "order by id"}, 4, 4},
        {{"select * from items order by id desc"}, 5, 5},
        {{"SELECT id", "FROM items", "WHERE id IN (select id from items where id < 3)", "ORDER BY id"}, 2, 2},
        {{"select id from items where price > 1.0", "", "order by price"}, 4, 4},
        {{"select id from items where id = 0"}, 0, 0},
        // Names holding the letters of ORDER do not cut the count text.
        {{"select * from orders", "where border = 1", "order by border"}, 2, 2},
        {{"select id from orders order by border desc"}, 3, 3},
        {{"select name from items", "where name <> 'orders'"}, 5, 5},
        // The count text starts at the first " FROM ", wherever it stands.
        {{"select (select max(id) from items) as m, id", "from items"}, 5, -1},
        {{"select id\tfrom items"}, 5, -1},
        {{"select id\nfrom items"}, 5, -1},
    };
    TImpQuery q(&db->Connection(), true);
    for (const auto& c : cases) {
        Open(q, c.sql);
        const int requests = db->RequestCount();
        const std::string label = c.sql.join(u'|').toStdString();
        if (!CountsByQuery()) {
            EXPECT_EQ(q.GetRecordCount(), c.rows) << label;
            EXPECT_EQ(db->RequestCount(), requests) << "the rows of the last answer count";
        } else if (c.counted < 0) {
            EXPECT_THROW(q.GetRecordCount(), EDatabaseError) << label;
        } else {
            EXPECT_EQ(q.GetRecordCount(), c.counted) << label;
        }
        EXPECT_TRUE(q.GetActive()) << label;
        EXPECT_EQ(q.GetSql(), c.sql) << label;
    }
}

// Seven rows in three groups: the count is that of the rows each query gives,
// however the query folds or limits them.
TEST_P(RecordCountTest, CountsOfQueriesThatFoldOrLimitTheirRows)
{
    MakeMoves();
    const QList<QStringList> queries = {
        {"select grp, count(*) as n from moves", "group by grp", "order by grp"},
        {"select grp from moves group by grp having count(*) > 2"},
        {"SELECT DISTINCT grp FROM moves"},
        {"select id from moves order by id", "limit 3"},
        {"select id from moves", "union all", "select grp from moves where id <= 3", "order by 1"},
        {"select grp from moves union select id from moves"},
        {"select id from moves where grp in (select grp from moves group by grp having count(*) > 2)"},
        {"select id from moves where grp = 1"},
    };
    ExpectCountsOfTheirRows(queries);
}

// An aggregate in the select list gives one row, and a comment ends where the
// engine ends it: neither the line break after a comment nor its words change
// which rows are counted. Each engine reads its own comments: MariaDB takes "#"
// always and "--" only before a blank or a control character, and runs what
// stands in "/*! */"; SQLite knows no "#" comment and ends every "--" at the
// end of the line.
TEST_P(RecordCountTest, CountsOfAggregatesAndCommentedQueries)
{
    if (!CountsByQuery())
        GTEST_SKIP() << "counted from the rows the query holds";
    MakeMoves();
    QList<QStringList> queries = {
        {"select count(*) from moves"},
        {"select max(id) from moves where id > 100"},
        {"select count(distinct grp) from moves"},
        {"select Sum(id), avg(id)", "from moves", "where grp = 1"},
        {"select id, count(*) over (partition by grp) from moves"},
        {"select id from moves where id = (select max(id) from moves)"},
        {"select id", "from moves -- every row", "where id > 4"},
        {"select id -- taken from moves", "from moves where id > 4"},
        {"select id from moves -- in order of id", "where id > 4", "order by id"},
        {"select id /* of the moves", "from every group */ from moves", "where id > 4"},
        {"select count(*) -- how many", "from moves"},
        {"select coalesce(max(id), 0) + 1 from moves where id > 100"},
        {"select round(avg(id), 2) from moves"},
        {"select (count(*)) from moves"},
    };
    if (GetParam().engine == Engine::MariaDb) {
        queries += QList<QStringList>{
            {"select id from moves # every row", "where id > 4"},
            {"select grp from moves #don't", "group by grp"},
            {"select grp from moves #group by grp"},
            {"select grp--1 as g from moves group by grp"},
            {"select id from moves where id > 4--1", "-- every row"},
            {"select /*! distinct */ grp from moves"},
            {"select grp from moves /*!50100 group by grp */"},
            {"select /*M!100100 distinct */ grp from moves"},
            {"select distinctrow grp from moves"},
        };
    }
    if (GetParam().engine == Engine::Sqlite) {
        queries += QList<QStringList>{
            {"select id from moves --every row", "where id > 4"},
            {"select grp from moves --group by grp"},
            {"select min (id) from moves"},
        };
    }
    ExpectCountsOfTheirRows(queries);
}

// Columns of one name, or of none: some engines refuse them in a derived table,
// and the rows of the query itself are counted.
TEST_P(RecordCountTest, CountsOfQueriesWithRepeatedOrUnnamedColumns)
{
    if (db->Remote())
        GTEST_SKIP() << "the remote answer holds each column name once";
    MakeMoves();
    ExpectCountsOfTheirRows({
        {"select distinct m.id, n.id from moves m join moves n on n.grp = m.grp", "where m.id < 3"},
        {"select m.*, n.* from moves m join moves n on n.id = m.id", "group by m.id, m.grp, n.id, n.grp"},
        {"select grp, count(*) from moves group by grp"},
        {"select m.grp, n.grp from moves m join moves n on n.id = m.id + 1", "union select 1, 1"},
    });
}

// Counting the query's own rows stands in only for a derived table the engine
// refuses: a query that fails on its own still raises.
TEST_P(RecordCountTest, ErrorsOfTheQueryItselfRaise)
{
    if (!CountsByQuery())
        GTEST_SKIP() << "counted from the rows the query holds";
    TImpQuery q(&db->Connection(), true);
    const QList<QStringList> queries = {
        {"select distinct id from nowhere"},
        {"select a.id, b.id from items a join nowhere b on b.id = a.id group by a.id, b.id"},
        {"select id from items union select nope from items"},
        {"select id from nowhere"},
    };
    for (const QStringList& sql : queries) {
        q.GetSql() = sql;
        EXPECT_THROW(q.GetRecordCount(), EDatabaseError) << sql.join(u'|').toStdString();
    }
    // The count's dataset serves the next count as before.
    q.GetSql() = QStringList{QStringLiteral("select distinct a.id, b.id from items a join items b on b.id = a.id")};
    EXPECT_EQ(q.GetRecordCount(), 5);
}

// A statement the engine refuses leaves MariaDB's open transaction as it was:
// the count sees its rows, and they go with it.
TEST_P(RecordCountTest, CountInsideAnOpenTransaction)
{
    if (!CountsByQuery() || GetParam().engine != Engine::MariaDb)
        GTEST_SKIP() << "a transaction opened by a statement of its own on MariaDB";
    const QStringList sql = {QStringLiteral("select distinct a.id, b.id from items a join items b on b.id = a.id")};
    TImpQuery q(&db->Connection(), true);
    q.GetSql() = sql;
    Run(QStringLiteral("start transaction"));
    Run(QStringLiteral("insert into items (id, name, price) values (6, 'seis', 5.5)"));
    EXPECT_EQ(q.GetRecordCount(), 6);
    EXPECT_EQ(q.GetRecordCount(), 6);
    Run(QStringLiteral("rollback"));
    EXPECT_EQ(q.GetRecordCount(), 5);
}

TEST_P(RecordCountTest, MainQueryKeepsItsPlace)
{
    TImpQuery q(&db->Connection(), true);
    Open(q, {QStringLiteral("select id from items"), QStringLiteral("order by id")});
    q.Next();
    EXPECT_EQ(q.GetRecordCount(), 5);
    EXPECT_EQ(q.GetRecordCount(), 5);
    EXPECT_TRUE(q.GetActive());
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);

    // A count query follows the rows as they are now.
    if (CountsByQuery()) {
        Run(QStringLiteral("delete from items where id = 5"));
        EXPECT_EQ(q.GetRecordCount(), 4);
    }
}

TEST_P(RecordCountTest, QueryOnABareConnectionCounts)
{
    std::unique_ptr<TImpQuery> q;
    if (GetParam().kind == BDSqlConn)
        q = std::make_unique<TImpQuery>(db->Connection().SQLDB(), true);
    if (GetParam().kind == BDFireDac)
        q = std::make_unique<TImpQuery>(db->Connection().FDCDB(), true);
    if (GetParam().kind == BDAdo)
        q = std::make_unique<TImpQuery>(db->Connection().ADODB(), true);
    if (!q)
        GTEST_SKIP() << "the remote kind has no bare connection";
    // Counted from the text alone, before any opening, for the kinds that count by query.
    q->GetSql() = QStringList{QStringLiteral("select * from items where id <= 3")};
    EXPECT_EQ(q->GetRecordCount(), CountsByQuery() ? 3 : 0);
    Open(*q, {QStringLiteral("select * from items where id <= 3")});
    EXPECT_EQ(q->GetRecordCount(), 3);
}

TEST_P(RecordCountTest, CopyOfEveryKind)
{
    TImpQuery q(&db->Connection(), true);
    Open(q, {QStringLiteral("select id, name, price from items order by id")});
    // A dataset that can go back is moved first; it stands on the same row after.
    const bool buffered = !q.GetDataset()->IsUniDirectional();
    if (buffered) {
        q.Next();
        q.Next();
    }
    TFDMemTable mem;
    q.copio_a_memTable(mem);
    ASSERT_TRUE(mem.Active());
    QStringList names;
    mem.GetFieldNames(names);
    EXPECT_EQ(names, QStringList({"id", "name", "price"}));
    QStringList rows;
    for (mem.First(); !mem.Eof(); mem.Next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(mem.FieldByName(QStringLiteral("id"))->AsInteger())
                    .arg(mem.FieldByName(QStringLiteral("name"))->AsString())
                    .arg(mem.FieldByName(QStringLiteral("price"))->AsFloat());
    EXPECT_EQ(rows, QStringList({"1 uno 0.5", "2 dos 1.5", "3 tres 2.5", "4 cuatro 3.5", "5 cinco 4.5"}));
    if (buffered) {
        EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    }

    // Copying again gives the rows once, not twice.
    Open(q, {QStringLiteral("select id, name, price from items where id > 3")});
    q.copio_a_memTable(mem);
    EXPECT_EQ(mem.RecordCount(), 2);
}

TEST_P(RecordCountTest, CopyToMemTableTakesOnlyFireDac)
{
    TFDMemTable mem;
    mem.FieldDefs().Add(QStringLiteral("x"), ftInteger);
    mem.CreateDataSet();
    mem.Append();
    mem.FieldByName(QStringLiteral("x"))->SetAsInteger(9);
    mem.Post();

    TImpQuery q(&db->Connection(), true);
    Open(q, {QStringLiteral("select id, name from items where id < 3")});
    q.CopyToMemTable(mem);
    ASSERT_TRUE(mem.Active());
    QStringList names;
    mem.GetFieldNames(names);
    if (GetParam().kind == BDFireDac) {
        EXPECT_EQ(names, QStringList({"id", "name"}));
        EXPECT_EQ(mem.RecordCount(), 2);
    } else {
        EXPECT_EQ(names, QStringList{QStringLiteral("x")});
        ASSERT_EQ(mem.RecordCount(), 1);
        mem.First();
        EXPECT_EQ(mem.FieldByName(QStringLiteral("x"))->AsInteger(), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordCountTest, testing::ValuesIn(AllBackends()), BackendName);

} // namespace
