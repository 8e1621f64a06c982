/*
 * Checks how ImpQuery::AddData turns an XML answer from the remote service into a TFDMemTable:
 * columns come from the Fields element, rows from Data, and each column's reader is chosen by the
 * type name that Get_FieldTypeD maps. Column, Value and Answer build answer text in that shape, so
 * each case can place, repeat or leave out parts. RemoteAnswerTest keeps one table per test, and
 * several tests call AddData on it more than once to show that each answer replaces the last. The
 * cases cover empty answers, letter case in element names, typed readers, refusals, text that is
 * not XML, and failures partway through the rows.
 */
#include "db/RemoteAnswer.h"
#include "platform/FireDac.h"
#include "platform/FormatSettings.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Builds one column definition. When size is left out the column is sent with FieldSize 0.
QString Column(const QString& name, const QString& type, int size = 0)
{
    return QString("<Field><FieldName>%1</FieldName><FieldType>%2</FieldType>"
                   "<FieldSize>%3</FieldSize></Field>").arg(name, type).arg(size);
}

// Builds one value element. A row is made by joining these, so a test can name a column twice,
// leave it out, or name one that the answer never defines.
QString Value(const QString& name, const QString& value)
{
    return QString("<V><FieldName>%1</FieldName><FieldValue>%2</FieldValue></V>").arg(name, value);
}

// With no rows the Data element is still written, empty, so the answer still has the shape of a
// normal result.
QString Answer(const QStringList& columns, const QStringList& rows)
{
    // The column elements are joined with no separator.
    QString answer = "<Answer><Fields>" + columns.join("") + "</Fields><Data>";
    for (const QString& row : rows)
        answer += "<Row>" + row + "</Row>";
    return answer + "</Data></Answer>";
}

// Dates of the answers are read with the process settings: day first with "/".
class RemoteAnswerTest : public ::testing::Test {
protected:
    // The settings are saved before being changed. TearDown puts them back, so the day-first
    // format does not carry over to later tests in the same process.
    void SetUp() override
    {
        saved_ = FormatSettings();
        FormatSettings().ShortDateFormat = "dd/MM/yyyy";
        FormatSettings().DateSeparator = '/';
    }
    void TearDown() override { FormatSettings() = saved_; }

    // Returns the table's current field names in order, for comparing the columns against what an
    // answer defined.
    QStringList Names() const
    {
        QStringList names;
        table.GetFieldNames(names);
        return names;
    }

    // One table shared by every AddData call in a test. Several tests rely on a later call
    // replacing what an earlier one left.
    TFDMemTable table;

private:
    // The process format settings as they were before SetUp changed them.
    TFormatSettings saved_;
};

// "ftSmallint" and "ftWord" both map to ftInteger, and "tDate" and "ftDate" both map to ftDate. A
// name that differs only in letter case or surrounding blanks, an unlisted type name, or an empty
// name gives ftUnknown.
TEST(GetFieldTypeDTest, TypeNamesAreComparedExactly)
{
    const struct {
        const char* name;
        TFieldType type;
    } cases[] = {
        {"ftString", ftString},     {"ftSmallint", ftInteger}, {"ftInteger", ftInteger},
        {"ftWord", ftInteger},      {"ftFloat", ftFloat},      {"ftCurrency", ftCurrency},
        {"tDate", ftDate},          {"ftTime", ftTime},        {"ftDateTime", ftDateTime},
        {"ftDate", ftDate},         {"FTSTRING", ftUnknown},   {"ftstring", ftUnknown},
        {" ftString", ftUnknown},   {"ftString ", ftUnknown},  {"TDATE", ftUnknown},
        {"ftBoolean", ftUnknown},   {"ftLargeint", ftUnknown}, {"", ftUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImpQuery::Get_FieldTypeD(c.name), c.type) << c.name;
}

TEST_F(RemoteAnswerTest, TwoColumnsThreeRowsOpenOnTheFirstRow)
{
    // AddData leaves the table active and on its first row, which RecNo 1 confirms, so the rows
    // can be read without calling First.
    ImpQuery::AddData(table, Answer({Column("codigo", "ftInteger"), Column("nombre", "ftString", 40)},
                                    {Value("codigo", "1") + Value("nombre", "uno"),
                                     Value("codigo", "2") + Value("nombre", "dos"),
                                     Value("codigo", "3") + Value("nombre", "tres")}));
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(Names(), QStringList({"codigo", "nombre"}));
    EXPECT_EQ(table.FieldByName("codigo")->DataType(), ftInteger);
    EXPECT_EQ(table.FieldByName("nombre")->DataType(), ftString);
    EXPECT_EQ(table.FieldByName("nombre")->Size(), 40);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.RecNo(), 1);
    QStringList rows;
    for (; !table.Eof(); table.Next())
        rows << QString::number(table.Fields()[0]->AsInteger()) + "=" + table.Fields()[1]->AsString();
    EXPECT_EQ(rows, QStringList({"1=uno", "2=dos", "3=tres"}));
}

