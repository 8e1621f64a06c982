// The ADO, dbExpress and FireDAC queries on real SQLite and MariaDB data sources.
#include "tests/platform/QueryKit.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Runs once per kit; kit, engine(), kind(), Table, Run and OpenValuesAndNulls come from KitTest.
class OdbcQueryTest : public KitTest {};

// real is NAN for text columns, which have no numeric reading to check.
struct ColumnCase {
    const char* column;  // as created
    const char* literal; // as inserted
    const char* text;    // AsString
    double real;         // AsFloat
};

const TDateTime Jan31 = DateTimeConv::FromQDate(QDate(2024, 1, 31));
// A time is a fraction of a day: 10:20:30 is 37230 / 86400, about 0.43090, and a datetime adds it
// to the date's day count.
const double TenTwentyThirty = (10 * 3600 + 20 * 60 + 30) / 86400.0;

// Dates and times read back as dd/MM/yyyy and HH:nn:ss text, and numeric 1234.50 loses its
// trailing zero.
const ColumnCase columnCases[] = {
    {"i integer", "42", "42", 42},
    {"si smallint", "-7", "-7", -7},
    {"bi bigint", "9000000000", "9000000000", 9e9},
    {"s varchar(20)", "'Año ñ'", "Año ñ", NAN},
    {"m text", "'a longer memo text'", "a longer memo text", NAN},
    {"f double precision", "1234.5", "1234.5", 1234.5},
    {"n numeric(10,2)", "1234.50", "1234.5", 1234.5},
    {"d date", "'2024-01-31'", "31/01/2024", Jan31},
    {"dt datetime", "'2024-01-31 10:20:30'", "31/01/2024 10:20:30", Jan31 + TenTwentyThirty},
    {"tm time", "'10:20:30'", "10:20:30", TenTwentyThirty},
};

TEST_P(OdbcQueryTest, ReadsEachColumnTypeAndItsNull)
{
    QStringList columns, literals;
    for (const ColumnCase& c : columnCases) {
        columns << QLatin1String(c.column);
        literals << QString::fromUtf8(c.literal);
    }
    auto query = OpenValuesAndNulls("typed", columns, literals);
    for (int i = 0; i < int(std::size(columnCases)); ++i) {
        const ColumnCase& c = columnCases[i];
        SCOPED_TRACE(c.column);
        // Case i is field i + 1 because the query from OpenValuesAndNulls has one column ahead of
        // those listed. Its first row holds the literals and its second the NULLs.
        TField* field = query->Fields()[i + 1];
        EXPECT_FALSE(field->IsNull());
        EXPECT_EQ(field->AsString(), QString::fromUtf8(c.text));
        // Dates are read as floats and numbers as date-times, so both readings are compared with
        // one day-count value.
        if (!std::isnan(c.real)) {
            EXPECT_NEAR(field->AsFloat(), c.real, 1e-8);
            EXPECT_NEAR(field->AsDateTime(), c.real, 1e-8);
        }
    }
    // The column was created as i, so this shows that FieldByName ignores case.
    EXPECT_EQ(query->FieldByName(QStringLiteral("I"))->AsInteger(), 42);
    EXPECT_EQ(query->FieldByName(QStringLiteral("bi"))->AsLargeInt(), 9000000000LL);
    // 9000000000 is beyond the 32-bit range of AsInteger, so reading it must raise rather than
    // truncate.
    EXPECT_THROW(query->FieldByName(QStringLiteral("bi"))->AsInteger(), EConvertError);
    EXPECT_EQ(query->FieldByName(QStringLiteral("f"))->AsInteger(), 1234); // rounds half to even
    EXPECT_EQ(query->FieldByName(QStringLiteral("d"))->DataType(), ftDate);
    EXPECT_EQ(query->FieldByName(QStringLiteral("dt"))->DataType(), ftDateTime);
    EXPECT_EQ(query->FieldByName(QStringLiteral("i"))->DataType(), ftInteger);
    // Drivers report different exact types for varchar, so only the kind is checked.
    EXPECT_EQ(ValueKindOf(query->FieldByName(QStringLiteral("s"))->DataType()), TValueKind::Text);

    query->Next();
    ASSERT_FALSE(query->Eof());
    // On the NULL row every reader gives its zero value, and Value() gives an invalid QVariant.
    for (int i = 0; i < int(std::size(columnCases)); ++i) {
        SCOPED_TRACE(columnCases[i].column);
        TField* field = query->Fields()[i + 1];
        EXPECT_TRUE(field->IsNull());
        EXPECT_EQ(field->AsString(), QString());
        EXPECT_EQ(field->AsInteger(), 0);
        EXPECT_EQ(field->AsFloat(), 0.0);
        EXPECT_EQ(field->AsDateTime(), 0.0);
        EXPECT_FALSE(field->Value().isValid());
    }
    // A further Next leaves the NULL row and reaches Eof.
    query->Next();
    EXPECT_TRUE(query->Eof());
}

