// Whole numbers beyond 64-bit signed range and decimals wider than a double, read
// through every kind of query: their text keeps every digit the engine holds,
// their real value stays the nearest double, and a whole value that fits reads
// exactly as an integer.
#include "platform/FormatSettings.h"
#include "tests/platform/QueryKit.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

class ExactNumberTest : public KitTest {};

// SQLite has no unsigned integers, and its decimals are texts or doubles; only
// it keeps any value in any column.
enum : int { Both, MariaDbOnly, SqliteOnly };

struct NumberCase {
    const char* column;  // the column's type
    const char* literal; // as inserted
    const char* text;    // AsString
    double real;         // AsFloat
    const char* integer; // AsLargeInt; nullptr where the value does not fit and reading it raises
    int engines;         // Both, or the engine alone that has such a column
};

const NumberCase numberCases[] = {
    {"bigint unsigned", "9223372036854775807", "9223372036854775807", 9223372036854775807.0, "9223372036854775807",
     MariaDbOnly},
    {"bigint unsigned", "9223372036854775808", "9223372036854775808", 9223372036854775808.0, nullptr, MariaDbOnly},
    {"bigint unsigned", "18446744073709551615", "18446744073709551615", 18446744073709551615.0, nullptr, MariaDbOnly},
    {"bigint unsigned", "0", "0", 0, "0", MariaDbOnly},
    {"bigint", "-9223372036854775808", "-9223372036854775808", -9223372036854775808.0, "-9223372036854775808", Both},
    {"bigint", "9223372036854775807", "9223372036854775807", 9223372036854775807.0, "9223372036854775807", Both},
    // SQLite calls such a column unsigned and keeps in it whatever is stored:
    // a negative value does not wrap, and the rest reads as its driver reads it.
    {"bigint unsigned", "-7", "-7", -7, "-7", SqliteOnly},
    {"bigint unsigned", "'1.5'", "1", 1, "1", SqliteOnly},
    {"decimal(20,0)", "99999999999999999999", "99999999999999999999", 1e20, nullptr, MariaDbOnly},
    {"decimal(20,0)", "12345678901234567", "12345678901234567", 12345678901234567.0, "12345678901234567", Both},
    {"decimal(20,0)", "-12345678901234567", "-12345678901234567", -12345678901234567.0, "-12345678901234567", Both},
    {"decimal(20,0)", "1234", "1234", 1234, "1234", Both},
    {"decimal(30,10)", "12345678901234567890.1234567891", "12345678901234567890.1234567891",
     12345678901234567890.1234567891, nullptr, MariaDbOnly},
    {"decimal(30,10)", "1234567890.0987654321", "1234567890.0987654321", 1234567890.0987654321, "1234567890",
     MariaDbOnly},
    {"decimal(30,10)", "-0.1234567890", "-0.123456789", -0.123456789, "0", MariaDbOnly},
    {"decimal(30,10)", "2.5", "2.5", 2.5, "2", MariaDbOnly}, // rounds half to even, as before
};

TEST_P(ExactNumberTest, WideNumbersKeepEveryDigit)
{
    QStringList columns, literals;
    std::vector<const NumberCase*> cases;
    for (const NumberCase& c : numberCases) {
        if (c.engines != Both && (c.engines == MariaDbOnly) != (engine() == Engine::MariaDB))
            continue;
        columns << QStringLiteral("c%1 %2").arg(cases.size()).arg(QLatin1String(c.column));
        literals << QLatin1String(c.literal);
        cases.push_back(&c);
    }
    auto query = OpenValuesAndNulls("exact", columns, literals);
    for (int i = 0; i < int(cases.size()); ++i) {
        const NumberCase& c = *cases[i];
        SCOPED_TRACE(std::string(c.column) + " " + c.literal);
        const TField* field = query->Fields()[i + 1];
        EXPECT_EQ(field->AsString(), QString::fromLatin1(c.text));
        EXPECT_EQ(field->AsFloat(), c.real);
        if (c.integer)
            EXPECT_EQ(field->AsLargeInt(), QByteArray(c.integer).toLongLong());
        else
            EXPECT_THROW(field->AsLargeInt(), EConvertError);
    }
    query->Next();
    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[i]->column);
        const TField* field = query->Fields()[i + 1];
        EXPECT_TRUE(field->IsNull());
        EXPECT_EQ(field->AsString(), QString());
        EXPECT_EQ(field->AsLargeInt(), 0);
    }
}

// SQLite alone: it keeps whatever was stored in a column, so a "bigint unsigned"
// one may hold texts that are no whole number at all. Each reads as it reads
// from a plain "bigint" column, where the driver's own conversion decides.
class SqliteNumberTest : public KitTest {};

