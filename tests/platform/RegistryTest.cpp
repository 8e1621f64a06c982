/*
 * Checks TRegistry's everyday behaviour against the hive files it keeps. Values of each written
 * type read back in a fresh object, and the test also looks for the exact line that stands in the
 * file. Other tests cover names that ignore letter case, opening relative to the open key or from
 * the root, and writes refused without a writable key. The remaining tests cover enumeration
 * order, one file per root, reading a hand-written hive, wrapping of long hex data, an unreachable
 * hive directory, the default hive location with its permissions, and the absence of leftover
 * temporary files.
 */
#include "RegistryFixture.h"

#include <QDir>

namespace {

class RegistryTest : public RegistryFixture {};

// Picks which Write call a round-trip case makes.
enum class Kind { String, Expand, Dword };

struct RoundTripCase {
    const char* label;
    Kind kind;
    QString text;
    int number;
    TRegDataType type;
    // The text with '\n' appended must appear in the hive, so the value's line must end exactly
    // where this text ends.
    QByteArray fileLine; // how the value stands in the hive file
};

TEST_F(RegistryTest, ValuesReadBackAsWrittenInAFreshObject)
{
    // Text that holds line breaks, or that is not valid UTF-16, goes as hex(1): each code unit as
    // two little-endian bytes, then a zero unit, yet it still reads back as rdString. A negative
    // dword is stored in two's complement: -2 gives fffffffe, and 10 gives 0000000a.
    const RoundTripCase cases[] = {
        {"plain", Kind::String, QStringLiteral("proxy.example"), 0, TRegDataType::rdString,
         "\"V\"=\"proxy.example\""},
        {"empty", Kind::String, QString(), 0, TRegDataType::rdString, "\"V\"=\"\""},
        {"quotes and backslashes", Kind::String, QStringLiteral("C:\\a \"b\"\\"), 0,
         TRegDataType::rdString, "\"V\"=\"C:\\\\a \\\"b\\\"\\\\\""},
        {"non-ASCII", Kind::String, QStringLiteral("Año € ✓ 😀"), 0, TRegDataType::rdString,
         "\"V\"=\"A\xC3\xB1o \xE2\x82\xAC \xE2\x9C\x93 \xF0\x9F\x98\x80\""},
        {"line breaks go as hex(1)", Kind::String, QStringLiteral("a\r\nb"), 0, TRegDataType::rdString,
         "\"V\"=hex(1):61,00,0d,00,0a,00,62,00,00,00"},
        {"lone surrogate goes as hex(1)", Kind::String, QString(QChar(0xD800)), 0,
         TRegDataType::rdString, "\"V\"=hex(1):00,d8,00,00"},
        {"expandable", Kind::Expand, QStringLiteral("%HOME%"), 0, TRegDataType::rdExpandString,
         "\"V\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00"},
        {"dword", Kind::Dword, QString(), 10, TRegDataType::rdInteger, "\"V\"=dword:0000000a"},
        {"negative dword", Kind::Dword, QString(), -2, TRegDataType::rdInteger, "\"V\"=dword:fffffffe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The writer lives in its own scope, so it is destroyed before the file is checked and
            // the reader opens.
            TRegistry writer;
            ASSERT_TRUE(writer.OpenKey(QStringLiteral("Software\\Velmora\\Test"), true));
            if (c.kind == Kind::String)
                writer.WriteString(QStringLiteral("V"), c.text);
            else if (c.kind == Kind::Expand)
                writer.WriteExpandString(QStringLiteral("V"), c.text);
            else
                writer.WriteInteger(QStringLiteral("V"), c.number);
        }
        EXPECT_TRUE(hiveBytes().contains(c.fileLine + '\n')) << hiveBytes().toStdString();
        TRegistry reader;
        ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("Software\\Velmora\\Test")));
        // The type comes from the stored line, so the hex(1) cases still report rdString.
        EXPECT_EQ(reader.GetDataType(QStringLiteral("V")), c.type);
        if (c.kind == Kind::Dword)
            EXPECT_EQ(reader.ReadInteger(QStringLiteral("V")), c.number);
        else
            EXPECT_EQ(reader.ReadString(QStringLiteral("V")), c.text);
    }
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreLetterCase)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
    reg.WriteString(QStringLiteral("user"), QStringLiteral("first"));
    // Because names ignore case, this write replaces the value made just before under "user"
    // instead of adding a second one.
    reg.WriteString(QStringLiteral("USER"), QStringLiteral("second"));

    TRegistry other;
    ASSERT_TRUE(other.OpenKey(QStringLiteral("SOFTWARE\\velmora\\PROXY"), false));
    EXPECT_TRUE(other.ValueExists(QStringLiteral("User")));
    EXPECT_EQ(other.ReadString(QStringLiteral("uSeR")), QStringLiteral("second"));
    // The value keeps the name it was made with, as on Windows.
    EXPECT_EQ(other.GetValueNames(), QStringList{QStringLiteral("user")});
    // The leading backslash resolves from the root, not from the open Proxy key.
    EXPECT_TRUE(other.KeyExists(QStringLiteral("\\software\\VELMORA")));
    ASSERT_TRUE(other.OpenKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(other.GetKeyNames(), QStringList{QStringLiteral("Velmora")});
}

