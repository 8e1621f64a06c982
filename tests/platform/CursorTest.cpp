// Forward-only and client-side reading, and copying a query into memory.
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "tests/platform/OdbcTestSetup.h"

#include <gtest/gtest.h>

namespace {

class CursorTest : public ::testing::TestWithParam<Engine> {
protected:
    // Every test starts from the same three rows, the second with b and d NULL. The three
    // connections are given the same source, user and password but are not opened; each test opens
    // the one it uses.
    void SetUp() override
    {
        // Engines that have no test server are skipped instead of failing.
        SKIP_WITHOUT(GetParam());
        OdbcTestSetup::Get().Run(GetParam(), {QStringLiteral("DROP TABLE IF EXISTS cursor_rows"),
                                              QStringLiteral("CREATE TABLE cursor_rows (a integer, b varchar(10), "
                                                             "d date)"),
                                              QStringLiteral("INSERT INTO cursor_rows VALUES (1, 'uno', "
                                                             "'2024-01-01'), (2, NULL, NULL), (3, 'tres', "
                                                             "'2024-03-03')")});
        const OdbcTestSetup& setup = OdbcTestSetup::Get();
        dbx.Params() << QStringLiteral("DataBase=") + setup.Dsn(GetParam())
                     << QStringLiteral("User_Name=") + setup.User(GetParam())
                     << QStringLiteral("Password=") + setup.Password(GetParam());
        fd.Params() << QStringLiteral("DataSource=") + setup.Dsn(GetParam())
                    << QStringLiteral("User_Name=") + setup.User(GetParam())
                    << QStringLiteral("Password=") + setup.Password(GetParam());
        ado.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=%1;User ID=%2;Data Source=%3")
                                    .arg(setup.Password(GetParam()), setup.User(GetParam()), setup.Dsn(GetParam())));
    }
    // Shared by the tests; ORDER BY a gives the rows a fixed order of 1, 2, 3.
    static const QString select;
    TSQLConnection dbx;
    TFDConnection fd;
    TADOConnection ado;
};

const QString CursorTest::select = QStringLiteral("SELECT a, b, d FROM cursor_rows ORDER BY a");

TEST_P(CursorTest, ForwardOnlyQueryGoesOneWay)
{
    dbx.Open();
    TSQLQuery query;
    query.SetSQLConnection(&dbx);
    query.SQL() << select;
    query.Open();
    EXPECT_TRUE(query.IsUniDirectional());
    // First counts as a move back only once the cursor has left the first row.
    query.First(); // still on the first row: allowed
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 1);
    query.Next();
    // On a forward-only query RecordCount counts the rows fetched so far, not all rows: two after
    // one Next, three after Last.
    EXPECT_EQ(query.RecordCount(), 2); // rows read so far
    EXPECT_THROW(query.First(), EDatabaseError);
    EXPECT_THROW(query.Prior(), EDatabaseError);
    // Last reads to the end, so Eof is set, yet the fields still show the last row.
    query.Last();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 3);
    EXPECT_EQ(query.Fields()[1]->AsString(), QStringLiteral("tres"));
    EXPECT_EQ(query.RecordCount(), 3);
    // Opening again starts from the top.
    query.Close();
    query.Open();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 1);
}

TEST_P(CursorTest, FireDacQueryFollowsUnidirectionalOption)
{
    fd.Open();
    TFDQuery query;
    query.SetConnection(&fd);
    query.SQL() << select;
    query.Open();
    // Neither the query nor the connection has set Unidirectional, so the query can go back, and
    // Last followed by First works.
    EXPECT_FALSE(query.IsUniDirectional()); // the connection's default
    query.Last();
    query.First();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 1);
    query.Close();

    // The change is made while the query is closed and takes effect at its next Open.
    fd.FetchOptions().Unidirectional = true;
    query.Open();
    EXPECT_TRUE(query.IsUniDirectional());
    query.Close();
    // A value set on the query beats the connection's true, as in TFDFetchOptions::MergedWith.
    query.FetchOptions().Unidirectional = false; // its own setting wins
    query.Open();
    EXPECT_FALSE(query.IsUniDirectional());
}

TEST_P(CursorTest, AdoRecordsetEndFlagFollowsTheRows)
{
    ado.Open();
    TADOQuery query;
    query.SetConnection(&ado);
    query.SQL() << select;
    // The recordset exists only while the query is open, and is null again after Close.
    EXPECT_EQ(query.Recordset(), nullptr);
    query.Open();
    ASSERT_NE(query.Recordset(), nullptr);
    EXPECT_EQ(query.RecordCount(), 3);
    int rows = 0;
    // The loop reads the recordset's own end flag, which must advance with the query's Next.
    while (!query.Recordset()->Eof()) {
        ++rows;
        query.Next();
    }
    EXPECT_EQ(rows, 3);
    query.Close();
    EXPECT_EQ(query.Recordset(), nullptr);
}

TEST_P(CursorTest, AdoQueryOutlivesItsStatement)
{
    ado.Open();
    TADOQuery query;
    query.SetConnection(&ado);
    query.SQL() << select;
    query.Open();
    // Every row was fetched at opening: the rows stay readable after the table
    // is emptied on the same connection.
    TADOQuery command;
    command.SetConnection(&ado);
    command.SQL() << QStringLiteral("DELETE FROM cursor_rows");
    // ExecSQL returns the number of rows affected, here all 3.
    EXPECT_EQ(command.ExecSQL(), 3);
    query.Last();
    EXPECT_EQ(query.Fields()[1]->AsString(), QStringLiteral("tres"));
    query.First();
    EXPECT_EQ(query.Fields()[1]->AsString(), QStringLiteral("uno"));
}