TEST_P(OdbcQueryTest, SumsOverNoRowsAreNullAndReadAsZero)
{
    const QString table = Table("sums");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (peso double precision, cantidad integer)").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES (1.25, 2), (2.5, 3)").arg(table)});
    auto query = kit->Query(QStringLiteral("select sum(peso), sum(cantidad) from %1 where cantidad > %2"));
    // Fills %2 after the query is built by editing its first SQL line in place; Open uses the
    // edited text.
    query->SQL()[0] = query->SQL()[0].arg(table, QStringLiteral("0"));
    query->Open();
    // 1.25 + 2.5 = 3.75 and 2 + 3 = 5 are exact in binary, so they are compared exactly.
    EXPECT_EQ(query->Fields()[0]->AsFloat(), 3.75);
    EXPECT_EQ(query->Fields()[1]->AsFloat(), 5.0);
    query->Close();
    query->SQL()[0] = QStringLiteral("select sum(peso), sum(cantidad) from %1 where cantidad > 99").arg(table);
    query->Open();
    // A sum over no rows is one row of NULLs, and AsFloat reads NULL as 0.0.
    EXPECT_TRUE(query->Fields()[0]->IsNull());
    EXPECT_EQ(query->Fields()[0]->AsFloat(), 0.0);
    EXPECT_EQ(query->Fields()[1]->AsFloat(), 0.0);
}

TEST_P(OdbcQueryTest, EmptyResultStartsAtEof)
{
    const QString table = Table("empty");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (a integer, b varchar(10))").arg(table)});
    auto query = kit->Query(QStringLiteral("SELECT a, b FROM %1").arg(table));
    query->Open();
    EXPECT_TRUE(query->Active());
    EXPECT_TRUE(query->Eof());
    // An opened empty result is at both Bof and Eof.
    EXPECT_TRUE(query->Bof());
    EXPECT_EQ(query->RecordCount(), 0);
    // Fields can still be read on an empty result, and they read as NULL.
    EXPECT_TRUE(query->FieldByName(QStringLiteral("b"))->IsNull());
    EXPECT_EQ(query->FieldByName(QStringLiteral("a"))->AsInteger(), 0);
    query->Next(); // nothing happens at the end
    EXPECT_TRUE(query->Eof());
}

TEST_P(OdbcQueryTest, WalksRowsInOrderAndCountsThem)
{
    const QString table = Table("walk");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table, QStringLiteral("CREATE TABLE %1 (a integer)").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES (3), (1), (2)").arg(table)});
    auto query = kit->Query(QStringLiteral("SELECT a FROM %1 ORDER BY a").arg(table));
    query->Open();
    // Only ADO is held to a count right after Open; the other kinds are checked only after the
    // walk.
    if (kind() == Kind::Ado) {
        EXPECT_EQ(query->RecordCount(), 3); // the client-side cursor knows at once
    }
    QList<int> seen;
    while (!query->Eof()) {
        seen << query->Fields()[0]->AsInteger();
        query->Next();
    }
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    EXPECT_EQ(query->RecordCount(), 3);
    // At the end the last row stays current.
    EXPECT_EQ(query->Fields()[0]->AsInteger(), 3);
}

