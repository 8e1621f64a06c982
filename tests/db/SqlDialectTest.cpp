/*
 * Checks the literal text SqlDialect writes for dates, booleans, double types and strings under
 * each engine name. Each case table pairs an engine name with the exact text expected.
 */
#include "db/SqlDialect.h"

#include "platform/TDateTime.h"

#include <gtest/gtest.h>

namespace {

// Hours, minutes and seconds default to zero, so At(y, m, d) is midnight.
TDateTime At(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0)
{
    return DateTimeConv::FromQDateTime(QDateTime(QDate(y, m, d), QTime(hh, nn, ss)));
}

struct DateCase {
    const char* engine;
    TDateTime value;
    const char* literal;
};

TEST(SqlDialectTest, DateLiteralsFollowTheEngine)
{
    // SQLSERVER and ORACLE add the time only when it is not midnight, while MYSQL and SYBASE
    // always write it.
    const TDateTime midnight = At(2023, 1, 31);
    const TDateTime afternoon = At(2023, 1, 31, 14, 5, 9);
    // ACCESS writes the day number with ten decimals. 2023-01-31 is day 44957, and 14:05:09 is
    // 50709 of 86400 seconds, or 0.5869097222, which gives 44957.5869097222. The zero value and
    // year 1 stay numeric, the latter as -693593. Engine names must match exactly: "sqlserver",
    // the empty name, DEFAULT, DBF and PARADOX all give an empty literal.
    const DateCase cases[] = {
        {"SQLSERVER", midnight, "'01/31/2023'"},
        {"SQLSERVER", afternoon, "'01/31/2023 14:05:09'"},
        {"INTERBASE", midnight, "'01/31/2023'"},
        {"ORACLE", midnight, "'31/01/23'"},
        {"ORACLE", afternoon, "'31/01/23 14:05:09'"},
        {"MYSQL", midnight, "'2023-01-31 00:00:00'"},
        {"SYBASE", afternoon, "'2023-01-31 14:05:09'"},
        {"ACCESS", At(2023, 1, 31, 12), "44957.5000000000"},
        {"ACCESS", afternoon, "44957.5869097222"},
        {"ACCESS", 0.0, "0.0000000000"},
        {"ACCESS", At(1, 1, 1), "-693593.0000000000"},
        {"DBF", midnight, ""},
        {"PARADOX", midnight, ""},
        {"", midnight, ""},
        {"sqlserver", midnight, ""},
        {"DEFAULT", midnight, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlDialect::fecha_sql(QString::fromLatin1(c.engine), c.value), QString::fromLatin1(c.literal))
            << c.engine;
}

TEST(SqlDialectTest, BooleanAndDoubleLiterals)
{
    struct Case {
        const char* engine;
        const char* yes;
        const char* no;
        const char* doubleType;
    } cases[] = {
        {"ACCESS", "-1", "0", "DOUBLE"},
        {"DEFAULT", "TRUE", "FALSE", "DOUBLE PRECISION"},
        {"MYSQL", "'T'", "'F'", "DOUBLE PRECISION"},
        {"ORACLE", "'T'", "'F'", "DOUBLE PRECISION"},
        {"SYBASE", "", "", "DOUBLE PRECISION"},
        {"DBF", "", "", "DOUBLE PRECISION"},
        {"", "", "", "DOUBLE PRECISION"},
    };
    for (const auto& c : cases) {
        const QString engine = QString::fromLatin1(c.engine);
        EXPECT_EQ(SqlDialect::bool_sql(engine, true), QString::fromLatin1(c.yes)) << c.engine;
        EXPECT_EQ(SqlDialect::bool_sql(engine, false), QString::fromLatin1(c.no)) << c.engine;
        EXPECT_EQ(SqlDialect::DoubleDef(engine), QString::fromLatin1(c.doubleType)) << c.engine;
    }
}

TEST(SqlDialectTest, StringLiteralsDoubleTheirQuotes)
{
    // Every engine doubles single quotes and keeps leading and trailing blanks. Only ACCESS writes
    // an empty string as one blank between the quotes.
    EXPECT_EQ(SqlDialect::StrQuoted("MYSQL", ""), "''");
    EXPECT_EQ(SqlDialect::StrQuoted("ACCESS", ""), "' '");
    EXPECT_EQ(SqlDialect::StrQuoted("", "it's"), "'it''s'");
    EXPECT_EQ(SqlDialect::StrQuoted("", "  a  "), "'  a  '");
    EXPECT_EQ(SqlDialect::StrQuoted("ACCESS", "O'Brien"), "'O''Brien'");
}

} // namespace
