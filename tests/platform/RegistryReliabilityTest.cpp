// Hives survive what happens around them: corrupt files, failed writes and
// several processes writing at once.
#include "RegistryFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <memory>

namespace {

// Set by the tests below for the copies of this binary that they start.
constexpr const char* WriterVariable = "TOLVANE_REGISTRY_TEST_WRITER";
// The child only checks that this variable is set, with qEnvironmentVariableIsSet; the value the
// parent gives it is not read.
constexpr const char* CrashVariable = "TOLVANE_REGISTRY_TEST_CRASH";
// Holds the number of the kill round, 0 to 2, which the child appends to the name of the value it
// tries to write.
constexpr const char* KilledWriterVariable = "TOLVANE_REGISTRY_TEST_KILLED_WRITER";
// With six writers the parent expects 6 × 30 = 180 string values and six subkeys directly under
// SharedKey.
constexpr int ValuesPerWriter = 30;
// There is no leading backslash, but on a fresh TRegistry with no key open the path still resolves
// from the root.
const QString SharedKey = QStringLiteral("Software\\Velmora\\Shared");

class RegistryReliabilityTest : public RegistryFixture {};

struct CorruptCase {
    const char* label;
    QByteArray text;
    // The 1-based line that the error message must name.
    int line;
};

TEST_F(RegistryReliabilityTest, ACorruptHiveIsReportedByFileAndLineAndLeftAsItWas)
{
    const CorruptCase cases[] = {
        {"unterminated text",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"A\"=\"x\"\n\"B\"=\"cut\n", 5},
        {"torn at the end", "[HKEY_CURRENT_USER\\Software]\r\n\"A\"=\"abc", 2},
        {"key line without its bracket", "[HKEY_CURRENT_USER\\Software\n", 1},
        {"value before any key", "\"A\"=\"x\"\n", 1},
        {"key of another hive", "[HKEY_LOCAL_MACHINE\\Software]\n", 1},
        {"empty key name", "[HKEY_CURRENT_USER\\\\Software]\n", 1},
        {"key deletion", "[-HKEY_CURRENT_USER\\Software]\n", 1},
        {"unquoted value name", "[HKEY_CURRENT_USER\\Software]\nHOST=x\n", 2},
        {"text after the quote", "[HKEY_CURRENT_USER\\Software]\n\"A\"=\"x\" y\n", 2},
        {"dword too long", "[HKEY_CURRENT_USER\\Software]\n\"P\"=dword:123456789\n", 2},
        {"bad hex byte", "[HKEY_CURRENT_USER\\Software]\n\n\"P\"=hex:01,zz\n", 3},
        {"value deletion", "[HKEY_CURRENT_USER\\Software]\n\"A\"=-\n", 2},
        {"not UTF-8", "[HKEY_CURRENT_USER\\Software]\n\"A\"=\"caf\xE9\"\n", 2},
        {"binary garbage", QByteArray("\x00\x01\x02\xFF garbage", 12), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // This object is constructed before the corrupt text is written, and it opens its key
        // while the file still parses. Its later write, delete and read must therefore read the
        // file again and fail, not act on what it opened.
        TRegistry opened; // opened while the hive was sound
        writeHive("[HKEY_CURRENT_USER\\Software]\n");
        ASSERT_TRUE(opened.OpenKey(QStringLiteral("Software"), false));

        writeHive(c.text);
        // Only this prefix is compared, because the problem text after the colon differs from case
        // to case.
        const QString where = QStringLiteral("Registry hive \"%1\", line %2:").arg(hivePath()).arg(c.line);
        TRegistry reg;
        // gtest evaluates the streamed message only when the expectation fails, so the second call
        // runs only to show the actual text.
        EXPECT_TRUE(RaisedMessage([&] { reg.OpenKey(QStringLiteral("Software\\Velmora"), true); }).startsWith(where))
            << RaisedMessage([&] { reg.OpenKey(QStringLiteral("Software\\Velmora"), true); }).toStdString();
        EXPECT_TRUE(RaisedMessage([&] { reg.OpenKeyReadOnly(QStringLiteral("Software")); }).startsWith(where));
        EXPECT_TRUE(RaisedMessage([&] { opened.WriteString(QStringLiteral("A"), QStringLiteral("new")); })
                        .startsWith(where));
        EXPECT_TRUE(RaisedMessage([&] { opened.DeleteValue(QStringLiteral("A")); }).startsWith(where));
        EXPECT_TRUE(RaisedMessage([&] { opened.ReadString(QStringLiteral("A")); }).startsWith(where));
        // None of the five calls, the write and the delete included, may change a byte of the
        // corrupt file.
        EXPECT_EQ(hiveBytes(), c.text) << "the hive must not be rewritten";
    }
}

TEST_F(RegistryReliabilityTest, AWriteThatFailsPartWayLeavesTheHiveAsItWas)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
    reg.WriteString(QStringLiteral("HOST"), QStringLiteral("proxy.local"));
    const QByteArray before = hiveBytes();
    {
        // The braces end the limit before the hive is read back and checked below. A
        // 20000-character value cannot fit into a file held to 4096 bytes.
        FileSizeLimit limit(4096);
        EXPECT_EQ(RaisedMessage([&] { reg.WriteString(QStringLiteral("PASS"), QString(20000, u'x')); }),
                  QStringLiteral("Failed to set data for 'PASS'"));
    }
    EXPECT_EQ(hiveBytes(), before);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("PASS")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HOST")), QStringLiteral("proxy.local"));
    // Only the hive and its lock remain: the failed write leaves no temporary file in the
    // directory.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "hive and lock file only";
}

// Runs only as a child of ConcurrentProcessesKeepEveryValue, which names it.
TEST(RegistryWriterProcess, WritesItsOwnValues)
{
    // The writer number comes from the parent. In an ordinary run it is empty and the test skips.
    const QString writer = qEnvironmentVariable(WriterVariable);
    if (writer.isEmpty())
        GTEST_SKIP() << "started only by RegistryReliabilityTest.ConcurrentProcessesKeepEveryValue";
    for (int i = 0; i < ValuesPerWriter; ++i) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SharedKey, true));
        // Both the name and the data carry the writer and the round, so a lost or crossed update
        // shows up. For example, writer 3 in round 4 writes "w3_4" = "3/4".
        reg.WriteString(QStringLiteral("w%1_%2").arg(writer).arg(i), QStringLiteral("%1/%2").arg(writer).arg(i));
        // This path is relative to SharedKey, so it creates SharedKey\Writer3\Item4. Each round
        // uses a new TRegistry and opens SharedKey again.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Writer%1\\Item%2").arg(writer).arg(i), true));
        reg.WriteInteger(QStringLiteral("n"), i);
    }
}

