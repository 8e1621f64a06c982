// The dataset layer on rows held in memory: definitions, navigation, editing,
// and how a field converts between kinds of value.
#include "platform/FireDac.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

class MemTableTest : public ::testing::Test {
protected:
    // The format settings are shared state, so each test sets them before it uses string or date
    // reading. The three definitions take effect when CreateDataSet opens the table.
    void SetUp() override
    {
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        FormatSettings().DateSeparator = QLatin1Char('/');
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        table.FieldDefs().Add(QStringLiteral("codigo"), ftInteger);
        table.FieldDefs().Add(QStringLiteral("nombre"), ftString, 20);
        table.FieldDefs().Add(QStringLiteral("peso"), ftFloat);
        table.CreateDataSet();
    }
    // Each row goes through Append, the field setters and Post, so the row is stored before the
    // next one starts.
    void AddRow(int codigo, const QString& nombre, double peso)
    {
        table.Append();
        table.FieldByName(QStringLiteral("codigo"))->SetAsInteger(codigo);
        table.FieldByName(QStringLiteral("nombre"))->SetAsString(nombre);
        table.FieldByName(QStringLiteral("peso"))->SetAsFloat(peso);
        table.Post();
    }
    // Walks from First to Eof and leaves the table at Eof, so callers must move again before
    // reading one row.
    QList<int> Codes()
    {
        QList<int> codes;
        for (table.First(); !table.Eof(); table.Next())
            codes << table.Fields()[0]->AsInteger();
        return codes;
    }
    TFDMemTable table;
};

TEST_F(MemTableTest, AppendedRowsAreWalkedInOrder)
{
    // A new, empty table is already at Eof.
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.IsEmpty());
    AddRow(1, QStringLiteral("uno"), 1.5);
    AddRow(2, QStringLiteral("dos"), 2.5);
    AddRow(3, QStringLiteral("tres"), 3.5);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(Codes(), QList<int>({1, 2, 3}));

    table.First();
    EXPECT_TRUE(table.Bof());
    // RecNo counts from 1.
    EXPECT_EQ(table.RecNo(), 1);
    table.Next();
    EXPECT_FALSE(table.Bof());
    // FieldByName matches whatever the case.
    EXPECT_EQ(table.FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("dos"));
    table.Last();
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(table.Fields()[2]->AsFloat(), 3.5);
    table.Prior();
    EXPECT_EQ(table.Fields()[0]->AsInteger(), 2);
}

TEST_F(MemTableTest, CancelDropsAppendedRowAndRestoresEditedOne)
{
    AddRow(1, QStringLiteral("uno"), 1);
    table.Append();
    table.Fields()[0]->SetAsInteger(9);
    // Cancel on an appended row removes the row completely.
    table.Cancel();
    EXPECT_EQ(Codes(), QList<int>({1}));

    table.First();
    table.Edit();
    table.Fields()[1]->SetAsString(QStringLiteral("cambiado"));
    // Cancel on an edited row puts back the value that was there before Edit.
    table.Cancel();
    EXPECT_EQ(table.Fields()[1]->AsString(), QStringLiteral("uno"));
    table.Edit();
    table.Fields()[1]->SetAsString(QStringLiteral("cambiado"));
    table.Post();
    EXPECT_EQ(table.Fields()[1]->AsString(), QStringLiteral("cambiado"));
}

TEST_F(MemTableTest, MovingPostsThePendingRow)
{
    AddRow(1, QStringLiteral("uno"), 1);
    table.Append();
    table.Fields()[0]->SetAsInteger(2);
    // Moving while a row is being appended posts it and returns the table to browse state, so the
    // row is kept instead of dropped.
    table.First();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(Codes(), QList<int>({1, 2}));
}

TEST_F(MemTableTest, WritingOutsideEditRaises)
{
    AddRow(1, QStringLiteral("uno"), 1);
    // In browse state, a field write and a Post both raise, and the stored value does not change.
    EXPECT_THROW(table.Fields()[0]->SetAsInteger(5), EDatabaseError);
    EXPECT_THROW(table.Post(), EDatabaseError);
    EXPECT_EQ(table.Fields()[0]->AsInteger(), 1);
}