struct WrongTypeCase {
    const char* label;
    std::function<void(TRegistry&)> store;
    // The read step takes a const TRegistry, so every read below must work on a const object.
    std::function<void(const TRegistry&)> read;
    QString message;
};

TEST_F(RegistryTest, ReadingAnotherTypeRaisesInvalidDataType)
{
    const QString name = QStringLiteral("PORT");
    const WrongTypeCase cases[] = {
        {"dword read as string", [&](TRegistry& r) { r.WriteInteger(name, 8080); },
         [&](const TRegistry& r) { r.ReadString(name); }, QStringLiteral("Invalid data type for 'PORT'")},
        {"string read as integer", [&](TRegistry& r) { r.WriteString(name, QStringLiteral("8080")); },
         [&](const TRegistry& r) { r.ReadInteger(name); }, QStringLiteral("Invalid data type for 'PORT'")},
        {"empty string read as integer", [&](TRegistry& r) { r.WriteString(name, QString()); },
         [&](const TRegistry& r) { r.ReadInteger(name); }, QStringLiteral("Invalid data type for 'PORT'")},
        {"expandable read as integer", [&](TRegistry& r) { r.WriteExpandString(name, QStringLiteral("x")); },
         [&](const TRegistry& r) { r.ReadInteger(name); }, QStringLiteral("Invalid data type for 'PORT'")},
        {"missing integer", [&](TRegistry& r) { r.DeleteValue(name); },
         [&](const TRegistry& r) { r.ReadInteger(name); }, QStringLiteral("Failed to get data for 'PORT'")},
        {"missing string reads empty", [&](TRegistry& r) { r.DeleteValue(name); },
         [&](const TRegistry& r) { EXPECT_EQ(r.ReadString(name), QString()); }, QString()},
    };
    // Each case uses a new object on the same key, and PORT carries over from the case before.
    // Each store replaces it with a value of a new type, and the last two cases delete it first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
        c.store(reg);
        // In the last case nothing is raised, so the expected text is empty; the empty read is
        // checked inside read itself.
        EXPECT_EQ(RaisedMessage([&] { c.read(reg); }), c.message);
    }
}

TEST_F(RegistryTest, OpeningFollowsTheOpenKeyAndTheLeadingBackslash)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Missing"), false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Missing")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
    // Neither the failed opens nor KeyExists create the hive file.
    EXPECT_TRUE(hiveBytes().isEmpty()) << "a failed open writes nothing";

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora"));
    // Without a leading backslash, the path is taken below the key already open.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("App\\Ini"), true)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora\\App\\Ini"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Velmora\\App\\Ini")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software"), false)); // from the root
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software"));
    // Ini lies under Software\Velmora\App, so it is not found relative to Software.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Ini"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software")) << "a failed open keeps the open key";

    TRegistry fresh;
    EXPECT_TRUE(fresh.KeyExists(QStringLiteral("Software\\Velmora\\App")));
    // A trailing backslash and a different letter case still find the key.
    EXPECT_TRUE(fresh.OpenKeyReadOnly(QStringLiteral("software\\velmora\\app\\ini\\")));
}

