/*
 * Tests Funciones::get_ini, which first looks in the registry under a key built from the INI
 * file's base name and group, and otherwise reads the INI file and writes what it found back into
 * the registry. The cases cover how INI lines match, the registry value taking precedence, values
 * of other registry types, a registry that cannot be written, encodings named by the byte order
 * mark, and where the file is searched for. Each test runs in the fixture's temporary tree, with
 * files written under cwd or windows there.
 */
#include "GetIniFixture.h"

#include <QCoreApplication>

namespace {

class GetIniTest : public GetIniFixture {};

// One lookup: the file's bytes, the group and key asked for, and the value expected, empty when
// nothing must be found.
struct LookupCase {
    const char* label;
    QString grupo;
    QString clave;
    QByteArray ini;
    QString expected;
};

// Reads a UTF-8 literal into QString, so the non-ASCII text in the tables keeps its letters.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST_F(GetIniTest, IniLinesMatchAsTheLookupHasAlwaysMatchedThem)
{
    const QString config = QStringLiteral("CONFIG");
    const QString user = QStringLiteral("USER");
    // The expected values fix the matching rules. Section and key compare without case only for a
    // to z. No blank may stand around the header, the key or the equals sign. The first key line
    // after any matching header wins even when it is empty or has no equals sign, and a later
    // header of another section does not end the search. The value is the raw line after the key's
    // length plus one character, so for "USER"=abc the unquoted key USER matches and the value
    // starts at the sixth character, giving "=abc, and USER|x=abc gives x=abc.
    const LookupCase cases[] = {
        {"section and key", config, user, "[CONFIG]\nUSER=abc\n", Text("abc")},
        {"letter case of the lines", config, user, "[config]\nuser=abc\n", Text("abc")},
        {"letter case of the arguments", Text("Config"), Text("user"), "[CONFIG]\nUSER=abc\n", Text("abc")},
        {"blank before the equals sign", config, user, "[CONFIG]\nUSER = abc\n", QString()},
        {"blank before the key", config, user, "[CONFIG]\n USER=abc\n", QString()},
        {"blank after the header", config, user, "[CONFIG] \nUSER=abc\n", QString()},
        {"blank before the header", config, user, " [CONFIG]\nUSER=abc\n", QString()},
        {"blank inside the header", config, user, "[ CONFIG ]\nUSER=abc\n", QString()},
        {"equals sign in the value", config, user, "[CONFIG]\nUSER=a=b\n", Text("a=b")},
        {"blanks and quotes kept in the value", config, user, "[CONFIG]\nUSER= \"a b\" \n", Text(" \"a b\" ")},
        {"empty value", config, user, "[CONFIG]\nUSER=\nUSER=later\n", QString()},
        {"key alone", config, user, "[CONFIG]\nUSER\nUSER=later\n", QString()},
        {"later header does not end the section", config, user, "[CONFIG]\n[OTHER]\nUSER=x\n", Text("x")},
        {"key line before the header", config, user, "USER=before\n[CONFIG]\n", QString()},
        {"first key line after the header wins", config, user, "USER=before\n[CONFIG]\nUSER=1\nUSER=2\n", Text("1")},
        {"other section only", config, user, "[OTHER]\nUSER=x\n", QString()},
        {"longer key is another key", config, user, "[CONFIG]\nUSERNAME=x\nUSER=y\n", Text("y")},
        {"quoted equals sign does not cut", config, user, "[CONFIG]\n\"USER=x\"=y\n", QString()},
        {"bar cuts the key", config, user, "[CONFIG]\nUSER|x=abc\n", Text("x=abc")},
        {"quotes dropped from the key", config, user, "[CONFIG]\n\"USER\"=abc\n", Text("\"=abc")},
        {"CR LF lines", config, user, "[CONFIG]\r\nUSER=abc\r\n", Text("abc")},
        {"CR lines", config, user, "[CONFIG]\rUSER=abc\r", Text("abc")},
        {"no line break at the end", config, user, "[CONFIG]\nUSER=abc", Text("abc")},
        {"only a to z change case", Text("año"), user, "[AÑO]\nUSER=x\n[año]\nUSER=y\n", Text("y")},
        {"header line repeated", config, user, "[CONFIG]\n[CONFIG]\nUSER=x\n", Text("x")},
    };
    // n numbers the files CASE1.INI, CASE2.INI and so on, and the registry base is the file name
    // without .INI, hence the base CASEn asked for below.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A file of its own per case, so that every lookup starts with an empty registry key.
        const QString file = QStringLiteral("CASE%1.INI").arg(++n);
        // Rewrites the two-byte UTF-8 forms of Ñ and ñ as single bytes, matching the Windows-1252
        // reading that a file without a byte order mark gets, so the año case compares the letters
        // themselves.
        writeFile(path("cwd/") + file, QByteArray(c.ini).replace("\xC3\x91", "\xD1").replace("\xC3\xB1", "\xF1"));
        EXPECT_EQ(Funciones::get_ini(file, c.grupo, c.clave), c.expected);
        // Even a lookup that finds nothing leaves a value behind, the empty string, so the
        // optional must hold exactly c.expected.
        EXPECT_EQ(registryValue(QStringLiteral("CASE%1").arg(n), c.grupo, c.clave), c.expected)
            << "the registry keeps what the file gave, or the empty value";
    }
}

