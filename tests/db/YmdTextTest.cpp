/*
 * Checks that YmdText::TryRead accepts a year-month-day text and rejects impossible dates, and
 * that each accepted value converts back to the same calendar date. The cases show the forms that
 * pass: text after the day is ignored, and a day of one digit or fields padded with blanks are
 * read. Dashes, a missing day and year zero are refused.
 */
#include "db/YmdText.h"

#include <gtest/gtest.h>

namespace {

TEST(YmdTextTest, ReadsYearMonthDay)
{
    const struct {
        const char* text;
        int year; // 0: not a date
        int month;
        int day;
    } cases[] = {
        {"20230131", 2023, 1, 31},
        {"20230131 14:05", 2023, 1, 31},
        {"2023013", 2023, 1, 3},
        {"20240229", 2024, 2, 29},
        {"2023 1 5", 2023, 1, 5},
        {"20230229", 0, 0, 0},
        {"20231301", 0, 0, 0},
        {"20230100", 0, 0, 0},
        {"2023-1-5", 0, 0, 0},
        {"202301", 0, 0, 0},
        {"", 0, 0, 0},
        {"00000101", 0, 0, 0},
        {"abcd0101", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The value starts at -1 and is checked only when the read succeeds.
        TDateTime value = -1;
        const bool read = YmdText::TryRead(QString::fromLatin1(c.text), value);
        EXPECT_EQ(read, c.year != 0) << c.text;
        // If a text meant to fail is read anyway, the date is not compared, because there is no
        // date to compare it with.
        if (read && c.year != 0) {
            EXPECT_EQ(DateTimeConv::ToQDate(value), QDate(c.year, c.month, c.day)) << c.text;
        }
    }
}

} // namespace