// Many rows, texts that repeat (some empty or NULL) beside texts that all differ:
// every row reads back its own values, and changing one row changes no other.
TEST_P(OdbcQueryTest, LargeResultWithRepeatedTextsKeepsEachRowsValues)
{
    const int rows = 700;
    // Multiples of 11 give a null QString, other multiples of 7 an empty text, and the rest one of
    // five repeating texts. For example, 77 is NULL, 14 is empty and 13 is "kind 3".
    auto kindOf = [](int k) { return k % 11 == 0 ? QString() : k % 7 == 0 ? QStringLiteral("") : QStringLiteral("kind %1").arg(k % 5); };
    const QString table = Table("many");
    QStringList values;
    for (int k = 1; k <= rows; ++k) {
        // NULL rows are written as the SQL keyword, not quoted, so the table stores a real NULL.
        const QString kindValue = k % 11 == 0 ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(kindOf(k));
        values << QStringLiteral("(%1, %2, 'code %1')").arg(k).arg(kindValue);
    }
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (k integer, kind varchar(20), code varchar(20))").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, values.join(QStringLiteral(", ")))});
    auto query = kit->Query(QStringLiteral("SELECT k, kind, code FROM %1 ORDER BY k").arg(table));
    // Walks from First and checks each row against kindOf, except that row number changed must
    // read "other"; 0 expects no change. The ASSERT on k ends the walk at the first out-of-order
    // row.
    auto walk = [&](int changed) {
        int k = 0;
        for (query->First(); !query->Eof(); query->Next()) {
            ++k;
            SCOPED_TRACE(k);
            ASSERT_EQ(query->Fields()[0]->AsInteger(), k);
            EXPECT_EQ(query->Fields()[1]->IsNull(), k % 11 == 0);
            EXPECT_EQ(query->Fields()[1]->AsString(), k == changed ? QStringLiteral("other") : kindOf(k));
            EXPECT_EQ(query->Fields()[2]->AsString(), QStringLiteral("code %1").arg(k));
        }
        EXPECT_EQ(k, rows);
    };
    query->Open();
    walk(0);
    // A unidirectional query cannot return to First to edit, so the test stops after one walk.
    if (query->IsUniDirectional())
        return;
    query->First();
    // Finds row 500 by its value, not its position.
    while (query->Fields()[0]->AsInteger() != 500)
        query->Next();
    query->Edit();
    query->Fields()[1]->SetAsString(QStringLiteral("other"));
    query->Post();
    // Row 500 held "kind 0", shared with every fifth row, so this walk shows the edit reached no
    // other row with that text.
    walk(500);
}

TEST_P(OdbcQueryTest, SecondQueryRunsWhileTheFirstStaysOpen)
{
    const QString entries = Table("entries"), allocations = Table("allocs");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + entries, QStringLiteral("DROP TABLE IF EXISTS ") + allocations,
         QStringLiteral("CREATE TABLE %1 (movimiento integer)").arg(entries),
         QStringLiteral("CREATE TABLE %1 (movimiento integer, cantidad integer)").arg(allocations),
         QStringLiteral("INSERT INTO %1 VALUES (1), (2), (3), (4)").arg(entries),
         QStringLiteral("INSERT INTO %1 VALUES (1, 5), (1, 6), (3, 7)").arg(allocations)});
    auto main = kit->Query(QStringLiteral("SELECT movimiento FROM %1 ORDER BY movimiento").arg(entries));
    // sub is built without SQL and is closed and refilled for each main row, while main stays open
    // and keeps its place.
    auto sub = kit->Query();
    main->Open();
    QStringList lines;
    while (!main->Eof()) {
        const int movimiento = main->FieldByName(QStringLiteral("movimiento"))->AsInteger();
        sub->Close();
        sub->SQL().clear();
        sub->SQL() << QStringLiteral("select sum(cantidad) from %1").arg(allocations)
                   << QStringLiteral("where movimiento=%1").arg(movimiento);
        sub->Open();
        // A sum over no rows reads as 0, giving 2:0 and 4:0, and movimiento 1 sums 5 + 6 = 11.
        lines << QStringLiteral("%1:%2").arg(movimiento).arg(sub->Fields()[0]->AsInteger());
        main->Next();
    }
    EXPECT_EQ(lines, QStringList({"1:11", "2:0", "3:7", "4:0"}));
}

TEST_P(OdbcQueryTest, ExecSqlAnswersRowsChanged)
{
    const QString table = Table("exec");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table, QStringLiteral("CREATE TABLE %1 (a integer)").arg(table)});
    // ExecSQL returns the rows affected: three inserted, the two with a < 3 updated, none deleted.
    EXPECT_EQ(kit->Query(QStringLiteral("INSERT INTO %1 VALUES (1), (2), (3)").arg(table))->ExecSQL(), 3);
    EXPECT_EQ(kit->Query(QStringLiteral("UPDATE %1 SET a = 0 WHERE a < 3").arg(table))->ExecSQL(), 2);
    EXPECT_EQ(kit->Query(QStringLiteral("DELETE FROM %1 WHERE a = 42").arg(table))->ExecSQL(), 0);
}

