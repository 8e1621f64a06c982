// A file replaced whole or not at all, also when the run is stopped by a
// termination signal in the middle of writing it.
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

struct Stop {
    const char* name;
    int number;
};

class SaveFileSignalTest : public ::testing::TestWithParam<Stop> {};

TEST_P(SaveFileSignalTest, SignalMidWriteLeavesTheEarlierFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    {
        TSaveFile earlier(path);
        earlier.Write("earlier report\r\n");
        earlier.Commit();
    }
    const int number = GetParam().number;
    // More than the writer gathers, so part of it is already in the temporary file.
    EXPECT_EXIT(
        {
            TerminationSignals::Install(u"tolvane"_qs);
            TSaveFile file(path);
            file.Write(QByteArray(200 * 1024, 'x'));
            std::raise(number);
        },
        ::testing::ExitedWithCode(128 + number),
        std::string("^tolvane: Stopped by signal ") + GetParam().name + " \\(");
    EXPECT_EQ(Entries(dir.path()), QStringList({u"R.csv"_qs})) << "no temporary file is left";
    EXPECT_EQ(ReadAll(path), QByteArray("earlier report\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveFileSignalTest,
                         ::testing::Values(Stop{"SIGTERM", SIGTERM}, Stop{"SIGINT", SIGINT},
                                           Stop{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFileTest, UnfinishedWriterRemovesItsTemporaryFile)
{
    QTemporaryDir dir;
    {
        TSaveFile file(dir.filePath(u"R.csv"_qs));
        file.Write(QByteArray(100 * 1024, 'x'));
    }
    EXPECT_EQ(Entries(dir.path()), QStringList());
}

TEST(SaveFileTest, ReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(u"kept.csv"_qs);
    QFile(kept).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    const mode_t previous = ::umask(022);
    for (const QString& path : {kept, dir.filePath(u"new.csv"_qs)}) {
        TSaveFile file(path);
        file.Write("x");
        file.Commit();
    }
    ::umask(previous);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(u"new.csv"_qs)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(SaveFileTest, ALinkIsReplacedThroughWhatItPointsTo)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.csv"_qs);
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, dir.filePath(u"link.csv"_qs)));
    TSaveFile file(dir.filePath(u"link.csv"_qs));
    file.Write("new");
    file.Commit();
    EXPECT_TRUE(QFileInfo(dir.filePath(u"link.csv"_qs)).isSymLink());
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
}

} // namespace
