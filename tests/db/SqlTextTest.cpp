/*
 * Checks the SQL text helpers: the table a command changes, blank collapsing, the count statement
 * built from a query's lines under each engine's comment rules, the engine chosen from a database
 * system's name, parameter substitution and the engine kind read from a driver description. Each
 * case table pairs an input with its exact expected text. Failures print the input lines joined by
 * '|', with the engine number where one is used.
 */
#include "db/EngineKind.h"
#include "db/SqlText.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlTextTest, ChangedTableOfCommands)
{
    // Only UPDATE, DELETE with or without FROM, and INSERT with or without INTO give a table,
    // after any leading blanks and line breaks. The table is the next word in uppercase, ending at
    // a blank, so "t1(a)" stays whole as T1(A). Double quotes are removed but the blank inside
    // them is kept. Other commands, and a bare keyword, give an empty name.
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"update Clientes set x = 1", "CLIENTES"},
        {"UPDATE clientes SET x = 1", "CLIENTES"},
        {"delete from stock\r\nwhere id = 3", "STOCK"},
        {"delete   from\t\tstock  where id = 3", "STOCK"},
        {"delete t1 where a = 1", "T1"},
        {"insert into t1(a) values (1)", "T1(A)"},
        {"insert t2 values (1)", "T2"},
        {"  \r\n update  t3 set a=1", "T3"},
        {"update \"my table\" set a = 1", "MY TABLE"},
        {"select * from t", ""},
        {"create table t (a int)", ""},
        {"alter table t add b int", ""},
        {"", ""},
        {"update", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::ChangedTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST(SqlTextTest, BlanksAreReducedToOne)
{
    // Only spaces collapse, so an all-space text becomes one space. Tabs are left as they are.
    EXPECT_EQ(Saco_espacios_de_mas("a     b  c d"), "a b c d");
    EXPECT_EQ(Saco_espacios_de_mas("   "), " ");
    EXPECT_EQ(Saco_espacios_de_mas("a\t\tb"), "a\t\tb");
}

TEST(SqlTextTest, CountStatementOfSelects)
{
    // In the plain case the lines are joined by single spaces, with a trailing one. The text from
    // the first " from" on follows "select count(*) ", which is why two spaces appear, and ORDER
    // BY and everything after it are dropped.
    const struct {
        // A query that is a single "from t" line has no space before from, so it gives only one
        // space after count(*).
        QStringList sql;
        const char* count;
    } cases[] = {
        {{"select a, b", "from t", "where x = 1", "order by a"}, "select count(*)  from t where x = 1 "},
        {{"select * from t"}, "select count(*)  from t "},
        {{"from t"}, "select count(*) from t "},
        {{"select a\tfrom t"}, "select count(*) select a\tfrom t "},
        {{"select (select max(b) from u) as m, a", "from t"},
         "select count(*)  from u) as m, a from t "},
        {{"select * from orders", "where border = 1"}, "select count(*)  from orders where border = 1 "},
        {{"select * from t ORDER BY a"}, "select count(*)  from t "},
        {{"select a\nb from t"}, "select count(*)  from t "},
    };
    // A tab before from is not matched, so the whole query follows the prefix. The cut falls at
    // the first " from" even inside a select-list subquery, which leaves "from u) as m". "border"
    // and a newline inside one line do not disturb the cut.
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::CountStatement(c.sql, SqlOuterLevel::Engine::Other), QString::fromUtf8(c.count)) << c.sql.join('|').toStdString();
}