TEST_F(RegistryTest, WritingNeedsAKeyOpenForWriting)
{
    TRegistry reg;
    // With no key open, a write raises an exception, while the reads below return nothing and
    // raise nothing.
    EXPECT_EQ(RaisedMessage([&] { reg.WriteString(QStringLiteral("HOST"), QString()); }),
              QStringLiteral("Failed to set data for 'HOST'"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("HOST")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HOST")), QString());
    EXPECT_TRUE(reg.GetValueNames().isEmpty());

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora"), true));
    // Reopening read-only replaces the writable key, so the writes after it fail.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Velmora")));
    EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger(QStringLiteral("PORT"), 1); }),
              QStringLiteral("Failed to set data for 'PORT'"));
    // Here a refused delete returns false and raises nothing.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("PORT")));
    reg.CloseKey();
    // CloseKey clears the current path, and writing is refused again.
    EXPECT_EQ(reg.CurrentPath(), QString());
    EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger(QStringLiteral("PORT"), 1); }),
              QStringLiteral("Failed to set data for 'PORT'"));
}

TEST_F(RegistryTest, EnumeratesSubkeysAlphabeticallyAndValuesInOrderWritten)
{
    TRegistry reg;
    // The keys are created in mixed case. Sorting ignores case, which puts "aol" before "Hotmail".
    for (const char* name : {"Outlook", "Mozilla Thunderbird", "aol", "Hotmail"})
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Clients\\Mail\\") + QLatin1String(name), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Clients\\Mail"), false));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{QStringLiteral("aol"), QStringLiteral("Hotmail"),
                                              QStringLiteral("Mozilla Thunderbird"), QStringLiteral("Outlook")}));
    for (const char* name : {"HOST", "PORT", "AUTENTICATION", "USER", "PASS"})
        reg.WriteString(QLatin1String(name), QString());
    // Deletion also ignores case; a second delete of the same name finds nothing and returns
    // false.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("port")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("port")));
    // Deleting PORT keeps the order of the values that remain.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{QStringLiteral("HOST"), QStringLiteral("AUTENTICATION"),
                                                QStringLiteral("USER"), QStringLiteral("PASS")}));
}

TEST_F(RegistryTest, HivesAreSeparateFiles)
{
    TRegistry reg;
    // The root picks the hive file, and the key below is made in the machine hive.
    reg.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.RootKey(), HKEY::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Clients\\Mail\\Outlook"), true));
    reg.SetRootKey(HKEY::HKEY_CLASSES_ROOT);
    EXPECT_EQ(reg.CurrentPath(), QString()) << "changing the root closes the key";
    // The classes root has a hive of its own, so the key made under the machine root is not seen
    // here.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("SOFTWARE")));
    reg.SetRootKey(HKEY::HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("SOFTWARE")));
    // Each key line in the file names its own root.
    EXPECT_TRUE(hiveBytes(HKEY::HKEY_LOCAL_MACHINE).contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\Mail\\Outlook]\n"));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg"))));
}

