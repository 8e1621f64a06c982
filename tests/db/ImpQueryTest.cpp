// The query object's own rules (parameters, SQL text, end of data, field names,
// commands, literals) on a SQLite data source.
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "platform/FormatSettings.h"
#include "tests/db/DbTestEnv.h"

#include <gtest/gtest.h>

namespace {

class ImpQueryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DbTestEnv::AddSqliteSource(QStringLiteral("iq_source"));
        connection = new DBConn;
        TDBParameters p;
        p.Alias = QStringLiteral("iq_source");
        p.Tipo = BDAdo;
        ASSERT_TRUE(connection->Connect(p, QString()));
        // The second constructor argument is the one the end-of-data test varies as the cursor
        // kind; true is used wherever a single forward pass is enough.
        TImpQuery q(connection, true);
        for (const char* sql : {"create table nums (id integer, abcdefghij varchar(10))",
                                "insert into nums values (1, 'a')", "insert into nums values (2, 'b')",
                                "insert into nums values (3, 'c')", "create table empty_t (id integer)",
                                "create table notes (v varchar(20))"}) {
            // GetSql() hands back the query's text by reference, so assigning to it replaces every
            // line of the previous statement before the next ExecSQL.
            q.GetSql() = QStringList{QString::fromLatin1(sql)};
            // Run as a command rather than opened, so no result set is kept; the returned text is
            // ignored here, while later tests expect it to be empty on success.
            q.ExecSQL();
        }
    }

    static void TearDownTestSuite()
    {
        // Runs once after every test of the suite; each test's queries are locals that are already
        // destroyed by then.
        delete connection;
        connection = nullptr;
    }

    // Static because gtest builds a new fixture object for each test, while the connection and
    // tables are made only once per suite.
    static DBConn* connection;
};

DBConn* ImpQueryTest::connection = nullptr;

TEST_F(ImpQueryTest, ParametersGoIntoThePlaceholders)
{
    // Rules traced by these cases: names match without regard to case; with two queued values for
    // one name the first wins (a=1, A=2 gives 1 twice); a name is not taken as the start of a
    // longer one, in either queue order; substitution also reaches quotes, comments and later
    // lines; an unknown placeholder stays as written.
    const struct {
        QStringList sql;
        QStringList params;
        QStringList substituted;
    } cases[] = {
        {{"select :nombre as v"}, {"NOMBRE='x'"}, {"select 'x' as v"}},
        {{"select :NOMBRE as v"}, {"nombre='x'"}, {"select 'x' as v"}},
        {{"select :a as v, :A as w"}, {"a=1", "A=2"}, {"select 1 as v, 1 as w"}},
        {{"select :ID as a, :IDX as b"}, {"ID=1", "IDX=2"}, {"select 1 as a, 2 as b"}},
        {{"select :ID as a, :IDX as b"}, {"IDX=2", "ID=1"}, {"select 1 as a, 2 as b"}},
        {{"select :a_b as v, :a as w"}, {"a=1", "a_b=2"}, {"select 2 as v, 1 as w"}},
        {{"select ':a' as v -- :a"}, {"a=5"}, {"select '5' as v -- 5"}},
        {{"select :a as v", "union all select :b"}, {"a=1", "b=2"}, {"select 1 as v", "union all select 2"}},
        {{"select :a as v"}, {"a='x=y'"}, {"select 'x=y' as v"}},
        {{"select 3 as v"}, {}, {"select 3 as v"}},
        {{"select :missing as v"}, {"other=1"}, {"select :missing as v"}},
    };
    for (const auto& c : cases) {
        TImpQuery q(connection, true);
        q.GetSql() = c.sql;
        for (const QString& line : c.params) {
            // Only the first '=' splits, so "a='x=y'" gives the name "a" (eq is 1) and the value
            // "'x=y'" with its own '='.
            const qsizetype eq = line.indexOf(u'=');
            q.ParamByName(line.left(eq), line.mid(eq + 1));
        }
        // Text still holding ":missing" is refused by SQLite when opened; the test only looks at
        // the substituted text.
        try {
            q.SetActive(true);
        } catch (const Exception&) {
            // A statement the engine rejects still shows what was substituted.
        }
        EXPECT_EQ(q.GetSql(), c.substituted) << c.sql.join(u'|').toStdString();
        // Opening does not consume the queue: it keeps the "name=value" lines in the order they
        // were added.
        EXPECT_EQ(q.GetParameters(), c.params) << "the queue is kept";
    }
}