TEST_F(RemoteAnswerTest, AnswersWithoutRowsGiveAnOpenEmptyTable)
{
    const QString fields = "<Fields>" + Column("a", "ftString", 5) + "</Fields>";
    const struct {
        QString answer;
        int columns;
    } cases[] = {
        {"<Answer>" + fields + "</Answer>", 1},
        {"<Answer>" + fields + "<Data/></Answer>", 1},
        {"<Answer>" + fields + "<Data></Data></Answer>", 1},
        {"<Answer><Error>0</Error></Answer>", 0},
        {"<Answer/>", 0},
    };
    // The same table is reused across the cases, so each AddData must replace the previous
    // definition. The last two answers have no Fields element and leave zero columns, yet the
    // table is still open and empty.
    for (const auto& c : cases) {
        ImpQuery::AddData(table, c.answer);
        EXPECT_TRUE(table.Active()) << c.answer.toStdString();
        EXPECT_TRUE(table.Eof()) << c.answer.toStdString();
        EXPECT_EQ(table.RecordCount(), 0) << c.answer.toStdString();
        EXPECT_EQ(table.Fields().Count(), c.columns) << c.answer.toStdString();
    }
}

TEST_F(RemoteAnswerTest, ElementsAreFoundInAnyLetterCaseAndTheLastCounts)
{
    // Element names are found in any letter case and regardless of a namespace prefix, so x:Data
    // counts as Data. When an element appears twice the later one wins: only "second" becomes a
    // column and only the two x:Data rows load. Value names also match the column in any case, so
    // both "SECOND" and "Second" fill it.
    ImpQuery::AddData(table, "<r xmlns:x=\"urn:x\">"
                             "<Fields>" + Column("first", "ftString") + "</Fields>"
                             "<FIELDS>" + Column("second", "ftString") + "</FIELDS>"
                             "<data><Row>" + Value("second", "old") + "</Row></data>"
                             "<x:Data><Row>" + Value("SECOND", "a") + "</Row>"
                             "<Row>" + Value("Second", "b") + "</Row></x:Data></r>");
    EXPECT_EQ(Names(), QStringList({"second"}));
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.Fields()[0]->AsString(), "a");
    table.Next();
    EXPECT_EQ(table.Fields()[0]->AsString(), "b");
}

TEST_F(RemoteAnswerTest, ValuesAreMatchedByNameAndTheLaterWins)
{
    // Column b appears twice in the row, and the later value, 8, is the one the field keeps.
    ImpQuery::AddData(table, Answer({Column("a", "ftString"), Column("b", "ftInteger")},
                                    {Value("b", "7") + Value("a", "x") + Value("b", "8")}));
    EXPECT_EQ(table.FieldByName("a")->AsString(), "x");
    EXPECT_EQ(table.FieldByName("b")->AsInteger(), 8);
}

