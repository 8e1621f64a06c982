/*
 * Checks each writer of the stock CSV line against exact expected text. Numbers become fixed-point
 * fields padded on the left to fifteen characters, integers are padded to four, and texts are
 * quoted only when needed. Dates use the process's date separator, and the full sixteen-field line
 * is checked along with its header, the report file name and the destination path. The date and
 * line tests change the process-wide FormatSettings, so each holds a SettingsGuard that puts the
 * old settings back when the test ends, whether it passed or not.
 */
#include "app/StockCsv.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide settings that a test changes.
class SettingsGuard {
public:
    // Copies the settings at construction, and the destructor assigns the copy back. A failed
    // EXPECT therefore still leaves later tests with the original separator and format.
    SettingsGuard() : saved_(FormatSettings()) {}
    ~SettingsGuard() { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

class FixedFieldTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedFieldTest, WritesFixedPointRightAligned)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(StockCsv::FixedField(c.value, c.decimals), QString::fromLatin1(c.expected));
}

// In the last case the rounding carries into a new digit: 99999999999.9999 at three decimals gives
// 100000000000.000, sixteen characters, so the width grows.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedFieldTest,
    ::testing::Values(FixedCase{7, 3, "          7.000"}, FixedCase{0, 3, "          0.000"},
                      FixedCase{1001, 0, "           1001"}, FixedCase{12.3456, 3, "         12.346"},
                      FixedCase{-12.3456, 3, "        -12.346"},
                      // exact binary ties go away from zero
                      FixedCase{0.0625, 3, "          0.063"}, FixedCase{-0.0625, 3, "         -0.063"},
                      FixedCase{2.5, 0, "              3"}, FixedCase{-2.5, 0, "             -3"},
                      FixedCase{0.5, 0, "              1"}, FixedCase{1.0625, 3, "          1.063"},
                      // 1.0005 is stored just below the half, so it goes down
                      FixedCase{1.0005, 3, "          1.000"},
                      // a tiny negative remainder of a subtraction is no negative zero
                      FixedCase{-0.0001, 3, "          0.000"}, FixedCase{-1e-12, 0, "              0"},
                      FixedCase{1234567890123.456, 3, "1234567890123.456"},
                      FixedCase{99999999999.9999, 3, "100000000000.000"}));

// The width of four includes the sign, so -5 is two blanks then "-5". 2026 fills the width
// exactly, and 12345 takes five characters rather than being cut.
TEST(IntegerFieldTest, RightAlignsToFourAndGrows)
{
    const std::pair<int, const char*> cases[] = {{0, "   0"}, {7, "   7"}, {2026, "2026"}, {12345, "12345"}, {-5, "  -5"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(StockCsv::IntegerField(value), QString::fromLatin1(expected)) << value;
}

// A semicolon, a double quote or a line break makes the field quoted, and a quote inside it is
// doubled, so a lone quote becomes four quote characters. Apostrophes and leading or trailing
// blanks pass as they are, and a null QString gives an empty field.
TEST(TextFieldTest, QuotesOnlyTextsThatWouldBreakTheLine)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {u"Agroexport SA"_qs, u"Agroexport SA"_qs},
        {u"O'Brien Trading"_qs, u"O'Brien Trading"_qs},
        {u"  blanks kept  "_qs, u"  blanks kept  "_qs},
        {u"Vino tinto; reserva"_qs, u"\"Vino tinto; reserva\""_qs},
        {u"Man\u00ed \"tostado\""_qs, u"\"Man\u00ed \"\"tostado\"\"\""_qs},
        {u"two\r\nlines"_qs, u"\"two\r\nlines\""_qs},
        {u"line\nfeed"_qs, u"\"line\nfeed\""_qs},
        {u"\""_qs, u"\"\"\"\""_qs},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StockCsv::TextField(text), expected) << text.toStdString();
}

// The file is in Windows-1252, and a character it lacks is written as its
// nearest one there, which may be ";" or a double quote: the quoting goes by the
// text as it is written, so that the line keeps its sixteen fields.
TEST(TextFieldTest, QuotesTheTextAsItWillBeWritten)
{
    // The expected texts show the conversion applied before quoting. The first three inputs come
    // out holding ";" or a double quote and so are quoted, with the quotes doubled. Letters with
    // no exact match lose their marks, the last unmatched one turns into "?", and characters the
    // code page has stay unchanged.
    const std::pair<QString, QString> cases[] = {
        {u"Agro\uFF1BExport"_qs, u"\"Agro;Export\""_qs},
        {u"Despachos\u037E Hnos"_qs, u"\"Despachos; Hnos\""_qs},
        {u"\uFF02Fino\uFF02"_qs, u"\"\"\"Fino\"\"\""_qs},
        {u"\u0141\u00f3d\u017a"_qs, u"L\u00f3dz"_qs},
        {u"Caf\u00e9 \u2713"_qs, u"Caf\u00e9 ?"_qs},
        {u"Caja \u20ac5 \u2014 \u0160"_qs, u"Caja \u20ac5 \u2014 \u0160"_qs},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StockCsv::TextField(text), expected) << text.toStdString();
}