TEST_F(GetIniTest, TheRegistryGoesFirstAndKeepsWhatTheFileGave)
{
    writeFile(path("cwd/VARUZI.INI"), "[CONFIG]\nUSER=abc\nPASS=secret\n");
    // PASS exists in both places with different values, so getting fromreg shows the registry is
    // read before the file.
    setRegistryValue(QStringLiteral("VARUZI"), QStringLiteral("CONFIG"), QStringLiteral("PASS"), QStringLiteral("fromreg"));

    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("PASS")),
              QStringLiteral("fromreg"));
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QStringLiteral("abc"));
    // USER came only from the file, and that value has now been stored under the registry key.
    EXPECT_EQ(registryValue(QStringLiteral("VARUZI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QStringLiteral("abc"));

    // The second lookup does not need the file.
    ASSERT_TRUE(QFile::remove(path("cwd/VARUZI.INI")));
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QStringLiteral("abc"));
}

TEST_F(GetIniTest, AnEmptyRegistryValueSendsEveryLookupToTheFile)
{
    // An empty registry value counts as not found. With no file yet the first lookup gives empty,
    // and the second reads the file written in between.
    setRegistryValue(QStringLiteral("VARUZI"), QStringLiteral("CONFIG"), QStringLiteral("USER"), QString());
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QString());
    writeFile(path("cwd/VARUZI.INI"), "[CONFIG]\nUSER=late\n");
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QStringLiteral("late"));
}

TEST_F(GetIniTest, ALowerCaseKeyIsWrittenBackToTheSameValue)
{
    writeFile(path("cwd/VARUZI.INI"), "[CONFIG]\nUSER=abc\n");
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("user")),
              QStringLiteral("abc"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Velmora\\VARUZI\\Ini\\CONFIG")));
    // The value keeps the name as the caller spelled it, user, yet reading USER finds it, so value
    // names are matched without case.
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("user")});
    EXPECT_EQ(reg.ReadString(QStringLiteral("USER")), QStringLiteral("abc"));
}

TEST_F(GetIniTest, AnExpandableRegistryValueIsTakenUnexpanded)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\VARUZI\\Ini\\CONFIG"), true));
    // Written as an expandable string; get_ini must return it as stored, with %HOME% left in
    // place.
    reg.WriteExpandString(QStringLiteral("PATH"), QStringLiteral("%HOME%\\x"));
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("PATH")),
              QStringLiteral("%HOME%\\x"));
}