// Literals double their single quotes and nothing else, so a backslash is an
// ordinary character on every engine and cannot end a literal early.
TEST_P(OdbcQueryTest, BackslashInLiteralIsAnOrdinaryCharacter)
{
    const QString table = Table("backslash");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (name varchar(40))").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES ('ends in \\'), ('plain')").arg(table)});
    // The first literal matches its row only if the backslash is kept as a character. If the
    // backslash escaped the quote, the second literal would end the string early and add an
    // always-true test, so it must match nothing.
    const struct {
        const char* literal;
        int rows;
    } cases[] = {
        {"'ends in \\'", 1},
        {"'\\'' or ''1''=''1'", 0},
        {"'plain'", 1},
    };
    for (const auto& c : cases) {
        auto query = kit->Query(QStringLiteral("SELECT name FROM %1 WHERE name = %2").arg(table, QLatin1String(c.literal)));
        query->Open();
        int rows = 0;
        for (; !query->Eof(); query->Next())
            ++rows;
        EXPECT_EQ(rows, c.rows) << c.literal;
    }
}

TEST_P(OdbcQueryTest, MissingFieldRaisesErrorNamingIt)
{
    auto query = kit->Query(QStringLiteral("SELECT 1 AS uno"));
    query->Open();
    // FindField answers nullptr for an unknown name, while FieldByName raises an error whose
    // message quotes the name.
    EXPECT_EQ(query->FindField(QStringLiteral("dos")), nullptr);
    try {
        query->FieldByName(QStringLiteral("dos"));
        FAIL() << "no error raised";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("'dos'"))) << qPrintable(error.Message());
    }
    // The result has one field, so index 1 is past the end and raises.
    EXPECT_THROW(query->Fields()[1], EListError);
    QStringList names{QStringLiteral("left over")};
    // GetFieldNames replaces the list rather than appending to it, so the left-over entry goes.
    query->GetFieldNames(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("uno")}));
}

TEST_P(OdbcQueryTest, SqlErrorOnOpenCarriesDriverStateAndLeavesQueryClosed)
{
    auto query = kit->Query(QStringLiteral("SELECT * FROM no_table_of_this_name"));
    try {
        query->Open();
        FAIL() << "no error raised";
    } catch (const Odbc::Error& error) {
        // A SQLSTATE code is five characters.
        EXPECT_EQ(error.SqlState().size(), 5);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no_table_of_this_name"))) << qPrintable(error.Message());
    }
    // A failed Open leaves the query inactive and at Eof.
    EXPECT_FALSE(query->Active());
    EXPECT_TRUE(query->Eof());
}

TEST_P(OdbcQueryTest, OpeningWithoutResultSetRaises)
{
    const QString table = Table("noresult");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table, QStringLiteral("CREATE TABLE %1 (a integer)").arg(table)});
    auto query = kit->Query(QStringLiteral("DELETE FROM %1").arg(table));
    // A statement without a result set must go through ExecSQL, because Open raises on it.
    EXPECT_THROW(query->Open(), EDatabaseError);
    EXPECT_FALSE(query->Active());
}

TEST_P(OdbcQueryTest, RollbackUndoesAndCommitKeeps)
{
    const QString table = Table("trans");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table, QStringLiteral("CREATE TABLE %1 (a integer)").arg(table)});
    kit->connection->StartTransaction();
    Run({QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table)});
    kit->connection->Rollback();
    kit->connection->StartTransaction();
    Run({QStringLiteral("INSERT INTO %1 VALUES (2)").arg(table)});
    kit->connection->Commit();
    EXPECT_FALSE(kit->connection->InTransaction());
    // Once committed, no transaction is open, so a second Commit raises.
    EXPECT_THROW(kit->connection->Commit(), EDatabaseError);

    auto query = kit->Query(QStringLiteral("SELECT a FROM %1").arg(table));
    query->Open();
    ASSERT_FALSE(query->Eof());
    // Only the committed row 2 remains; the rolled-back row 1 is gone.
    EXPECT_EQ(query->Fields()[0]->AsInteger(), 2);
    query->Next();
    EXPECT_TRUE(query->Eof());
}

