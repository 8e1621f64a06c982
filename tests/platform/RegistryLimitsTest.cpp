// Hives that no Windows registry could hold (keys deeper than 512 levels, key
// names longer than 255 characters, files past the size limit) are refused like
// any hive that does not parse; and no hive, however it was made, exhausts the
// stack or memory when it is written or freed.
#include "RegistryFixture.h"

#include "platform/RegistryHive.h"

#include <QElapsedTimer>

namespace {

class RegistryLimitsTest : public RegistryFixture {};

// "[HKEY_CURRENT_USER\name\name...]" with levels names below the root.
QByteArray KeyLine(int levels, const QByteArray& name = "a")
{
    QByteArray line = "[HKEY_CURRENT_USER";
    line.reserve(line.size() + levels * (name.size() + 1) + 2);
    for (int i = 0; i < levels; ++i)
        line += '\\' + name;
    return line + "]\n";
}

QString KeyPath(int levels, const QString& name = QStringLiteral("a"))
{
    QStringList names;
    for (int i = 0; i < levels; ++i)
        names << name;
    return names.join(u'\\');
}

// Five lines of a sound hive; what a case adds begins on line 6.
const QByteArray SoundStart = "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software]\n"
                              "\"kept\"=\"yes\"\n"
                              "\n";

struct RefusedCase {
    const char* label;
    QByteArray text;
    int line;
    QString problem;
};

TEST_F(RegistryLimitsTest, AHiveBeyondTheLimitsDoesNotParseAndIsLeftAsItWas)
{
    const QString tooDeep = QStringLiteral("a key path deeper than 512 levels");
    const QString tooLarge = QStringLiteral("the file is larger than %1 bytes").arg(RegistryHive::MaxHiveBytes);
    const RefusedCase cases[] = {
        {"513 levels", SoundStart + KeyLine(513), 6, tooDeep},
        {"100,000 levels", SoundStart + KeyLine(100000), 6, tooDeep},
        {"1,000,000 levels", SoundStart + KeyLine(1000000), 6, tooDeep},
        {"a key name of 256 characters", SoundStart + "[HKEY_CURRENT_USER\\Software\\" + QByteArray(256, 'k') + "]\n",
         6, QStringLiteral("a key name longer than 255 characters")},
        {"a file past the size limit", SoundStart + QByteArray(RegistryHive::MaxHiveBytes, ';'), 1, tooLarge},
        // 130 KB of file, but every one of the 512 keys written back gets a line
        // with its whole path: some 33 MB.
        {"keys whose lines would pass the size limit", SoundStart + KeyLine(512, QByteArray(255, 'k')), 6,
         QStringLiteral("the hive written out would be larger than %1 bytes").arg(RegistryHive::MaxHiveBytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeHive(SoundStart);
        TRegistry opened; // opened while the hive was sound
        ASSERT_TRUE(opened.OpenKey(QStringLiteral("Software"), false));

        writeHive(c.text);
        const QString expected = QStringLiteral("Registry hive \"%1\", line %2: %3").arg(hivePath()).arg(c.line).arg(c.problem);
        TRegistry reg;
        EXPECT_EQ(RaisedMessage([&] { reg.OpenKey(QStringLiteral("Software\\Velmora"), true); }), expected);
        EXPECT_EQ(RaisedMessage([&] { reg.OpenKeyReadOnly(QStringLiteral("Software")); }), expected);
        EXPECT_EQ(RaisedMessage([&] { opened.WriteString(QStringLiteral("kept"), QStringLiteral("no")); }), expected);
        EXPECT_EQ(RaisedMessage([&] { opened.ReadString(QStringLiteral("kept")); }), expected);
        EXPECT_TRUE(hiveBytes() == c.text) << "the hive must not be rewritten";
    }
}

TEST_F(RegistryLimitsTest, KeysUpToTheLimitsAreReadWrittenAndKept)
{
    const QString longName(255, u'k');
    writeHive(SoundStart + KeyLine(512) + "\"deep\"=\"x\"\n\n[HKEY_CURRENT_USER\\Software\\" + longName.toLatin1()
              + "]\n\"long\"=dword:00000001\n");
    TRegistry deep;
    ASSERT_TRUE(deep.OpenKey(KeyPath(512), false));
    EXPECT_EQ(deep.ReadString(QStringLiteral("deep")), QStringLiteral("x"));
    deep.WriteString(QStringLiteral("more"), QStringLiteral("y"));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\") + longName));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("long")), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + KeyPath(512)));
    EXPECT_EQ(reg.GetValueNames(), (QStringList{QStringLiteral("deep"), QStringLiteral("more")}));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\") + KeyPath(510, QStringLiteral("b")), true))
        << "a new key 512 levels down";
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\") + QString(255, u'n'), true));
}

TEST_F(RegistryLimitsTest, KeysBeyondTheLimitsAreNotCreated)
{
    TRegistry deep;
    ASSERT_TRUE(deep.OpenKey(KeyPath(512), true));
    deep.WriteString(QStringLiteral("deep"), QStringLiteral("x"));
    const QByteArray before = hiveBytes();
    const struct {
        const char* label;
        QString key;
    } cases[] = {
        {"513 levels", QStringLiteral("\\") + KeyPath(513)},
        {"one level below a key 512 levels down", QStringLiteral("b")},
        {"a key name of 256 characters", QStringLiteral("\\Software\\") + QString(256, u'k')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(KeyPath(512), false));
        EXPECT_FALSE(reg.OpenKey(c.key, true));
        EXPECT_EQ(hiveBytes(), before);
    }
}

TEST_F(RegistryLimitsTest, AWriteThatWouldPassTheSizeLimitFailsAndLeavesTheHive)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
    reg.WriteString(QStringLiteral("HOST"), QStringLiteral("proxy.local"));
    const QByteArray before = hiveBytes();
    EXPECT_EQ(RaisedMessage([&] { reg.WriteString(QStringLiteral("PASS"), QString(RegistryHive::MaxHiveBytes, u'x')); }),
              QStringLiteral("Failed to set data for 'PASS'"));
    EXPECT_EQ(hiveBytes(), before);
    EXPECT_EQ(reg.ReadString(QStringLiteral("HOST")), QStringLiteral("proxy.local"));
}

// Keys and values are found by name as the file is read, not by a search
// through all read so far, which took minutes for a file of this size.
TEST_F(RegistryLimitsTest, AHiveOfManyKeysAndValuesReadsWithoutHanging)
{
    constexpr int Count = 80000;
    QByteArray text = SoundStart;
    for (int i = 0; i < Count; ++i)
        text += "[HKEY_CURRENT_USER\\k" + QByteArray::number(i) + "]\n";
    text += "[HKEY_CURRENT_USER\\Many]\n";
    for (int i = 0; i < Count; ++i)
        text += "\"v" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16) + "\n";
    writeHive(text);
    QElapsedTimer timer;
    timer.start();
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("k%1").arg(Count - 1)));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Many"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("v%1").arg(Count - 1)), Count - 1);
    reg.WriteInteger(QStringLiteral("v0"), -1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V0")), -1);
    EXPECT_EQ(reg.GetValueNames().size(), Count);
    EXPECT_LT(timer.elapsed(), 60000) << "a hang, not a slow machine";
}

