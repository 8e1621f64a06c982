/*
 * Checks add_log, which appends two items per call to the global LogsQuerys list: a time line,
 * then the statements joined with CRLF. Once the list passes 502 items, whole entries are dropped
 * from the front. Each test clears the global list at its start and end so it sees no other test's
 * entries.
 */
#include "db/DBobj.h"
#include "platform/FormatSettings.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(SqlLogTest, KeepsAtMost502Items)
{
    LogsQuerys.clear();
    const struct {
        int calls; // total so far
        int size;
    } steps[] = {{1, 2}, {250, 500}, {251, 502}, {252, 502}, {400, 502}};
    int done = 0;
    for (const auto& s : steps) {
        for (; done < s.calls; ++done)
            add_log(QStringList{QStringLiteral("select %1").arg(done + 1)});
        EXPECT_EQ(LogsQuerys.size(), s.size) << s.calls;
        // Whole entries go, the oldest first: the newest statement is last, and
        // the first item is always a time line.
        EXPECT_EQ(LogsQuerys.last(), QStringLiteral("select %1\r\n").arg(s.calls));
        EXPECT_FALSE(LogsQuerys.first().startsWith(QStringLiteral("select"))) << s.calls;
    }
    // After 400 calls, the 251 entries kept are those of calls 150 to 400, so item 1, the text of
    // the oldest, is "select 150".
    EXPECT_EQ(LogsQuerys.at(1), QStringLiteral("select 150\r\n"));
    LogsQuerys.clear();
}

TEST(SqlLogTest, EntryIsATimeLineAndTheWholeText)
{
    LogsQuerys.clear();
    // FormatSettings is shared, so it is saved here and restored at the end. The separators are
    // pinned so the time line has the shape the pattern expects: two digits, two digits, four
    // digits, " - ", then hh:mm:ss.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DateSeparator = u'.';
    FormatSettings().TimeSeparator = u':';
    add_log(QStringList{QStringLiteral("select *"), QStringLiteral("from t")});
    ASSERT_EQ(LogsQuerys.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} - \\d\\d:\\d\\d:\\d\\d$"))
                    .match(LogsQuerys.at(0))
                    .hasMatch())
        << LogsQuerys.at(0).toStdString();
    EXPECT_EQ(LogsQuerys.at(1), QStringLiteral("select *\r\nfrom t\r\n"));
    FormatSettings() = saved;
    LogsQuerys.clear();
}

} // namespace