// A value of another type fails the lookup, even an empty one, which must not
// pass for an empty string and be overwritten with the INI file's value.
TEST_F(GetIniTest, ARegistryValueOfAnotherTypeRaisesAndIsLeftAsItWas)
{
    const struct {
        const char* label;
        QByteArray line;
    } cases[] = {
        {"number", "\"USER\"=dword:00000007"},
        {"binary", "\"USER\"=hex:01,02"},
        {"empty binary", "\"USER\"=hex:"},
        {"empty value of an unknown type", "\"USER\"=hex(b):"},
    };
    writeFile(path("cwd/VARUZI.INI"), "[CONFIG]\nUSER=abc\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A text hive holding only the lookup's key and the case's value line, which replaces
        // whatever the earlier cases left.
        const QByteArray hive = "[HKEY_CURRENT_USER\\Software\\Velmora\\VARUZI\\Ini\\CONFIG]\n" + c.line + "\n";
        const QString hivePath = RegistryFile::HivePath(HKEY::HKEY_CURRENT_USER);
        writeFile(hivePath, hive);
        try {
            Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER"));
            // Reached only when get_ini returned instead of throwing.
            ADD_FAILURE() << "a value that is no string must raise";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 'USER'"));
        }
        // Reading the hive back byte for byte shows nothing was written, not even the INI file's
        // abc.
        QFile file(hivePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), hive) << "the value must not be replaced";
    }
}

TEST_F(GetIniTest, ARegistryThatCannotBeWrittenIsPassedOverUntilAValueIsFound)
{
    // An empty file named blocker stands where the registry directory would have to be created, so
    // the registry cannot be written.
    writeFile(path("blocker"), QByteArray());
    qputenv(RegistryFile::DirectoryVariable, QFile::encodeName(path("blocker/registry")));
    // With no value found there is nothing to write back, and the lookup quietly gives empty.
    EXPECT_EQ(Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("USER")),
              QString());
    writeFile(path("cwd/VARUZI.INI"), "[CONFIG]\nuser=abc\n");
    try {
        // Now the file supplies a value, writing it back fails, and the ERegistryException reaches
        // the caller; its message spells the name USER although user was asked for.
        Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"), QStringLiteral("user"));
        FAIL() << "the value found must be written back";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to set data for 'USER'"));
    }
}

// One encoding sample: the whole file's bytes and the USER value expected from them.
struct EncodingCase {
    const char* label;
    QByteArray bytes;
    QString expected;
};

// Builds a UTF-16 file image: the mark FE FF or FF FE, then each QChar code unit with its high
// byte first for big endian and its low byte first otherwise.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

TEST_F(GetIniTest, TheByteOrderMarkNamesTheEncodingElseWindows1252)
{
    const QString lines = Text("[CONFIG]\r\nUSER=Año €\r\n");
    // Without a mark the bytes are read as Windows-1252, so the UTF-8 bytes of ñ and € come out as
    // the two and three characters they stand for in that code page.
    const EncodingCase cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines.toUtf8(), Text("Año €")},
        {"UTF-16 little endian", Utf16(lines, false), Text("Año €")},
        {"UTF-16 big endian", Utf16(lines, true), Text("Año €")},
        {"Windows-1252", QByteArray("[CONFIG]\r\nUSER=A\xF1o \x80\r\n"), Text("Año €")},
        {"UTF-8 without its mark reads as Windows-1252", lines.toUtf8(), Text("AÃ±o â‚¬")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A separate file, and so a separate registry base, per case keeps each lookup off the
        // value an earlier case stored.
        const QString file = QStringLiteral("ENC%1.INI").arg(++n);
        writeFile(path("cwd/") + file, c.bytes);
        EXPECT_EQ(Funciones::get_ini(file, QStringLiteral("CONFIG"), QStringLiteral("USER")), c.expected);
    }
}

struct FileChoiceCase {
    const char* label;
    QString programa; // "@" stands for the test's temporary directory
    QStringList files; // files holding USER=<their own relative path>
    QString registryBase;
    QString expected; // the file the value came from, "" for none
};