TEST_P(OdbcQueryTest, TableNamesWithoutSystemTables)
{
    const QString table = Table("listed");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         // An autoincrement column makes SQLite keep its own sqlite_sequence table.
         engine() == Engine::SQLite
             ? QStringLiteral("CREATE TABLE %1 (a integer primary key autoincrement)").arg(table)
             : QStringLiteral("CREATE TABLE %1 (a integer primary key auto_increment)").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table)});
    QStringList names{QStringLiteral("stale")};
    kit->connection->GetTableNames(names);
    EXPECT_TRUE(names.contains(table)) << qPrintable(names.join(','));
    // GetTableNames replaces the list's contents, so the stale entry must be gone.
    EXPECT_FALSE(names.contains(QStringLiteral("stale")));
    for (const QString& name : names) {
        EXPECT_FALSE(name.startsWith(QStringLiteral("sqlite_"))) << qPrintable(name);
        // The lists must hold none of the engines' own system tables.
        EXPECT_FALSE(name == QStringLiteral("user") || name == QStringLiteral("db")) << qPrintable(name);
    }
}

// A query opened again and again keeps working whatever changed in between: the
// connection closed and reopened, or the columns' names, types or number.
TEST_P(OdbcQueryTest, ReopensAfterReconnectingAndWithOtherColumns)
{
    const QString table = Table("reopen");
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (a integer, b varchar(10))").arg(table),
         QStringLiteral("INSERT INTO %1 VALUES (7, 'siete')").arg(table)});
    auto query = kit->Query(QStringLiteral("SELECT a, b FROM %1").arg(table));
    // Closes, swaps the SQL and reopens, then lists every field as name=value. The fields must
    // therefore be rebuilt from each new result.
    const auto reads = [&](const QString& sql) {
        query->Close();
        query->SQL() = QStringList{sql.arg(table)};
        query->Open();
        QStringList values;
        for (int i = 0; i < query->Fields().Count(); ++i)
            values << query->Fields()[i]->FieldName() + QLatin1Char('=') + query->Fields()[i]->AsString();
        return values.join(QLatin1Char(' '));
    };
    EXPECT_EQ(reads(QStringLiteral("SELECT a, b FROM %1")), QStringLiteral("a=7 b=siete"));
    // Dropping and restoring the connection must not leave the query unable to reopen.
    kit->connection->SetConnected(false);
    kit->connection->SetConnected(true);
    EXPECT_EQ(reads(QStringLiteral("SELECT a, b FROM %1")), QStringLiteral("a=7 b=siete"));
    EXPECT_EQ(reads(QStringLiteral("SELECT b AS a, a AS b FROM %1")), QStringLiteral("a=siete b=7"));
    // After the aliases swap, b holds the integer 7.
    EXPECT_EQ(query->FieldByName(QStringLiteral("b"))->AsInteger(), 7);
    // A repeated column name gets a _1 suffix on its second occurrence.
    EXPECT_EQ(reads(QStringLiteral("SELECT a, a FROM %1")), QStringLiteral("a=7 a_1=7"));
    EXPECT_EQ(reads(QStringLiteral("SELECT b FROM %1")), QStringLiteral("b=siete"));
    // Fields from the earlier open are gone once the column set shrinks.
    EXPECT_EQ(query->FindField(QStringLiteral("a")), nullptr);
    // With no rows, each field reads as empty text and the query is at Eof.
    EXPECT_EQ(reads(QStringLiteral("SELECT a, b FROM %1 WHERE a > 7")), QStringLiteral("a= b="));
    EXPECT_TRUE(query->Eof());
}

TEST_P(OdbcQueryTest, ClosedConnectionRefusesToOpen)
{
    kit->connection->SetConnected(false);
    auto query = kit->Query(QStringLiteral("SELECT 1"));
    // Both Open and ExecSQL raise while disconnected; after reconnecting, the same query object
    // opens normally.
    EXPECT_THROW(query->Open(), EDatabaseError);
    EXPECT_THROW(query->ExecSQL(), EDatabaseError);
    kit->connection->SetConnected(true);
    query->Open();
    EXPECT_EQ(query->Fields()[0]->AsInteger(), 1);
}

INSTANTIATE_FOR_EVERY_KIT(OdbcQueryTest);

} // namespace