// Whatever the registry writes, it reads back: a hive of many keys that the
// writer just took, at close to the size limit, is not refused as too large
// once written out.
TEST_F(RegistryLimitsTest, AHiveTheRegistryWroteCloseToTheSizeLimitReadsBack)
{
    constexpr int Count = 60000;
    const QString padding(100, u'k');
    QString error;
    ASSERT_TRUE(RegistryFile::Update(HKEY::HKEY_CURRENT_USER, [&](RegistryHive::Hive& hive) {
        for (int i = 0; i < Count; ++i)
            hive.root.subkeys.emplace_back(padding + QString::number(i)); // names known to differ
        return true;
    }, error)) << error.toStdString();
    const qsizetype written = hiveBytes().size();
    EXPECT_GT(written, RegistryHive::MaxHiveBytes * 7 / 8) << "the hive must be close to the limit";

    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(padding + QString::number(Count - 1)));
    ASSERT_TRUE(reg.OpenKey(padding + QStringLiteral("0"), false));
    reg.WriteString(QStringLiteral("kept"), QStringLiteral("yes"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("kept")), QStringLiteral("yes"));
    EXPECT_TRUE(reg.KeyExists(u'\\' + padding + QString::number(Count - 1)));
    EXPECT_GT(hiveBytes().size(), written);
}

// Hives made in memory, where no parser stands guard: writing one stops once
// its text passes the limit, and freeing one does not nest a call per level.
TEST_F(RegistryLimitsTest, AHiveBuiltInMemoryBeyondTheLimitsIsNeitherWrittenNorACrash)
{
    for (const int levels : {100000, 1000000}) {
        SCOPED_TRACE(levels);
        writeHive(SoundStart);
        QStringList path;
        for (int i = 0; i < levels; ++i)
            path << QStringLiteral("a");
        QString error;
        EXPECT_FALSE(RegistryFile::Update(HKEY::HKEY_CURRENT_USER, [&](RegistryHive::Hive& hive) {
            hive.create(path);
            return true;
        }, error));
        EXPECT_EQ(error, QStringLiteral("Registry hive \"%1\" would grow past %2 bytes")
                             .arg(hivePath())
                             .arg(RegistryHive::MaxHiveBytes));
        EXPECT_EQ(hiveBytes(), SoundStart);
    }
}

} // namespace