// The day is written first, with two digits for day and month and four for the year. The separator
// is read from the settings at each call, and the 0.75 of a day (eighteen hours) added in the
// second check does not appear.
TEST(DateFieldTest, UsesTheProcessDateSeparator)
{
    SettingsGuard guard;
    TDateTime day = 0;
    ASSERT_TRUE(TryEncodeDate(2026, 3, 4, day));
    const std::pair<QChar, const char*> cases[] = {{u'/', "04/03/2026"}, {u'-', "04-03-2026"}, {u'.', "04.03.2026"}};
    for (const auto& [separator, expected] : cases) {
        FormatSettings().DateSeparator = separator;
        EXPECT_EQ(StockCsv::DateField(day), QString::fromLatin1(expected));
        EXPECT_EQ(StockCsv::DateField(day + 0.75), QString::fromLatin1(expected)) << "time of day is not written";
    }
    FormatSettings().DateSeparator = u'/';
    EXPECT_EQ(StockCsv::DateField(0), u"30/12/1899"_qs) << "a NULL date is day 0";
}

// Splitting on ";" gives exactly sixteen parts only because no title contains a semicolon. The
// last title holds a non-ASCII letter.
TEST(StockLineTest, HeaderHasSixteenTitles)
{
    const QString header = StockCsv::HeaderLine();
    EXPECT_EQ(header, u"Movimiento;Cliente;Consignatario;Total Bultos;Saldo;Peso Bruto;Saldo Peso;Volumen;"
                      "TIPO;Marcas;Descripcion;Contenedor;Fecha;Fecha Ingreso;BL;A\u00f1o"_qs);
    EXPECT_EQ(header.split(u';').size(), 16);
}

// One line shows every form. Movimiento is fifteen wide with no decimals, and the five quantities
// have three decimals, including the negative SaldoPeso. The null Marcas leaves nothing between
// two separators, Descripcion is quoted for its semicolon, FechaIngreso 0 is written as
// 30/12/1899, and Ano takes the four-wide integer form.
TEST(StockLineTest, WritesSixteenFieldsInTheirForms)
{
    SettingsGuard guard;
    FormatSettings().DateSeparator = u'/';
    TStockLine line;
    line.Movimiento = 1005;
    line.Cliente = u"O'Brien Trading"_qs;
    line.Consignatario = u"Despachos P\u00e9rez"_qs;
    line.TotalBultos = 120;
    line.Saldo = 20;
    line.PesoBruto = 2400.5;
    line.SaldoPeso = -3.25;
    line.Volumen = 0;
    line.Tipo = u"CAJAS"_qs;
    line.Marcas = QString();
    line.Descripcion = u"Vino tinto; reserva"_qs;
    line.Contenedor = u"CONT000007 CONT000014"_qs;
    ASSERT_TRUE(TryEncodeDate(2026, 2, 3, line.Fecha));
    line.FechaIngreso = 0;
    line.BL = u"BL00000042"_qs;
    line.Ano = 2026;

    EXPECT_EQ(StockCsv::Line(line),
              u"           1005;O'Brien Trading;Despachos P\u00e9rez;        120.000;         20.000;"
              "       2400.500;         -3.250;          0.000;CAJAS;;\"Vino tinto; reserva\";"
              "CONT000007 CONT000014;03/02/2026;30/12/1899;BL00000042;2026"_qs);
}

// The name is "Reporte", then twelve digits for year, month, day, hour and minute, then ".csv".
// Seconds are dropped, so 05:06:59 gives 0506.
TEST(ReportNameTest, CarriesTwelveDigitsOfTheMoment)
{
    struct Case {
        QDateTime moment;
        const char* expected;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59)), "Reporte202603040506.csv"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0)), "Reporte202612312359.csv"},
        {QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)), "Reporte202701010000.csv"},
        {QDateTime(QDate(2026, 7, 9), QTime(14, 30, 0)), "Reporte202607091430.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StockCsv::FileName(DateTimeConv::FromQDateTime(c.moment)), QString::fromLatin1(c.expected));
}

// A trailing slash is not doubled, and an empty directory yields just the file name.
TEST(ReportNameTest, JoinsTheDirectoryWithSlash)
{
    const std::pair<QString, QString> cases[] = {
        {u"/tmp/out"_qs, u"/tmp/out/R.csv"_qs},
        {u"/tmp/out/"_qs, u"/tmp/out/R.csv"_qs},
        {u"relative"_qs, u"relative/R.csv"_qs},
        {QString(), u"R.csv"_qs},
    };
    for (const auto& [directory, expected] : cases)
        EXPECT_EQ(StockCsv::DestinationPath(directory, u"R.csv"_qs), expected);
}

} // namespace