// A query whose outer level folds or limits its rows (DISTINCT, GROUP BY, HAVING,
// a row limit, a set operator) is counted as a derived table; everything inside
// parentheses, quotes and comments is not its outer level.
TEST(SqlTextTest, CountStatementOverADerivedTable)
{
    // Derived cases join the lines with CRLF inside "select count(*) from (...) t". A trailing
    // ORDER BY is dropped unless TOP, LIMIT, OFFSET or FETCH use its row order, and it is dropped
    // after a set operator. Trailing semicolons go, leaving their blanks. When the last line ends
    // in a line comment, a CRLF comes before ") t" so the comment cannot swallow the parenthesis.
    const struct {
        QStringList sql;
        const char* count;
    } cases[] = {
        {{"select distinct a", "from t", "order by a"}, "select count(*) from (select distinct a\r\nfrom t) t"},
        {{"select a, count(*) as n from t group by a;"}, "select count(*) from (select a, count(*) as n from t group by a) t"},
        {{"select a from t GROUP", "BY a HAVING count(*) > 1 ORDER BY a"},
         "select count(*) from (select a from t GROUP\r\nBY a HAVING count(*) > 1) t"},
        {{"select a from t order by a limit 3"}, "select count(*) from (select a from t order by a limit 3) t"},
        // TOP takes its rows in the order ORDER BY gives (WITH TIES counts the ties of that order).
        {{"select top 3 a from t order by a desc"}, "select count(*) from (select top 3 a from t order by a desc) t"},
        {{"select top 3 with ties a", "from t", "order by a"},
         "select count(*) from (select top 3 with ties a\r\nfrom t\r\norder by a) t"},
        {{"select distinct top (2) a from t order by a"},
         "select count(*) from (select distinct top (2) a from t order by a) t"},
        {{"select a from t order by a offset 2 rows fetch next 3 rows only"},
         "select count(*) from (select a from t order by a offset 2 rows fetch next 3 rows only) t"},
        {{"select a from t fetch first 3 rows only"}, "select count(*) from (select a from t fetch first 3 rows only) t"},
        {{"select a from t", "union all", "select b from u", "order by 1"},
         "select count(*) from (select a from t\r\nunion all\r\nselect b from u) t"},
        {{"select a from t intersect select a from u"}, "select count(*) from (select a from t intersect select a from u) t"},
        {{"select a from t except select a from u"}, "select count(*) from (select a from t except select a from u) t"},
        {{"select a from t minus select a from u"}, "select count(*) from (select a from t minus select a from u) t"},
        {{"select a from t order by a offset 2"}, "select count(*) from (select a from t order by a offset 2) t"},
        {{"select a from t offset ? rows"}, "select count(*) from (select a from t offset ? rows) t"},
        // "#" begins a comment to the end of its line, as "--" does, but not a
        // temporary table's name.
        {{"select distinct x from a # note"}, "select count(*) from (select distinct x from a # note\r\n) t"},
        {{"select x from a # group by x", "where y = 1"}, "select count(*)  from a  where y = 1 "},
        {{"select distinct x from #work"}, "select count(*) from (select distinct x from #work) t"},
        {{"select x from ##work group by x"}, "select count(*) from (select x from ##work group by x) t"},
        // What follows the statement's last ";" is only comments and blanks.
        {{"select distinct a from t; -- done"}, "select count(*) from (select distinct a from t -- done\r\n) t"},
        {{"select distinct a from t ; ;", "/* end */"}, "select count(*) from (select distinct a from t  \r\n/* end */) t"},
        {{"select distinct a from t -- first rows", "where b = 1 -- only these"},
         "select count(*) from (select distinct a from t -- first rows\r\nwhere b = 1 -- only these\r\n) t"},
        // An aggregate in the select list folds the rows into one.
        {{"select count(distinct a) from t"}, "select count(*) from (select count(distinct a) from t) t"},
        // Not the outer level: the count text stays as it was.
        {{"select a from t where b in (select b from u group by b)"},
         "select count(*)  from t where b in (select b from u group by b) "},
        {{"select a from t where b = 'x union y' and c = \"limit\""},
         "select count(*)  from t where b = 'x union y' and c = \"limit\" "},
        {{"select a from t where b = 'it''s distinct'"}, "select count(*)  from t where b = 'it''s distinct' "},
        {{"select a /* distinct */ from t"}, "select count(*)  from t "},
        {{"select a from t -- distinct", "where b = 1 -- limit"}, "select count(*)  from t  where b = 1  "},
        {{"select grouped, limits from t where distinctive = 1"},
         "select count(*)  from t where distinctive = 1 "},
        {{"select offset, top from t where offset > 2 order by offset"}, "select count(*)  from t where offset > 2 "},
        {{"select a from t order by offset"}, "select count(*)  from t "},
        // A backslash is no escape in a literal: the connection has MySQL and
        // MariaDB read it literally too.
        {{"select a from t where p = 'C:\\' and q = 'distinct'"},
         "select count(*)  from t where p = 'C:\\' and q = 'distinct' "},
    };
    // Words such as grouped, limits, distinctive, offset and top used as column names do not
    // count. Neither do keywords inside a subquery, a quoted literal or a comment, and such cases
    // keep the plain count text.
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::CountStatement(c.sql, SqlOuterLevel::Engine::Other), QString::fromUtf8(c.count)) << c.sql.join('|').toStdString();
}