TEST_F(RemoteAnswerTest, MissingAndEmptyValuesByColumnType)
{
    const QStringList columns = {Column("s", "ftString"), Column("i", "ftInteger"),
                                 Column("f", "ftFloat"), Column("d", "tDate")};
    // Row one leaves i, f and d out, so they stay null. Row two sends empty text, which the number
    // and date readers turn into 0 rather than null. Row three has a value element with no
    // FieldValue at all.
    ImpQuery::AddData(table, Answer(columns, {Value("s", "x"),
                                              Value("s", "") + Value("i", "") + Value("f", "") + Value("d", ""),
                                              "<V><FieldName>i</FieldName></V>"}));
    ASSERT_EQ(table.RecordCount(), 3);
    for (const char* name : {"i", "f", "d"})
        EXPECT_TRUE(table.FieldByName(name)->IsNull()) << "left out: " << name;
    table.Next();
    EXPECT_EQ(table.FieldByName("s")->AsString(), "");
    EXPECT_FALSE(table.FieldByName("i")->IsNull());
    EXPECT_EQ(table.FieldByName("i")->AsInteger(), 0);
    EXPECT_FALSE(table.FieldByName("f")->IsNull());
    EXPECT_EQ(table.FieldByName("f")->AsFloat(), 0.0);
    EXPECT_FALSE(table.FieldByName("d")->IsNull());
    EXPECT_EQ(table.FieldByName("d")->AsDateTime(), 0.0);
    table.Next();
    EXPECT_FALSE(table.FieldByName("i")->IsNull()); // a value without FieldValue reads 0
    EXPECT_EQ(table.FieldByName("i")->AsInteger(), 0);
}

// One case for the typed readers. When expected is a QString or an int it is compared as that
// type; any other valid value is compared through AsFloat.
struct TypedValue {
    const char* typeName;
    const char* text;
    TFieldType type;
    QVariant expected; // invalid: the field stays empty
};

class RemoteAnswerTypeTest : public RemoteAnswerTest,
                             public ::testing::WithParamInterface<TypedValue> {};

TEST_P(RemoteAnswerTypeTest, EachTypeHasItsReader)
{
    const TypedValue& c = GetParam();
    // Each case defines a single column "v" of size 10 and sends one row.
    ImpQuery::AddData(table, Answer({Column("v", c.typeName, 10)}, {Value("v", c.text)}));
    TField* field = table.FieldByName("v");
    EXPECT_EQ(field->DataType(), c.type);
    if (!c.expected.isValid()) {
        EXPECT_TRUE(field->IsNull());
    } else if (c.expected.typeId() == QMetaType::QString) {
        EXPECT_EQ(field->AsString(), c.expected.toString());
    } else if (c.expected.typeId() == QMetaType::Int) {
        EXPECT_EQ(field->AsInteger(), c.expected.toInt());
    } else {
        EXPECT_DOUBLE_EQ(field->AsFloat(), c.expected.toDouble());
    }
}

// Date values are compared as day numbers through AsFloat. The next test checks this constant
// against FromQDate, so the reader cases do not rest on a bare number.
const double Jan31 = 45322.0; // 31 January 2024

TEST(RemoteAnswerDates, DayNumberOfTheSampleDate)
{
    EXPECT_EQ(DateTimeConv::FromQDate(QDate(2024, 1, 31)), Jan31);
}

// The string case shows that character references are decoded and that blanks and the newline
// around the text are trimmed. Date text is read from its first eight characters, so trailing
// digits are ignored. A leading blank or a day that does not exist in its month gives 0.
// ftDateTime keeps only the day number. An unknown type name gives an ftUnknown field that stays
// null.
INSTANTIATE_TEST_SUITE_P(Readers, RemoteAnswerTypeTest, ::testing::Values(
    TypedValue{"ftString", "  Pe&#241;a &amp; C\u00EDa \n", ftString, QString::fromUtf8("Peña & Cía")},
    TypedValue{"ftSmallint", "-12", ftInteger, -12},
    TypedValue{"ftInteger", "42", ftInteger, 42},
    TypedValue{"ftWord", "65535", ftInteger, 65535},
    TypedValue{"ftFloat", "-1.5E3", ftFloat, -1500.0},
    TypedValue{"ftCurrency", "1234.50", ftCurrency, 1234.5},
    TypedValue{"tDate", "20240131", ftDate, Jan31},
    TypedValue{"tDate", "2024013199", ftDate, Jan31},
    TypedValue{"tDate", " 20240131", ftDate, 0.0},
    TypedValue{"tDate", "20240231", ftDate, 0.0},
    TypedValue{"ftDateTime", "20240131 10:20:30", ftDateTime, Jan31},
    TypedValue{"ftDate", "20240131", ftDate, Jan31},
    TypedValue{"ftBoolean", "true", ftUnknown, QVariant()},
    TypedValue{"FTSTRING", "x", ftUnknown, QVariant()}));

