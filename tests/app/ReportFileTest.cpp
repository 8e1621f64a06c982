/*
 * Checks ReportFile::Save through what lands on disk. It checks the bytes written for a list of
 * lines, and that a second save replaces the first without leaving stray files. It also checks
 * that a failed save, whether to a missing directory or past a file size limit, raises EFileError
 * and leaves the earlier file as it was.
 */
#include "app/ReportFile.h"
#include "platform/Exceptions.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker that no expected content matches, so a
    // missing report fails the comparison instead of looking empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ReportFileTest, WritesAnsiLinesEachEndedByCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Reporte202601010000.csv"_qs);
    ReportFile::Save({u"A\u00f1o;\u20ac"_qs, QString(), u"last"_qs}, path);
    // The ñ and the € take one byte each, and the empty line still gets its own CR LF.
    EXPECT_EQ(ReadAll(path), QByteArray("A\xf1o;\x80\r\n\r\nlast\r\n"));
}

TEST(ReportFileTest, ReplacesAnEarlierReportAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    ReportFile::Save({u"first run, longer than the second"_qs}, path);
    ReportFile::Save({u"second"_qs}, path);
    EXPECT_EQ(ReadAll(path), QByteArray("second\r\n"));
    // Hidden files are listed too, so a leftover temporary file would show up beside R.csv.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"R.csv"_qs}));
}

TEST(ReportFileTest, MissingDirectoryRaisesAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/R.csv"_qs);
    EXPECT_THROW(ReportFile::Save({u"x"_qs}, path), EFileError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(ReportFileTest, FailedWriteKeepsTheEarlierReportWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    ReportFile::Save({u"earlier report"_qs}, path);

    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << u"a line of the new report that does not fit under the limit"_qs;
    try {
        // Each line is 58 characters plus CR LF, so 5000 lines come to about 300,000 bytes, far
        // past the 4096 handed to FileSizeLimit.
        FileSizeLimit limit(4096);
        ReportFile::Save(lines, path);
        FAIL() << "a write beyond the file size limit must fail";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        // The system's own reason, not "Unknown error".
        EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.what();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("earlier report\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"R.csv"_qs}))
        << "no partial file is left behind";
}

} // namespace