// Runs only as a child of AWriterThatDiesLeavesNeitherLockNorTornHive.
TEST(RegistryWriterProcess, DiesWhileChangingTheHive)
{
    if (!qEnvironmentVariableIsSet(CrashVariable))
        GTEST_SKIP() << "started only by RegistryReliabilityTest.AWriterThatDiesLeavesNeitherLockNorTornHive";
    QString error;
    // The result and the error are ignored, because the process is meant to die inside the
    // callback.
    RegistryFile::Update(HKEY::HKEY_CURRENT_USER, [](RegistryHive::Hive& hive) {
        // The key exists only in the hive held in memory. The SIGKILL that follows ends the
        // process inside Update, before anything is written back and while the lock is still held.
        hive.create({QStringLiteral("Half")});
        ::raise(SIGKILL);
        return true;
    }, error);
}

TEST_F(RegistryReliabilityTest, AWriterThatDiesLeavesNeitherLockNorTornHive)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora"), true));
    reg.WriteString(QStringLiteral("kept"), QStringLiteral("yes"));
    // This snapshot of the file is compared after the child dies.
    const QByteArray before = hiveBytes();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(CrashVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Starts a copy of this same test binary, filtered to the one child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RegistryWriterProcess.DiesWhileChangingTheHive")});
    // A timeout of -1 waits without limit.
    ASSERT_TRUE(child.waitForFinished(-1));
    // CrashExit shows the child died by the signal and did not complete the update.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(hiveBytes(), before);
    // The leading backslash checks from the root, not from the open Software\Velmora key.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Half")));
    reg.WriteString(QStringLiteral("after"), QStringLiteral("written")); // the lock went with the process
    EXPECT_EQ(reg.ReadString(QStringLiteral("kept")), QStringLiteral("yes"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("after")), QStringLiteral("written"));
}

// Runs only as a child of AWriterKilledWhileWritingLeavesNoCopyOfTheHive. Past
// a file size of 16 bytes the write of the temporary file raises SIGXFSZ, and
// the process then kills itself: it dies holding its temporary file.
TEST(RegistryWriterProcess, IsKilledWhileWritingItsTemporaryFile)
{
    // This is the kill round number.
    const QString writer = qEnvironmentVariable(KilledWriterVariable);
    if (writer.isEmpty())
        GTEST_SKIP() << "started only by RegistryReliabilityTest.AWriterKilledWhileWritingLeavesNoCopyOfTheHive";
    TRegistry reg;
    // The parent created the key, so it is opened without create.
    ASSERT_TRUE(reg.OpenKey(SharedKey, false));
    FileSizeLimit limit(16);
    // A lambda without captures converts to the plain function pointer that std::signal takes.
    std::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
    // The value never reaches the hive: the parent's final GetValueNames finds only PASS and
    // after.
    reg.WriteString(QStringLiteral("lost") + writer, QStringLiteral("never written"));
}