TEST_F(ImpQueryTest, QueueLivesUntilActiveIsSetFalse)
{
    TImpQuery q(connection, true);
    q.GetSql() = QStringList{QStringLiteral("select v from notes where v = :v")};
    q.ParamByName(QStringLiteral("v"), QStringLiteral("'z'"));
    q.SetActive(true);
    // The query is already open, so this call neither reopens it nor substitutes again.
    q.SetActive(true); // open already: nothing left to replace
    EXPECT_EQ(q.GetSql(), QStringList{QStringLiteral("select v from notes where v = 'z'")});
    q.Close();
    q.Disconnect();
    // Neither Close nor Disconnect empties the queue; only SetActive(false) does.
    EXPECT_EQ(q.GetParameters().size(), 1);
    q.SetActive(false);
    EXPECT_TRUE(q.GetParameters().isEmpty());
}

TEST_F(ImpQueryTest, SetQueryClosesOnlyForAnotherText)
{
    const struct {
        QStringList next;
        bool staysOpen;
    } cases[] = {
        {{"select id from nums", "order by id"}, true},
        {{"select id from nums", "ORDER BY id"}, false},
        {{"select id from nums order by id"}, false},
        {{"select id from nums", "order by id", ""}, false},
    };
    // Each case reopens the same two-line text, then sets the next text: it stays open only when
    // every line matches exactly, so a change of case, a different line split or a trailing empty
    // line all close it.
    for (const auto& c : cases) {
        TImpQuery q(connection, true);
        q.GetSql() = QStringList{QStringLiteral("select id from nums"), QStringLiteral("order by id")};
        q.SetActive(true);
        q.SetQuery(c.next);
        EXPECT_EQ(q.GetActive(), c.staysOpen) << c.next.join(u'|').toStdString();
        EXPECT_EQ(q.GetSql(), c.next);
    }
}

TEST_F(ImpQueryTest, EndOfDataForEveryCursor)
{
    const struct {
        const char* sql;
        bool uniDirectional;
        int rows;
    } cases[] = {
        {"select id from nums", true, 3},
        {"select id from nums", false, 3},
        {"select id from nums where id = 2", true, 1},
        {"select id from empty_t", true, 0},
        {"select id from empty_t", false, 0},
    };
    for (const auto& c : cases) {
        TImpQuery q(connection, c.uniDirectional);
        // A query that was never opened already reports end of data.
        EXPECT_TRUE(q.GetEof()) << "closed";
        q.GetSql() = QStringList{QString::fromLatin1(c.sql)};
        q.SetActive(true);
        int rows = 0;
        // The cap of 10 stops the loop if end of data were never reached; every table here has at
        // most 3 rows.
        while (!q.GetEof() && rows < 10) {
            ++rows;
            q.Next();
        }
        EXPECT_EQ(rows, c.rows) << c.sql << " " << c.uniDirectional;
        q.Close();
        // After Close, end of data is reported again, for both cursor kinds.
        EXPECT_TRUE(q.GetEof());
    }
}

TEST_F(ImpQueryTest, DBaseNamesAreCutToTenCharacters)
{
    const struct {
        const char* driver;
        const char* name;
        const char* cut;
    } cases[] = {
        {"DBF", "abcdefghijkl", "abcdefghij"},
        {"DBF", "abcdefghij", "abcdefghij"},
        {"DBF", "abc", "abc"},
        {"dbf", "abcdefghijkl", "abcdefghijkl"},
        {"", "abcdefghijkl", "abcdefghijkl"},
        {"DBF ", "abcdefghijkl", "abcdefghijkl"},
    };
    // One open query serves every case: SetDriver switches the naming rule without reopening.
    TImpQuery q(connection, true);
    q.GetSql() = QStringList{QStringLiteral("select abcdefghij from nums order by id")};
    q.SetActive(true);
    for (const auto& c : cases) {
        // Cutting to ten characters applies only when the driver is exactly "DBF": "dbf", "" and
        // "DBF " with a trailing blank leave the name whole.
        q.SetDriver(QString::fromLatin1(c.driver));
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(q.FieldName(name), QString::fromLatin1(c.cut)) << c.driver << " " << c.name;
        // Only the ten-character name is a column of nums; its first row under order by id holds
        // 'a', and the uncut name raises.
        if (QString::fromLatin1(c.cut) == u"abcdefghij") {
            EXPECT_EQ(q.FieldByName(name)->AsString(), QStringLiteral("a"));
        } else if (QString::fromLatin1(c.cut) == u"abcdefghijkl") {
            EXPECT_THROW(q.FieldByName(name), EDatabaseError);
        }
    }
}