TEST_F(GetIniTest, TheFileIsTakenWhereNamedElseFromTheWindowsDirectory)
{
    // The name used when programa is empty: the executable's file name without its last suffix,
    // plus .ini.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString exeIni = exe + QStringLiteral(".ini");
    // The cases fix the search order. The name as given comes first, relative to the current
    // directory or absolute. After it, only the bare file name is tried in the Windows directory,
    // never a subpath. A directory of that name is passed over. The registry base is the file name
    // without its last suffix, as my.app for my.app.ini.
    const FileChoiceCase cases[] = {
        {"name in the current directory", QStringLiteral("APP.INI"),
         {QStringLiteral("cwd/APP.INI"), QStringLiteral("windows/APP.INI")}, QStringLiteral("APP"), QStringLiteral("cwd/APP.INI")},
        {"name only in the Windows directory", QStringLiteral("APP.INI"),
         {QStringLiteral("windows/APP.INI")}, QStringLiteral("APP"), QStringLiteral("windows/APP.INI")},
        {"relative path", QStringLiteral("sub/REL.INI"),
         {QStringLiteral("cwd/sub/REL.INI"), QStringLiteral("windows/REL.INI")}, QStringLiteral("REL"), QStringLiteral("cwd/sub/REL.INI")},
        {"relative path missing", QStringLiteral("sub/REL.INI"),
         {QStringLiteral("windows/REL.INI"), QStringLiteral("windows/sub/REL.INI")}, QStringLiteral("REL"), QStringLiteral("windows/REL.INI")},
        {"absolute path", QStringLiteral("@/elsewhere/my.app.ini"),
         {QStringLiteral("elsewhere/my.app.ini"), QStringLiteral("windows/my.app.ini")}, QStringLiteral("my.app"), QStringLiteral("elsewhere/my.app.ini")},
        {"absolute path missing", QStringLiteral("@/elsewhere/ABS.INI"),
         {QStringLiteral("windows/ABS.INI"), QStringLiteral("cwd/ABS.INI")}, QStringLiteral("ABS"), QStringLiteral("windows/ABS.INI")},
        {"a directory is no file", QStringLiteral("DIR.INI"),
         {QStringLiteral("cwd/DIR.INI/x"), QStringLiteral("windows/DIR.INI")}, QStringLiteral("DIR"), QStringLiteral("windows/DIR.INI")},
        {"no file anywhere", QStringLiteral("NONE.INI"), {}, QStringLiteral("NONE"), QString()},
        {"no name: the executable's in the current directory", QString(),
         {QStringLiteral("cwd/") + exeIni, QStringLiteral("windows/") + exeIni}, exe, QStringLiteral("cwd/") + exeIni},
        {"no name: the executable's in the Windows directory", QString(),
         {QStringLiteral("windows/") + exeIni}, exe, QStringLiteral("windows/") + exeIni},
        {"no name and no file", QString(), {}, exe, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString section = QStringLiteral("S%1").arg(++n); // a fresh registry key per case
        const QString programa = QString(c.programa).replace(u'@', dir_.path());
        for (const QString& file : c.files)
            writeFile(path(file), "[" + section.toUtf8() + "]\nUSER=" + file.toUtf8() + "\n");
        EXPECT_EQ(Funciones::get_ini(programa, section, QStringLiteral("USER")), c.expected);
        // The registry holds whatever the chosen file gave, or the empty value when no file was
        // found.
        EXPECT_EQ(registryValue(c.registryBase, section, QStringLiteral("USER")), c.expected);
        // Removed so that a later case finds only its own files.
        for (const QString& file : c.files)
            QFile::remove(path(file));
    }
}

TEST_F(GetIniTest, AFileThatExistsButCannotBeReadRaises)
{
    // The memory file of this process can be opened but not read from its start.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    try {
        Funciones::get_ini(unreadable, QStringLiteral("CONFIG"), QStringLiteral("USER"));
        FAIL() << "an unreadable file must raise";
    } catch (const EFileError& e) {
        // Only that the message names the path is required, not its wording.
        EXPECT_TRUE(e.Message().contains(unreadable)) << e.Message().toStdString();
    }
}

} // namespace