TEST_F(RemoteAnswerTest, DateValuesAreFoundOnlyUnderTheirExactName)
{
    // The upper-case FIELDVALUE under d is not found, so d reads 0. The lower-case fieldvalue
    // under s is found.
    const QString row = "<V><FieldName>d</FieldName><FIELDVALUE>20240131</FIELDVALUE></V>"
                        "<V><FieldName>s</FieldName><fieldvalue>x</fieldvalue></V>";
    ImpQuery::AddData(table, Answer({Column("d", "tDate"), Column("s", "ftString")}, {row}));
    EXPECT_EQ(table.FieldByName("d")->AsDateTime(), 0.0);
    EXPECT_EQ(table.FieldByName("s")->AsString(), "x");
}

TEST_F(RemoteAnswerTest, TimeColumnsHoldMidnight)
{
    // Both rows send date-like text to an ftTime column. Each loads as a non-null value whose time
    // of day is midnight.
    ImpQuery::AddData(table, Answer({Column("t", "ftTime")},
                                    {Value("t", "20240131"), Value("t", "20240201")}));
    ASSERT_EQ(table.RecordCount(), 2);
    for (; !table.Eof(); table.Next()) {
        EXPECT_FALSE(table.FieldByName("t")->IsNull());
        EXPECT_EQ(DateTimeConv::ToQTime(table.FieldByName("t")->AsDateTime()), QTime(0, 0));
    }
}

TEST_F(RemoteAnswerTest, ReopeningHoldsOnlyTheNewAnswer)
{
    ImpQuery::AddData(table, Answer({Column("a", "ftString"), Column("b", "ftInteger")},
                                    {Value("a", "1"), Value("a", "2")}));
    // The second answer drops columns a and b and both earlier rows, leaving only c with its one
    // row.
    ImpQuery::AddData(table, Answer({Column("c", "ftFloat")}, {Value("c", "0.5")}));
    EXPECT_EQ(Names(), QStringList({"c"}));
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName("c")->AsFloat(), 0.5);
}

TEST_F(RemoteAnswerTest, AnswersThatAreNotXmlRaiseAndLeaveTheTableClosed)
{
    // Each case first loads a valid one-column answer, then sends text that is not well-formed
    // XML, the empty string included. AddData throws EXMLDocError and closes the table, but the
    // one field definition from before stays.
    for (const QString answer : {"", "OK 1", "<html><body>Not Found</body>", "<a></b>"}) {
        ImpQuery::AddData(table, Answer({Column("a", "ftString")}, {Value("a", "1")}));
        EXPECT_THROW(ImpQuery::AddData(table, answer), EXMLDocError) << answer.toStdString();
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(table.FieldDefs().Count(), 1) << "the earlier definitions stay";
    }
}