TEST_F(MemTableTest, UnsetFieldsOfAnAppendedRowAreNull)
{
    table.Append();
    table.Fields()[0]->SetAsInteger(1);
    table.Post();
    // Fields never set on an appended row are NULL. They read as empty text and as 0.
    EXPECT_TRUE(table.Fields()[1]->IsNull());
    EXPECT_EQ(table.Fields()[1]->AsString(), QString());
    EXPECT_EQ(table.Fields()[2]->AsFloat(), 0.0);
}

TEST_F(MemTableTest, ClosingDropsRowsButKeepsDefinitions)
{
    AddRow(1, QStringLiteral("uno"), 1);
    // Close drops the rows but keeps the definitions, so Open starts again with an empty table of
    // the same fields.
    table.Close();
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.FieldDefs().Count(), 3);
    EXPECT_THROW(table.Next(), EDatabaseError);
    table.Open();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(MemTableTest, EmptyDataSetRemovesRowsAndStaysOpen)
{
    AddRow(1, QStringLiteral("uno"), 1);
    AddRow(2, QStringLiteral("dos"), 2);
    // Unlike Close, EmptyDataSet leaves the table open at Eof.
    table.EmptyDataSet();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof());
}

TEST_F(MemTableTest, CopyTakesStructureRowsAndPutsSourceBack)
{
    AddRow(1, QStringLiteral("uno"), 1);
    AddRow(2, QStringLiteral("dos"), 2);
    AddRow(3, QStringLiteral("tres"), 3);
    table.First();
    table.Next(); // the source stands on its second row

    TFDMemTable copy;
    // This definition exists only to be replaced, since coStructure takes the source's fields.
    copy.FieldDefs().Add(QStringLiteral("other"), ftString, 5);
    copy.CopyDataSet(table, coStructure | coRestart | coAppend);
    EXPECT_TRUE(copy.Active());
    QStringList names;
    copy.GetFieldNames(names);
    EXPECT_EQ(names, QStringList({"codigo", "nombre", "peso"}));
    EXPECT_EQ(copy.RecordCount(), 3);
    // The copy stands on its first row.
    EXPECT_EQ(copy.FieldByName(QStringLiteral("nombre"))->AsString(), QStringLiteral("uno"));
    // The source is put back on the row it stood on before the copy, its second.
    EXPECT_EQ(table.RecNo(), 2);

    // Appending again without the structure keeps the rows already held.
    copy.CopyDataSet(table, coRestart | coAppend);
    EXPECT_EQ(copy.RecordCount(), 6);
}

TEST(FieldDefsTest, DuplicateNamesAreRefusedWhateverTheirCase)
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("Codigo"), ftInteger);
    // The refused Add leaves the count at 1.
    EXPECT_THROW(defs.Add(QStringLiteral("CODIGO"), ftString, 4), EDatabaseError);
    EXPECT_EQ(defs.Count(), 1);
    // AddFieldDef adds a definition with no name; naming it is checked against the others like Add
    // is.
    TFieldDef* def = defs.AddFieldDef();
    try {
        def->SetName(QStringLiteral("codigo"));
        FAIL() << "duplicate accepted";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("codigo")));
    }
    def->SetName(QStringLiteral("nombre"));
    // After the refused name, the definition takes a valid one and sits at index 1.
    EXPECT_EQ(defs.IndexOf(QStringLiteral("NOMBRE")), 1);
    EXPECT_THROW(defs.Find(QStringLiteral("falta")), EDatabaseError);
    // Find raises for an unknown name, and indexing past the last of two definitions raises a list
    // error.
    EXPECT_THROW(defs[2], EListError);
    defs.Clear();
    EXPECT_EQ(defs.Count(), 0);
}

// How one value written to a field of a type reads back.
struct ConversionCase {
    // The field type, the value written, then the expected readings as text, as a float and as an
    // integer.
    TFieldType type;
    QVariant written;
    const char* asString;
    double asFloat;
    int asInteger;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << qPrintable(FieldTypeName(c.type)) << " written " << qPrintable(c.written.toString());
}

class FieldConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(FieldConversionTest, ReadsBackAsEachKind)
{
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().DateSeparator = QLatin1Char('/');
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    const ConversionCase& c = GetParam();
    TFDMemTable table;
    // A size of 20 is given for every type; it matters only for the string case.
    table.FieldDefs().Add(QStringLiteral("v"), c.type, 20);
    table.Open();
    table.Append();
    TField* field = table.Fields()[0];
    field->SetValue(c.written);
    table.Post();
    EXPECT_EQ(field->AsString(), QString::fromUtf8(c.asString));
    EXPECT_DOUBLE_EQ(field->AsFloat(), c.asFloat);
    EXPECT_EQ(field->AsInteger(), c.asInteger);
}