TEST_F(RegistryReliabilityTest, AWriterKilledWhileWritingLeavesNoCopyOfTheHive)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SharedKey, true));
    reg.WriteString(QStringLiteral("PASS"), QStringLiteral("secret"));
    // Copies a person keeps beside the hive (a backup made with cp, or any name of
    // the form temporary files once had), and names that only look like a
    // temporary file of the hive: all must stay, as they were.
    QDir dir(dir_.path());
    // Each of these names gets a full copy of the hive. The names are close to the hive's, or to a
    // temporary file's, but differ in root, prefix, suffix length or characters.
    const QStringList others = {QStringLiteral("HKEY_CURRENT_USER.reg.backup"), QStringLiteral("HKEY_CURRENT_USER.reg.AbC123"),
                                QStringLiteral("HKEY_CURRENT_USER.reg.12345"), QStringLiteral("HKEY_CURRENT_USER.reg.1234567"),
                                QStringLiteral("HKEY_CURRENT_USER.reg.ab-_12"), QStringLiteral("HKEY_LOCAL_MACHINE.reg.AbC123"),
                                QStringLiteral("HKEY_CURRENT_USER.AbC123"), QStringLiteral("xHKEY_CURRENT_USER.reg.AbC123"),
                                QStringLiteral(".HKEY_CURRENT_USER.reg.AbC123"),
                                QStringLiteral(".HKEY_CURRENT_USER.reg.tolvane-temp.12345"),
                                QStringLiteral(".HKEY_CURRENT_USER.reg.tolvane-temp.AbC1234"),
                                QStringLiteral(".HKEY_LOCAL_MACHINE.reg.tolvane-temp.AbC123")};
    // This copy is taken after PASS is written, so it is a sound hive.
    const QByteArray copy = hiveBytes();
    for (const QString& name : others) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(copy), copy.size());
    }
    // A directory whose name has the hive's form must stay as well.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("HKEY_CURRENT_USER.reg.Dir123")));
    // These are the entries expected once the temporary files are gone: the look-alikes, the hive,
    // its lock and the directory. They are sorted to match the name-sorted listing.
    QStringList kept = others + QStringList{QStringLiteral("HKEY_CURRENT_USER.reg"), QStringLiteral("HKEY_CURRENT_USER.reg.lock"),
                                            QStringLiteral("HKEY_CURRENT_USER.reg.Dir123")};
    kept.sort();
    // QDir::Hidden is needed to list the names that begin with a dot. NoDotAndDotDot leaves out
    // "." and "..".
    const auto entries = [&dir] { return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); };

    // Each of the three rounds kills a writer that holds a temporary file, so the listing stays
    // longer than kept.
    for (int kill = 0; kill < 3; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(KilledWriterVariable), QString::number(kill));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RegistryWriterProcess.IsKilledWhileWritingItsTemporaryFile")});
        ASSERT_TRUE(child.waitForFinished(-1));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        // What the killed writer left beside the hive: its temporary file.
        EXPECT_GT(entries().size(), kept.size());
    }

    // After this write, the listing must equal kept exactly, and every look-alike must still hold
    // its copy byte for byte.
    reg.WriteString(QStringLiteral("after"), QStringLiteral("written"));
    EXPECT_EQ(entries().join(u' ').toStdString(), kept.join(u' ').toStdString());
    for (const QString& name : others) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), copy) << name.toStdString();
    }
    // None of the "lost0" to "lost2" values written by the killed children appears.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{QStringLiteral("PASS"), QStringLiteral("after")}));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PASS")), QStringLiteral("secret"));
}

TEST_F(RegistryReliabilityTest, ConcurrentProcessesKeepEveryValue)
{
    // All six children are started before any is waited for, so their writes to the one hive
    // overlap.
    constexpr int Writers = 6;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < Writers; ++w) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(WriterVariable), QString::number(w));
        process->setProcessEnvironment(env);
        // Merging the channels lets readAll return both stdout and stderr for the failure
        // messages.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=RegistryWriterProcess.WritesItsOwnValues")});
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(-1));
        const QByteArray output = process->readAll();
        EXPECT_EQ(process->exitCode(), 0) << output.toStdString();
        // A skipped child also exits with 0. Checking for one passed test shows the writer test
        // really ran.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(SharedKey));
    // This must be 180: any update lost between processes shows up as a smaller count.
    EXPECT_EQ(reg.GetValueNames().size(), Writers * ValuesPerWriter);
    EXPECT_EQ(reg.GetKeyNames().size(), Writers);
    for (int w = 0; w < Writers; ++w) {
        for (int i = 0; i < ValuesPerWriter; ++i) {
            EXPECT_EQ(reg.ReadString(QStringLiteral("w%1_%2").arg(w).arg(i)), QStringLiteral("%1/%2").arg(w).arg(i));
            TRegistry item;
            // SharedKey has no leading backslash, but on a fresh object it resolves from the root
            // to SharedKey\WriterW\ItemI.
            ASSERT_TRUE(item.OpenKeyReadOnly(SharedKey + QStringLiteral("\\Writer%1\\Item%2").arg(w).arg(i)));
            EXPECT_EQ(item.ReadInteger(QStringLiteral("n")), i);
        }
    }
}

} // namespace