TEST_P(CursorTest, ChangedSqlClosesTheQueryAndSameSqlDoesNot)
{
    ado.Open();
    TADOQuery query;
    query.SetConnection(&ado);
    query.SetSQL({select});
    query.Open();
    // Setting the same text again leaves the query open; the one added space at 500 counts as
    // changed SQL and closes it.
    query.SetSQL({select});
    EXPECT_TRUE(query.Active());
    query.SetSQL({select + QStringLiteral(" ")});
    EXPECT_FALSE(query.Active());
    // SQLText joins the lines and ends each one with "\r\n".
    EXPECT_EQ(query.SQLText(), select + QStringLiteral(" \r\n"));
}

TEST_P(CursorTest, QueryCopiesIntoMemTableWithTypesAndNulls)
{
    fd.FetchOptions().Unidirectional = true;
    fd.Open();
    TFDQuery query;
    query.SetConnection(&fd);
    query.SQL() << select;
    query.Open();
    TFDMemTable table;
    // coStructure takes the field definitions from the query, and the rows are read from the
    // start. Because the source is forward-only, it cannot be put back on its first row
    // afterwards.
    table.CopyDataSet(query, coStructure | coRestart | coAppend);
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldByName(QStringLiteral("d"))->DataType(), ftDate);
    table.Next();
    EXPECT_TRUE(table.FieldByName(QStringLiteral("b"))->IsNull());
    EXPECT_TRUE(table.FieldByName(QStringLiteral("d"))->IsNull());
    table.Next();
    // The third row's date must keep its ftDate type and come back as the same day number.
    EXPECT_EQ(table.FieldByName(QStringLiteral("d"))->AsDateTime(), DateTimeConv::FromQDate(QDate(2024, 3, 3)));
    EXPECT_TRUE(query.Eof()); // a forward-only source cannot go back
}

TEST_P(CursorTest, RepeatedColumnNamesGetNumbered)
{
    ado.Open();
    TADOQuery query;
    query.SetConnection(&ado);
    // Only the pairs 2,1 and 3,2 meet x.a = y.a + 1, so the first row has a = 2 and a_1 = 1.
    query.SQL() << QStringLiteral("SELECT x.a, y.a, x.b FROM cursor_rows x, cursor_rows y WHERE x.a = y.a + 1 "
                                  "ORDER BY x.a");
    query.Open();
    QStringList names;
    query.GetFieldNames(names);
    // The second column named a is renamed a_1, so that each field name is distinct.
    EXPECT_EQ(names, QStringList({"a", "a_1", "b"}));
    EXPECT_EQ(query.FieldByName(QStringLiteral("a"))->AsInteger(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("a_1"))->AsInteger(), 1);
}

TEST_P(CursorTest, ClosingTheConnectionUnderAnOpenQueryIsSafe)
{
    dbx.Open();
    auto query = std::make_unique<TSQLQuery>();
    query->SetSQLConnection(&dbx);
    query->SQL() << select;
    query->Open();
    // Closing the connection while the query is open must not crash: a later Next raises, and the
    // query can still be destroyed.
    dbx.Close();
    EXPECT_THROW(query->Next(), EDatabaseError);
    query.reset(); // its statement went with the connection
    // The connection opens again and serves a new query from the first row.
    dbx.Open();
    TSQLQuery again;
    again.SetSQLConnection(&dbx);
    again.SQL() << select;
    again.Open();
    EXPECT_EQ(again.Fields()[0]->AsInteger(), 1);
}

TEST_P(CursorTest, FireDacTableNamesByPatternAndKind)
{
    OdbcTestSetup::Get().Run(GetParam(), {QStringLiteral("DROP VIEW IF EXISTS cursor_view"),
                                          QStringLiteral("CREATE VIEW cursor_view AS SELECT a FROM cursor_rows")});
    fd.Open();
    QStringList all, tables, views;
    // "%" matches any run of characters. Synonyms, tables and views are all asked for, so both the
    // table and the view match.
    fd.GetTableNames(QString(), QString(), QStringLiteral("cursor%"), all, osMy, tkSynonym | tkTable | tkView, true);
    // The pattern matches whatever the case, and "_" matches any one character, so "cursor_view"
    // would match too; asking only for tables leaves just cursor_rows.
    fd.GetTableNames(QString(), QString(), QStringLiteral("CURSOR_%"), tables, osMy, tkTable, true);
    // With no pattern, every view belongs in the list, so other views may appear besides
    // cursor_view.
    fd.GetTableNames(QString(), QString(), QString(), views, osMy, tkView, true);
    all.sort();
    EXPECT_EQ(all, QStringList({"cursor_rows", "cursor_view"}));
    EXPECT_EQ(tables, QStringList({"cursor_rows"}));
    EXPECT_TRUE(views.contains(QStringLiteral("cursor_view")));
    EXPECT_FALSE(views.contains(QStringLiteral("cursor_rows")));
}

// Each case is named by its engine, so failures show which driver they come from.
INSTANTIATE_TEST_SUITE_P(Drivers, CursorTest, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return EngineName(info.param).toStdString(); });

} // namespace