// Each engine reads its comments by its own rules; a comment is left out of a
// count text whose lines are joined, so it hides no line after it and lends it
// no FROM or ORDER. An aggregate call in the select list (not a window
// function, not one in a subquery) folds the rows into one.
TEST(SqlTextTest, CountStatementByTheEnginesRules)
{
    using SqlOuterLevel::Engine;
    const struct {
        Engine engine;
        QStringList sql;
        const char* count;
    } cases[] = {
        {Engine::MariaDb, {"select a from t #don't", "group by a"},
         "select count(*) from (select a from t #don't\r\ngroup by a) t"},
        {Engine::Other, {"select a from t #don't", "group by a"}, "select count(*)  from t #don't group by a "},
        {Engine::MariaDb, {"select a--1 from t group by a"}, "select count(*) from (select a--1 from t group by a) t"},
        {Engine::MariaDb, {"select a from t --x", "where b = 1"}, "select count(*)  from t --x where b = 1 "},
        {Engine::Sqlite, {"select a from t --x", "where b = 1"}, "select count(*)  from t  where b = 1 "},
        {Engine::MariaDb, {"select a from t --\tx", "where b = 1"}, "select count(*)  from t  where b = 1 "},
        {Engine::Sqlite, {"select a from t # group by a"}, "select count(*) from (select a from t # group by a) t"},
        {Engine::Other, {"select a from t # group by a"}, "select count(*)  from t  "},
        {Engine::MariaDb, {"select /*! distinct */ a from t"}, "select count(*) from (select /*! distinct */ a from t) t"},
        {Engine::Other, {"select /*! distinct */ a from t"}, "select count(*)  from t "},
        {Engine::MariaDb, {"select /*M!100100 distinct */ a from t"},
         "select count(*) from (select /*M!100100 distinct */ a from t) t"},
        {Engine::MariaDb, {"select a from t /*!50100 where b = 1 */"}, "select count(*)  from t /*!50100 where b = 1 */ "},
        {Engine::MariaDb, {"select a from t /*!50708 group by a */"}, "select count(*)  from t   "},
        {Engine::MariaDb, {"select distinctrow a from t"}, "select count(*) from (select distinctrow a from t) t"},
        {Engine::Other, {"select max(a) from t where a > 100"}, "select count(*) from (select max(a) from t where a > 100) t"},
        {Engine::Other, {"select Sum (a), b", "from t"}, "select count(*) from (select Sum (a), b\r\nfrom t) t"},
        {Engine::Other, {"select a, count(*) over (partition by b) from t"}, "select count(*)  from t "},
        {Engine::Other, {"select sum(a) filter (where b > 1) over () from t"}, "select count(*)  from t "},
        {Engine::Other, {"select a from t where b = (select max(b) from t)"},
         "select count(*)  from t where b = (select max(b) from t) "},
        {Engine::Other, {"select max, count from t"}, "select count(*)  from t "},
        // An aggregate inside another call or in parentheses still folds the
        // rows; one inside a subquery of the select list folds none.
        {Engine::Other, {"select coalesce(max(a), 0) + 1 from t"},
         "select count(*) from (select coalesce(max(a), 0) + 1 from t) t"},
        {Engine::Other, {"select (count(*)) from t"}, "select count(*) from (select (count(*)) from t) t"},
        {Engine::Other, {"select coalesce((select max(b) from u), 0), a", "from t"},
         "select count(*)  from u), 0), a from t "},
        {Engine::Other, {"select round(sum(a) over (), 2) from t"}, "select count(*)  from t "},
        {Engine::Other, {"select a -- taken from u", "from t"}, "select count(*)  from t "},
        {Engine::Other, {"select a from t -- in order", "where b = 1"}, "select count(*)  from t  where b = 1 "},
        {Engine::Other, {"select a /* from u", "order by */ from t", "where b = 1"}, "select count(*)  from t where b = 1 "},
    };
    // An aggregate call folds the rows, whatever its case and even with a blank before the
    // parenthesis, and also inside another call or inside parentheses. A call followed by OVER,
    // with or without FILTER, does not fold them, nor does a subquery, nor the bare words max and
    // count. Text inside a dropped comment lends the count no FROM or ORDER.
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::CountStatement(c.sql, c.engine), QString::fromUtf8(c.count))
            << int(c.engine) << ": " << c.sql.join('|').toStdString();
}