TEST_F(ImpQueryTest, CommandsLeaveParametersAlone)
{
    TImpQuery q(connection, true);
    q.ParamByName(QStringLiteral("v"), QStringLiteral("replaced"));
    q.GetSql() = QStringList{QStringLiteral("insert into notes (v) values (':v')")};
    EXPECT_EQ(q.ExecSQL(), QString());
    EXPECT_EQ(q.GetSql(), QStringList{QStringLiteral("insert into notes (v) values (':v')")});
    EXPECT_EQ(q.GetParameters().size(), 1);
    EXPECT_FALSE(q.GetActive());

    TImpQuery r(connection, true);
    r.GetSql() = QStringList{QStringLiteral("select count(*) as n from notes where v = ':v'")};
    r.SetActive(true);
    EXPECT_EQ(r.FieldByName(QStringLiteral("n"))->AsInteger(), 1);
}

TEST_F(ImpQueryTest, FailedCommandRaises)
{
    TImpQuery q(connection, true);
    q.GetSql() = QStringList{QStringLiteral("insert into no_such_table values (1)")};
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

TEST_F(ImpQueryTest, LiteralsFollowTheDriverOfTheMoment)
{
    TImpQuery q(connection, true);
    // Midnight on the day, so the MYSQL form shows 00:00:00.
    const TDateTime day = DateTimeConv::FromQDate(QDate(2023, 1, 31));
    const struct {
        const char* driver;
        const char* date;
        const char* yes;
        const char* doubleType;
        const char* empty;
    } cases[] = {
        {"MYSQL", "'2023-01-31 00:00:00'", "'T'", "DOUBLE PRECISION", "''"},
        {"ACCESS", "44957.0000000000", "-1", "DOUBLE", "' '"},
        {"DEFAULT", "", "TRUE", "DOUBLE PRECISION", "''"},
        {"", "", "", "DOUBLE PRECISION", "''"},
    };
    // Each literal follows the driver set just before the call, not the one in force when the
    // query was made.
    for (const auto& c : cases) {
        q.SetDriver(QString::fromLatin1(c.driver));
        EXPECT_EQ(q.fecha_sql(day), QString::fromLatin1(c.date)) << c.driver;
        EXPECT_EQ(q.bool_sql(true), QString::fromLatin1(c.yes)) << c.driver;
        EXPECT_EQ(q.DoubleDef(), QString::fromLatin1(c.doubleType)) << c.driver;
        // With both flags set, an empty value gives two quotes, except under ACCESS, where it
        // gives a quoted single blank.
        EXPECT_EQ(q.StrQuoted(QString(), true, true), QString::fromLatin1(c.empty)) << c.driver;
        // With both flags off, blanks are kept and an inner quote is doubled, whatever the driver.
        EXPECT_EQ(q.StrQuoted(QStringLiteral(" it's "), false, false), QStringLiteral("' it''s '")) << c.driver;
    }
}

TEST_F(ImpQueryTest, YyyymmddReadsTheSameWhateverTheLocale)
{
    TImpQuery q(connection, true);
    // The format settings are global and strYYYYMMDDtodate changes them, so they are saved here
    // and restored after the loop.
    const TFormatSettings saved = FormatSettings();
    for (QChar separator : {QChar(u'/'), QChar(u'.'), QChar(u'-')}) {
        FormatSettings().DateSeparator = separator;
        FormatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
        // The reading does not depend on the separator or the short date format set before the
        // call.
        EXPECT_EQ(DateTimeConv::ToQDate(q.strYYYYMMDDtodate(QStringLiteral("20230131"))), QDate(2023, 1, 31));
        // The call leaves its own day-first format behind, which is why the loop sets the format
        // again on each pass.
        EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
        // Month 13 and an empty text both give the zero date instead of raising.
        EXPECT_EQ(q.strYYYYMMDDtodate(QStringLiteral("20231331")), 0.0);
        EXPECT_EQ(q.strYYYYMMDDtodate(QString()), 0.0);
    }
    FormatSettings() = saved;
}

} // namespace