// The service refuses a query with a non-zero Error at the root of its answer,
// as it refuses a sign-in; such an answer is no empty result. The table is
// closed first, as for any answer, so the earlier rows cannot be taken for the
// refused query's; its columns stay defined, as after an answer that is not XML.
TEST_F(RemoteAnswerTest, RefusalsRaiseWithTheirMessageAndCloseTheTable)
{
    // Has Error 7 but no Message element. In that case the message is the answer text itself: cut
    // to 200 characters plus "..." when longer, and used whole when shorter, as in the fourth
    // case. Messages that are present are trimmed, so " otra cosa " becomes "otra cosa".
    const QString longAnswer = "<Answer><Error>7</Error><Detalle>" + QString(300, u'x') + "</Detalle></Answer>";
    const struct {
        QString answer;
        QString message; // what the error says; empty when the answer loads
    } cases[] = {
        {"<Answer><Error>5</Error><Message>no such table: nowhere</Message></Answer>", "no such table: nowhere"},
        {"<Answer><Error>-1</Error><Message> otra cosa </Message><Fields/></Answer>", "otra cosa"},
        {"<Answer><error>2</error><message>minusculas</message></Answer>", "minusculas"},
        {"<Answer><Error>7</Error></Answer>", "<Answer><Error>7</Error></Answer>"},
        {longAnswer, longAnswer.left(200) + "..."},
        {"<Answer><Error>0</Error>" + Answer({Column("b", "ftInteger")}, {Value("b", "4")}).mid(8), ""},
        {"<Answer><Error></Error>" + Answer({Column("b", "ftInteger")}, {Value("b", "4")}).mid(8), ""},
        {Answer({Column("b", "ftInteger")}, {Value("b", "4")}), ""},
    };
    for (const auto& c : cases) {
        const std::string label = c.answer.left(60).toStdString();
        // Each case starts from two loaded rows with the cursor on the second. A refusal that left
        // those rows in place would show in RecordCount.
        ImpQuery::AddData(table, Answer({Column("a", "ftString")}, {Value("a", "1"), Value("a", "2")}));
        table.Next();
        if (c.message.isEmpty()) {
            ImpQuery::AddData(table, c.answer);
            EXPECT_EQ(Names(), QStringList{"b"}) << label;
            EXPECT_EQ(table.FieldByName("b")->AsInteger(), 4) << label;
            continue;
        }
        try {
            ImpQuery::AddData(table, c.answer);
            ADD_FAILURE() << "no error: " << label;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message) << label;
        }
        EXPECT_FALSE(table.Active()) << label;
        EXPECT_EQ(table.RecordCount(), 0) << label;
        EXPECT_EQ(table.FieldDefs().Count(), 1) << label << ": the earlier definitions stay";
    }
}

TEST_F(RemoteAnswerTest, TwoColumnsOfOneNameRaise)
{
    // Column names are compared ignoring case, so "Nombre" and "NOMBRE" clash. AddData throws and
    // the table is not left active.
    EXPECT_THROW(ImpQuery::AddData(table, Answer({Column("Nombre", "ftString"),
                                                  Column("NOMBRE", "ftInteger")}, {})),
                 EDatabaseError);
    EXPECT_FALSE(table.Active());
}

TEST_F(RemoteAnswerTest, AValueForAnUnknownColumnRaisesAndKeepsTheRowsBefore)
{
    // Rows are added one at a time. The first row posts; the second fails on the unknown column
    // "zz" and is not kept; the third is never reached. The error names the column, and the table
    // stays active in browse state holding row one.
    const QString answer = Answer({Column("a", "ftString")},
                                  {Value("a", "1"), Value("a", "2") + Value("zz", "3"), Value("a", "4")});
    try {
        ImpQuery::AddData(table, answer);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("zz")) << e.what();
    }
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.RecordCount(), 1);
    table.First();
    EXPECT_EQ(table.FieldByName("a")->AsString(), "1");
}

TEST_F(RemoteAnswerTest, TheDocumentKeepsTheParsedAnswer)
{
    TXMLDocument xml;
    xml.XML() << "<old/>";
    // This overload takes the answer first, then the table and a caller's document. It replaces
    // the document's "<old/>" text, so afterward the document holds one entry, is active, and is
    // rooted at Answer.
    ImpQuery::AddData(Answer({Column("a", "ftString")}, {}), table, xml);
    EXPECT_TRUE(xml.Active());
    EXPECT_EQ(xml.DocumentElement().NodeName(), "Answer");
    EXPECT_EQ(xml.XML().size(), 1);
}

} // namespace
