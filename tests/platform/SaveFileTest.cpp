// A file replaced whole or not at all, also when the run is stopped by a
// termination signal in the middle of writing it.
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"
#include "platform/TerminationSignals.h"
#include "tests/support/MissingCapability.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Both kinds of temporary file: the unnamed one this file system has, and the
// named one of file systems without unnamed files.
const auto Temporaries = ::testing::Values(TSaveFile::Temporary::UnnamedWhereSupported, TSaveFile::Temporary::Named);

std::string TemporaryName(TSaveFile::Temporary temporary)
{
    return temporary == TSaveFile::Temporary::Named ? "Named" : "Unnamed";
}

// Sends a signal to the whole process, as another program does, and waits for
// it to end the process.
[[noreturn]] void Send(int number)
{
    ::kill(::getpid(), number);
    for (;;)
        ::pause();
}

class SaveFileSignalTest : public ::testing::TestWithParam<std::tuple<Stop, TSaveFile::Temporary>> {};

// The process ends by the signal itself once it has cleaned up, so that a shell
// that started it sees the signal and stops as well.

TEST_P(SaveFileSignalTest, SignalMidWriteLeavesTheEarlierFileAlone)
{
    const auto [stop, temporary] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    {
        TSaveFile earlier(path);
        earlier.Write("earlier report\r\n");
        earlier.Commit();
    }
    // More than the writer gathers, so part of it is already in the temporary file.
    EXPECT_EXIT(
        {
            TerminationSignals::Install(u"tolvane"_qs);
            TSaveFile file(path, temporary);
            file.Write(QByteArray(200 * 1024, 'x'));
            Send(stop.number);
        },
        ::testing::KilledBySignal(stop.number),
        std::string("^tolvane: Stopped by signal ") + stop.name + " \\(");
    EXPECT_EQ(Entries(dir.path()), QStringList({u"R.csv"_qs})) << "no temporary file is left";
    EXPECT_EQ(ReadAll(path), QByteArray("earlier report\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveFileSignalTest,
                         ::testing::Combine(::testing::Values(Stop{"SIGTERM", SIGTERM}, Stop{"SIGINT", SIGINT},
                                                              Stop{"SIGHUP", SIGHUP}),
                                            Temporaries),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + TemporaryName(std::get<1>(info.param));
                         });

class SaveFileTemporaryTest : public ::testing::TestWithParam<TSaveFile::Temporary> {};

TEST_P(SaveFileTemporaryTest, UnfinishedWriterRemovesItsTemporaryFile)
{
    QTemporaryDir dir;
    {
        TSaveFile file(dir.filePath(u"R.csv"_qs), GetParam());
        file.Write(QByteArray(100 * 1024, 'x'));
    }
    EXPECT_EQ(Entries(dir.path()), QStringList());
}

TEST_P(SaveFileTemporaryTest, CommitReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    QFile(path).open(QIODevice::WriteOnly);
    TSaveFile file(path, GetParam());
    file.Write(QByteArray(100 * 1024, 'x'));
    EXPECT_EQ(ReadAll(path), QByteArray()) << "nothing shows before the commit";
    file.Commit();
    EXPECT_EQ(ReadAll(path), QByteArray(100 * 1024, 'x'));
    EXPECT_EQ(Entries(dir.path()), QStringList({u"R.csv"_qs}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SaveFileTemporaryTest, Temporaries,
                         [](const auto& info) { return TemporaryName(info.param); });

// A run killed outright (SIGKILL, the out-of-memory killer) or crashed cannot
// clean up: its temporary file must have no name to leave.
TEST(SaveFileTest, KilledWriterLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    EXPECT_EXIT(
        {
            TSaveFile file(path);
            file.Write(QByteArray(200 * 1024, 'x'));
            Send(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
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

// The name is replaced as rename(2) replaces it: a link that stands there is
// replaced itself, and what it points to keeps its content and permissions.
TEST(SaveFileTest, ALinkAtTheNameIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.csv"_qs);
    const QString link = dir.filePath(u"link.csv"_qs);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(target, link));
    const mode_t previous = ::umask(022);
    {
        TSaveFile file(link);
        file.Write("new");
        file.Commit();
    }
    ::umask(previous);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(link), QByteArray("new"));
    EXPECT_EQ(ReadAll(target), QByteArray("theirs"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Hides /proc from this process alone: a mount namespace of its own with an
// empty file system over /proc. False where the sandbox does not allow it.
bool HideProc()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("sin-proc", "/proc", "tmpfs", 0, nullptr) == 0;
}

bool CanHideProc()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(HideProc() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SaveFileWithoutProcTest : public SaveFileTemporaryTest {};

// Chroots, minimal containers and some sandboxes have no /proc, through which
// an unnamed file is given its name: the file is written all the same.
TEST_P(SaveFileWithoutProcTest, CommitReplacesTheFileWhole)
{
    if (!CanHideProc())
        SKIP_FOR_MISSING_CAPABILITY("hiding /proc needs root and a sandbox that allows mounts");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"R.csv"_qs);
    QFile(path).open(QIODevice::WriteOnly);
    EXPECT_EXIT(
        {
            if (!HideProc())
                std::exit(2);
            try {
                TSaveFile file(path, GetParam());
                file.Write("new report");
                file.Commit();
            } catch (const Exception& e) {
                std::fputs(e.what(), stderr);
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadAll(path), QByteArray("new report"));
    EXPECT_EQ(Entries(dir.path()), QStringList({u"R.csv"_qs}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SaveFileWithoutProcTest, Temporaries,
                         [](const auto& info) { return TemporaryName(info.param); });

} // namespace