const double jan31 = 45322; // 31 January 2024
// The string " 12 " keeps its spaces as text but reads as the number 12. 1234.50 prints as
// "1234.5", and 0.1 + 0.2 prints as "0.3". A date drops the time of day, so 0.75 of a day is lost.
// A time keeps only the fraction, so 0.25 prints as "06:00:00". A date-time at exactly midnight
// prints without a time.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldConversionTest,
    ::testing::Values(ConversionCase{ftString, QStringLiteral(" 12 "), " 12 ", 12, 12},
                      ConversionCase{ftInteger, qint64(7), "7", 7, 7},
                      ConversionCase{ftInteger, QStringLiteral("-15"), "-15", -15, -15},
                      ConversionCase{ftFloat, 2.5, "2.5", 2.5, 2},   // halves go to even
                      ConversionCase{ftFloat, 3.5, "3.5", 3.5, 4},
                      ConversionCase{ftCurrency, QStringLiteral("1234.50"), "1234.5", 1234.5, 1234},
                      ConversionCase{ftFloat, 0.1 + 0.2, "0.3", 0.1 + 0.2, 0},
                      ConversionCase{ftFloat, 1.5e-5, "1.5E-5", 1.5e-5, 0},
                      ConversionCase{ftDate, jan31 + 0.75, "31/01/2024", jan31, 45322},
                      ConversionCase{ftDateTime, jan31 + 0.5, "31/01/2024 12:00:00", jan31 + 0.5, 45322},
                      ConversionCase{ftDateTime, QStringLiteral("2024-01-31"), "31/01/2024", jan31, 45322},
                      ConversionCase{ftTime, jan31 + 0.25, "06:00:00", 0.25, 0},
                      ConversionCase{ftBoolean, true, "True", 1, 1}));

TEST(FieldConversionErrorTest, TextThatIsNoNumberRaises)
{
    TFDMemTable table;
    table.FieldDefs().Add(QStringLiteral("s"), ftString, 10);
    table.FieldDefs().Add(QStringLiteral("i"), ftInteger);
    table.Open();
    table.Append();
    table.Fields()[0]->SetAsString(QStringLiteral("abc"));
    // A text that is no number is refused when written to the integer field, before anything is
    // stored.
    EXPECT_THROW(table.Fields()[1]->SetAsString(QStringLiteral("x1")), EConvertError);
    table.Post();
    // The string field holds "abc", so each numeric or date reading raises.
    EXPECT_THROW(table.Fields()[0]->AsInteger(), EConvertError);
    EXPECT_THROW(table.Fields()[0]->AsFloat(), EConvertError);
    EXPECT_THROW(table.Fields()[0]->AsDateTime(), EConvertError);
    table.Edit();
    // 1e20 prints as "1E20" but fits neither an Integer nor a LargeInt.
    table.Fields()[0]->SetAsFloat(1e20);
    EXPECT_EQ(table.Fields()[0]->AsString(), QStringLiteral("1E20"));
    EXPECT_THROW(table.Fields()[0]->AsInteger(), EConvertError);
    EXPECT_THROW(table.Fields()[0]->AsLargeInt(), EConvertError);
    // 3000000000 is above 2147483647, so it fits a LargeInt but not a 32-bit Integer.
    table.Fields()[0]->SetAsString(QStringLiteral("3000000000"));
    EXPECT_EQ(table.Fields()[0]->AsLargeInt(), 3000000000LL);
    EXPECT_THROW(table.Fields()[0]->AsInteger(), EConvertError);
    table.Fields()[1]->Clear();
    table.Post();
    // NULL is never a conversion error.
    EXPECT_EQ(table.Fields()[1]->AsInteger(), 0);
}

TEST(FieldConversionErrorTest, ClosedDatasetReadsNullAndRefusesMoves)
{
    TFDMemTable table;
    table.FieldDefs().Add(QStringLiteral("i"), ftInteger);
    // Before the table opens, Eof and RecordCount already answer, but moves and Append raise.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_THROW(table.First(), EDatabaseError);
    EXPECT_THROW(table.Append(), EDatabaseError);
    EXPECT_EQ(table.FindField(QStringLiteral("i")), nullptr); // fields exist while open
}

} // namespace