TEST_P(SqliteNumberTest, UnsignedBigintReadsStoredTextAsSignedDoes)
{
    const QStringList literals = {QStringLiteral("'0x10'"), QStringLiteral("'abc'"), QStringLiteral("''"),
                                  QStringLiteral("' 7'"), QStringLiteral("'-0x10'"), QStringLiteral("'12abc'")};
    QStringList columns, values;
    for (int i = 0; i < literals.size(); ++i) {
        columns << QStringLiteral("s%1 bigint").arg(i) << QStringLiteral("u%1 bigint unsigned").arg(i);
        values << literals[i] << literals[i];
    }
    auto query = OpenValuesAndNulls("stored_text", columns, values);
    for (int i = 0; i < literals.size(); ++i) {
        SCOPED_TRACE(literals[i].toStdString());
        const TField* asSigned = query->Fields()[1 + 2 * i];
        const TField* asUnsigned = query->Fields()[2 + 2 * i];
        EXPECT_EQ(asUnsigned->IsNull(), asSigned->IsNull());
        EXPECT_EQ(asUnsigned->AsString(), asSigned->AsString());
    }
}

// MariaDB alone: SQLite has no unsigned integers and keeps decimals as texts or doubles.
class MariaDbNumberTest : public KitTest {};

// The decimal's own type stays, its text follows the decimal separator, a copy
// in memory keeps both values, and a value written over either replaces its
// digits.
TEST_P(MariaDbNumberTest, WideDecimalIsAFloatFieldWithItsDigits)
{
    auto query = OpenValuesAndNulls("wide_decimal",
                                    {QStringLiteral("d decimal(30,10)"), QStringLiteral("u bigint unsigned")},
                                    {QStringLiteral("12345678901234567890.1234567891"),
                                     QStringLiteral("18446744073709551615")});
    TField* decimal = query->FieldByName(QStringLiteral("d"));
    TField* whole = query->FieldByName(QStringLiteral("u"));
    EXPECT_EQ(decimal->DataType(), ftFMTBcd);
    EXPECT_EQ(whole->DataType(), ftLargeint);
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(decimal->AsString(), QStringLiteral("12345678901234567890,1234567891"));
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    EXPECT_EQ(whole->Value(), QVariant(qulonglong(18446744073709551615ULL)));
    TFDMemTable copy;
    copy.CopyDataSet(*query, coStructure);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("u"))->AsString(), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("d"))->AsString(), QStringLiteral("12345678901234567890.1234567891"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("d"))->AsFloat(), 12345678901234567890.1234567891);
    if (query->IsUniDirectional())
        return;
    query->First();
    query->Edit();
    decimal->SetAsFloat(2.5);
    whole->SetAsInteger(7);
    query->Post();
    EXPECT_EQ(decimal->AsString(), QStringLiteral("2.5"));
    EXPECT_EQ(whole->AsString(), QStringLiteral("7"));
}

// A value that a field refuses (no number, or beyond what the field holds)
// raises and leaves the digits that the field held before.
TEST_P(MariaDbNumberTest, RefusedWriteKeepsTheDigits)
{
    auto query = OpenValuesAndNulls("refused_write",
                                    {QStringLiteral("d decimal(20,0)"), QStringLiteral("u bigint unsigned")},
                                    {QStringLiteral("99999999999999999999"), QStringLiteral("18446744073709551615")});
    TFDMemTable copy;
    copy.CopyDataSet(*query, coStructure);
    TField* decimal = copy.FieldByName(QStringLiteral("d"));
    TField* whole = copy.FieldByName(QStringLiteral("u"));
    copy.Edit();
    EXPECT_THROW(decimal->SetAsString(QStringLiteral("many")), EConvertError);
    EXPECT_THROW(whole->SetAsString(QStringLiteral("18446744073709551616")), EConvertError);
    EXPECT_THROW(whole->SetAsFloat(1e30), EConvertError);
    copy.Post();
    EXPECT_EQ(whole->AsString(), QStringLiteral("18446744073709551615"));
    if (!query->IsUniDirectional()) {
        query->Edit();
        EXPECT_THROW(query->FieldByName(QStringLiteral("d"))->SetAsString(QStringLiteral("many")), EConvertError);
        query->Post();
        EXPECT_EQ(query->FieldByName(QStringLiteral("d"))->AsString(), QStringLiteral("99999999999999999999"));
    }
}

INSTANTIATE_FOR_EVERY_KIT(ExactNumberTest);
INSTANTIATE_FOR_KITS_ON(SqliteNumberTest, Engine::SQLite);
INSTANTIATE_FOR_KITS_ON(MariaDbNumberTest, Engine::MariaDB);

} // namespace