TEST(SqlTextTest, EngineOfTheDatabaseSystemsName)
{
    using SqlOuterLevel::Engine;
    const struct {
        const char* name;
        Engine engine;
    } cases[] = {
        {"MariaDB", Engine::MariaDb}, {"MySQL", Engine::MariaDb},    {"SQLite", Engine::Sqlite},
        {"sqlite", Engine::Sqlite},   {"Microsoft SQL Server", Engine::Other}, {"", Engine::Other},
    };
    // MySQL shares MariaDb's rules. SQLite matches in any case, and every other name, the empty
    // one included, gives Other.
    for (const auto& c : cases)
        EXPECT_EQ(SqlOuterLevel::EngineNamed(QString::fromLatin1(c.name)), c.engine) << c.name;
}

TEST(SqlTextTest, ParametersReplacePlaceholders)
{
    const struct {
        QStringList parameters;
        QStringList sql;
        QStringList expected;
    } cases[] = {
        {{"ID=5"}, {"select * from t where id = :id"}, {"select * from t where id = 5"}},
        {{"id=5"}, {"where a = :ID and b = :Id"}, {"where a = 5 and b = 5"}},
        {{"ID=1", "ID=2"}, {"a = :ID"}, {"a = 1"}},
        {{"ID=1", "IDX=2"}, {"a = :ID and b = :IDX"}, {"a = 1 and b = 2"}},
        {{"IDX=2", "ID=1"}, {"a = :ID and b = :IDX"}, {"a = 1 and b = 2"}},
        {{"ID=1"}, {"a = :ID_2 or :ID9 or :ID"}, {"a = :ID_2 or :ID9 or 1"}},
        {{"N='x'"}, {"-- :N", "b = ':N'"}, {"-- 'x'", "b = ''x''"}},
        {{"V=a=b"}, {":V"}, {"a=b"}},
        {{}, {"a = :ID"}, {"a = :ID"}},
    };
    // Each parameter is split at its first '=', so "V=a=b" puts in "a=b". Names match in any case,
    // and for a repeated name the first value given wins. A placeholder is replaced only when no
    // letter, digit or underscore follows it, so :ID_2 and :ID9 stay, and the list order of ID and
    // IDX does not matter. Placeholders are replaced even inside comments and quoted text, and an
    // empty list changes nothing.
    for (const auto& c : cases) {
        QStringList sql = c.sql;
        SqlText::SubstituteParameters(c.parameters, sql);
        EXPECT_EQ(sql, c.expected) << c.sql.join('|').toStdString();
    }
}

TEST(EngineKindTest, LastKnownWordWins)
{
    const struct {
        const char* description;
        const char* kind;
    } cases[] = {
        {"Microsoft Access Driver (*.mdb)", "ACCESS"},
        {"Microsoft Access dBASE Driver", "DBF"},
        {"InterBase ODBC", "INTERBASE"},
        {"Adaptive Server Enterprise", "SYBASE"},
        {"XIB7Z", "INTERBASE"},
        {"sql server", "SQLSERVER"},
        {"SQLSERVER", ""},
        {"SQL Server over MySQL", "MYSQL"},
        {"Oracle in OraClient", "ORACLE"},
        {"MariaDB ODBC 3.1 Driver", ""},
        {"SQLite3 (MySQL dialect)", "MYSQL"},
        {"", ""},
    };
    // The kind comes from the last known word in the description: "Access dBASE" gives DBF and
    // "SQL Server over MySQL" gives MYSQL. "sql server" needs its blank, so "SQLSERVER" gives
    // nothing, as do a MariaDB driver and the empty description.
    for (const auto& c : cases)
        EXPECT_EQ(EngineKind::FromDriverDescription(c.description), QString::fromLatin1(c.kind)) << c.description;
}

} // namespace