TEST_F(RegistryTest, AHandWrittenHiveIsRead)
{
    // This file has a byte-order mark, CRLF endings, a comment line, a default value "@", spaces
    // around "=", a dword without leading zeros (C38 = 12·256 + 3·16 + 8 = 3128), a hex line
    // continued after a backslash, and a hex(b) type that reads as rdUnknown.
    writeHive("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; proxy of the office\r\n"
              "[HKEY_CURRENT_USER\\Software\\Velmora\\Proxy]\r\n"
              "@=\"default\"\r\n"
              "\"HOST\" = \"proxy.local\"\r\n"
              "\"PORT\"=dword:C38\r\n"
              "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,\\\r\n"
              "  00,00\r\n"
              "\"Blob\"=hex:01,02\r\n"
              "\"Wide\"=hex(b):01,00,00,00,00,00,00,00\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), false));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HOST")), QStringLiteral("proxy.local"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("PORT")), 3128);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Path")), QStringLiteral("%HOME%"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Blob")), TRegDataType::rdBinary);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Wide")), TRegDataType::rdUnknown);

    // A rewrite keeps every value, the ones of types this class does not write included.
    reg.WriteString(QStringLiteral("USER"), QStringLiteral("u"));
    const QByteArray rewritten = hiveBytes();
    // The rewrite normalises what it keeps: LF endings, no spaces around "=", and dwords padded to
    // eight digits, so C38 becomes 00000c38.
    EXPECT_TRUE(rewritten.contains("@=\"default\"\n\"HOST\"=\"proxy.local\"\n\"PORT\"=dword:00000c38\n"));
    // The new value follows the ones already in the key, and the values of unknown type are kept.
    EXPECT_TRUE(rewritten.contains("\"Blob\"=hex:01,02\n\"Wide\"=hex(b):01,00,00,00,00,00,00,00\n\"USER\"=\"u\"\n"));
}

TEST_F(RegistryTest, LongHexDataIsWrappedAndReadBack)
{
    // Two hundred line breaks force hex(1) and a long value: 200 units of two bytes plus the zero
    // unit make 402 bytes, which must wrap onto continuation lines.
    const QString text(200, QChar(u'\n'));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), true));
        reg.WriteString(QStringLiteral("Lines"), text);
    }
    EXPECT_TRUE(hiveBytes().contains(",\\\n  "));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Lines")), text);
}

TEST_F(RegistryTest, AnUnreachableHiveOpensNothingAndRaisesNothing)
{
    // A regular file where the hive directory should be: no process can write there.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The hive directory is set to a path below a regular file, so it can never be created.
    qputenv(RegistryFile::DirectoryVariable, QFile::encodeName(dir_.filePath(QStringLiteral("blocker/hives"))));

    TRegistry reg;
    // Opening with create returns false here instead of raising; only the write raises.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("Software")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
    EXPECT_EQ(RaisedMessage([&] { reg.WriteString(QStringLiteral("USER"), QStringLiteral("x")); }),
              QStringLiteral("Failed to set data for 'USER'"));
}

TEST_F(RegistryTest, TheUserHiveDefaultsToTheXdgConfigDirectory)
{
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    // The fixture's directory variable is unset so that the default location applies. TearDown
    // restores it, while XDG_CONFIG_HOME is restored by hand at the end.
    qunsetenv(RegistryFile::DirectoryVariable);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    EXPECT_EQ(RegistryFile::HivePath(HKEY::HKEY_CURRENT_USER),
              dir_.filePath(QStringLiteral("config/tolvane/HKEY_CURRENT_USER.reg")));
    // The machine-wide hives stay under /etc whatever XDG_CONFIG_HOME holds.
    EXPECT_EQ(RegistryFile::HivePath(HKEY::HKEY_LOCAL_MACHINE), QStringLiteral("/etc/tolvane/HKEY_LOCAL_MACHINE.reg"));
    EXPECT_EQ(RegistryFile::HivePath(HKEY::HKEY_CLASSES_ROOT), QStringLiteral("/etc/tolvane/HKEY_CLASSES_ROOT.reg"));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora"), true));
        reg.WriteString(QStringLiteral("k"), QStringLiteral("v"));
    }
    const QFileInfo hive(dir_.filePath(QStringLiteral("config/tolvane/HKEY_CURRENT_USER.reg")));
    EXPECT_TRUE(hive.exists());
    // The hive file must not be readable by its group or by others.
    EXPECT_EQ(hive.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the user's hive may hold passwords";
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFilesBehind)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), true));
    for (int i = 0; i < 5; ++i)
        reg.WriteInteger(QStringLiteral("n%1").arg(i), i);
    // After five writes, the directory's file listing holds only the hive and its lock.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("HKEY_CURRENT_USER.reg"), QStringLiteral("HKEY_CURRENT_USER.reg.lock")}));
}

} // namespace
